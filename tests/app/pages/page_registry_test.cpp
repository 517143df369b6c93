// The program's own pages in the frame: each page that commands switches the frame through its
// own class's signal, joined where the page is registered.
#include <QApplication>

#include <memory>
#include <vector>

#include <gtest/gtest.h>

#include "father_widget.h"
#include "register_pages.h"
#include "shell_harness.h"

namespace varnok_test {
namespace {

TEST(PageRegistry, EachCommandingPageSwitchesTheFrame) {
    // The pages are registered before the frame is made, since each case below looks its pages up
    // by name in that frame.
    Varnok::registerPages();
    auto harness = std::make_unique<ShellHarness>();
    Varnok::FatherWidget* frame = harness->makeFrame();
    struct Case {
        int type;
        std::vector<const char*> commanding;
    };
    const Case cases[] = {
        {1, {"ServerConfig", "BasePosition", "RTK", "DataLink"}},
        {2, {"ServerConfig", "BasePosition", "Info", "Static", "RTK", "DataLink"}},
    };
    for (const Case& c : cases) {
        harness->connectAs(c.type);
        for (const char* name : c.commanding) {
            Varnok::Widget* page = frame->page(name);
            ASSERT_NE(page, nullptr) << name;
            // Shows the named page first, so that Detail being current afterwards comes from that
            // page's signal, not from the last case.
            frame->onCommand(name);
            // The call fails when the page's class has no invokable command taking a QString, and
            // the message then names that class.
            ASSERT_TRUE(QMetaObject::invokeMethod(page, "command", Q_ARG(QString, "Detail")))
                << page->metaObject()->className();
            EXPECT_EQ(frame->currentPage(), frame->page("Detail"))
                << "type " << c.type << " page " << page->metaObject()->className();
        }
        harness->disconnect();
    }
    harness.reset();
    // Override cursors stack, so this pops every one still pushed and leaves none for later tests.
    while (QApplication::overrideCursor()) {
        QApplication::restoreOverrideCursor();
    }
}

}  // namespace
}  // namespace varnok_test
