// BlueZ over the system D-Bus (sd-bus): the adapter's state and power, a timed discovery, the
// paired devices, and pairing with an agent that asks the user for a PIN. Each operation opens
// its own bus connection, and no connection is used by two threads at once: a search's Stop only
// sets a flag and writes an eventfd that the searching thread polls beside the bus.
#include <poll.h>
#include <strings.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <cstring>
#include <deque>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "BVComm/BluetoothBackend.h"
#include "BVComm/Logger.h"
#include "BVComm/WinsockErrors.h"
#include "Backends.h"

namespace Brevan2011 {
namespace BVComm {

namespace {

constexpr const char* kService = "org.bluez";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";
constexpr const char* kAgentInterface = "org.bluez.Agent1";
constexpr const char* kAgentPath = "/org/varnok/bluetooth/agent";
constexpr const char* kAgentCapability = "KeyboardOnly";
// Bound on each ordinary method call: 3 000 000 µs is 3 s.
constexpr std::uint64_t kCallTimeoutUs = 3'000'000;
// Longer than the program's own wait for a PIN, so a late answer still reaches BlueZ.
constexpr std::uint64_t kPairTimeoutUs = 90'000'000;
// How often a pairing that waits looks whether it was cancelled.
constexpr std::uint64_t kPairPollUs = 50'000;
// Discovery time used until setSearchTime is called: 10 s.
constexpr int kDefaultSearchMs = 10000;
// Longest PIN the agent gives back; a longer or empty answer cancels the request.
constexpr std::size_t kMaxPinLength = 16;
// Largest passkey accepted: six decimal digits.
constexpr unsigned long kMaxPasskey = 999999;

constexpr int kAccessDenied = 5;
constexpr int kGeneralFailure = 31;
constexpr int kServiceNotRunning = 1062;
constexpr int kNotAuthenticated = 1244;
constexpr int kRadioOff = 2206;
constexpr int kRadioBlocked = 2207;
constexpr int kNoAdapter = 10050;
// How long a pairing looks for a device that BlueZ has forgotten since the search.
constexpr int kRediscoverMs = 10000;
constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

// Deleters that let the unique_ptrs below release sd-bus objects. A bus is flushed before it is
// closed, so messages still queued on it go out.
struct BusClose {
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
struct SlotUnref {
    void operator()(sd_bus_slot* slot) const { sd_bus_slot_unref(slot); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;
using Slot = std::unique_ptr<sd_bus_slot, SlotUnref>;

// Owns an sd_bus_error and frees it on scope exit. Copying is deleted, since two copies would free
// the same name and message.
struct BusError {
    sd_bus_error e{};  // SD_BUS_ERROR_NULL, without its C99 literal
    BusError() = default;
    BusError(const BusError&) = delete;
    BusError& operator=(const BusError&) = delete;
    ~BusError() { sd_bus_error_free(&e); }
    // is() is false for an unset error, so checks after a call that succeeded never match.
    bool is(const char* name) const { return sd_bus_error_has_name(&e, name) > 0; }
};

Bus openBus() {
    sd_bus* bus = nullptr;
    if (sd_bus_open_system(&bus) < 0) {
        return Bus();
    }
    return Bus(bus);
}

// A method call on BlueZ; append (when given) adds the arguments. 0 or a negative errno.
template <class Append>
int call(sd_bus* bus, const char* path, const char* interface, const char* member, BusError& error,
         Message* reply, Append append, std::uint64_t timeoutUs = kCallTimeoutUs) {
    sd_bus_message* raw = nullptr;
    // The message goes to BlueZ's well-known name. If append returns a negative result, the call
    // stops before anything is sent.
    int r = sd_bus_message_new_method_call(bus, &raw, kService, path, interface, member);
    if (r < 0) {
        return r;
    }
    Message m(raw);
    r = append(m.get());
    if (r < 0) {
        return r;
    }
    sd_bus_message* out = nullptr;
    // Blocks up to timeoutUs. Errors from BlueZ land in error for is() checks. The reply is kept
    // only when the caller passes reply; otherwise it is dropped at once.
    r = sd_bus_call(bus, m.get(), timeoutUs, &error.e, &out);
    if (reply != nullptr) {
        reply->reset(out);
    } else {
        sd_bus_message_unref(out);
    }
    // Positive results of sd_bus_call are folded to 0.
    return r < 0 ? r : 0;
}

int noArguments(sd_bus_message*) {
    return 0;
}

// "AA:BB:CC:DD:EE:FF" as the 48-bit number with AA on top; false for anything else.
bool parseAddress(const std::string& text, std::uint64_t* address) {
    // 17 characters: six hex pairs and five colons. For example, "01:23:45:67:89:AB" gives
    // 0x0123456789AB.
    if (text.size() != 17) {
        return false;
    }
    std::uint64_t value = 0;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        // Positions where i % 3 == 2 (2, 5, 8, 11, 14) must hold colons. Every other position
        // holds one hex digit, shifted in four bits at a time.
        if (i % 3 == 2) {
            if (c != ':') {
                return false;
            }
            continue;
        }
        int digit = -1;
        if (c >= '0' && c <= '9') {
            digit = c - '0';
        } else if (c >= 'a' && c <= 'f') {
            digit = c - 'a' + 10;
        } else if (c >= 'A' && c <= 'F') {
            digit = c - 'A' + 10;
        }
        if (digit < 0) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
    }
    *address = value;
    return true;
}

// What the program reads of one BlueZ object; values of a wrong type are left out.
struct BluezObject {
    std::string path;
    bool adapter = false;
    bool device = false;
    // The has flags separate an absent property from one set false, since a PropertiesChanged
    // signal carries only what changed.
    bool hasPowered = false;
    bool powered = false;
    bool hasName = false;
    std::string name;
    bool hasAddress = false;
    std::uint64_t address = 0;
    std::string addressType;
    std::string adapterPath;
    bool paired = false;
    std::string powerState;  // "off-blocked" when the radio is blocked (BlueZ 5.66 on)
    bool hasUuids = false;
    bool serialPort = false;  // its services include the serial port
};

bool isString(const char* contents) {
    return contents != nullptr && std::strcmp(contents, "s") == 0;
}

// One property value (the variant after its key).
int readProperty(sd_bus_message* m, const std::string& key, BluezObject& o) {
    const char* contents = nullptr;
    int r = sd_bus_message_peek_type(m, nullptr, &contents);
    if (r < 0) {
        return r;
    }
    const bool text = isString(contents);
    const bool flag = contents != nullptr && std::strcmp(contents, "b") == 0;
    const bool object = contents != nullptr && std::strcmp(contents, "o") == 0;
    // For UUIDs, enters the variant and then the array. serialPort becomes true if any entry
    // matches the serial-port UUID, compared without regard to case. hasUuids is set only when the
    // array has at least one entry.
    if (contents != nullptr && std::strcmp(contents, "as") == 0 && key == "UUIDs") {
        r = sd_bus_message_enter_container(m, 'v', "as");
        if (r >= 0) {
            r = sd_bus_message_enter_container(m, 'a', "s");
        }
        const char* uuid = nullptr;
        while (r >= 0 && (r = sd_bus_message_read(m, "s", &uuid)) > 0) {
            o.hasUuids = true;
            o.serialPort =
                o.serialPort || (uuid != nullptr && strcasecmp(uuid, kSerialPortUuid) == 0);
        }
        if (r >= 0) {
            r = sd_bus_message_exit_container(m);
        }
        if (r >= 0) {
            r = sd_bus_message_exit_container(m);
        }
        return r < 0 ? r : 0;
    }
    if (text && key == "PowerState") {
        const char* value = nullptr;
        r = sd_bus_message_read(m, "v", "s", &value);
        // A failed read leaves value null and powerState empty; the error is still returned.
        o.powerState = value != nullptr ? value : "";
        return r < 0 ? r : 0;
    }
    if (text && (key == "Name" || key == "Address" || key == "AddressType")) {
        const char* value = nullptr;
        r = sd_bus_message_read(m, "v", "s", &value);
        if (r < 0) {
            return r;
        }
        const std::string s = value != nullptr ? value : "";
        if (key == "Name") {
            o.hasName = true;
            o.name = s;
        } else if (key == "Address") {
            // An address that does not parse leaves hasAddress false; note then falls back to the
            // object path.
            o.hasAddress = parseAddress(s, &o.address);
        } else {
            o.addressType = s;
        }
        return 0;
    }
    if (flag && (key == "Powered" || key == "Paired")) {
        int value = 0;
        r = sd_bus_message_read(m, "v", "b", &value);
        if (r < 0) {
            return r;
        }
        if (key == "Powered") {
            o.hasPowered = true;
            o.powered = value != 0;
        } else {
            o.paired = value != 0;
        }
        return 0;
    }
    if (object && key == "Adapter") {
        const char* value = nullptr;
        r = sd_bus_message_read(m, "v", "o", &value);
        if (r >= 0 && value != nullptr) {
            o.adapterPath = value;
        }
        return r < 0 ? r : 0;
    }
    return sd_bus_message_skip(m, "v");
}

// An a{sv} of properties.
int readProperties(sd_bus_message* m, BluezObject& o) {
    // Returns 0 without reading when there is no array to enter, and otherwise the first negative
    // result. The loop ends when entering another entry returns 0.
    int r = sd_bus_message_enter_container(m, 'a', "{sv}");
    if (r <= 0) {
        return r;
    }
    while ((r = sd_bus_message_enter_container(m, 'e', "sv")) > 0) {
        const char* key = nullptr;
        r = sd_bus_message_read(m, "s", &key);
        if (r < 0) {
            return r;
        }
        r = readProperty(m, key != nullptr ? key : "", o);
        if (r < 0) {
            return r;
        }
        r = sd_bus_message_exit_container(m);
        if (r < 0) {
            return r;
        }
    }
    if (r < 0) {
        return r;
    }
    return sd_bus_message_exit_container(m);
}

// An a{sa{sv}} of interfaces with their properties.
int readInterfaces(sd_bus_message* m, BluezObject& o) {
    // Only the adapter and device interfaces are parsed; others are skipped whole. Both read into
    // the same BluezObject, so one object can carry both flags.
    int r = sd_bus_message_enter_container(m, 'a', "{sa{sv}}");
    if (r <= 0) {
        return r;
    }
    while ((r = sd_bus_message_enter_container(m, 'e', "sa{sv}")) > 0) {
        const char* interface = nullptr;
        r = sd_bus_message_read(m, "s", &interface);
        if (r < 0) {
            return r;
        }
        const std::string name = interface != nullptr ? interface : "";
        if (name == kAdapterInterface || name == kDeviceInterface) {
            (name == kAdapterInterface ? o.adapter : o.device) = true;
            r = readProperties(m, o);
        } else {
            r = sd_bus_message_skip(m, "a{sv}");
        }
        if (r < 0) {
            return r;
        }
        r = sd_bus_message_exit_container(m);
        if (r < 0) {
            return r;
        }
    }
    if (r < 0) {
        return r;
    }
    return sd_bus_message_exit_container(m);
}

// Why BlueZ could not be asked: the bus's policy refuses this user, no one owns its name, or
// anything else (read as no adapter).
int unreachableCode(int r, const BusError& error) {
    if (error.is("org.freedesktop.DBus.Error.AccessDenied") || r == -EACCES || r == -EPERM) {
        return kAccessDenied;
    }
    if (error.is("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error.is("org.freedesktop.DBus.Error.ServiceUnknown")) {
        return kServiceNotRunning;
    }
    return kNoAdapter;
}

// The unique name of BlueZ's connection, so that signals and agent calls are taken from it only.
int bluezOwner(sd_bus* bus, std::string* owner, BusError& error) {
    sd_bus_message* reply = nullptr;
    int r =
        sd_bus_call_method(bus, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "GetNameOwner", &error.e, &reply, "s", kService);
    Message hold(reply);
    if (r < 0) {
        return r;
    }
    const char* name = nullptr;
    r = sd_bus_message_read(reply, "s", &name);
    // A reply without a string becomes -EBADMSG.
    if (r < 0 || name == nullptr) {
        return r < 0 ? r : -EBADMSG;
    }
    *owner = name;
    return 0;
}

// BlueZ's adapters and devices, by path.
struct Snapshot {
    std::vector<BluezObject> objects;

    // The first powered adapter, else the first one: a laptop may have one off and one on.
    const BluezObject* firstAdapter() const {
        const BluezObject* first = nullptr;
        for (const BluezObject& o : objects) {
            if (o.adapter && o.powered) {
                return &o;
            }
            if (o.adapter && first == nullptr) {
                first = &o;
            }
        }
        return first;
    }

    // Returns the first device with a parsed address equal to address; objects without an address
    // never match.
    const BluezObject* device(std::uint64_t address) const {
        for (const BluezObject& o : objects) {
            if (o.device && o.hasAddress && o.address == address) {
                return &o;
            }
        }
        return nullptr;
    }
};

// GetManagedObjects returns every object BlueZ exports; only those with the adapter or device
// interface are kept.
int readSnapshot(sd_bus* bus, Snapshot& snapshot, BusError& error) {
    Message reply;
    snapshot.objects.clear();
    int r = call(bus, "/", "org.freedesktop.DBus.ObjectManager", "GetManagedObjects", error, &reply,
                 noArguments);
    if (r < 0) {
        return r;
    }
    sd_bus_message* m = reply.get();
    r = sd_bus_message_enter_container(m, 'a', "{oa{sa{sv}}}");
    if (r < 0) {
        return r;
    }
    while ((r = sd_bus_message_enter_container(m, 'e', "oa{sa{sv}}")) > 0) {
        const char* path = nullptr;
        r = sd_bus_message_read(m, "o", &path);
        if (r < 0) {
            return r;
        }
        BluezObject o;
        o.path = path != nullptr ? path : "";
        r = readInterfaces(m, o);
        if (r < 0) {
            return r;
        }
        if (o.adapter || o.device) {
            snapshot.objects.push_back(std::move(o));
        }
        r = sd_bus_message_exit_container(m);
        if (r < 0) {
            return r;
        }
    }
    if (r < 0) {
        return r;
    }
    // Sorting by path makes firstAdapter deterministic: with /org/bluez/hci0 and /org/bluez/hci1
    // both unpowered, hci0 is chosen.
    std::sort(snapshot.objects.begin(), snapshot.objects.end(),
              [](const BluezObject& a, const BluezObject& b) { return a.path < b.path; });
    return 0;
}

// A bus, BlueZ's name owner and what it holds; 0 or why BlueZ cannot be asked.
int reachBluez(Bus& bus, std::string* owner, Snapshot& snapshot) {
    // bus is an out parameter, so the caller keeps the connection for further calls on the
    // snapshot's paths.
    bus = openBus();
    if (!bus) {
        return kServiceNotRunning;  // no system bus at all
    }
    BusError error;
    std::string name;
    // name is a throwaway for callers that do not want the owner.
    int r = bluezOwner(bus.get(), owner != nullptr ? owner : &name, error);
    if (r >= 0) {
        r = readSnapshot(bus.get(), snapshot, error);
    }
    return r < 0 ? unreachableCode(r, error) : 0;
}

// 0 when the adapter is on, else why not.
int adapterCode(const BluezObject* adapter) {
    if (adapter == nullptr) {
        return kNoAdapter;
    }
    if (adapter->powered) {
        return 0;
    }
    // An unpowered adapter whose PowerState is "off-blocked" gives kRadioBlocked; any other off
    // state gives kRadioOff.
    return adapter->powerState == "off-blocked" ? kRadioBlocked : kRadioOff;
}

// True only for strict descendants: "/org/bluez/hci0/dev_X" is under "/org/bluez/hci0", while
// "/org/bluez/hci0" itself and "/org/bluez/hci01" are not.
bool under(const std::string& path, const std::string& parent) {
    return path.size() > parent.size() + 1 && path.compare(0, parent.size(), parent) == 0 &&
           path[parent.size()] == '/';
}

// A device path's own address ("…/dev_AA_BB_CC_DD_EE_FF"), for signals that carry none.
bool addressFromPath(const std::string& path, std::uint64_t* address) {
    // Takes the text after the last "/dev_" and turns underscores into colons, so
    // "/org/bluez/hci0/dev_01_23_45_67_89_AB" yields 0x0123456789AB.
    const std::size_t at = path.rfind("/dev_");
    if (at == std::string::npos) {
        return false;
    }
    std::string text = path.substr(at + 5);
    std::replace(text.begin(), text.end(), '_', ':');
    return parseAddress(text, address);
}

// Maps known BlueZ and bus error names to errno values. An unknown name falls back to the negated
// sd-bus result, or to EIO when r is not negative.
int errnoOf(int r, const BusError& error) {
    if (error.is("org.freedesktop.DBus.Error.AccessDenied") ||
        error.is("org.bluez.Error.NotAuthorized") || error.is("org.bluez.Error.NotPermitted")) {
        return EPERM;
    }
    if (error.is("org.bluez.Error.Blocked")) {
        return ERFKILL;
    }
    if (error.is("org.freedesktop.DBus.Error.ServiceUnknown") ||
        error.is("org.freedesktop.DBus.Error.NameHasNoOwner") ||
        error.is("org.freedesktop.DBus.Error.UnknownObject")) {
        return ENODEV;
    }
    return r < 0 ? -r : EIO;
}

// A search: known devices first, then what discovery brings, each address once and once it
// has a name; nameless ones at the end.
class Lookup {
public:
    // Not copyable: the match slots hold this as their userdata.
    Lookup() = default;
    Lookup(const Lookup&) = delete;
    Lookup& operator=(const Lookup&) = delete;

    // Discovery is stopped while the bus is still open, and both match slots are released before
    // the bus they belong to.
    ~Lookup() {
        stopDiscovery();
        added_.reset();
        changed_.reset();
        bus_.reset();
        if (wake_ >= 0) {
            ::close(wake_);
        }
    }

    int begin(int searchMs) {
        // The eventfd is non-blocking, so draining it in next never waits; cancel writes to it to
        // wake a poll.
        wake_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
        if (wake_ < 0) {
            return WinsockErrorFromErrno(errno);
        }
        bus_ = openBus();
        if (!bus_) {
            return kServiceNotRunning;
        }
        BusError ownerError;
        if (const int r = bluezOwner(bus_.get(), &owner_, ownerError); r < 0) {
            return unreachableCode(r, ownerError);
        }
        // Watch before reading what BlueZ knows, so that nothing falls between the two.
        const std::string addedRule =
            "type='signal',sender='" + owner_ +
            "',path='/',interface='org.freedesktop.DBus.ObjectManager',member='InterfacesAdded'";
        sd_bus_slot* slot = nullptr;
        // Matches only InterfacesAdded signals sent by BlueZ's unique name; onAdded then keeps
        // just the devices under the chosen adapter.
        if (sd_bus_add_match(bus_.get(), &slot, addedRule.c_str(), &Lookup::onAdded, this) < 0) {
            return kGeneralFailure;
        }
        added_.reset(slot);
        Snapshot snapshot;
        BusError snapshotError;
        if (const int r = readSnapshot(bus_.get(), snapshot, snapshotError); r < 0) {
            return unreachableCode(r, snapshotError);
        }
        const BluezObject* adapter = snapshot.firstAdapter();
        if (const int code = adapterCode(adapter); code != 0) {
            return code;
        }
        adapter_ = adapter->path;
        // path_namespace covers the adapter's own path and every device below it, so one match
        // brings both device updates and the adapter's Powered change.
        const std::string changedRule =
            "type='signal',sender='" + owner_ +
            "',interface='org.freedesktop.DBus.Properties',member='PropertiesChanged',"
            "path_namespace='" +
            adapter_ + "'";
        slot = nullptr;
        if (sd_bus_add_match(bus_.get(), &slot, changedRule.c_str(), &Lookup::onChanged, this) <
            0) {
            return kGeneralFailure;
        }
        changed_.reset(slot);
        // Devices BlueZ already knows are noted first, so those with names are queued before
        // anything discovery adds.
        for (const BluezObject& o : snapshot.objects) {
            if (o.device && under(o.path, adapter_)) {
                note(o.path, o);
            }
        }
        // RFCOMM runs over classic Bluetooth only; an older BlueZ without the filter still
        // searches.
        BusError filterError;
        // The result is ignored: if the filter fails, discovery runs unfiltered.
        call(bus_.get(), adapter_.c_str(), kAdapterInterface, "SetDiscoveryFilter", filterError,
             nullptr, [](sd_bus_message* m) {
                 return sd_bus_message_append(m, "a{sv}", 1, "Transport", "s", "bredr");
             });
        BusError error;
        const int r = call(bus_.get(), adapter_.c_str(), kAdapterInterface, "StartDiscovery", error,
                           nullptr, noArguments);
        // InProgress is treated as success, so discovering_ is set and StopDiscovery is sent at
        // the end.
        if (r < 0 && !error.is("org.bluez.Error.InProgress")) {
            if (error.is("org.bluez.Error.NotReady")) {
                return kRadioOff;
            }
            if (error.is("org.freedesktop.DBus.Error.AccessDenied") ||
                error.is("org.bluez.Error.NotAuthorized")) {
                return kAccessDenied;
            }
            return WinsockErrorFromErrno(errnoOf(r, error));
        }
        discovering_ = true;
        // A negative searchMs gives a deadline of now, so next only drains what has already
        // arrived.
        deadline_ = Clock::now() + std::chrono::milliseconds(std::max(searchMs, 0));
        return 0;
    }

    int next(BluetoothLookupResult& result) {
        // Holds mutex_ for its whole run, which can last until the deadline; cancel does not take
        // the mutex and can still interrupt it.
        std::lock_guard<std::mutex> guard(mutex_);
        for (;;) {
            // A cancel wins over results still queued.
            if (cancelled_) {
                stopDiscovery();
                return kLookupCancelled;
            }
            if (!ready_.empty()) {
                result = ready_.front();
                ready_.pop_front();
                return 0;
            }
            // endCode_ is checked only once the queue is empty, so devices noted before the
            // adapter went off are still returned.
            if (endCode_ != 0) {
                stopDiscovery();
                return endCode_;
            }
            // bus_ is null only when begin stopped before opening it.
            if (!bus_) {
                return kLookupNoMoreResults;
            }
            const auto now = Clock::now();
            if (now >= deadline_) {
                // What arrived before the time ran out still counts.
                while (sd_bus_process(bus_.get(), nullptr) > 0) {
                }
                if (!ready_.empty()) {
                    continue;
                }
                // Runs once per search. Each device that has an address but was never reported is
                // queued with an empty name.
                if (!unnamedReported_) {
                    unnamedReported_ = true;
                    for (auto& [path, seen] : seen_) {
                        if (!seen.reported && seen.hasAddress) {
                            seen.reported = true;
                            BluetoothLookupResult unnamed;
                            unnamed.address = seen.address;
                            ready_.push_back(unnamed);
                        }
                    }
                    if (!ready_.empty()) {
                        continue;
                    }
                }
                stopDiscovery();
                return kLookupNoMoreResults;
            }
            const int r = sd_bus_process(bus_.get(), nullptr);
            if (r < 0) {
                discovering_ = false;  // the connection is gone, and with it the discovery
                return WinsockErrorFromErrno(-r);
            }
            if (r > 0) {
                continue;
            }
            // The extra millisecond keeps a remainder under 1 ms from becoming a zero timeout. The
            // wait is also capped at 60 s.
            const auto left =
                std::chrono::duration_cast<std::chrono::milliseconds>(deadline_ - now).count() + 1;
            pollfd fds[2] = {
                {sd_bus_get_fd(bus_.get()), static_cast<short>(sd_bus_get_events(bus_.get())), 0},
                {wake_, POLLIN, 0}};
            // Waits on the bus descriptor, for the events sd-bus asks for, and on the eventfd;
            // EINTR simply loops again.
            if (::poll(fds, 2, static_cast<int>(std::min<long long>(left, 60000))) < 0 &&
                errno != EINTR) {
                return WinsockErrorFromErrno(errno);
            }
            // Drains the eventfd so the next poll blocks again; cancelled_ is then seen at the top
            // of the loop.
            if ((fds[1].revents & POLLIN) != 0) {
                eventfd_t value = 0;
                (void)::eventfd_read(wake_, &value);
            }
        }
    }

    // Any thread; touches no bus.
    void cancel() {
        // cancelled_ is set before the write, so the woken thread sees it.
        cancelled_ = true;
        if (wake_ >= 0) {
            (void)::eventfd_write(wake_, 1);
        }
    }

private:
    using Clock = std::chrono::steady_clock;
    // What is known of one device path across signals. reported keeps a path from being queued
    // twice; skipped marks a random (Low Energy) address.
    struct Seen {
        bool hasAddress = false;
        std::uint64_t address = 0;
        std::string name;
        bool reported = false;
        bool skipped = false;
    };

    // The message holds the object path and then its interfaces. Objects outside the chosen
    // adapter, and messages that fail to parse, are ignored.
    static int onAdded(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Lookup*>(userdata);
        const char* path = nullptr;
        if (sd_bus_message_read(m, "o", &path) < 0 || path == nullptr ||
            !under(path, self->adapter_)) {
            return 0;
        }
        BluezObject o;
        if (readInterfaces(m, o) >= 0 && o.device) {
            self->note(path, o);
        }
        return 0;
    }

    // A PropertiesChanged signal carries the interface name and then the changed properties; its
    // invalidated list is left unread.
    static int onChanged(sd_bus_message* m, void* userdata, sd_bus_error*) {
        auto* self = static_cast<Lookup*>(userdata);
        const char* path = sd_bus_message_get_path(m);
        const char* interface = nullptr;
        if (path == nullptr || sd_bus_message_read(m, "s", &interface) < 0 ||
            interface == nullptr) {
            return 0;
        }
        BluezObject o;
        if (readProperties(m, o) < 0) {
            return 0;
        }
        if (std::strcmp(interface, kDeviceInterface) == 0 && under(path, self->adapter_)) {
            self->note(path, o);
        } else if (std::strcmp(interface, kAdapterInterface) == 0 && self->adapter_ == path &&
                   o.hasPowered && !o.powered) {
            self->endCode_ = kRadioOff;  // switched off during the search
        }
        return 0;
    }

    // Merges o into the entry for path. A device is queued the first time it has an address and a
    // non-empty name and is not skipped. For example, an InterfacesAdded with an address but no
    // name waits until a later PropertiesChanged brings the Name.
    void note(const std::string& path, const BluezObject& o) {
        Seen& seen = seen_[path];
        // Once marked skipped, a path stays skipped.
        if (o.addressType == "random") {
            seen.skipped = true;  // a Low Energy device: no RFCOMM
        }
        if (!seen.hasAddress && o.hasAddress) {
            seen.hasAddress = true;
            seen.address = o.address;
        } else if (!seen.hasAddress) {
            // Without an Address property, as in a PropertiesChanged that omits it, the address is
            // read from the path.
            seen.hasAddress = addressFromPath(path, &seen.address);
        }
        if (o.hasName) {
            seen.name = o.name;
        }
        if (!seen.reported && !seen.skipped && seen.hasAddress && !seen.name.empty()) {
            seen.reported = true;
            BluetoothLookupResult found;
            found.name = seen.name;
            found.address = seen.address;
            ready_.push_back(found);
        }
    }

    // Sends StopDiscovery at most once per successful begin; its failure is ignored.
    void stopDiscovery() {
        if (!discovering_ || !bus_) {
            return;
        }
        discovering_ = false;
        BusError error;
        call(bus_.get(), adapter_.c_str(), kAdapterInterface, "StopDiscovery", error, nullptr,
             noArguments);
    }

    Bus bus_;
    Slot added_;
    Slot changed_;
    int wake_ = -1;
    std::string owner_;
    std::string adapter_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;  // one next() at a time; the fields below belong to it
    bool discovering_ = false;
    bool unnamedReported_ = false;
    int endCode_ = 0;
    Clock::time_point deadline_{};
    std::map<std::string, Seen> seen_;
    std::deque<BluetoothLookupResult> ready_;
};

// The agent of one pairing: answers BlueZ's requests for the device being paired.
struct Agent {
    // Points at the caller's request inside pair and lives only for that call.
    const BluetoothPinRequest* pin = nullptr;
    std::string owner;
    std::string devicePath;
    std::string deviceName;
};

// Accepts only calls from BlueZ's unique name, and for methods whose first argument is a device,
// only the device being paired. On a mismatch it returns null and the caller replies Rejected.
Agent* askedByBluez(sd_bus_message* m, void* userdata, bool forDevice) {
    auto* agent = static_cast<Agent*>(userdata);
    const char* sender = sd_bus_message_get_sender(m);
    if (sender == nullptr || agent->owner != sender) {
        return nullptr;
    }
    if (forDevice) {
        const char* device = nullptr;
        if (sd_bus_message_read(m, "o", &device) < 0 || device == nullptr ||
            agent->devicePath != device) {
            return nullptr;
        }
    }
    return agent;
}

bool askUser(Agent* agent, std::string& answer) {
    // True only when a callable request exists and returns true; answer then holds what the user
    // typed.
    return agent->pin != nullptr && *agent->pin && (*agent->pin)(agent->deviceName, answer);
}

int rejected(sd_bus_message* m) {
    return sd_bus_reply_method_errorf(m, "org.bluez.Error.Rejected", "Not accepted");
}

int agentRequestPinCode(sd_bus_message* m, void* userdata, sd_bus_error*) {
    Agent* agent = askedByBluez(m, userdata, true);
    if (agent == nullptr) {
        return rejected(m);
    }
    std::string pin;
    // A PIN of 1 to 16 characters is sent; anything else cancels the request.
    const bool given = askUser(agent, pin) && !pin.empty() && pin.size() <= kMaxPinLength;
    const int r = given ? sd_bus_reply_method_return(m, "s", pin.c_str())
                        : sd_bus_reply_method_errorf(m, "org.bluez.Error.Canceled", "No PIN");
    // The PIN's characters are overwritten once the reply is built.
    std::fill(pin.begin(), pin.end(), '\0');
    return r;
}

int agentRequestPasskey(sd_bus_message* m, void* userdata, sd_bus_error*) {
    Agent* agent = askedByBluez(m, userdata, true);
    if (agent == nullptr) {
        return rejected(m);
    }
    std::string text;
    // Up to six characters, all decimal digits, read as a number: "004321" gives 4321. Any
    // non-digit clears given.
    bool given = askUser(agent, text) && !text.empty() && text.size() <= 6;
    unsigned long passkey = 0;
    for (char c : text) {
        given = given && c >= '0' && c <= '9';
        passkey = passkey * 10 + static_cast<unsigned long>(c - '0');
    }
    std::fill(text.begin(), text.end(), '\0');
    if (!given || passkey > kMaxPasskey) {
        return sd_bus_reply_method_errorf(m, "org.bluez.Error.Canceled", "No passkey");
    }
    return sd_bus_reply_method_return(m, "u", static_cast<std::uint32_t>(passkey));
}

// Release, DisplayPinCode, DisplayPasskey and Cancel need only an empty reply, and they get one
// only when BlueZ sends them.
int agentEmpty(sd_bus_message* m, void* userdata, sd_bus_error*) {
    if (askedByBluez(m, userdata, false) == nullptr) {
        return rejected(m);
    }
    return sd_bus_reply_method_return(m, "");
}

// Confirmation and authorization requests are always refused, so through this agent only PIN or
// passkey pairing can succeed.
int agentRejects(sd_bus_message* m, void*, sd_bus_error*) {
    return rejected(m);
}

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpedantic"
#ifdef __clang__
#pragma clang diagnostic ignored "-Wc++20-designator"
#endif
// Maps the Agent1 methods to their handlers. SD_BUS_VTABLE_UNPRIVILEGED drops sd-bus's own check
// of the caller's privileges; askedByBluez does the checking instead.
const sd_bus_vtable kAgentVtable[] = {
    SD_BUS_VTABLE_START(0),
    SD_BUS_METHOD("Release", "", "", agentEmpty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RequestPinCode", "o", "s", agentRequestPinCode, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("DisplayPinCode", "os", "", agentEmpty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RequestPasskey", "o", "u", agentRequestPasskey, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("DisplayPasskey", "ouq", "", agentEmpty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RequestConfirmation", "ou", "", agentRejects, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("RequestAuthorization", "o", "", agentRejects, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("AuthorizeService", "os", "", agentRejects, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_METHOD("Cancel", "", "", agentEmpty, SD_BUS_VTABLE_UNPRIVILEGED),
    SD_BUS_VTABLE_END};
#pragma GCC diagnostic pop

// Filled by onPairReply; pair keeps processing the bus until done is true.
struct PairCall {
    bool done = false;
    int code = 0;
};

int pairCode(const sd_bus_error* e) {
    const auto is = [e](const char* name) { return sd_bus_error_has_name(e, name) > 0; };
    // AlreadyExists means the device is paired already, so it counts as success and is not logged.
    if (is("org.bluez.Error.AlreadyExists")) {
        return 0;
    }
    // BlueZ's own words for support; the codes below only sort them.
    BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1, "BlueZ pairing failed: %s: %s",
                        e != nullptr && e->name != nullptr ? e->name : "(no error name)",
                        e != nullptr && e->message != nullptr ? e->message : "");
    if (is("org.bluez.Error.AuthenticationFailed") ||
        is("org.bluez.Error.AuthenticationCanceled") ||
        is("org.bluez.Error.AuthenticationRejected") ||
        is("org.bluez.Error.AuthenticationTimeout") || is("org.bluez.Error.Canceled") ||
        is("org.bluez.Error.Rejected")) {
        return kNotAuthenticated;
    }
    if (is("org.bluez.Error.ConnectionAttemptFailed") || is("org.bluez.Error.PageTimeout")) {
        return kWsaEhostunreach;
    }
    if (is("org.freedesktop.DBus.Error.Timeout") || is("org.freedesktop.DBus.Error.NoReply")) {
        return kWsaEtimedout;
    }
    if (is("org.freedesktop.DBus.Error.AccessDenied")) {
        return kAccessDenied;
    }
    if (is("org.bluez.Error.NotReady")) {
        return kRadioOff;
    }
    if (is("org.freedesktop.DBus.Error.UnknownObject") ||
        is("org.freedesktop.DBus.Error.UnknownMethod") || is("org.bluez.Error.DoesNotExist")) {
        return kPairUnknownDevice;
    }
    return kGeneralFailure;
}

// Runs inside sd_bus_process on pair's thread. state lives on pair's stack, and the pending slot
// is reset before pair returns.
int onPairReply(sd_bus_message* m, void* userdata, sd_bus_error*) {
    auto* state = static_cast<PairCall*>(userdata);
    state->done = true;
    state->code =
        sd_bus_message_is_method_error(m, nullptr) ? pairCode(sd_bus_message_get_error(m)) : 0;
    return 0;
}

class BluezDbusBackend : public BluetoothBackend {
public:
    // Each call opens its own bus and reads a fresh snapshot; any failure to reach BlueZ reads as
    // no adapter.
    BluetoothAdapterState adapterState() override {
        Bus bus;
        Snapshot snapshot;
        if (reachBluez(bus, nullptr, snapshot) != 0) {
            return BluetoothAdapterState::None;
        }
        const BluezObject* adapter = snapshot.firstAdapter();
        if (adapter == nullptr) {
            return BluetoothAdapterState::None;
        }
        return adapter->powered ? BluetoothAdapterState::Up : BluetoothAdapterState::Down;
    }

    int adapterCheck() override {
        Bus bus;
        Snapshot snapshot;
        const int code = reachBluez(bus, nullptr, snapshot);
        return code != 0 ? code : adapterCode(snapshot.firstAdapter());
    }

    int powerOn() override {
        Bus bus;
        Snapshot snapshot;
        if (const int code = reachBluez(bus, nullptr, snapshot); code != 0) {
            // Only access denial keeps its meaning, as EACCES; every other reason becomes ENODEV.
            return code == kAccessDenied ? EACCES : ENODEV;
        }
        const BluezObject* adapter = snapshot.firstAdapter();
        if (adapter == nullptr) {
            return ENODEV;
        }
        if (adapter->powered) {
            return 0;
        }
        BusError error;
        // Sets Powered to true on the adapter that firstAdapter chose.
        const int r = sd_bus_set_property(bus.get(), kService, adapter->path.c_str(),
                                          kAdapterInterface, "Powered", &error.e, "b", 1);
        return r < 0 ? errnoOf(r, error) : 0;
    }

    void setSearchTime(int milliseconds) override { searchMs_ = milliseconds; }

    // begin runs before the mutex is taken, so a slow bus does not hold up other calls. The
    // replaced lookup is cancelled, and a thread still inside its next keeps it alive through its
    // own shared_ptr.
    int beginLookup() override {
        auto lookup = std::make_shared<Lookup>();
        const int code = lookup->begin(searchMs_.load());
        if (code != 0) {
            return code;
        }
        std::shared_ptr<Lookup> previous;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            previous.swap(lookup_);
            lookup_ = lookup;
        }
        if (previous) {
            previous->cancel();
        }
        return 0;
    }

    int nextResult(BluetoothLookupResult& result) override {
        std::shared_ptr<Lookup> lookup = current();
        // A lookup that was never begun or has ended reads as cancelled.
        return lookup ? lookup->next(result) : kLookupCancelled;
    }

    void cancelLookup() override {
        if (std::shared_ptr<Lookup> lookup = current()) {
            lookup->cancel();
        }
    }

    void endLookup() override {
        std::shared_ptr<Lookup> lookup;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            lookup.swap(lookup_);
        }
        if (lookup) {
            // Freed here, or by a search still running once it returns.
            lookup->cancel();
        }
    }

    // This backend creates no RFCOMM TTYs.
    int bind(unsigned int, std::uint64_t, std::uint8_t, const GUID&) override { return ENODEV; }
    int release(unsigned int) override { return ENODEV; }

    int pairedDevices(std::vector<BluetoothLookupResult>& devices) override {
        devices.clear();
        Bus bus;
        Snapshot snapshot;
        if (const int code = reachBluez(bus, nullptr, snapshot); code != 0) {
            return code;
        }
        if (snapshot.firstAdapter() == nullptr) {
            return kNoAdapter;
        }
        for (const BluezObject& o : snapshot.objects) {
            // A device whose services are not known yet may still be a receiver.
            if (!o.device || !o.paired || !o.hasAddress || (o.hasUuids && !o.serialPort)) {
                continue;
            }
            // A device paired at two adapters is listed once, under the first path in sorted
            // order.
            const bool listed = std::any_of(
                devices.begin(), devices.end(),
                [&o](const BluetoothLookupResult& d) { return d.address == o.address; });
            if (!listed) {
                BluetoothLookupResult d;
                d.name = o.name;
                d.address = o.address;
                devices.push_back(d);
            }
        }
        return 0;
    }

    int forget(std::uint64_t address) override {
        Bus bus;
        Snapshot snapshot;
        if (const int code = reachBluez(bus, nullptr, snapshot); code != 0) {
            return code;
        }
        const BluezObject* device = snapshot.device(address);
        if (device == nullptr) {
            return kPairUnknownDevice;
        }
        // Without an Adapter property, the parent of the device path is used:
        // "/org/bluez/hci0/dev_X" gives "/org/bluez/hci0".
        const std::string adapter = device->adapterPath.empty()
                                        ? device->path.substr(0, device->path.rfind('/'))
                                        : device->adapterPath;
        const std::string path = device->path;
        BusError error;
        const int r = call(
            bus.get(), adapter.c_str(), kAdapterInterface, "RemoveDevice", error, nullptr,
            [&path](sd_bus_message* m) { return sd_bus_message_append(m, "o", path.c_str()); });
        if (r < 0) {
            return error.is("org.bluez.Error.DoesNotExist") ? kPairUnknownDevice
                                                            : pairCode(&error.e);
        }
        return 0;
    }

    void cancelPairing(bool cancelled) override {
        // Passing false clears the flag, which a new pair needs, since pair itself never clears
        // it.
        pairCancelled_ = cancelled;
        if (!cancelled) {
            return;
        }
        std::shared_ptr<Lookup> lookup;
        {
            std::lock_guard<std::mutex> guard(mutex_);
            lookup = rediscovery_;
        }
        if (lookup) {
            lookup->cancel();
        }
    }

    int pair(std::uint64_t address, const BluetoothPinRequest& pin) override {
        if (pairCancelled_) {
            return kNotAuthenticated;
        }
        Bus bus;
        Agent agent;
        Snapshot snapshot;
        // agent.owner gets BlueZ's unique name, later used to accept agent calls only from BlueZ.
        if (const int code = reachBluez(bus, &agent.owner, snapshot); code != 0) {
            return code;
        }
        // An unknown device starts a bounded search; the snapshot is read again only when the
        // device was seen.
        if (snapshot.device(address) == nullptr && rediscover(address)) {
            BusError error;
            if (const int r = readSnapshot(bus.get(), snapshot, error); r < 0) {
                return unreachableCode(r, error);
            }
        }
        if (pairCancelled_) {
            return kNotAuthenticated;
        }
        const BluezObject* device = snapshot.device(address);
        if (device == nullptr) {
            return kPairUnknownDevice;
        }
        if (device->paired) {
            return 0;
        }
        // agent and state live on this stack. The object and pending slots are declared after
        // them, so the slots are released first when pair returns.
        agent.pin = &pin;
        agent.devicePath = device->path;
        agent.deviceName = device->name;

        sd_bus_slot* raw = nullptr;
        // Exports the agent at kAgentPath on this connection, where BlueZ calls it.
        if (sd_bus_add_object_vtable(bus.get(), &raw, kAgentPath, kAgentInterface, kAgentVtable,
                                     &agent) < 0) {
            return kGeneralFailure;
        }
        Slot object(raw);
        BusError registerError;
        int r = call(bus.get(), "/org/bluez", "org.bluez.AgentManager1", "RegisterAgent",
                     registerError, nullptr, [](sd_bus_message* m) {
                         return sd_bus_message_append(m, "os", kAgentPath, kAgentCapability);
                     });
        // AlreadyExists is accepted: an agent at this path is already registered.
        if (r < 0 && !registerError.is("org.bluez.Error.AlreadyExists")) {
            return registerError.is("org.freedesktop.DBus.Error.AccessDenied") ? kAccessDenied
                                                                               : kGeneralFailure;
        }

        // Asynchronous, so that BlueZ's requests to the agent are answered while it waits.
        PairCall state;
        sd_bus_message* request = nullptr;
        Slot pending;
        r = sd_bus_message_new_method_call(bus.get(), &request, kService, device->path.c_str(),
                                           kDeviceInterface, "Pair");
        Message hold(request);
        if (r >= 0) {
            sd_bus_slot* slot = nullptr;
            // Pair gets 90 s; onPairReply sets done when the reply or error arrives.
            r = sd_bus_call_async(bus.get(), &slot, request, onPairReply, &state, kPairTimeoutUs);
            pending.reset(slot);
        }
        if (r < 0) {
            state.done = true;
            state.code = kGeneralFailure;
        }
        bool cancelled = false;
        // Processes messages until the reply arrives. While none is pending, it checks the cancel
        // flag and waits up to 50 ms, so a cancel is seen within about that time.
        while (!state.done) {
            r = sd_bus_process(bus.get(), nullptr);
            if (r < 0) {
                state.code = kGeneralFailure;
                break;
            }
            if (r == 0) {
                if (pairCancelled_) {
                    // BlueZ is told, but not waited for: the user has gone on.
                    (void)sd_bus_call_method_async(bus.get(), nullptr, kService,
                                                   device->path.c_str(), kDeviceInterface,
                                                   "CancelPairing", nullptr, nullptr, "");
                    cancelled = true;
                    state.code = kNotAuthenticated;
                    break;
                }
                r = sd_bus_wait(bus.get(), kPairPollUs);
                if (r < 0 && r != -EINTR) {
                    state.code = kGeneralFailure;
                    break;
                }
            }
        }
        // Resetting the slot drops interest in a Pair reply that has not yet arrived.
        pending.reset();
        if (cancelled) {
            // Not waited for either; BlueZ drops the agent with this connection anyway.
            (void)sd_bus_call_method_async(bus.get(), nullptr, kService, "/org/bluez",
                                           "org.bluez.AgentManager1", "UnregisterAgent", nullptr,
                                           nullptr, "o", kAgentPath);
            (void)sd_bus_flush(bus.get());
            return state.code;
        }
        BusError unregisterError;
        // Waits for UnregisterAgent but ignores its result; state.code is what is returned.
        call(bus.get(), "/org/bluez", "org.bluez.AgentManager1", "UnregisterAgent", unregisterError,
             nullptr, [](sd_bus_message* m) { return sd_bus_message_append(m, "o", kAgentPath); });
        return state.code;
    }

private:
    // BlueZ forgets a device found but not paired soon after a search: search for it again,
    // for a bounded time. True when it was seen.
    bool rediscover(std::uint64_t address) {
        auto lookup = std::make_shared<Lookup>();
        if (lookup->begin(std::min(searchMs_.load(), kRediscoverMs)) != 0) {
            return false;
        }
        {
            std::lock_guard<std::mutex> guard(mutex_);
            rediscovery_ = lookup;
        }
        // A cancel that came before the lookup could be reached.
        if (pairCancelled_) {
            lookup->cancel();
        }
        bool seen = false;
        BluetoothLookupResult result;
        // Reads results until the address shows up or the lookup ends by deadline, cancel or
        // error.
        while (!seen && lookup->next(result) == 0) {
            seen = result.address == address;
        }
        std::lock_guard<std::mutex> guard(mutex_);
        rediscovery_.reset();
        return seen;
    }

    std::shared_ptr<Lookup> current() {
        std::lock_guard<std::mutex> guard(mutex_);
        return lookup_;
    }

    // Read with load() when a lookup begins, so a change affects only later searches.
    std::atomic<int> searchMs_{kDefaultSearchMs};
    std::mutex mutex_;
    std::shared_ptr<Lookup> lookup_;
    std::shared_ptr<Lookup> rediscovery_;  // the pairing's search, for a cancel
    std::atomic<bool> pairCancelled_{false};
};

}  // namespace

std::unique_ptr<BluetoothBackend> MakeBluezDbusBackend() {
    return std::make_unique<BluezDbusBackend>();
}

// True when BlueZ's name has an owner now, or when the bus lists it as activatable. A failed
// NameHasOwner falls through to the list; if that call also fails, the result is false.
bool BluezDbusAnswers() {
    Bus bus = openBus();
    if (!bus) {
        return false;
    }
    BusError error;
    sd_bus_message* reply = nullptr;
    int r =
        sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &error.e, &reply, "s", kService);
    Message hold(reply);
    int owned = 0;
    if (r >= 0 && sd_bus_message_read(reply, "b", &owned) >= 0 && owned != 0) {
        return true;
    }
    // Started on demand by the bus when it is asked.
    BusError listError;
    sd_bus_message* list = nullptr;
    r = sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "ListActivatableNames", &listError.e, &list, "");
    Message holdList(list);
    if (r < 0 || sd_bus_message_enter_container(list, 'a', "s") < 0) {
        return false;
    }
    const char* name = nullptr;
    while (sd_bus_message_read(list, "s", &name) > 0) {
        if (name != nullptr && std::strcmp(name, kService) == 0) {
            return true;
        }
    }
    return false;
}

}  // namespace BVComm
}  // namespace Brevan2011
