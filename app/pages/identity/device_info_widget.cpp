/*
 * Shows a new-protocol receiver's model, serial and part number, firmware and battery, asking for
 * them again on each activation. Each DeviceObserver answer fills its Field, and FieldBinder shows
 * that Field in its line edit. Reset sends a GNSS reset and holds the editors, and editorRules
 * enables or disables both actions with the editors.
 */
#include "device_info_widget.h"

#include <QAction>

#include "device_manager.h"
#include "device_observer.h"
#include "info.h"
#include "record_view.h"
#include "ui_device_info_widget.h"

namespace Varnok {

namespace {

// Takes the bytes one to one as Latin-1 over the string's full size, so an embedded zero byte does
// not cut the text.
QString ascii(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

}  // namespace

DeviceInfoWidget::DeviceInfoWidget(QWidget* parent)
    : Widget(parent), ui_(new Ui::DeviceInfoWidgetClass) {
    ui_->setupUi(this);
    reset_ = createAction(tr("Reset"), this);
    connect(reset_, &QAction::triggered, this, &DeviceInfoWidget::onReset);
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &DeviceInfoWidget::onQueryInfo);
    FieldBinder(this)
        .bind(model_, ui_->leModel)
        .bind(serial_, ui_->leSN)
        .bind(partNumber_, ui_->lePN)
        .bind(firmware_, ui_->leFWVersion)
        .bind(battery_, ui_->leBattery);
}

DeviceInfoWidget::~DeviceInfoWidget() {
    delete ui_;
}

void DeviceInfoWidget::activate() {
    onQueryInfo();
}

void DeviceInfoWidget::onQueryInfo() {
    ask(Query(kQueryMs)
            .clearShown()
            .on(&DeviceObserver::firmwareInfo, [this] { onFirmwareInfo(); })
            .on(&DeviceObserver::hardwareInfo, [this] { onHardwareInfo(); })
            .into(&DeviceObserver::batteryLife, battery_, batteryText),
        [] { return DeviceManager::instance()->queryDeviceInfo(); });
}

void DeviceInfoWidget::onHardwareInfo() {
    QX_SYSTEM_HARDWARE_INFO_STRUCT h{};
    DeviceManager::instance()->hardwareInfo(h);
    // The model is a fixed text, not read from the hardware record.
    model_.setReported(tr("Pocket GNSS"));
    serial_.setReported(ascii(SystemRecord::hardwareSerial(h)));
    partNumber_.setReported(ascii(SystemRecord::hardwarePartNumber(h)));
}

void DeviceInfoWidget::onFirmwareInfo() {
    QX_SYSTEM_FIRMWARE_VERSION_STRUCT f{};
    DeviceManager::instance()->firmwareInfo(f);
    firmware_.setReported(QStringLiteral("%1").arg(ascii(SystemRecord::firmwareText(f))));
}

void DeviceInfoWidget::onReset() {
    // The editors are held for kResetMs (30 s) while the receiver resets.
    holdEditors(kResetMs);
    request([] { return DeviceManager::instance()->sendGnssReset(); });
}

void DeviceInfoWidget::editorRules(bool on) {
    reset_->setEnabled(on);
    get_->setEnabled(on);
}

void DeviceInfoWidget::deactivate() {
    // Leaving stops any query still being waited on and frees editors a query or reset was
    // holding.
    stopWaiting();
    setEditorsEnabled(true);
}

}  // namespace Varnok
