#pragma once

#include <QMetaObject>
#include <QString>

#include <functional>
#include <vector>

#include "widget.h"

namespace Varnok {

// Which receivers a page row is built for.
enum class PageFamily {
    Start,        // built with the frame
    NewProtocol,  // device type 1
    OldProtocol,  // every other device type
    Type5,        // device type 5 only
    OldRadioV2,   // other types but 5, radio channel table of the second kind
    OldRadioV1,   // other types but 5, the first kind
};

// Joins a page's command signal to the frame; null for a page that commands nothing.
using CommandJoin = QMetaObject::Connection (*)(Widget* page, QObject* frame,
                                                std::function<void(const QString&)> to);

// The join of Page's own command(const QString&) signal, by pointer: a page class without
// that signal does not compile. A page of another class is not joined.
template <class Page>
QMetaObject::Connection joinCommand(Widget* page, QObject* frame,
                                    std::function<void(const QString&)> to) {
    auto* p = qobject_cast<Page*>(page);
    if (!p) {
        return {};
    }
    return QObject::connect(p, &Page::command, frame, std::move(to));
}

struct PageRow {
    const char* name;
    PageFamily family;
    Widget* (*make)(QWidget* parent);
    // The page's command signal goes to the frame through this.
    CommandJoin command;
};

// Stands in for a page that later work builds: a Widget named for its class, with the
// command signal every page may emit.
class PlaceholderPage : public Widget {
    Q_OBJECT

public:
    PlaceholderPage(const QString& className, QWidget* parent);

signals:
    void command(const QString& page);
};

class PageRegistry {
public:
    // The rows built with the frame, in order.
    static std::vector<const PageRow*> startRows();
    // The rows built when a receiver of that type connects, in order.
    static std::vector<const PageRow*> deviceRows(int deviceType, bool radioChannelV2);
    // Gives the row of that name and family another constructor and, for a page that commands,
    // the join of its command signal (joinCommand<Page>); call before the frame is made. False
    // when no such row exists.
    static bool replace(const char* name, PageFamily family, Widget* (*make)(QWidget* parent),
                        CommandJoin command = nullptr);
};

}  // namespace Varnok
