/*
 * Tests ComPort by opening a pseudo-terminal in place of a serial device. The fixture maps COM
 * number kCom to the pty's slave path before each test and clears the mapping afterwards, so
 * Initialize opens the pty. Line settings are checked by reading the slave's termios back. Reads
 * are fed by writing into the master side, and writes are checked by reading the master.
 * makeSettings is also tested on its own, on a plain termios with no device.
 */
#include <gtest/gtest.h>
#include <termios.h>

#include <chrono>
#include <future>

#include "BVComm/ComPort.h"
#include "BVComm/PortPaths.h"
#include "PtyPair.h"

using namespace Brevan2011::BVComm;
using varnok_test::PtyPair;

namespace {

class ComPortOnPty : public ::testing::Test {
protected:
    static constexpr int kCom = 11;
    void SetUp() override {
        ASSERT_TRUE(pty_.ok());
        // The mapping has to exist before a test calls Initialize. TearDown's ClearPortPaths
        // removes it, so the next test starts with no stale entry.
        SetComPortPath(kCom, pty_.slavePath());
        param_.port = kCom;
    }
    void TearDown() override { ClearPortPaths(); }
    termios slaveSettings() {
        termios t{};
        EXPECT_EQ(::tcgetattr(pty_.slave(), &t), 0);
        return t;
    }
    PtyPair pty_;
    PARAM_COM param_;
};

}  // namespace

TEST_F(ComPortOnPty, Applies38400EightNoneOneRaw) {
    // Only the speed is set here. The other PARAM_COM fields keep their defaults, which the checks
    // below require to give eight data bits, no parity and one stop bit.
    param_.baud = 38400;
    ComPort port;
    ASSERT_EQ(port.Initialize(&param_), 0u);
    EXPECT_TRUE(port.IsOpen());
    EXPECT_EQ(port.GetType(), 0u);
    const termios t = slaveSettings();
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B38400));
    EXPECT_EQ(::cfgetispeed(&t), static_cast<speed_t>(B38400));
    EXPECT_EQ(t.c_cflag & CSIZE, static_cast<tcflag_t>(CS8));
    EXPECT_EQ(t.c_cflag & (PARENB | CSTOPB), 0u);
    EXPECT_EQ(t.c_cflag & (CLOCAL | CREAD), static_cast<tcflag_t>(CLOCAL | CREAD));
    EXPECT_EQ(t.c_lflag & (ICANON | ECHO | ISIG), 0u);
    EXPECT_EQ(t.c_oflag & OPOST, 0u);
    // With VMIN and VTIME both zero, a read returns at once with whatever is queued;
    // ReadsOnlyWhatIsQueued depends on this.
    EXPECT_EQ(t.c_cc[VMIN], 0);
    EXPECT_EQ(t.c_cc[VTIME], 0);
    port.Uninitialize();
    EXPECT_FALSE(port.IsOpen());
}

// Parity codes map as the table shows: 0 is none, 1 is PARENB|PARODD, 2 is PARENB, 3 adds CMSPAR
// to odd and 4 adds CMSPAR to even. Stop code 0 gives one stop bit, while 1 and 2 both set CSTOPB.
TEST(ComPortSettings, ParityStopBitsAndByteSizeCodes) {
    struct Case {
        int byteSize, parity, stopBits;
        tcflag_t size, parityFlags;
        bool twoStops;
    } cases[] = {
        {8, 0, 0, CS8, 0, false},
        {7, 1, 0, CS7, PARENB | PARODD, false},
        {7, 2, 0, CS7, PARENB, false},
        {6, 3, 2, CS6, PARENB | PARODD | CMSPAR, true},
        {5, 4, 1, CS5, PARENB | CMSPAR, true},
        {8, 2, 2, CS8, PARENB, true},
    };
    for (const Case& c : cases) {
        termios t{};
        // Every parity and stop bit starts set, so each case proves that makeSettings clears the
        // flags it does not want as well as setting the ones it does.
        t.c_cflag = PARENB | PARODD | CMSPAR | CSTOPB | CS5;
        ASSERT_EQ(ComPort::makeSettings(t, 19200, c.byteSize, c.parity, c.stopBits), 0);
        EXPECT_EQ(t.c_cflag & CSIZE, c.size);
        EXPECT_EQ(t.c_cflag & (PARENB | PARODD | CMSPAR), c.parityFlags);
        EXPECT_EQ((t.c_cflag & CSTOPB) != 0, c.twoStops);
        EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B19200));
    }
}

