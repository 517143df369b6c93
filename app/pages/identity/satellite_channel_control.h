#pragma once

#include <memory>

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
    void setEditorsEnabled(bool on) override;

public slots:
    void onQueryStatus();
    void onSetStatus();
    void onShowSateChannelStatus();
    // The end of an unanswered "Get": the cleared boxes would read as all off.
    void onWorkingStatus();

private:
    void showCachedStatus();

    std::unique_ptr<Ui::SatelliteChannelController> ui_;
    QAction* get_ = nullptr;
    QAction* set_ = nullptr;
};

}  // namespace Varnok
