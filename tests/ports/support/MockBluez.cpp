/*
 * Starts a private D-Bus daemon from a generated system-bus config in a new temporary folder,
 * points DBUS_SYSTEM_BUS_ADDRESS at it, and can launch python-dbusmock's bluez5 template to own
 * org.bluez on that bus. start must succeed first; every bus helper then opens a fresh sd-bus
 * connection to address_, makes one call and closes it on return. The helpers add adapters and
 * devices, set and read properties, install Python method bodies on mock objects and list recorded
 * calls. stop, also run by the destructor, ends both processes, restores the previous environment
 * variable and deletes the folder.
 */
#include "MockBluez.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <systemd/sd-bus.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <memory>
#include <sstream>
#include <thread>

// Passed to every spawned child, so the mock, spawned after setenv, inherits the private bus
// address.
extern char** environ;

namespace varnok_test {

namespace {

// Called on the root object for AddAdapter, AddDevice and PairDevice.
constexpr const char* kMockInterface = "org.bluez.Mock";
// Called on any mock object for AddMethod, AddProperty and GetCalls.
constexpr const char* kDBusMockInterface = "org.freedesktop.DBus.Mock";
constexpr const char* kProperties = "org.freedesktop.DBus.Properties";

struct BusClose {
    // Flushes pending output, closes the connection and drops the reference in one call.
    void operator()(sd_bus* bus) const { sd_bus_flush_close_unref(bus); }
};
using Bus = std::unique_ptr<sd_bus, BusClose>;
struct MessageUnref {
    void operator()(sd_bus_message* m) const { sd_bus_message_unref(m); }
};
using Message = std::unique_ptr<sd_bus_message, MessageUnref>;

struct Error {
    // Freeing on scope exit releases whatever name and message a failed call stored in it.
    sd_bus_error e{};  // SD_BUS_ERROR_NULL, without its C99 literal
    ~Error() { sd_bus_error_free(&e); }
};

// Returns an empty Bus on any failure; marking the connection a bus client makes sd_bus_start
// perform the Hello handshake before any call.
Bus connect(const std::string& address) {
    sd_bus* bus = nullptr;
    if (sd_bus_new(&bus) < 0) {
        return Bus();
    }
    // Taking ownership right after creation frees the bus on the failure return below.
    Bus owned(bus);
    if (sd_bus_set_address(bus, address.c_str()) < 0 || sd_bus_set_bus_client(bus, 1) < 0 ||
        sd_bus_start(bus) < 0) {
        return Bus();
    }
    return owned;
}

bool writeFile(const std::string& path, const std::string& text) {
    std::ofstream out(path);
    out << text;
    return static_cast<bool>(out);
}

// argv points into the strings of args, so args must outlive the call; a descriptor of -1 leaves
// that stream inherited, and searchPath selects posix_spawnp, which looks argv[0] up on PATH.
pid_t spawn(const std::vector<std::string>& args, int stdoutFd, int stderrFd, bool searchPath) {
    std::vector<char*> argv;
    for (const std::string& a : args) {
        argv.push_back(const_cast<char*>(a.c_str()));
    }
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (stdoutFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stdoutFd, STDOUT_FILENO);
    }
    if (stderrFd >= 0) {
        posix_spawn_file_actions_adddup2(&actions, stderrFd, STDERR_FILENO);
    }
    pid_t pid = -1;
    const int rc = searchPath ? posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), environ)
                              : posix_spawn(&pid, argv[0], &actions, nullptr, argv.data(), environ);
    posix_spawn_file_actions_destroy(&actions);
    // posix_spawn reports its error in its return value rather than errno, and -1 stands for any
    // failure.
    return rc == 0 ? pid : -1;
}

// After SIGTERM it waits for the child to exit and sets pid to -1, so a later call, such as the
// destructor's after an explicit stop, does nothing.
void end(pid_t& pid) {
    if (pid <= 0) {
        return;
    }
    ::kill(pid, SIGTERM);
    int status = 0;
    ::waitpid(pid, &status, 0);
    pid = -1;
}

