#include "satellite_channel_control.h"

#include <QAction>

#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"
#include "ui_satellite_channel_control.h"

namespace Varnok {

SatelliteChannelControl::SatelliteChannelControl(QWidget* parent)
    : Widget(parent), ui_(std::make_unique<Ui::SatelliteChannelController>()) {
    ui_->setupUi(this);
    get_ = createAction(tr("Get"), this);
    set_ = createAction(tr("Set"), this);
    connect(get_, &QAction::triggered, this, &SatelliteChannelControl::onQueryStatus);
    connect(set_, &QAction::triggered, this, &SatelliteChannelControl::onSetStatus);
    FieldBinder(this).bind(l2c_, ui_->L2CBox).bind(l5_, ui_->L5Box).bind(l3_, ui_->L3Box);
    switchFieldEditors();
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

// The switches of the device record the connection last read.
void SatelliteChannelControl::showCachedStatus() {
    const bool* on = DeviceManager::instance()->satelliteChannelStatus();
    l2c_.setReported(on[0]);
    l5_.setReported(on[1]);
    l3_.setReported(on[2]);
}

void SatelliteChannelControl::editorRules(bool on) {
    get_->setEnabled(on);
    set_->setEnabled(on);
}

void SatelliteChannelControl::onQueryStatus() {
    // The whole second is waited whatever comes; the boxes are filled by the lasting join.
    ask(Query(kWaitMs)
            .untilTimeOut()
            .clearShown()
            .warn(TimeoutWarning::IfNothingCameTitleCase)
            .on(&DeviceObserver::deviceInfo, [] {})
            .afterTimeOut([this](bool anyCame) {
                if (!anyCame) {
                    onWorkingStatus();
                }
            }),
        [] { return DeviceManager::instance()->queryDeviceInfo(); });
}

void SatelliteChannelControl::onSetStatus() {
    // One command carries all three: each as read or as the user set it.
    if (const std::optional<Refusal> r = refusalOf()) {
        showWarning(this, tr("Warning"), r->text);
        return;
    }
    holdEditors(kWaitMs);
    SatelliteChannelBytes bytes;
    bytes.l2c = *l2c_.toWrite() ? 1 : 0;
    bytes.l5 = *l5_.toWrite() ? 1 : 0;
    bytes.l3 = *l3_.toWrite() ? 1 : 0;
    request([&bytes] { return DeviceManager::instance()->setSatelliteChannelStatus(bytes); });
}

void SatelliteChannelControl::onShowSateChannelStatus() {
    showCachedStatus();
}

void SatelliteChannelControl::onWorkingStatus() {
    showCachedStatus();
}

}  // namespace Varnok
