// The Bluetooth pieces over libbluetooth: the raw HCI backend (adapter and inquiry, for machines
// where no BlueZ service answers on the system bus), SDP for the serial-port channel, RFCOMM
// stream sockets, and RFCOMM TTYs ("/dev/rfcomm<n>") for a process that holds CAP_NET_ADMIN.
#include <fcntl.h>
#include <poll.h>
#include <sys/ioctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <bluetooth/bluetooth.h>
#include <bluetooth/hci.h>
#include <bluetooth/hci_lib.h>
#include <bluetooth/rfcomm.h>
#include <bluetooth/sdp.h>
#include <bluetooth/sdp_lib.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <vector>

#include "../SocketHelpers.h"
#include "BVComm/BluetoothBackend.h"
#include "BVComm/DescriptorGate.h"
#include "BVComm/Logger.h"
#include "BVComm/WinsockErrors.h"
#include "Backends.h"
#include "BluezAddress.h"

namespace Brevan2011 {
namespace BVComm {

namespace {

// hci_inquiry's length argument: 8 units give an inquiry of about 10.24 s.
constexpr int kInquiryLength = 8;  // units of 1.28 s
constexpr int kMaxResponses = 255;
// Bound on each remote-name read during a lookup, passed to hci_read_remote_name.
constexpr int kNameTimeoutMs = 5000;
// Returned by beginLookup when no adapter is up, or when the HCI device cannot be opened for a
// reason other than permission.
constexpr int kNoAdapterCode = 10050;
// Returned by beginLookup when opening the HCI device fails with EPERM or EACCES.
constexpr int kAccessCode = 10013;
// Channel used when the service lookup fails or finds no usable RFCOMM port.
constexpr std::uint8_t kDefaultChannel = 1;
// How long the service lookup may take to reach the remote.
constexpr int kSdpConnectTimeoutMs = 5000;

// Converts between bdaddr_t's byte array and the 64-bit form the backend interface uses, through
// AddressFromBytes and AddressToBytes.
std::uint64_t toAddress(const bdaddr_t& a) {
    return AddressFromBytes(a.b);
}

bdaddr_t fromAddress(std::uint64_t value) {
    bdaddr_t a{};
    AddressToBytes(value, a.b);
    return a;
}

struct Adapter {
    BluetoothAdapterState state = BluetoothAdapterState::None;
    int devId = -1;
};

// Prefers an adapter that is up: hci_get_route(nullptr) returns its id, and only then is the state
// Up. Otherwise the first adapter the kernel lists is reported as Down. If none is listed, or the
// raw socket or ioctl fails, the state stays None with devId -1.
Adapter findAdapter() {
    Adapter adapter;
    const int up = ::hci_get_route(nullptr);
    if (up >= 0) {
        adapter.state = BluetoothAdapterState::Up;
        adapter.devId = up;
        return adapter;
    }
    // The route names only adapters that are up; any other one is down.
    const int ctl = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
    if (ctl < 0) {
        return adapter;
    }
    // The list header is followed in the same buffer by room for HCI_MAX_DEV entries; dev_num
    // tells the kernel how many fit and comes back as the number filled.
    std::vector<char> buffer(sizeof(hci_dev_list_req) + HCI_MAX_DEV * sizeof(hci_dev_req));
    auto* list = reinterpret_cast<hci_dev_list_req*>(buffer.data());
    list->dev_num = HCI_MAX_DEV;
    if (::ioctl(ctl, HCIGETDEVLIST, list) == 0 && list->dev_num > 0) {
        adapter.state = BluetoothAdapterState::Down;
        adapter.devId = list->dev_req[0].dev_id;
    }
    ::close(ctl);
    return adapter;
}

// An SDP session to remote, its connect bounded by timeoutMs; null with errno set.
sdp_session_t* connectSdp(const bdaddr_t& remote, int timeoutMs) {
    bdaddr_t any{};
    // SDP_NON_BLOCKING makes sdp_connect return while the connect is still running, so the poll
    // below can bound it by timeoutMs.
    sdp_session_t* session = ::sdp_connect(&any, &remote, SDP_RETRY_IF_BUSY | SDP_NON_BLOCKING);
    if (session == nullptr) {
        return nullptr;
    }
    const int fd = ::sdp_get_socket(session);
    pollfd p{fd, POLLOUT, 0};
    int ready = 0;
    do {
        // The poll is retried when a signal interrupts it, and each retry waits the full timeout
        // again.
        ready = ::poll(&p, 1, timeoutMs);
    } while (ready < 0 && errno == EINTR);
    // A poll timeout becomes ETIMEDOUT. Once the socket is writable, SO_ERROR gives the connect's
    // own result, 0 on success.
    int error = ready == 0 ? ETIMEDOUT : (ready < 0 ? errno : 0);
    socklen_t length = sizeof error;
    if (error == 0 && ::getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &length) != 0) {
        error = errno;
    }
    if (error == 0) {
        // The request itself waits for its answer with the library's own bound.
        const int flags = ::fcntl(fd, F_GETFL);
        // The socket goes back to blocking mode before it is handed to the request calls.
        if (flags < 0 || ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
            error = errno;
        }
    }
    if (error != 0) {
        ::sdp_close(session);
        // errno is set after sdp_close, so the caller sees the connect's error and not whatever
        // sdp_close leaves.
        errno = error;
        return nullptr;
    }
    return session;
}

// The RFCOMM channel that the remote's SDP record of serviceClass names, or channel 1;
// *noRecord tells a remote that answered without such a record.
std::uint8_t findChannel(const bdaddr_t& remote, const GUID& serviceClass, bool* noRecord) {
    *noRecord = false;
    sdp_session_t* session = connectSdp(remote, kSdpConnectTimeoutMs);
    if (session == nullptr) {
        const int error = errno;
        char text[18] = {};
        ::ba2str(&remote, text);
        BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1,
                            "Bluetooth %s: no service lookup (%s); RFCOMM channel %u is tried",
                            text, std::strerror(error), kDefaultChannel);
        return kDefaultChannel;
    }
    std::uint8_t bytes[16];
    // Writes the GUID's three leading fields most significant byte first and copies Data4
    // unchanged, giving the 16 bytes in the order sdp_uuid128_create takes.
    bytes[0] = static_cast<std::uint8_t>(serviceClass.Data1 >> 24);
    bytes[1] = static_cast<std::uint8_t>(serviceClass.Data1 >> 16);
    bytes[2] = static_cast<std::uint8_t>(serviceClass.Data1 >> 8);
    bytes[3] = static_cast<std::uint8_t>(serviceClass.Data1);
    bytes[4] = static_cast<std::uint8_t>(serviceClass.Data2 >> 8);
    bytes[5] = static_cast<std::uint8_t>(serviceClass.Data2);
    bytes[6] = static_cast<std::uint8_t>(serviceClass.Data3 >> 8);
    bytes[7] = static_cast<std::uint8_t>(serviceClass.Data3);
    std::memcpy(bytes + 8, serviceClass.Data4, 8);
    uuid_t uuid;
    ::sdp_uuid128_create(&uuid, bytes);
    ::sdp_uuid128_to_uuid(&uuid);  // the short form when it is one of the base UUIDs