// Any failure, including a bus that cannot be reached yet, counts as not owned, which lets waitFor
// poll this until the name appears.
bool nameOwned(const std::string& address, const char* name) {
    Bus bus = connect(address);
    if (!bus) {
        return false;
    }
    Error error;
    sd_bus_message* reply = nullptr;
    if (sd_bus_call_method(bus.get(), "org.freedesktop.DBus", "/org/freedesktop/DBus",
                           "org.freedesktop.DBus", "NameHasOwner", &error.e, &reply, "s",
                           name) < 0) {
        return false;
    }
    Message hold(reply);
    int owned = 0;
    return sd_bus_message_read(reply, "b", &owned) >= 0 && owned != 0;
}

// What the system bus's policy refuses a user outside the bluetooth group: BlueZ's own
// interfaces and its object tree; the mock's control interface stays open to the tests.
std::string denyRules() {
    std::string rules;
    for (const char* interface :
         {"org.freedesktop.DBus.ObjectManager", "org.freedesktop.DBus.Properties",
          "org.bluez.Adapter1", "org.bluez.Device1", "org.bluez.AgentManager1"}) {
        // Each rule pairs the destination with one interface, so only calls to org.bluez on these
        // interfaces are refused.
        rules += std::string("    <deny send_destination=\"org.bluez\" send_interface=\"") +
                 interface + "\"/>\n";
    }
    return rules;
}

}  // namespace

MockBluez::~MockBluez() {
    // Each step of stop checks its own state first, so running it again after an explicit stop
    // does nothing more.
    stop();
}

