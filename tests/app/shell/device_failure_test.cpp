// Failures of the device layer reach the page the user sees, once.
#include "device_manager.h"
#include "prompts.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

using Varnok::DeviceManager;

// A page that words the failure of its own request itself.
class SpeakingPage : public TestPage {
public:
    void clearList() {
        if (!DeviceManager::instance()->clearBasePositionList()) {
            Varnok::showWarning(this, QStringLiteral("Error"), QStringLiteral("Own word"));
        }
    }
};

class DeviceFailureTest : public ShellTest {
protected:
    void SetUp() override {
        ShellTest::SetUp();
        // A new-protocol receiver whose base position list has not been read: clearing it
        // must not be sent.
        harness->connectAs(1);
        harness->prompts.shown.clear();
    }

    // Lets every queued delivery run, then a few more turns of the loop.
    static void settle() {
        for (int i = 0; i < 3; ++i) {
            ShellHarness::deliver();
        }
    }

    static const QString kNotCleared;
};

const QString DeviceFailureTest::kNotCleared =
    QStringLiteral("Base position list not cleared: the receiver's list has not been read yet.");

TEST_F(DeviceFailureTest, AFailedRequestIsToldOnceOnTheCurrentPage) {
    auto* page = new TestPage;
    auto* other = new TestPage;
    frame->registerPage("Other", other);
    frame->registerPage("Shown", page);
    frame->onCommand("Other");
    frame->onCommand("Shown");
    ASSERT_EQ(frame->currentPage(), page);
    harness->clearCalls();

    EXPECT_FALSE(DeviceManager::instance()->clearBasePositionList());
    ASSERT_TRUE(ShellHarness::waitFor([&] { return !harness->prompts.shown.empty(); }));
    settle();

    ASSERT_EQ(harness->prompts.shown.size(), 1u);
    EXPECT_EQ(harness->prompts.shown[0].kind, Varnok::Prompts::Warning);
    EXPECT_EQ(harness->prompts.shown[0].title, QStringLiteral("Warning"));
    EXPECT_EQ(harness->prompts.shown[0].text, kNotCleared);
    EXPECT_EQ(DeviceManager::instance()->lastFailure(), kNotCleared);
    EXPECT_TRUE(harness->callsStartingWith("Send_Gnss_Base_Position_list").empty())
        << "nothing went to the receiver";
}

TEST_F(DeviceFailureTest, APageThatSaidItsOwnWordIsNotToldAgain) {
    auto* page = new SpeakingPage;
    frame->registerPage("Speaking", page);
    frame->onCommand("Speaking");

    page->clearList();
    settle();

    ASSERT_EQ(harness->prompts.shown.size(), 1u);
    EXPECT_EQ(harness->prompts.shown[0].text, QStringLiteral("Own word"));

    // The next failure, not worded by the page, is told.
    EXPECT_FALSE(DeviceManager::instance()->removeBasePosition(-1));
    settle();
    ASSERT_EQ(harness->prompts.shown.size(), 2u);
    EXPECT_EQ(harness->prompts.shown[1].text,
              QStringLiteral("Base position not removed: no row chosen."));
}

TEST_F(DeviceFailureTest, NothingIsToldWhileTheFrameIsHidden) {
    // As while the program ends: the exit flow words its own failures.
    frame->hide();
    EXPECT_FALSE(DeviceManager::instance()->clearBasePositionList());
    settle();
    EXPECT_TRUE(harness->prompts.shown.empty());
    EXPECT_EQ(DeviceManager::instance()->lastFailure(), kNotCleared);
}

}  // namespace
}  // namespace varnok_test
