/*
 * Tests the port factory and the process-wide path table. CreatePortInstance picks a port kind
 * from a numeric type (here 0 serial, 1 Bluetooth, 2 TCP, 3 file replay) and writes the new
 * instance into the caller's slot only when the open succeeds. After each call, LastPortOpenError
 * reports the errno cause. ComPortPath gives a default device for each COM number, SetComPortPath
 * and SetBluetoothPortPath override it, and the tests call ClearPortPaths so their mappings do not
 * reach later tests. SetBaud is expected to act only on the port made last, and only while that
 * port is serial and still alive.
 */
#include <arpa/inet.h>
#include <gtest/gtest.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

#include "BVComm/PortInstance.h"
#include "BVComm/PortPaths.h"
#include "PtyPair.h"
#include "TempDir.h"

using namespace Brevan2011::BVComm;

namespace {

// A loopback port number with nothing listening on it.
std::uint16_t closedLoopbackPort() {
    // Binding with sin_port left at zero lets the kernel choose a free port, and getsockname reads
    // that choice back. Closing the socket without listen leaves the port with no listener, so a
    // connect to it is refused.
    const int fd = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in a{};
    a.sin_family = AF_INET;
    a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t len = sizeof(a);
    ::bind(fd, reinterpret_cast<sockaddr*>(&a), sizeof(a));
    ::getsockname(fd, reinterpret_cast<sockaddr*>(&a), &len);
    ::close(fd);
    // The port comes back in network order; ntohs gives the host-order value the test stores in
    // PARAM_SOCK::port.
    return ntohs(a.sin_port);
}

// Sentinel pointer that is only compared and never dereferenced, so any write to the slot on a
// failed call shows up.
IPortInstance* const kUntouched = reinterpret_cast<IPortInstance*>(0x1234);

}  // namespace

// Each failure leaves the slot as it was and tells its cause as an errno value.
TEST(PortFactory, FailuresLeaveTheResultSlotUntouched) {
    // COM 77 points at a device that does not exist, so a serial open fails with ENOENT.
    SetComPortPath(77, "/dev/varnok-no-such-tty");
    PARAM_COM com;
    com.port = 77;
    // An empty regular file opens without trouble but is no terminal, which gives the ENOTTY case.
    varnok_test::TempDir dir;
    const std::string notATty = dir.file("plain-file");
    varnok_test::writeFile(notATty, "");
    SetComPortPath(78, notATty);
    PARAM_COM plain;
    plain.port = 78;
    PARAM_SOCK sock;
    sock.address = htonl(INADDR_LOOPBACK);
    sock.port = closedLoopbackPort();
    std::string missingFile = "/tmp/varnok-no-such-replay.bin";

    // Each case gives the type, the record passed as void*, the return code the factory should
    // give for that port kind, and the errno it should leave behind.
    struct Case {
        const char* what;
        int type;
        void* param;
        int expected;
        int cause;
    } cases[] = {
        {"unknown type", 7, &com, 2, EINVAL},
        {"negative type", -1, &com, 2, EINVAL},
        {"serial with no record", 0, nullptr, 4, EIO},
        {"COM number mapped to a missing path", 0, &com, 4, ENOENT},
        {"COM number mapped to a file that is no terminal", 0, &plain, ENOTTY, ENOTTY},
        {"Bluetooth COM number mapped nowhere", 1, &com, 4, ENOENT},
        {"TCP to a closed loopback port", 2, &sock, 2001, ECONNREFUSED},
        {"TCP with no record", 2, nullptr, 2001, EIO},
        {"missing replay file", 3, missingFile.data(), 1, ENOENT},
        {"replay with no path", 3, nullptr, 1, EIO},
    };
    // The Bluetooth mapping for 77 is separate from the serial one (see DefaultDevicePaths), so it
    // must be set on its own for the Bluetooth case to fail with ENOENT.
    SetBluetoothPortPath(77, "/dev/varnok-no-such-rfcomm");
    for (const Case& c : cases) {
        // The sentinel is restored before every case, so each case is checked on its own.
        IPortInstance* slot = kUntouched;
        EXPECT_EQ(CreatePortInstance(c.type, c.param, &slot), c.expected) << c.what;
        EXPECT_EQ(slot, kUntouched) << c.what;
        EXPECT_EQ(LastPortOpenError(), c.cause) << c.what << ": " << std::strerror(c.cause);
    }
    // Resets the serial and Bluetooth mappings made above to their defaults.
    ClearPortPaths();
}

