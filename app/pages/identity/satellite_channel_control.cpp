#include "satellite_channel_control.h"

#include <QAction>

#include "device_manager.h"
#include "device_observer.h"
#include "ui_satellite_channel_control.h"

namespace Varnok {

SatelliteChannelControl::SatelliteChannelControl(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::SatelliteChannelController>()) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    set_ = createAction(tr("Set"), this);
    connect(get_, &QAction::triggered, this, &SatelliteChannelControl::onQueryStatus);
    connect(set_, &QAction::triggered, this, &SatelliteChannelControl::onSetStatus);
}

SatelliteChannelControl::~SatelliteChannelControl() = default;

void SatelliteChannelControl::activate() {
    // Joined once however often the page is shown: an answer refreshes the boxes once. It
    // stays joined, so an answer to another page's query refreshes them too.
    connect(DeviceObserver::instance(), &DeviceObserver::deviceInfo, this,
            &SatelliteChannelControl::onShowSateChannelStatus,
            static_cast<Qt::ConnectionType>(Qt::QueuedConnection | Qt::UniqueConnection));
    showCachedStatus();
}

void SatelliteChannelControl::showCachedStatus() {
    const bool* on = DeviceManager::instance()->satelliteChannelStatus();
    ui_->L2CBox->setChecked(on[0]);
    ui_->L5Box->setChecked(on[1]);
    ui_->L3Box->setChecked(on[2]);
}

void SatelliteChannelControl::setEditorsEnabled(bool on) {
    get_->setEnabled(on);
    set_->setEnabled(on);
    ui_->L2CBox->setEnabled(on);
    ui_->L5Box->setEnabled(on);
    ui_->L3Box->setEnabled(on);
    Widget::setEditorsEnabled(on);
}

void SatelliteChannelControl::onQueryStatus() {
    // The whole second is waited whatever comes; the boxes are filled by the lasting join.
    ask(Query(kWaitMs)
            .untilTimeOut()
            .warn(TimeoutWarning::IfNothingCameTitleCase)
            .on(&DeviceObserver::deviceInfo, [] {})
            .afterTimeOut([this](bool anyCame) {
                if (!anyCame) {
                    onWorkingStatus();
                }
            }),
        [this] {
            ui_->L2CBox->setChecked(false);
            ui_->L5Box->setChecked(false);
            ui_->L3Box->setChecked(false);
            return DeviceManager::instance()->queryDeviceInfo();
        });
}

void SatelliteChannelControl::onSetStatus() {
    holdEditors(kWaitMs);
    SatelliteChannelBytes bytes;
    bytes.l2c = ui_->L2CBox->isChecked() ? 1 : 0;
    bytes.l5 = ui_->L5Box->isChecked() ? 1 : 0;
    bytes.l3 = ui_->L3Box->isChecked() ? 1 : 0;
    request([&bytes] { return DeviceManager::instance()->setSatelliteChannelStatus(bytes); });
}

void SatelliteChannelControl::onShowSateChannelStatus() {
    showCachedStatus();
}

void SatelliteChannelControl::onWorkingStatus() {
    showCachedStatus();
}

}  // namespace Varnok
