#include "position_fetch.h"

#include "device_manager.h"
#include "device_observer.h"
#include "prompts.h"

namespace Varnok {

Widget::Query PositionFetch::query(QWidget* page, std::function<void()> got) {
    Widget::Query q(kWaitMs);
    q.resets({})
        .warn(Widget::TimeoutWarning::Never)
        .on(&DeviceObserver::position,
            [this, got = std::move(got)] {
                stop();
                got();
            })
        .afterTimeOut([this, page](bool) {
            stop();
            showWarning(page, tr("Warning"), tr("Failed to get current position."));
        });
    return q;
}

RequestResult PositionFetch::start() {
    const RequestResult r = DeviceManager::instance()->startPositionOutput();
    outputOn_ = r == RequestResult::Accepted;
    return r;
}

void PositionFetch::leave() {
    if (outputOn_) {
        stop();
    }
}

void PositionFetch::stop() {
    outputOn_ = false;
    DeviceManager::instance()->stopPositionOutput();
}

}  // namespace Varnok
