// The page frame: soft keys, switching by name, Back, titles, the page sets per receiver.
#include <QAction>
#include <QGuiApplication>
#include <QPointer>

#include "device_manager.h"
#include "page_registry.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

using Varnok::FatherWidget;

// Names a page the way the expected tables do: a PlaceholderPage by its objectName, any other page
// by its class name without the "Varnok::" prefix, so a Varnok::DeviceInfoWidget gives
// "DeviceInfoWidget". A null page gives an empty string, so a missing page fails the comparison
// instead of crashing.
QString pageClass(Varnok::Widget* w) {
    if (!w) {
        return QString();
    }
    if (qobject_cast<Varnok::PlaceholderPage*>(w)) {
        return w->objectName();
    }
    return QString::fromLatin1(w->metaObject()->className()).remove(QStringLiteral("Varnok::"));
}

using FrameTest = ShellTest;

// Each expected list starts with Back, then "|" and the page's own keys, then "SIP" when the page
// asks for it. With seven own keys the separator is dropped and the list stops at Back plus five,
// six entries in all.
TEST_F(FrameTest, SoftKeysFollowThePageShown) {
    EXPECT_TRUE(frame->softKeys().isEmpty()) << "the menu shows no soft key";

    struct Case {
        QStringList own;
        bool sip;
        QStringList expected;
    };
    const Case cases[] = {
        {{"a", "b", "c"}, false, {"Back", "|", "a", "b", "c"}},
        {{"1", "2", "3", "4", "5", "6", "7"}, false, {"Back", "1", "2", "3", "4", "5"}},
        {{}, false, {"Back", "|"}},
        {{"a", "b"}, true, {"Back", "|", "a", "b", "SIP"}},
    };
    // The counter gives each case its own name, Test0 to Test3, so no registration reuses an
    // earlier name.
    int n = 0;
    for (const Case& c : cases) {
        const QString name = QStringLiteral("Test%1").arg(n++);
        frame->registerPage(name, new TestPage(c.own, c.sip));
        frame->onCommand(name);
        EXPECT_EQ(frame->softKeys(), c.expected) << name.toStdString();
        // Back returns to the menu between cases, so every case starts from the same stack.
        frame->backAction()->trigger();
        EXPECT_TRUE(frame->softKeys().isEmpty());
    }
}

TEST_F(FrameTest, BackHandsTheClosedPagesValuesToThePageBelow) {
    auto* lower = new TestPage;
    auto* upper = new TestPage;
    frame->registerPage("Lower", lower);
    frame->registerPage("Upper", upper);
    frame->onCommand("Lower");
    frame->onCommand("Upper");
    // The depth counts the menu, so menu, Lower and Upper give 3. The value goes into Upper after
    // it is shown, and Back must hand Lower both that map and Upper as its sender.
    EXPECT_EQ(frame->stackDepth(), 3);
    upper->values().insert("Key", 7);
    frame->backAction()->trigger();

    EXPECT_EQ(frame->currentPage(), lower);
    EXPECT_TRUE(lower->isVisible());
    EXPECT_FALSE(upper->isVisible());
    EXPECT_EQ(lower->receivedFrom, upper);
    EXPECT_EQ(lower->received.value("Key").toInt(), 7);
    EXPECT_EQ(frame->stackDepth(), 2);
}

TEST_F(FrameTest, UnknownNamesAreIgnoredAndBackOnTheMenuExits) {
    frame->onCommand("NoSuchPage");
    EXPECT_EQ(frame->stackDepth(), 1);
    EXPECT_EQ(frame->currentPage(), static_cast<Varnok::Widget*>(frame->menu()));

    // The end count is read first so the wait checks for exactly one more end, whatever earlier
    // tests left. Back on the menu asks for a 5 ms exit timer rather than ending at once.
    const int ends = app()->endCount();
    frame->backAction()->trigger();
    EXPECT_EQ(app()->lastExitTimerMs(), 5);
    EXPECT_TRUE(frame->isVisible()) << "without a receiver the frame stays until the timer";
    EXPECT_TRUE(ShellHarness::waitFor([&] { return app()->endCount() == ends + 1; }));
}

// The desktop matches the window to varnok.desktop (its icon and name under Wayland).
TEST_F(FrameTest, TheWindowBelongsToTheDesktopEntry) {
    EXPECT_EQ(QGuiApplication::desktopFileName(), QStringLiteral("varnok"));
}

// With no titled page shown the title is the version text; a page's window title replaces it once
// that page is current.
TEST_F(FrameTest, UntitledPagesShowTheVersion) {
    EXPECT_EQ(frame->titleText(), "Varnok-v1.1.0.1108");
    auto* titled = new TestPage;
    titled->setWindowTitle("Titled");
    frame->registerPage("Titled", titled);
    frame->onCommand("Titled");
    EXPECT_EQ(frame->titleText(), "Titled");
}

// With both flags set, 500 lies 100 below two thirds of 600 (400), so the offset is -100; 300 is
// already above that line and gives 0, and clearing either flag gives 0.
TEST(FrameOffset, LiftsTheFocusedEditorToTwoThirds) {
    EXPECT_EQ(FatherWidget::clientOffset(true, true, 600, 500), -100);
    EXPECT_EQ(FatherWidget::clientOffset(true, true, 600, 300), 0);
    EXPECT_EQ(FatherWidget::clientOffset(false, true, 600, 500), 0);
    EXPECT_EQ(FatherWidget::clientOffset(true, false, 600, 500), 0);
}