    // A range of 0x0000 to 0xFFFF asks for every attribute of each matching record.
    std::uint32_t range = 0x0000FFFF;
    sdp_list_t* search = ::sdp_list_append(nullptr, &uuid);
    sdp_list_t* attributes = ::sdp_list_append(nullptr, &range);
    sdp_list_t* records = nullptr;
    std::uint8_t channel = kDefaultChannel;
    bool found = false;
    if (::sdp_service_search_attr_req(session, search, SDP_ATTR_REQ_RANGE, attributes, &records) ==
        0) {
        for (sdp_list_t* r = records; r != nullptr; r = r->next) {
            auto* record = static_cast<sdp_record_t*>(r->data);
            sdp_list_t* protocols = nullptr;
            // Only the first record with a usable RFCOMM port sets the channel; later records are
            // still freed.
            if (!found && ::sdp_get_access_protos(record, &protocols) == 0) {
                const int port = ::sdp_get_proto_port(protocols, RFCOMM_UUID);
                // A value outside 1..30 leaves the default channel in place.
                if (port > 0 && port <= 30) {
                    channel = static_cast<std::uint8_t>(port);
                    found = true;
                }
                // Each entry of protocols is itself a list and is freed before the outer list.
                for (sdp_list_t* p = protocols; p != nullptr; p = p->next) {
                    ::sdp_list_free(static_cast<sdp_list_t*>(p->data), nullptr);
                }
                ::sdp_list_free(protocols, nullptr);
            }
            ::sdp_record_free(record);
        }
        ::sdp_list_free(records, nullptr);
    }
    ::sdp_list_free(search, nullptr);
    ::sdp_list_free(attributes, nullptr);
    ::sdp_close(session);
    // noRecord is set only here, when the remote answered; a failed connect returned earlier with
    // it false.
    if (!found) {
        *noRecord = true;
        char text[18] = {};
        ::ba2str(&remote, text);
        BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1,
                            "Bluetooth %s: no serial port record; RFCOMM channel %u is tried", text,
                            kDefaultChannel);
    }
    return channel;
}

