#pragma once

#include <memory>

#include "field.h"
#include "widget.h"

class QAction;

namespace Ui {
class SatelliteChannelController;
}

namespace Varnok {

// Switches the receiver's GPS L2C, GPS L5 and GLONASS L3 channels, read from and set through
// its device information.
class SatelliteChannelControl : public Widget {
    Q_OBJECT

public:
    static constexpr int kWaitMs = 1000;

    explicit SatelliteChannelControl(QWidget* parent = nullptr);
    ~SatelliteChannelControl() override;

    void activate() override;

public slots:
    void onQueryStatus();
    void onSetStatus();
    void onShowSateChannelStatus();
    // The end of an unanswered "Get": the cleared boxes would read as all off.
    void onWorkingStatus();

protected:
    void editorRules(bool on) override;

private:
    void showCachedStatus();

    std::unique_ptr<Ui::SatelliteChannelController> ui_;
    QAction* get_ = nullptr;
    QAction* set_ = nullptr;
    // Sent together in one command: each as the device record reported it or as ticked.
    Field<bool> l2c_{FieldMeta(tr("Open GPS L2C Channel"))};
    Field<bool> l5_{FieldMeta(tr("Open GPS L5 Channel"))};
    Field<bool> l3_{FieldMeta(tr("Open GLONASS L3 Channel"))};
};

}  // namespace Varnok