// Each case connects as one receiver type, with or without v2, and checks each named page's class
// or placeholder name, one page absent for that type, and "Connect" for Connection. The v2 flag
// changes the radio page for type 2; type 1 keeps RadioChannelWidgetK45 either way.
TEST_F(FrameTest, ReceiverPagesAreBuiltPerDeviceType) {
    struct Case {
        int type;
        bool v2;
        std::vector<std::pair<const char*, const char*>> pages;
        const char* absent;
    };
    const Case cases[] = {
        {1,
         false,
         {{"Info", "DeviceInfoWidget"},
          {"Static", "InternalRecordWidget"},
          {"RTK", "RTKParamsWidget"},
          {"DataLink", "DataLinkWidget"},
          {"WirelessConfig", "WirelessConfigWidget"},
          {"RadioChannel", "RadioChannelWidgetK45"}},
         "SatelliteChannelControl"},
        {2,
         false,
         {{"Info", "Info"},
          {"SatelliteChannelControl", "SatelliteChannelControl"},
          {"Static", "Static"},
          {"RTK", "RTK"},
          {"DataLink", "DataChain"},
          {"WirelessConfig", "InlayNet"},
          {"RadioChannel", "RadioChannelWidget"}},
         "DataMonitor"},
        {2, true, {{"RadioChannel", "RadioChannelWidget_V2"}}, "DataMonitor"},
        {1, true, {{"RadioChannel", "RadioChannelWidgetK45"}}, "SatelliteChannelControl"},
        {5, false, {{"Info", "Info"}, {"DataMonitor", "DataMonitorWidget"}}, "RadioChannel"},
        {5, true, {{"DataMonitor", "DataMonitorWidget"}}, "RadioChannel"},
    };
    for (const Case& c : cases) {
        harness->connectAs(c.type, 0, false, c.v2);
        for (const auto& [name, cls] : c.pages) {
            EXPECT_EQ(pageClass(frame->page(name)), cls)
                << "type " << c.type << " v2 " << c.v2 << " page " << name;
        }
        EXPECT_EQ(frame->page(c.absent), nullptr) << "type " << c.type;
        EXPECT_EQ(pageClass(frame->page("Connection")), "Connect");
        harness->disconnect();
    }
}

// Reconnecting as another type builds a new set; old pages not shown go away, waited for since
// this is not immediate, while the Info page still on the stack survives until Back pops it. After
// that the frame is on the menu and no longer records the deleted page as left last.
TEST_F(FrameTest, AReconnectDeletesThePreviousPageSet) {
    harness->connectAs(2);
    QPointer<Varnok::Widget> oldInfo = frame->page("Info");
    QPointer<Varnok::Widget> oldRadio = frame->page("RadioChannel");
    frame->onCommand("Info");
    harness->disconnect();
    harness->connectAs(1);

    EXPECT_EQ(pageClass(frame->page("Info")), "DeviceInfoWidget");
    EXPECT_TRUE(ShellHarness::waitFor([&] { return oldRadio.isNull(); }));
    EXPECT_FALSE(oldInfo.isNull()) << "the page still shown stays until Back pops it";
    frame->backAction()->trigger();
    EXPECT_TRUE(ShellHarness::waitFor([&] { return oldInfo.isNull(); }));
    EXPECT_EQ(frame->currentPage(), static_cast<Varnok::Widget*>(frame->menu()));
    EXPECT_EQ(frame->pageLeftLast(), nullptr) << "the page left last went with its set";
}

// A second announcement while already connected, once delivered, must leave the very same Info
// page.
TEST_F(FrameTest, OnlyATransitionIntoConnectedBuildsPages) {
    harness->connectAs(2);
    QPointer<Varnok::Widget> info = frame->page("Info");
    // A repeated status 4 builds nothing new.
    Varnok::DeviceManager::instance()->announce(2);
    ShellHarness::deliver();
    EXPECT_EQ(frame->page("Info"), info.data());
}

// While Hidden is current its editor signal disables Back; Back is re-enabled by hand and Shown is
// shown. From then on Hidden's signal changes neither Back nor SIP, and only Shown's signals turn
// Back off and on.
TEST_F(FrameTest, AHiddenPagesEditorSignalLeavesBackAlone) {
    auto* hidden = new TestPage;
    auto* shown = new TestPage;
    frame->registerPage("Hidden", hidden);
    frame->registerPage("Shown", shown);
    frame->onCommand("Hidden");
    hidden->switchEditors(false);
    EXPECT_FALSE(frame->backAction()->isEnabled()) << "the shown page's query holds Back";
    frame->backAction()->setEnabled(true);
    frame->onCommand("Shown");
    EXPECT_TRUE(frame->backAction()->isEnabled()) << "Back is enabled before a page is shown";
    hidden->switchEditors(false);
    ShellHarness::deliver();
    EXPECT_TRUE(frame->backAction()->isEnabled());
    EXPECT_TRUE(frame->sipAction()->isEnabled());
    shown->switchEditors(false);
    EXPECT_FALSE(frame->backAction()->isEnabled());
    shown->switchEditors(true);
    EXPECT_TRUE(frame->backAction()->isEnabled());
}

}  // namespace
}  // namespace varnok_test
