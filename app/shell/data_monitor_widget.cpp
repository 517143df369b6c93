/*
 * Lets the user switch the receiver's port data monitor on and off through DeviceManager. Each
 * button press sends one request through the inherited request() and holds the editors for
 * kPauseMs rather than reading the switch back.
 */
#include "data_monitor_widget.h"

#include <QPushButton>

#include "device_manager.h"
#include "ui_data_monitor_widget.h"

namespace Varnok {

DataMonitorWidget::DataMonitorWidget(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::DataMonitorWidgetClass>()) {
    ui_->setupUi(this);
    connect(ui_->pbStart, &QPushButton::clicked, this, &DataMonitorWidget::on_pbStart_clicked);
    connect(ui_->pbStop, &QPushButton::clicked, this, &DataMonitorWidget::on_pbStop_clicked);
}

DataMonitorWidget::~DataMonitorWidget() = default;

void DataMonitorWidget::sendSwitch(bool on) {
    // The switch is not read back: the buttons rest for the pause.
    holdEditors(kPauseMs);
    request([on] { return DeviceManager::instance()->setComDataMonitor(on); });
}

void DataMonitorWidget::on_pbStart_clicked() {
    sendSwitch(true);
}

void DataMonitorWidget::on_pbStop_clicked() {
    sendSwitch(false);
}

void DataMonitorWidget::setEditorsEnabled(bool enabled) {
    ui_->pbStart->setEnabled(enabled);
    ui_->pbStop->setEnabled(enabled);
    Widget::setEditorsEnabled(enabled);
}

// Ends any wait still running and re-enables both buttons, so leaving mid-pause does not leave
// them disabled when the page returns.
void DataMonitorWidget::deactivate() {
    stopWaiting();
    setEditorsEnabled(true);
}

}  // namespace Varnok
