#pragma once

#include <memory>

#include "widget.h"

namespace Ui {
class DataMonitorWidgetClass;
}

namespace Varnok {

// Switches the receiver's port data monitor on and off, then holds the buttons for a pause.
class DataMonitorWidget : public Widget {
    Q_OBJECT

public:
    static constexpr int kPauseMs = 2000;

    explicit DataMonitorWidget(QWidget* parent = nullptr);
    ~DataMonitorWidget() override;

    void setEditorsEnabled(bool enabled) override;
    void deactivate() override;
    // The pause after a switch holds the wait cursor, and only it does.
    bool pausing() const { return holdsWaitCursor(); }

private:
    // Connected by pointer in the constructor.
    void on_pbStart_clicked();
    void on_pbStop_clicked();
    void sendSwitch(bool on);

    std::unique_ptr<Ui::DataMonitorWidgetClass> ui_;
};

}  // namespace Varnok