TEST(PortFactory, DefaultDevicePaths) {
    // Starts from defaults, since another test may have left mappings behind.
    ClearPortPaths();
    // Serial COM n defaults to /dev/ttyS(n-1): COM 1 is ttyS0 and COM 8 is ttyS7, while COM 0 has
    // no device and gives an empty path.
    EXPECT_EQ(ComPortPath(1, false), "/dev/ttyS0");
    EXPECT_EQ(ComPortPath(8, false), "/dev/ttyS7");
    EXPECT_EQ(ComPortPath(0, false), "");
    // Bluetooth numbers map without an offset, so 8 gives rfcomm8.
    EXPECT_EQ(ComPortPath(8, true), "/dev/rfcomm8");
    SetComPortPath(3, "/dev/ttyUSB0");
    EXPECT_EQ(ComPortPath(3, false), "/dev/ttyUSB0");
    // Overriding the serial path of COM 3 leaves its Bluetooth path at the default.
    EXPECT_EQ(ComPortPath(3, true), "/dev/rfcomm3");
    ClearComPortPath(3, false);
    // Clearing the override brings back the default, ttyS2.
    EXPECT_EQ(ComPortPath(3, false), "/dev/ttyS2");
}

TEST(PortFactory, BluetoothGivesASerialPortAndExitClearsTheSlot) {
    varnok_test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SetBluetoothPortPath(5, pty.slavePath());
    PARAM_BT bt;
    bt.port = 5;
    IPortInstance* port = nullptr;
    // A Bluetooth record opens on the pty slave, and the port reports type 0, the same as serial.
    ASSERT_EQ(CreatePortInstance(1, &bt, &port), 0);
    ASSERT_NE(port, nullptr);
    EXPECT_EQ(LastPortOpenError(), 0) << "an open that succeeded leaves no cause";
    EXPECT_EQ(port->GetType(), 0u);
    EXPECT_TRUE(port->IsOpen());
    port->Uninitialize();
    // ExitPortInstance frees the port and nulls the slot. Calling it again on the null slot, or
    // with a null pointer, must do nothing.
    ExitPortInstance(&port);
    EXPECT_EQ(port, nullptr);
    ExitPortInstance(&port);
    ExitPortInstance(nullptr);
    ClearPortPaths();
}

TEST(PortFactory, SetBaudAfterExitTouchesNothing) {
    // With no port made yet, SetBaud must do nothing.
    SetBaud(115200);  // nothing made yet
    varnok_test::PtyPair pty;
    ASSERT_TRUE(pty.ok());
    SetComPortPath(6, pty.slavePath());
    PARAM_COM com;
    com.port = 6;
    com.baud = 9600;
    IPortInstance* port = nullptr;
    ASSERT_EQ(CreatePortInstance(0, &com, &port), 0);
    // SetBaud reaches the open device: the slave's termios output speed changes from the 9600
    // given at open to 115200.
    SetBaud(115200);
    termios t{};
    ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B115200));

    SetBaud(14400);  // not a rate the port knows: logged, the port keeps 115200
    ASSERT_EQ(::tcgetattr(pty.slave(), &t), 0);
    EXPECT_EQ(::cfgetospeed(&t), static_cast<speed_t>(B115200));

    port->Uninitialize();
    ExitPortInstance(&port);
    // The slot was freed just above; SetBaud must not reach it, and AddressSanitizer would report
    // any use.
    SetBaud(57600);  // the freed port must not be reached (ASan)
    ClearPortPaths();
}

TEST(PortFactory, FileReplayPort) {
    varnok_test::TempDir dir;
    const std::string path = dir.file("replay.bin");
    varnok_test::writeFile(path, "abc");
    IPortInstance* port = nullptr;
    // The replay port takes a char* path as its record; const_cast is needed only because the
    // parameter is void*.
    ASSERT_EQ(CreatePortInstance(3, const_cast<char*>(path.c_str()), &port), 0);
    EXPECT_EQ(port->GetType(), 3u);
    SetBaud(9600);  // the port made last is not serial: nothing happens
    ExitPortInstance(&port);
}