class BluezBackend : public BluetoothBackend {
public:
    // Each call queries the adapter afresh; nothing is cached between calls.
    BluetoothAdapterState adapterState() override { return findAdapter().state; }
    bool canBindTty() override { return HasNetAdminCapability(); }

    int powerOn() override {
        const Adapter adapter = findAdapter();
        if (adapter.state == BluetoothAdapterState::None) {
            return ENODEV;
        }
        if (adapter.state == BluetoothAdapterState::Up) {
            return 0;
        }
        const int ctl = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_HCI);
        if (ctl < 0) {
            return errno;
        }
        int error = 0;
        // EALREADY counts as success: the adapter is already up.
        if (::ioctl(ctl, HCIDEVUP, adapter.devId) < 0 && errno != EALREADY) {
            error = errno;
        }
        ::close(ctl);
        return error;
    }

    int beginLookup() override {
        const Adapter adapter = findAdapter();
        if (adapter.state != BluetoothAdapterState::Up) {
            return kNoAdapterCode;
        }
        const int dd = ::hci_open_dev(adapter.devId);
        if (dd < 0) {
            return (errno == EPERM || errno == EACCES) ? kAccessCode : kNoAdapterCode;
        }
        // Each lookup gets its own gate for its HCI socket. A gate left from an earlier lookup is
        // closed, so that socket goes away once its users finish.
        auto gate = std::make_shared<DescriptorGate>();
        gate->attach(dd);
        std::lock_guard<std::mutex> guard(mutex_);
        if (gate_) {
            gate_->close();
        }
        gate_ = gate;
        devId_ = adapter.devId;
        // Resets the per-lookup state; the inquiry itself runs on the first nextResult.
        cancelled_ = false;
        inquired_ = false;
        found_.clear();
        next_ = 0;
        return 0;
    }

    int nextResult(BluetoothLookupResult& result) override {
        std::shared_ptr<DescriptorGate> gate;
        int devId = -1;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            gate = gate_;
            devId = devId_;
        }
        // cancelled_ is atomic and is read without the mutex.
        if (!gate || cancelled_) {
            return kLookupCancelled;
        }
        // The first call runs the whole inquiry, blocking for up to kInquiryLength units, and
        // keeps the addresses; each later call reads one name.
        if (!inquired_) {
            inquired_ = true;
            inquiry_info* info = nullptr;
            const int n = ::hci_inquiry(devId, kInquiryLength, kMaxResponses, nullptr, &info,
                                        IREQ_CACHE_FLUSH);
            // errno is saved before bt_free can change it.
            const int error = errno;
            // When n is negative the loop adds nothing. The error is reported after the cancel
            // check, so a cancelled inquiry returns kLookupCancelled.
            for (int i = 0; i < n; ++i) {
                found_.push_back(info[i].bdaddr);
            }
            ::bt_free(info);
            if (cancelled_) {
                return kLookupCancelled;
            }
            if (n < 0) {
                return WinsockErrorFromErrno(error);
            }
        }
        // The stop flag is checked between names: each name read is bounded on its own.
        if (next_ >= found_.size()) {
            return kLookupNoMoreResults;
        }
        const bdaddr_t address = found_[next_++];
        // The spare byte keeps the name terminated when the remote fills all HCI_MAX_NAME_LENGTH
        // bytes.
        char name[HCI_MAX_NAME_LENGTH + 1] = {};
        {
            // The Use keeps endLookup or a new beginLookup from closing the socket while the name
            // read runs. A name that cannot be read is reported as empty, not as an error.
            DescriptorGate::Use use(*gate);
            if (use.fd() < 0) {
                return kLookupCancelled;
            }
            if (::hci_read_remote_name(use.fd(), &address, HCI_MAX_NAME_LENGTH, name,
                                       kNameTimeoutMs) < 0) {
                name[0] = '\0';
            }
        }
        if (cancelled_) {
            return kLookupCancelled;
        }
        result.name.assign(name, ::strnlen(name, HCI_MAX_NAME_LENGTH));
        // addressCount is always 1, since the inquiry yields one address per device.
        result.address = toAddress(address);
        result.addressCount = 1;
        return 0;
    }

    void cancelLookup() override {
        // The flag is set before the gate is taken, so a nextResult between steps stops at its
        // next check even when no gate exists yet.
        cancelled_ = true;
        std::shared_ptr<DescriptorGate> gate;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            gate = gate_;
        }
        if (!gate) {
            return;
        }
        // Inquiry Cancel makes a running inquiry return at once.
        DescriptorGate::Use use(*gate);
        if (use.fd() >= 0) {
            ::hci_send_cmd(use.fd(), OGF_LINK_CTL, OCF_INQUIRY_CANCEL, 0, nullptr);
        }
    }

    void endLookup() override {
        std::shared_ptr<DescriptorGate> gate;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            gate.swap(gate_);
        }
        if (gate) {
            gate->close();  // the socket closes once a name read in flight has returned
        }
    }

    int bind(unsigned int index, std::uint64_t address, std::uint8_t channel,
             const GUID& serviceClass) override {
        if (index >= RFCOMM_MAX_DEV) {
            return ENODEV;
        }
        const bdaddr_t remote = fromAddress(address);
        // Channel 254 asks for the channel to be found through SDP for serviceClass, falling back
        // to channel 1; any other value is used as given.
        if (channel == 254) {
            bool noRecord = false;
            channel = findChannel(remote, serviceClass, &noRecord);
        }
        const int ctl = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (ctl < 0) {
            return errno;
        }
        rfcomm_dev_req request{};
        // dev_id picks the TTY number, so index 3 creates /dev/rfcomm3. src is left zero, so no
        // particular local adapter is named.
        request.dev_id = static_cast<std::int16_t>(index);
        request.flags = 0;
        request.src = bdaddr_t{};
        request.dst = remote;
        request.channel = channel;
        int error = 0;
        if (::ioctl(ctl, RFCOMMCREATEDEV, &request) < 0) {
            error = errno;
        }
        ::close(ctl);
        return error;
    }

    int release(unsigned int index) override {
        if (index >= RFCOMM_MAX_DEV) {
            return ENODEV;
        }
        const int ctl = ::socket(AF_BLUETOOTH, SOCK_RAW | SOCK_CLOEXEC, BTPROTO_RFCOMM);
        if (ctl < 0) {
            return errno;
        }
        rfcomm_dev_req request{};
        request.dev_id = static_cast<std::int16_t>(index);
        // RFCOMM_HANGUP_NOW drops a connection still open on the TTY before the TTY is released.
        request.flags = 1u << RFCOMM_HANGUP_NOW;
        int error = 0;
        if (::ioctl(ctl, RFCOMMRELEASEDEV, &request) < 0) {
            error = errno;
        }
        ::close(ctl);
        return error;
    }

