#pragma once

#include <QCoreApplication>

#include <functional>

#include "request_result.h"
#include "widget.h"

namespace Varnok {

// The receiver's current position for a page: its position output goes on, the first position
// is taken, and the output goes off again; also when none came in time, with a warning, or when
// the page is left while waiting.
class PositionFetch {
    Q_DECLARE_TR_FUNCTIONS(PositionFetch)

public:
    static constexpr int kWaitMs = 5000;

    // The query to ask with start() as its request. It resets none of the page's fields: what
    // the user typed stays. got runs once the output is off again.
    Widget::Query query(QWidget* page, std::function<void()> got);
    RequestResult start();
    // The page is left: an output still on goes off.
    void leave();

private:
    void stop();

    bool outputOn_ = false;
};

}  // namespace Varnok
