/*
 * Two test peers for connection tests: pairAskingPin returns Python source for a mocked BlueZ Pair
 * method, and SilentTcpPeer holds a loopback TCP listener whose queue is filled by its own
 * sockets. The script is plain text built from the expected PIN and this process's id; the peer
 * owns its descriptors for its whole life.
 */
#pragma once

#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <string>

namespace varnok_test {

// BlueZ's Pair in the mock (python3-dbusmock): asks the program's agent (on the program's own
// connection) for the PIN and pairs when it is the expected one.
inline std::string pairAskingPin(const std::string& expected) {
    // The script asks only the bus connection whose process id is this test's (getpid is baked
    // into the text), skips its own name, and raises AuthenticationFailed unless the agent's
    // answer equals expected.
    return "import dbus\n"
           "bus = self.connection  # BlueZ calls from the connection that owns its name\n"
           "daemon = bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus')\n"
           "agent = objects['/org/bluez'].default_agent\n"
           "pin = None\n"
           "for n in daemon.ListNames(dbus_interface='org.freedesktop.DBus'):\n"
           "    if not n.startswith(':') or n == bus.get_unique_name():\n"
           "        continue\n"
           "    try:\n"
           "        if daemon.GetConnectionUnixProcessID(n, dbus_interface='org.freedesktop.DBus')"
           " != " +
           std::to_string(::getpid()) +
           ":\n"
           "            continue\n"
           "        pin = bus.call_blocking(n, agent, 'org.bluez.Agent1', 'RequestPinCode', 'o',"
           " [dbus.ObjectPath(self.path)], timeout=60)\n"
           "        break\n"
           "    except dbus.exceptions.DBusException:\n"
           "        continue\n"
           "if str(pin) != '" +
           expected +
           "':\n"
           "    raise dbus.exceptions.DBusException('wrong PIN', "
           "name='org.bluez.Error.AuthenticationFailed')\n"
           "self.PairDevice('hci0', self.props['org.bluez.Device1']['Address'], 7936)\n";
}

// A TCP listener that never completes a handshake: its one-place queue is full.
class SilentTcpPeer {
public:
    SilentTcpPeer() {
        listen_ = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in a{};
        a.sin_family = AF_INET;
        // Port zero in a{} lets the kernel choose a free port; getsockname then reads it back into
        // a.
        a.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t length = sizeof a;
        if (listen_ < 0 || ::bind(listen_, reinterpret_cast<sockaddr*>(&a), sizeof a) != 0 ||
            ::listen(listen_, 0) != 0 ||
            ::getsockname(listen_, reinterpret_cast<sockaddr*>(&a), &length) != 0) {
            // On any failure port() stays 0 and no fillers are made; the destructor closes only
            // descriptors that are not -1.
            return;
        }
        port_ = ntohs(a.sin_port);
        // Nonblocking connects that are never accepted take the backlog-0 queue, so a later
        // connect from the program waits.
        for (int& fd : fillers_) {
            fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            (void)::connect(fd, reinterpret_cast<sockaddr*>(&a), sizeof a);
        }
    }
    ~SilentTcpPeer() {
        for (int fd : fillers_) {
            if (fd >= 0) {
                ::close(fd);
            }
        }
        if (listen_ >= 0) {
            ::close(listen_);
        }
    }
    // Not copyable, since a copy would close the same descriptors twice.
    SilentTcpPeer(const SilentTcpPeer&) = delete;
    SilentTcpPeer& operator=(const SilentTcpPeer&) = delete;
    unsigned port() const { return port_; }

private:
    int listen_ = -1;
    int fillers_[3] = {-1, -1, -1};
    unsigned port_ = 0;
};

}  // namespace varnok_test