private:
    std::mutex mutex_;  // guards gate_ and devId_
    std::shared_ptr<DescriptorGate> gate_;
    int devId_ = -1;
    // Set by cancelLookup from another thread and read by nextResult without the mutex.
    std::atomic<bool> cancelled_{false};
    // Touched only by the searching thread.
    bool inquired_ = false;
    // Addresses from the inquiry; next_ indexes the one whose name is read next.
    std::vector<bdaddr_t> found_;
    std::size_t next_ = 0;
};

}  // namespace

std::unique_ptr<BluetoothBackend> MakeHciBluetoothBackend() {
    return std::make_unique<BluezBackend>();
}

const char* HciBackendName() {
    return "HCI";
}

// Looks up the channel of the service class built here. When the caller passes no noRecord, the
// flag is written to a local.
std::uint8_t FindSerialPortChannel(std::uint64_t address, bool* noRecord) {
    GUID serialPort;
    serialPort.Data1 = 0x00001101;
    serialPort.Data3 = 0x1000;
    const std::uint8_t tail[8] = {0x80, 0x00, 0x00, 0x80, 0x5F, 0x9B, 0x34, 0xFB};
    std::memcpy(serialPort.Data4, tail, sizeof tail);
    bool ignored = false;
    return findChannel(fromAddress(address), serialPort, noRecord != nullptr ? noRecord : &ignored);
}

int OpenRfcommSocket(std::uint64_t address, std::uint8_t channel, int timeoutMs, int* error) {
    const int fd = ::socket(AF_BLUETOOTH, SOCK_STREAM | SOCK_CLOEXEC, BTPROTO_RFCOMM);
    if (fd < 0) {
        *error = errno;
        return -1;
    }
    sockaddr_rc remote{};
    remote.rc_family = AF_BLUETOOTH;
    remote.rc_bdaddr = fromAddress(address);
    remote.rc_channel = channel;
    // connectWithin returns 0 or an errno value. The socket is closed on failure, so only a
    // connected descriptor is returned.
    const int rc =
        connectWithin(fd, reinterpret_cast<const sockaddr*>(&remote), sizeof remote, timeoutMs);
    if (rc != 0) {
        ::close(fd);
        *error = rc;
        return -1;
    }
    return fd;
}

}  // namespace BVComm
}  // namespace Brevan2011
