// Leaving the program with "Power Off Receiver" on the landed session, against the simulated
// receiver: a command that cannot reach the wire in time is not lost without a word.
#include <QRadioButton>

#include <algorithm>
#include <string>

#include "BVComm/PortPaths.h"
#include "SimReceiver/SimProcess.h"
#include "device_manager.h"
#include "shell_test_pages.h"

namespace varnok_test {
namespace {

using ExitOnTheSimulator = ShellTest;

// A 16-channel radio Set queues 32 commands of 200 ms each, more than the power-off's bound:
// the power-off either reaches the wire before the close or the user sees that it did not.
TEST_F(ExitOnTheSimulator, PowerOffBehindARadioSetReachesTheWireOrTheUserIsTold) {
    varnok_sim::SimProcess sim;
    std::string error;
    ASSERT_TRUE(sim.start({"protocol=old", "firmware=8.20"}, &error)) << error;
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    dm->setSessionFactory({});  // the landed session
    dm->setManufacturer(2);
    dm->setDeviceType(0);
    Varnok::SocketTarget target{};
    target.address[0] = 127;
    target.address[3] = 1;
    target.port = sim.tcpPort();
    ASSERT_TRUE(dm->connectDevice(2, 0, 9600, target));
    ASSERT_TRUE(
        ShellHarness::waitFor([&] { return dm->workingStatus() == 4; }, std::chrono::seconds(15)));
    for (int ch = 0; ch < 16; ++ch) {
        taken(dm->setRadioChannelFreq(ch, 455.05 + 0.5 * ch, static_cast<Channel_Space>(0)));
        taken(dm->setRadioChannelType(ch, static_cast<Rdo_Channel_Type>(0)));
    }
    harness->prompts.answerNextDialog([](QDialog* d) {
        d->findChild<QRadioButton*>("rbPowerOff")->setChecked(true);
        return int(QDialog::Accepted);
    });
    const int ends = app()->endCount();
    frame->onCommand("Exit");
    ASSERT_TRUE(ShellHarness::waitFor([&] { return app()->endCount() == ends + 1; },
                                      std::chrono::seconds(20)));
    EXPECT_EQ(dm->workingStatus(), 0);
    const QString notSent =
        QStringLiteral("Power Off Receiver was not sent: the receiver was still busy.");
    const bool told =
        std::any_of(harness->prompts.shown.begin(), harness->prompts.shown.end(),
                    [&](const RecordingPrompts::Shown& s) { return s.text == notSent; });
    // Unless the user was told, what was written before the close arrives, however late the
    // receiver reads it.
    EXPECT_TRUE(told || sim.waitForRequest("old SG", 20000))
        << "the power-off was lost without a word";
    sim.stop();
}

// The receiver hangs up over its serial line as the user confirms the exit, with a 16-channel
// radio Set still going out: the command queued behind the Set fails at the port, and the user
// is told that it was not sent rather than left to think the receiver got it.
TEST_F(ExitOnTheSimulator, AHangUpBehindARadioSetIsToldNotTakenForSent) {
    constexpr int kCom = 7;
    const struct {
        const char* button;
        const char* told;
    } cases[] = {
        {"rbPowerOff", "Power Off Receiver was not sent: the link to the receiver failed."},
        {"rbPassThrough", "Activate Pass-Through was not sent: the link to the receiver failed."},
    };
    Varnok::DeviceManager* dm = Varnok::DeviceManager::instance();
    dm->setSessionFactory({});  // the landed session
    for (const auto& c : cases) {
        SCOPED_TRACE(c.button);
        varnok_sim::SimProcess sim;
        std::string error;
        ASSERT_TRUE(sim.start({"protocol=old", "firmware=8.20"}, &error)) << error;
        Brevan2011::BVComm::SetComPortPath(kCom, sim.ptyPath());
        dm->setManufacturer(2);
        dm->setDeviceType(0);
        ASSERT_TRUE(dm->connectDevice(0, kCom, 9600, Varnok::SocketTarget{}));
        ASSERT_TRUE(ShellHarness::waitFor([&] { return dm->workingStatus() == 4; },
                                          std::chrono::seconds(15)));
        for (int ch = 0; ch < 16; ++ch) {
            EXPECT_EQ(dm->setRadioChannelFreq(ch, 455.05 + 0.5 * ch, static_cast<Channel_Space>(0)),
                      Varnok::RequestResult::Accepted);
            EXPECT_EQ(dm->setRadioChannelType(ch, static_cast<Rdo_Channel_Type>(0)),
                      Varnok::RequestResult::Accepted);
        }
        harness->prompts.shown.clear();
        harness->prompts.answerNextDialog([&](QDialog* d) {
            d->findChild<QRadioButton*>(c.button)->setChecked(true);
            sim.stop();  // the receiver's end of the line closes
            return int(QDialog::Accepted);
        });
        const int ends = app()->endCount();
        frame->onCommand("Exit");
        ASSERT_TRUE(ShellHarness::waitFor([&] { return app()->endCount() == ends + 1; },
                                          std::chrono::seconds(30)));
        const bool told =
            std::any_of(harness->prompts.shown.begin(), harness->prompts.shown.end(),
                        [&](const RecordingPrompts::Shown& s) { return s.text == c.told; });
        EXPECT_TRUE(told) << "the exit said nothing of the command that never went out";
        Brevan2011::BVComm::ClearComPortPath(kCom, false);
    }
}

}  // namespace
}  // namespace varnok_test
