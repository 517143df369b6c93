/*
 * Pairs a query with start(): the query takes the first position signal or the time-out, and
 * either way stop() switches the position output off. outputOn_ records whether the output is
 * taken to be on, so leave() sends a stop only then.
 */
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
    // Only an accepted start counts as on, so after a refused start, leave() sends no stop.
    outputOn_ = r == RequestResult::Accepted;
    return r;
}

void PositionFetch::leave() {
    if (outputOn_) {
        stop();
    }
}

void PositionFetch::stop() {
    DeviceManager* dm = DeviceManager::instance();
    // Refused, the output stays on: leaving the page asks again, and the user is told.
    outputOn_ = dm->stopPositionOutput() != RequestResult::Accepted;
    if (outputOn_) {
        dm->reportFailure(QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                            "The position output was not switched off: the "
                                            "receiver was busy."));
    }
}

}  // namespace Varnok