TEST_F(ComPortOnPty, StopBitsAndMarkParityReachTheDevice) {
    // A pseudo-terminal forces 8 data bits and no parity enable; the other bits stay.
    param_.parity = 3;
    param_.stopBits = 2;
    ComPort port;
    ASSERT_EQ(port.Initialize(&param_), 0u);
    const termios t = slaveSettings();
    EXPECT_NE(t.c_cflag & CSTOPB, 0u);
    EXPECT_EQ(t.c_cflag & (PARODD | CMSPAR), static_cast<tcflag_t>(PARODD | CMSPAR));
    port.Uninitialize();
}

TEST_F(ComPortOnPty, SettingsTheDeviceCannotTakeFailTheOpen) {
    struct Case {
        int baud, byteSize, parity, stopBits;
    } cases[] = {{14400, 8, 0, 0}, {9600, 9, 0, 0}, {9600, 8, 5, 0}, {9600, 8, 0, 3}};
    for (const Case& c : cases) {
        param_.baud = c.baud;
        param_.byteSize = static_cast<std::uint8_t>(c.byteSize);
        param_.parity = static_cast<std::uint8_t>(c.parity);
        param_.stopBits = static_cast<std::uint8_t>(c.stopBits);
        ComPort port;
        EXPECT_NE(port.Initialize(&param_), 0u) << c.baud << " " << c.byteSize;
        EXPECT_FALSE(port.IsOpen());
        char buf[8];
        EXPECT_EQ(port.ReadData(buf, sizeof(buf)), 0u);
    }
}

TEST_F(ComPortOnPty, ReadsOnlyWhatIsQueued) {
    ComPort port;
    ASSERT_EQ(port.Initialize(&param_), 0u);
    char buf[2048];
    // Nothing queued: the read returns rather than waiting for input (one still waiting after
    // the test's patience is let go by a byte).
    auto idle =
        std::async(std::launch::async, [&port, &buf] { return port.ReadData(buf, sizeof(buf)); });
    // The future from std::async blocks in its destructor until its task ends. On timeout, a byte
    // is therefore written to release the read before the assertion fails.
    const bool returned = idle.wait_for(std::chrono::seconds(30)) == std::future_status::ready;
    if (!returned) {
        pty_.writeMaster("!");
    }
    ASSERT_TRUE(returned) << "a read with nothing queued was still waiting for input after 30 s";
    EXPECT_EQ(idle.get(), 0u);

    pty_.writeMaster("0123456789");
    ASSERT_TRUE(pty_.waitQueued(10, 10000));
    EXPECT_EQ(port.ReadData(buf, sizeof(buf)), 10u);
    EXPECT_EQ(std::string(buf, 10), "0123456789");

    pty_.writeMaster("abcdef");
    ASSERT_TRUE(pty_.waitQueued(6, 10000));
    // With six bytes queued, a read capped at four takes "abcd". The next read gets the remaining
    // two, even though it allows 100.
    EXPECT_EQ(port.ReadData(buf, 4), 4u);
    EXPECT_EQ(port.ReadData(buf + 4, 100), 2u);
    EXPECT_EQ(std::string(buf, 6), "abcdef");
    EXPECT_EQ(port.ReadData(nullptr, 10), 0u);
}

TEST_F(ComPortOnPty, WritesReachTheOtherSideAndClosedPortsDoNothing) {
    ComPort port;
    ASSERT_EQ(port.Initialize(&param_), 0u);
    const std::string frame = "$$hello\r\n";
    EXPECT_EQ(port.WriteData(frame.data(), static_cast<unsigned>(frame.size())), frame.size());
    EXPECT_EQ(pty_.readMaster(frame.size(), 10000), frame);
    EXPECT_EQ(port.WriteData(frame.data(), 0), 0u);

    port.Uninitialize();
    // A second Uninitialize on a closed port must do nothing. The calls after it show that a
    // closed port writes 0, reads 0 and rejects a baud change with a nonzero result.
    port.Uninitialize();
    char buf[16];
    EXPECT_EQ(port.WriteData(frame.data(), static_cast<unsigned>(frame.size())), 0u);
    EXPECT_EQ(port.ReadData(buf, sizeof(buf)), 0u);
    EXPECT_NE(port.SetBaudRate(9600), 0);
}
