/*
 * Shows an old-protocol receiver's identity and battery, plus the GPRS module's version when the
 * device type is 0. It also turns the battery grade into text for both information pages. On
 * activation the page shows the values already held and asks only for the battery; Get asks for
 * the whole device info again with a timeout. The L2C action opens the satellite channel page
 * through the command signal.
 */
#include "info.h"

#include <QAction>
#include <QLineEdit>

#include "device_manager.h"
#include "device_observer.h"
#include "record_view.h"
#include "ui_info.h"

namespace Varnok {

namespace {

QString ascii(const std::string& text) {
    return QString::fromLatin1(text.data(), static_cast<int>(text.size()));
}

}  // namespace

// Any other grade is read as tens of percent: 7 gives "70%", and 13 would give "130%".
QString batteryText(int grade) {
    if (grade == 11) {
        return QObject::tr("Charging");
    }
    if (grade == 12) {
        return QObject::tr("External power supply");
    }
    return QStringLiteral("%1%").arg(grade * 10);
}

Info::Info(QWidget* parent) : Widget(parent), ui_(new Ui::Info) {
    ui_->setupUi(this);
    l2c_ = createAction(tr("L2C"), this);
    l2c_->setData(QStringLiteral("SatelliteChannelControl"));
    // Stays off until the device info reports that satellite channel control exists.
    l2c_->setEnabled(false);
    connect(l2c_, &QAction::triggered, this, &Info::sateChanControl);
    reset_ = createAction(tr("Reset"), this);
    connect(reset_, &QAction::triggered, this, &Info::reset);
    get_ = createAction(tr("Get"), this);
    connect(get_, &QAction::triggered, this, &Info::sendCommand);
    FieldBinder(this)
        .bind(model_, ui_->lineEdit_style)
        .bind(serial_, ui_->lineEdit_SN)
        .bind(partNumber_, ui_->lineEdit_PN)
        .bind(productionDate_, ui_->lineEdit_produceDate)
        .bind(firmware_, ui_->lineEdit_version)
        .bind(battery_, ui_->lineEdit_Baterry)
        .bind(gprsVersion_, ui_->lineEdit_GPRSVersion);
    // Every line edit under the page is made read-only, bound or not, because the page only shows
    // values.
    for (QLineEdit* edit : findChildren<QLineEdit*>()) {
        edit->setReadOnly(true);
    }
}

Info::~Info() {
    delete ui_;
}

void Info::activate() {
    const bool gprs = DeviceManager::instance()->isDeviceTypeZero();
    ui_->label_GPRSVersion->setVisible(gprs);
    ui_->lineEdit_GPRSVersion->setVisible(gprs);
    // Listens without waiting; each visit waits for its own battery answer, and the values the
    // device manager already holds show at once.
    ask(Query()
            .onCached(&DeviceObserver::deviceInfo, [this] { onDeviceInfo(); })
            .into(&DeviceObserver::batteryLife, battery_, batteryText)
            .onCached(&DeviceObserver::gprsVersion, [this] { onGPRSVersion(); }),
        [] { return DeviceManager::instance()->sendBattery(); });
}

void Info::sendCommand() {
    ask(Query(kQueryMs)
            .clearShown()
            .on(&DeviceObserver::deviceInfo, [this] { onDeviceInfo(); })
            .into(&DeviceObserver::batteryLife, battery_, batteryText)
            .on(&DeviceObserver::gprsVersion, [this] { onGPRSVersion(); }),
        [] { return DeviceManager::instance()->queryDeviceInfo(); });
}

void Info::onDeviceInfo() {
    DeviceManager* dm = DeviceManager::instance();
    const DEVICE_STR& d = *dm->deviceInfo();
    model_.setReported(ascii(DeviceRecord::model(d)));
    serial_.setReported(ascii(DeviceRecord::receiverId(d)));
    partNumber_.setReported(ascii(DeviceRecord::partNumber(d)));
    productionDate_.setReported(ascii(DeviceRecord::productionDate(d)));
    firmware_.setReported(ascii(DeviceRecord::firmwareVersion(d)));
    // Kept so that editorRules later re-enables L2C only on receivers that have the control.
    satelliteChannels_ = dm->hasSatelliteChannelControl();
    // Also follows Get's state, so L2C stays off while the editors are held.
    l2c_->setEnabled(satelliteChannels_ && get_->isEnabled());
}

void Info::onGPRSVersion() {
    gprsVersion_.setReported(QString::number(DeviceManager::instance()->gprsVersion(), 'f', 2));
}

void Info::reset() {
    holdEditors(kResetMs);
    request([] { return DeviceManager::instance()->sendGnssReset(); });
}

void Info::sateChanControl() {
    // The action's data holds the page name that was set in the constructor.
    emit command(l2c_->data().toString());
}

void Info::editorRules(bool on) {
    get_->setEnabled(on);
    reset_->setEnabled(on);
    if (satelliteChannels_) {
        l2c_->setEnabled(on);
    }
}

void Info::deactivate() {
    stopWaiting();
    setEditorsEnabled(true);
}

void Info::onWorkingStatus(int status) {
    // Status 4 is the only one that keeps the fields; any other status clears them.
    if (status != 4) {
        resetFields(true);
    }
}

}  // namespace Varnok