// Polls every 5 ms; at the deadline done is checked once more, so a condition that turned true
// during the last sleep still counts.
bool MockBluez::waitFor(const std::function<bool()>& done, std::chrono::milliseconds bound) {
    const auto until = std::chrono::steady_clock::now() + bound;
    while (!done()) {
        if (std::chrono::steady_clock::now() >= until) {
            return done();
        }
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
    return true;
}

bool MockBluez::start(std::string* error, bool withBluez, bool denyBluez) {
    // Stores the text only when error is given and always returns false, so each failure path is a
    // single return.
    const auto fail = [error](const std::string& text) {
        if (error != nullptr) {
            *error = text;
        }
        return false;
    };
    const char* tmp = std::getenv("TMPDIR");
    // An empty TMPDIR is treated like an unset one.
    std::string pattern =
        std::string(tmp != nullptr && *tmp != '\0' ? tmp : "/tmp") + "/varnok-bluez-XXXXXX";
    // mkdtemp rewrites the XXXXXX in place, so pattern then holds the name of the folder it
    // created.
    if (::mkdtemp(pattern.data()) == nullptr) {
        return fail("no temporary folder: " + std::string(std::strerror(errno)));
    }
    dir_ = pattern;
    const std::string config = dir_ + "/system.conf";
    // Every user may own names and send method calls, so neither the test nor the mock needs
    // privileges; the optional deny rules come after these allows, since in a bus policy a later
    // matching rule wins.
    if (!writeFile(config,
                   "<!DOCTYPE busconfig PUBLIC \"-//freedesktop//DTD D-BUS Bus Configuration "
                   "1.0//EN\"\n \"http://www.freedesktop.org/standards/dbus/1.0/"
                   "busconfig.dtd\">\n"
                   "<busconfig>\n"
                   "  <type>system</type>\n"
                   "  <listen>unix:path=" +
                       dir_ +
                       "/system_bus_socket</listen>\n"
                       "  <auth>EXTERNAL</auth>\n"
                       "  <policy context=\"default\">\n"
                       "    <allow user=\"*\"/>\n"
                       "    <allow own=\"*\"/>\n"
                       "    <allow send_type=\"method_call\"/>\n"
                       "    <allow send_destination=\"*\" eavesdrop=\"true\"/>\n"
                       "    <allow receive_sender=\"*\"/>\n" +
                       (denyBluez ? denyRules() : std::string()) +
                       "  </policy>\n"
                       "</busconfig>\n")) {
        return fail("cannot write " + config);
    }
    int out[2];
    // The daemon's stdout arrives on this pipe, where --print-address writes the bus address.
    if (::pipe2(out, O_CLOEXEC) != 0) {
        return fail("no pipe");
    }
    // Its complaints (an unprivileged daemon cannot raise its file limit) go to the log.
    const std::string logPath = dir_ + "/mock.log";
    // If open fails, logFd is -1 and the daemon's stderr stays inherited from the test.
    const int logFd = ::open(logPath.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0600);
    // --nofork keeps the daemon as the spawned child, so end can signal and reap it.
    daemon_ = spawn({"dbus-daemon", "--config-file=" + config, "--print-address", "--nofork"},
                    out[1], logFd, true);
    ::close(out[1]);
    if (daemon_ < 0) {
        ::close(out[0]);
        if (logFd >= 0) {
            ::close(logFd);
        }
        return fail("dbus-daemon could not be started");
    }
    std::string line;
    // The address may arrive in pieces, so reading goes on until a newline; each wait is capped at
    // 20 s, and a timeout or end of file leaves a partial line.
    while (line.find('\n') == std::string::npos) {
        pollfd p{out[0], POLLIN, 0};
        char buffer[256];
        if (::poll(&p, 1, 20000) <= 0) {
            break;
        }
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        if (n <= 0) {
            break;
        }
        line.append(buffer, static_cast<std::size_t>(n));
    }
    ::close(out[0]);
    // Without a newline the address is incomplete, so start fails even if the daemon is running.
    if (line.find('\n') == std::string::npos) {
        if (logFd >= 0) {
            ::close(logFd);
        }
        return fail("dbus-daemon printed no address: " + line);
    }
    // The address is everything before the first newline.
    address_ = line.substr(0, line.find('\n'));
    // The old value is kept so stop can restore it, or unset the variable if there was none.
    const char* previous = std::getenv("DBUS_SYSTEM_BUS_ADDRESS");
    hadPrevious_ = previous != nullptr;
    previousAddress_ = previous != nullptr ? previous : "";
    ::setenv("DBUS_SYSTEM_BUS_ADDRESS", address_.c_str(), 1);
    // Without the mock, only the bare bus runs and the helpers have no org.bluez to call.
    if (!withBluez) {
        if (logFd >= 0) {
            ::close(logFd);
        }
        return true;
    }

    // Debian's interpreter, not one on the PATH that lacks the dbusmock module.
    const bool system = ::access("/usr/bin/python3", X_OK) == 0;
    // The mock sends both of its output streams to the log that start quotes on failure; PATH is
    // searched only when falling back to the bare interpreter name.
    mock_ = spawn({system ? "/usr/bin/python3" : "python3", "-m", "dbusmock", "--system",
                   "--template", "bluez5"},
                  logFd, logFd, !system);
    if (logFd >= 0) {
        ::close(logFd);
    }
    if (mock_ < 0) {
        return fail("python3 -m dbusmock could not be started");
    }
    // The Python process needs time to start and claim org.bluez, so ownership is polled for up to
    // 30 s.
    if (!waitFor([this] { return nameOwned(address_, "org.bluez"); }, std::chrono::seconds(30))) {
        return fail("the BlueZ mock did not appear on the bus:\n" + log());
    }
    return true;
}

void MockBluez::stop() {
    end(mock_);
    end(daemon_);
    // A non-empty address_ marks that start got as far as changing the environment.
    if (!address_.empty()) {
        if (hadPrevious_) {
            ::setenv("DBUS_SYSTEM_BUS_ADDRESS", previousAddress_.c_str(), 1);
        } else {
            ::unsetenv("DBUS_SYSTEM_BUS_ADDRESS");
        }
        address_.clear();
    }
    if (!dir_.empty()) {
        // Only the files start creates are removed; rmdir then fails if anything else remains in
        // the folder.
        for (const char* name : {"/system.conf", "/mock.log", "/system_bus_socket"}) {
            ::unlink((dir_ + name).c_str());
        }
        ::rmdir(dir_.c_str());
        dir_.clear();
    }
}

// Reads the whole log as one string, which is empty when the file cannot be opened.
std::string MockBluez::log() const {
    std::ifstream in(dir_ + "/mock.log");
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

// Colons anywhere in the path become underscores, so adapter hci0 and address 11:22:33:44:55:66
// give /org/bluez/hci0/dev_11_22_33_44_55_66.
std::string MockBluez::devicePath(const std::string& adapter, const std::string& address) {
    std::string path = "/org/bluez/" + adapter + "/dev_" + address;
    for (char& c : path) {
        if (c == ':') {
            c = '_';
        }
    }
    return path;
}

// Returns the new object path, or an empty string when connecting, calling or reading the reply
// fails.
std::string MockBluez::addAdapter(const std::string& name, const std::string& systemName) {
    Bus bus = connect(address_);
    Error error;
    sd_bus_message* reply = nullptr;
    if (!bus || sd_bus_call_method(bus.get(), "org.bluez", "/", kMockInterface, "AddAdapter",
                                   &error.e, &reply, "ss", name.c_str(), systemName.c_str()) < 0) {
        return std::string();
    }
    Message hold(reply);
    const char* path = nullptr;
    // path points into the reply, so it is copied into the returned string before hold releases
    // the message.
    return sd_bus_message_read(reply, "s", &path) >= 0 && path != nullptr ? path : "";
}

std::string MockBluez::addDevice(const std::string& adapter, const std::string& address,
                                 const std::string& alias) {
    Bus bus = connect(address_);
    Error error;
    sd_bus_message* reply = nullptr;
    if (!bus ||
        sd_bus_call_method(bus.get(), "org.bluez", "/", kMockInterface, "AddDevice", &error.e,
                           &reply, "sss", adapter.c_str(), address.c_str(), alias.c_str()) < 0) {
        return std::string();
    }
    Message hold(reply);
    const char* path = nullptr;
    return sd_bus_message_read(reply, "s", &path) >= 0 && path != nullptr ? path : "";
}

bool MockBluez::pairDevice(const std::string& adapter, const std::string& address) {
    Bus bus = connect(address_);
    Error error;
    return bus &&
           sd_bus_call_method(bus.get(), "org.bluez", "/", kMockInterface, "PairDevice", &error.e,
                              nullptr, "ssi", adapter.c_str(), address.c_str(), 0x1F00) >= 0;
}

bool MockBluez::setBool(const std::string& path, const std::string& interface,
                        const std::string& name, bool value) {
    Bus bus = connect(address_);
    Error error;
    // The variant is built from the type "b" and an int, the form in which sd-bus takes a boolean
    // argument.
    return bus && sd_bus_call_method(bus.get(), "org.bluez", path.c_str(), kProperties, "Set",
                                     &error.e, nullptr, "ssv", interface.c_str(), name.c_str(), "b",
                                     value ? 1 : 0) >= 0;
}

bool MockBluez::setString(const std::string& path, const std::string& interface,
                          const std::string& name, const std::string& value) {
    Bus bus = connect(address_);
    Error error;
    return bus && sd_bus_call_method(bus.get(), "org.bluez", path.c_str(), kProperties, "Set",
                                     &error.e, nullptr, "ssv", interface.c_str(), name.c_str(), "s",
                                     value.c_str()) >= 0;
}

bool MockBluez::setServices(const std::string& device, const std::vector<std::string>& uuids) {
    std::string list;
    for (const std::string& u : uuids) {
        // Joins the UUIDs as quoted Python items: a and b give 'a', 'b'.
        list += (list.empty() ? "'" : ", '") + u + "'";
    }
    // The device UUIDs are replaced by installing a method body on the device and then calling it.
    return addMethod(device, "org.varnok.Test", "SetServices", "", "",
                     "self.props['org.bluez.Device1']['UUIDs'] = dbus.Array([" + list +
                         "], signature='s')\n") &&
           call(device, "org.varnok.Test", "SetServices");
}

bool MockBluez::call(const std::string& path, const std::string& interface,
                     const std::string& name) {
    Bus bus = connect(address_);
    Error error;
    // Sends no arguments, and any reply is discarded.
    return bus && sd_bus_call_method(bus.get(), "org.bluez", path.c_str(), interface.c_str(),
                                     name.c_str(), &error.e, nullptr, "") >= 0;
}

bool MockBluez::addStringProperty(const std::string& path, const std::string& interface,
                                  const std::string& name, const std::string& value) {
    Bus bus = connect(address_);
    Error error;
    // Goes through the mock's AddProperty instead of Properties.Set.
    return bus && sd_bus_call_method(bus.get(), "org.bluez", path.c_str(), kDBusMockInterface,
                                     "AddProperty", &error.e, nullptr, "ssv", interface.c_str(),
                                     name.c_str(), "s", value.c_str()) >= 0;
}

bool MockBluez::getBool(const std::string& path, const std::string& interface,
                        const std::string& name, bool* value) {
    Bus bus = connect(address_);
    Error error;
    int v = 0;
    if (!bus || sd_bus_get_property_trivial(bus.get(), "org.bluez", path.c_str(), interface.c_str(),
                                            name.c_str(), &error.e, 'b', &v) < 0) {
        // value is written only on success, so on false the caller's variable keeps its old
        // content.
        return false;
    }
    *value = v != 0;
    return true;
}

std::string MockBluez::discoveryFilterString(const std::string& adapter, const std::string& key) {
    Bus bus = connect(address_);
    Error error;
    sd_bus_message* reply = nullptr;
    if (!bus || sd_bus_call_method(bus.get(), "org.bluez", ("/org/bluez/" + adapter).c_str(),
                                   kProperties, "Get", &error.e, &reply, "ss", "org.bluez.Adapter1",
                                   "DiscoveryFilter") < 0) {
        return std::string();
    }
    Message hold(reply);
    const char* contents = nullptr;
    // Only a variant holding a{sv} is entered; any other content yields an empty string.
    if (sd_bus_message_peek_type(reply, nullptr, &contents) < 0 || contents == nullptr ||
        std::strcmp(contents, "a{sv}") != 0 ||
        sd_bus_message_enter_container(reply, 'v', "a{sv}") < 0 ||
        sd_bus_message_enter_container(reply, 'a', "{sv}") < 0) {
        return std::string();
    }
    // Walks the dictionary entries; an entry whose key differs or whose value is not a string has
    // its variant skipped and its entry container left before the next one.
    while (sd_bus_message_enter_container(reply, 'e', "sv") > 0) {
        const char* k = nullptr;
        sd_bus_message_read(reply, "s", &k);
        const char* inner = nullptr;
        sd_bus_message_peek_type(reply, nullptr, &inner);
        if (k != nullptr && key == k && inner != nullptr && std::strcmp(inner, "s") == 0) {
            const char* value = nullptr;
            sd_bus_message_read(reply, "v", "s", &value);
            // The value points into the reply, so it is copied before hold releases the message.
            return value != nullptr ? value : "";
        }
        sd_bus_message_skip(reply, "v");
        sd_bus_message_exit_container(reply);
    }
    return std::string();
}

bool MockBluez::addMethod(const std::string& path, const std::string& interface,
                          const std::string& name, const std::string& in, const std::string& out,
                          const std::string& code) {
    Bus bus = connect(address_);
    Error error;
    return bus && sd_bus_call_method(bus.get(), "org.bluez", path.c_str(), kDBusMockInterface,
                                     "AddMethod", &error.e, nullptr, "sssss", interface.c_str(),
                                     name.c_str(), in.c_str(), out.c_str(), code.c_str()) >= 0;
}

// Returns the recorded method names in the order the reply lists them, dropping their times and
// arguments; reading stops at the first record that cannot be read.
std::vector<std::string> MockBluez::calls(const std::string& path) {
    std::vector<std::string> names;
    Bus bus = connect(address_);
    Error error;
    sd_bus_message* reply = nullptr;
    if (!bus || sd_bus_call_method(bus.get(), "org.bluez", path.c_str(), kDBusMockInterface,
                                   "GetCalls", &error.e, &reply, "") < 0) {
        return names;
    }
    Message hold(reply);
    if (sd_bus_message_enter_container(reply, 'a', "(tsav)") < 0) {
        return names;
    }
    while (sd_bus_message_enter_container(reply, 'r', "tsav") > 0) {
        std::uint64_t when = 0;
        const char* name = nullptr;
        if (sd_bus_message_read(reply, "ts", &when, &name) < 0 ||
            sd_bus_message_skip(reply, "av") < 0) {
            break;
        }
        names.push_back(name != nullptr ? name : "");
        sd_bus_message_exit_container(reply);
    }
    return names;
}

// Builds a Python method body for the mock. It finds the default agent and, among unique bus
// names, the connection whose process ID is this test's. It calls that connection's RequestPinCode
// and pairs the device only when the answer equals expected. fromBluez chooses whether the request
// goes out over the connection owning org.bluez or a new system-bus connection. Names lacking the
// agent object or method are skipped, and other errors end the pairing as canceled.
std::string MockBluez::pairAskingPin(const std::string& expected, bool fromBluez) {
    return std::string("import dbus\n") +
           (fromBluez ? "bus = self.connection  # the connection that owns org.bluez\n"
                      : "bus = dbus.bus.BusConnection(dbus.bus.BUS_SYSTEM)  # someone else\n") +
           "daemon = bus.get_object('org.freedesktop.DBus', '/org/freedesktop/DBus')\n"
           "agent = objects['/org/bluez'].default_agent\n"
           "if agent is None:\n"
           "    raise dbus.exceptions.DBusException('no agent', name='org.bluez.Error.Failed')\n"
           "pin = None\n"
           "for n in daemon.ListNames(dbus_interface='org.freedesktop.DBus'):\n"
           "    if not n.startswith(':') or n == bus.get_unique_name():\n"
           "        continue\n"
           "    try:\n"
           "        if daemon.GetConnectionUnixProcessID(n, dbus_interface="
           "'org.freedesktop.DBus') != " +
           std::to_string(::getpid()) +
           ":\n"
           "            continue\n"
           "        pin = bus.call_blocking(n, agent, 'org.bluez.Agent1', 'RequestPinCode', 'o',"
           " [dbus.ObjectPath(self.path)], timeout=60)\n"
           "        break\n"
           "    except dbus.exceptions.DBusException as e:\n"
           "        if e.get_dbus_name() in ('org.freedesktop.DBus.Error.UnknownObject',"
           " 'org.freedesktop.DBus.Error.UnknownMethod', "
           "'org.freedesktop.DBus.Error.ServiceUnknown', "
           "'org.freedesktop.DBus.Error.NameHasNoOwner'):\n"
           "            continue\n"
           "        raise dbus.exceptions.DBusException('no PIN: ' + str(e.get_dbus_name()),"
           " name='org.bluez.Error.AuthenticationCanceled')\n"
           "if pin is None:\n"
           "    raise dbus.exceptions.DBusException('agent not found', "
           "name='org.bluez.Error.Failed')\n"
           "if str(pin) != '" +
           expected +
           "':\n"
           "    raise dbus.exceptions.DBusException('wrong PIN', "
           "name='org.bluez.Error.AuthenticationFailed')\n"
           "self.PairDevice('hci0', self.props['org.bluez.Device1']['Address'], 7936)\n";
}

// Single-quotes text for Python, escaping backslash, quote and newline, so a'b becomes 'a\'b';
// other characters are copied unchanged.
std::string MockBluez::pythonLiteral(const std::string& code) {
    std::string out = "'";
    for (char c : code) {
        if (c == '\\' || c == '\'') {
            out += '\\';
            out += c;
        } else if (c == '\n') {
            out += "\\n";
        } else {
            out += c;
        }
    }
    return out + "'";
}

}  // namespace varnok_test
