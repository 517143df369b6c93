// Bluetooth through the platform backend against python3-dbusmock's BlueZ on a private system
// bus: the search (what BlueZ knows, what discovery brings, names from Device1.Name), its time
// and its stop, radio off and no adapter, paired devices, pairing with a PIN through the
// program's agent, and binding a COM number that the Bluetooth port then connects.
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <future>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "BVComm/Bluetooth.h"
#include "BVComm/PortInstance.h"
#include "BVComm/PortPaths.h"
#include "BVComm/RfcommPort.h"
#include "Backends.h"
#include "MockBluez.h"
#include "TempDir.h"

using Brevan2011::BVComm::Bluetooth;
using varnok_test::MockBluez;
using namespace std::chrono_literals;

namespace {

// These are the first adapter's name and object path, and the BlueZ interface names the mock
// exposes.
constexpr const char* kAdapter = "hci0";
constexpr const char* kAdapterPath = "/org/bluez/hci0";
constexpr const char* kAdapterInterface = "org.bluez.Adapter1";
constexpr const char* kDeviceInterface = "org.bluez.Device1";

// One search result, as the result callback hands it over.
struct Found {
    std::wstring name;
    std::uint64_t address;
};

// These are shared by the callback, which may run on the search's thread, and by the test thread.
// Every read and write holds this mutex, and foundChanged wakes waitFound after each append.
std::mutex foundMutex;
std::condition_variable foundChanged;
std::vector<Found> found;

// Result callback. The address pointer is dereferenced, so it must not be null; the third argument
// is ignored.
void collect(const std::wstring& name, std::uint64_t* address, std::uint32_t*) {
    std::lock_guard<std::mutex> guard(foundMutex);
    found.push_back(Found{name, *address});
    foundChanged.notify_all();
}

// Copies the names under the lock, so the caller can sort them while callbacks still arrive.
std::vector<std::wstring> foundNames() {
    std::lock_guard<std::mutex> guard(foundMutex);
    std::vector<std::wstring> names;
    for (const Found& f : found) {
        names.push_back(f.name);
    }
    return names;
}

// Waits up to 20 s for at least count results. The predicate is rechecked on each wake, so
// spurious wakeups do no harm, and false means time ran out.
bool waitFound(std::size_t count) {
    std::unique_lock<std::mutex> lock(foundMutex);
    return foundChanged.wait_for(lock, 20s, [count] { return found.size() >= count; });
}

// The Serial Port Profile UUID; the paired list keeps the devices that offer it.
constexpr const char* kSerialPortUuid = "00001101-0000-1000-8000-00805f9b34fb";

// Replaces the device's UUIDs with the single one given.
bool giveServices(MockBluez& mock, const std::string& device, const std::string& uuid) {
    return mock.setServices(device, {uuid});
}

class BluezMock : public ::testing::Test {
protected:
    // Every test starts on a freshly started mock bus, with no results left over from the test
    // before.
    void SetUp() override {
        std::string error;
        ASSERT_TRUE(mock.start(&error)) << error;
        std::lock_guard<std::mutex> guard(foundMutex);
        found.clear();
    }
    // The Bluetooth object is destroyed before the mock stops, so it never outlives the bus it
    // talks to. The connector is reset so a test's socket lambda is not called later. Loops call
    // TearDown then SetUp to get a fresh bus per case.
    void TearDown() override {
        bt.reset();
        Brevan2011::BVComm::SetRfcommConnector({});
        mock.stop();
    }
    // Results go to collect. With TTY binding off, binds are observed through
    // BluetoothPortAddress.
    void makeBluetooth() {
        bt = std::make_unique<Bluetooth>();
        bt->SetResultCallback(collect);
        bt->SetTtyBinding(false);
    }
    // True only when the Discovering property could be read and is set.
    bool discovering() {
        bool on = false;
        return mock.getBool(kAdapterPath, kAdapterInterface, "Discovering", &on) && on;
    }
    // The method names called on hci0, in call order.
    std::vector<std::string> adapterCalls() { return mock.calls(kAdapterPath); }

    MockBluez mock;
    std::unique_ptr<Bluetooth> bt;
};

TEST_F(BluezMock, ASearchListsKnownAndDiscoveredDevicesOnceEachByTheirNames) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    // Known to BlueZ before the search.
    ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:10:01", "GNSS-1001").empty());
    makeBluetooth();
    EXPECT_STREQ(Brevan2011::BVComm::PlatformBluetoothBackendName(), "BlueZ D-Bus");
    bt->SetSearchTime(600000);
    // SearchBluetooth blocks, so it runs on another thread while the test adds devices during the
    // discovery.
    ASSERT_TRUE(bt->Start());
    auto search = std::async(std::launch::async, [this] { return bt->SearchBluetooth(); });
    ASSERT_TRUE(MockBluez::waitFor([this] { return discovering(); }));
    // The search asks BlueZ for classic BR/EDR devices only.
    EXPECT_EQ(mock.discoveryFilterString(kAdapter, "Transport"), "bredr");

    // Found during the search: one named at once; one whose name comes later; one the user
    // renamed (its Alias), which keeps the name it gives itself; a phone whose alias was made
    // to look like a receiver.
    ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:20:02", "GNSS-2002").empty());
    const std::string late = mock.addDevice(kAdapter, "00:02:5B:00:30:03", "");
    const std::string renamed = mock.addDevice(kAdapter, "00:02:5B:00:40:04", "GNSS-4004");
    const std::string phone = mock.addDevice(kAdapter, "11:22:33:44:55:66", "Phone");
    // The expected names hold GNSS-4004 and Phone, not these aliases, because names come from
    // Device1.Name.
    ASSERT_TRUE(mock.setString(renamed, kDeviceInterface, "Alias", "Field kit"));
    ASSERT_TRUE(mock.setString(phone, kDeviceInterface, "Alias", "GNSS-fake"));
    ASSERT_TRUE(mock.setString(late, kDeviceInterface, "Name", "GNSS-3003"));
    // A second change of a listed device lists it no second time.
    ASSERT_TRUE(mock.setString(late, kDeviceInterface, "Name", "GNSS-3003"));
    // Five results: the device known before the search and the four found during discovery, each
    // reported once despite the repeated Name change.
    ASSERT_TRUE(waitFound(5)) << mock.log();

    // Stop ends the search long before its 600000 search time, and the searching thread then
    // returns its count.
    bt->Stop();
    ASSERT_EQ(search.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(search.get(), 5u);
    EXPECT_EQ(bt->GetErrorCode(), 0);
    EXPECT_FALSE(discovering()) << "the search stopped the discovery";

    std::vector<std::wstring> names = foundNames();
    ASSERT_EQ(names.size(), 5u);
    // Checked before sorting, because the known device is reported when the search starts.
    EXPECT_EQ(names[0], L"GNSS-1001") << "what BlueZ knew comes first";
    std::sort(names.begin(), names.end());
    EXPECT_EQ(names, (std::vector<std::wstring>{L"GNSS-1001", L"GNSS-2002", L"GNSS-3003",
                                                L"GNSS-4004", L"Phone"}));
    std::lock_guard<std::mutex> guard(foundMutex);
    const auto at = std::find_if(found.begin(), found.end(),
                                 [](const Found& f) { return f.name == L"GNSS-3003"; });
    ASSERT_NE(at, found.end());
    // The address is the six colon-separated bytes read as one 48-bit number: 00:02:5B:00:30:03
    // gives 0x00025B003003.
    EXPECT_EQ(at->address, 0x00025B003003ULL);
}

TEST_F(BluezMock, ASearchEndsByItselfWhenItsTimeIsUp) {
    struct Case {
        const char* what;
        bool device;
        unsigned count;
        int code;
    };
    // With a receiver around, the search returns 1 with code 0. With nothing around, it returns 0
    // and reports code 10110.
    for (const Case& c :
         {Case{"a receiver around", true, 1, 0}, Case{"nothing around", false, 0, 10110}}) {
        SCOPED_TRACE(c.what);
        // Each case gets a fresh mock bus.
        TearDown();
        SetUp();
        ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
        if (c.device) {
            ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:10:01", "GNSS-1001").empty());
        }
        makeBluetooth();
        bt->SetSearchTime(300);
        ASSERT_TRUE(bt->Start());
        EXPECT_EQ(bt->SearchBluetooth(), c.count);
        EXPECT_EQ(bt->GetErrorCode(), c.code);
        const std::vector<std::string> calls = adapterCalls();
        EXPECT_NE(std::find(calls.begin(), calls.end(), "StartDiscovery"), calls.end());
        ASSERT_FALSE(calls.empty());
        // The last call on the adapter must be StopDiscovery, whether or not anything was found.
        EXPECT_EQ(calls.back(), "StopDiscovery") << "BlueZ never ends a discovery by itself";
        EXPECT_FALSE(discovering());
    }
}

TEST_F(BluezMock, AStopFromAnotherThreadEndsAWaitingSearch) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    makeBluetooth();
    bt->SetSearchTime(600000);
    ASSERT_TRUE(bt->Start());
    // Here Run does the waiting, on its own thread, until Stop.
    auto search = std::async(std::launch::async, [this] { bt->Run(); });
    ASSERT_TRUE(MockBluez::waitFor([this] { return discovering(); }));
    bt->Stop();
    ASSERT_EQ(search.wait_for(10s), std::future_status::ready);
    EXPECT_EQ(bt->GetErrorCode(), 0);
    EXPECT_FALSE(discovering());

    // Stopped between its start and its run: nothing runs, the discovery is stopped all the same.
    ASSERT_TRUE(bt->Start());
    // When Stop comes before Run, Run returns with code 0 and discovery is off.
    bt->Stop();
    bt->Run();
    EXPECT_EQ(bt->GetErrorCode(), 0);
    EXPECT_FALSE(discovering());
}

TEST_F(BluezMock, NoAdapterAndRadioOffGiveTheirCodes) {
    makeBluetooth();
    // With no adapter on the bus, Start fails and PowerOn reports the same code.
    EXPECT_FALSE(bt->Start());
    EXPECT_EQ(bt->GetErrorCode(), Bluetooth::kNoAdapter);
    EXPECT_EQ(bt->PowerOn(), Bluetooth::kNoAdapter);

    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    // An adapter with Powered false makes Start fail with kRadioOff rather than kNoAdapter.
    ASSERT_TRUE(mock.setBool(kAdapterPath, kAdapterInterface, "Powered", false));
    EXPECT_FALSE(bt->Start());
    EXPECT_EQ(bt->GetErrorCode(), Bluetooth::kRadioOff);

    // PowerOn sets Powered on the adapter, after which Start succeeds.
    EXPECT_EQ(bt->PowerOn(), 0);
    bool powered = false;
    ASSERT_TRUE(mock.getBool(kAdapterPath, kAdapterInterface, "Powered", &powered));
    EXPECT_TRUE(powered);
    ASSERT_TRUE(bt->Start());
    bt->Stop();
}

TEST_F(BluezMock, WithoutTheBluetoothServiceTheRawBackendAnswers) {
    mock.stop();
    std::string error;
    ASSERT_TRUE(mock.start(&error, false)) << error;  // a bus with no BlueZ on it
    // With no BlueZ on the bus, another backend is chosen, and it finds no adapter to list.
    EXPECT_STRNE(Brevan2011::BVComm::PlatformBluetoothBackendName(), "BlueZ D-Bus");
    makeBluetooth();
    std::vector<Bluetooth::Device> paired;
    EXPECT_EQ(bt->ListPairedDevices(paired), Bluetooth::kNoAdapter);
    EXPECT_TRUE(paired.empty());
}

TEST_F(BluezMock, PairedDevicesAreListed) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:10:01", "GNSS-1001").empty());
    const std::string device = mock.addDevice(kAdapter, "00:02:5B:00:20:02", "GNSS-2002");
    // Only the second device is both paired and offering the serial port service, so the list
    // holds it alone.
    ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:20:02"));
    ASSERT_TRUE(giveServices(mock, device, kSerialPortUuid));
    makeBluetooth();
    std::vector<Bluetooth::Device> paired;
    ASSERT_EQ(bt->ListPairedDevices(paired), 0);
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].name, L"GNSS-2002");
    EXPECT_EQ(paired[0].address, 0x00025B002002ULL);
}

TEST_F(BluezMock, PairingAsksThePinAndBlueZGetsTheAnswer) {
    struct Case {
        const char* what;
        bool answer;
        std::string pin;
        int code;
        bool fromBluez;
        const char* logged;  // BlueZ's error as the library's log keeps it for support
    };
    // Each case pairs through a Pair that asks the program's agent for 1234. With fromBluez false,
    // the PIN request comes from elsewhere, and the program refuses it without calling the PIN
    // callback.
    const Case cases[] = {
        {"the right PIN", true, "1234", 0, true, ""},
        {"a wrong PIN", true, "9999", Bluetooth::kNotAuthenticated, true,
         "BlueZ pairing failed: org.bluez.Error.AuthenticationFailed: wrong PIN"},
        {"the user refuses", false, "", Bluetooth::kNotAuthenticated, true,
         "BlueZ pairing failed: org.bluez.Error.AuthenticationCanceled"},
        // Another program on the bus cannot make the program ask for a PIN.
        {"asked by another program", true, "1234", Bluetooth::kNotAuthenticated, false,
         "BlueZ pairing failed: org.bluez.Error.AuthenticationCanceled"},
    };
    const std::string runtimeLog = Brevan2011::BVComm::LogDirectory() + "/runtime.log";
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        // The log is emptied per case, so the log checks see only this case's lines.
        std::ofstream(runtimeLog, std::ios::trunc).close();
        ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
        const std::string device = mock.addDevice(kAdapter, "00:02:5B:00:50:05", "GNSS-5005");
        ASSERT_TRUE(mock.addMethod(device, kDeviceInterface, "Pair", "", "",
                                   MockBluez::pairAskingPin("1234", c.fromBluez)));
        makeBluetooth();
        std::vector<std::wstring> asked;
        // Records the name asked for and answers with the case's PIN, or refuses when answer is
        // false.
        bt->SetPinCallback([&](const std::wstring& name, std::string& pin) {
            asked.push_back(name);
            pin = c.pin;
            return c.answer;
        });
        // Binds the receiver to number 3. Every failing case returns kNotAuthenticated.
        EXPECT_EQ(bt->BindBluetooth(0x00025B005005ULL, 3, 0), c.code) << mock.log();
        EXPECT_EQ(asked.size(), c.fromBluez ? 1u : 0u);
        if (!asked.empty()) {
            EXPECT_EQ(asked[0], L"GNSS-5005");
        }
        bool paired = false;
        ASSERT_TRUE(mock.getBool(device, kDeviceInterface, "Paired", &paired));
        // The device ends paired only in the success case, and only then does number 3 lead to an
        // address.
        EXPECT_EQ(paired, c.code == 0);
        EXPECT_EQ(Brevan2011::BVComm::BluetoothPortAddress(3, nullptr), c.code == 0)
            << "only a paired receiver is bound";
        const std::vector<std::string> calls = mock.calls("/org/bluez");
        // The program's agent is registered and unregistered once around each pairing attempt,
        // whatever the outcome.
        EXPECT_EQ(calls, (std::vector<std::string>{"RegisterAgent", "UnregisterAgent"}));
        const std::string log = varnok_test::readFile(runtimeLog);
        // An empty logged string means the log must not mention BlueZ at all.
        if (*c.logged != '\0') {
            EXPECT_NE(log.find(c.logged), std::string::npos) << log;
        } else {
            EXPECT_EQ(log.find("BlueZ"), std::string::npos) << log;
        }
        // Neither the right PIN nor the wrong one is ever written to the log.
        if (!c.pin.empty()) {
            EXPECT_EQ(log.find(c.pin), std::string::npos) << "the PIN never reaches the log";
        }
    }
}

TEST_F(BluezMock, BindingStopsTheSearchPairsAndTheBoundNumberConnects) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    const std::string device = mock.addDevice(kAdapter, "00:02:5B:00:60:06", "GNSS-6006");
    // BlueZ's Pair, refusing while the adapter still discovers.
    ASSERT_TRUE(mock.addMethod(
        device, kDeviceInterface, "Pair", "", "",
        "if objects['/org/bluez/hci0'].props['org.bluez.Adapter1']['Discovering']:\n"
        "    raise dbus.exceptions.DBusException('busy', name='org.bluez.Error.InProgress')\n"
        "self.PairDevice('hci0', self.props['org.bluez.Device1']['Address'], 7936)\n"));
    makeBluetooth();
    bt->SetSearchTime(600000);
    ASSERT_TRUE(bt->Start());
    auto search = std::async(std::launch::async, [this] { bt->Run(); });
    // The device is already known, so the running search reports it at once.
    ASSERT_TRUE(waitFound(1));

    // Pair refuses while the adapter discovers: a success means the search was stopped first.
    EXPECT_EQ(bt->BindBluetooth(0x00025B006006ULL, 4, 0), 0) << mock.log();
    // The search thread can end only because binding stopped the search.
    ASSERT_EQ(search.wait_for(10s), std::future_status::ready);
    bool paired = false;
    ASSERT_TRUE(mock.getBool(device, kDeviceInterface, "Paired", &paired));
    EXPECT_TRUE(paired);

    // COM4 now leads to the receiver: a Bluetooth open of it connects there.
    int link[2];
    // The connector hands link[0] to the port as its connection, and the test reads what the port
    // writes from link[1].
    ASSERT_EQ(::socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, link), 0);
    std::uint64_t asked = 0;
    // The connector records the address it is asked to connect to.
    Brevan2011::BVComm::SetRfcommConnector([&](std::uint64_t address, int*) {
        asked = address;
        return link[0];
    });
    Brevan2011::BVComm::PARAM_BT p;
    p.port = 4;
    Brevan2011::BVComm::IPortInstance* port = nullptr;
    // Opening number 4 as a Bluetooth port asks the connector for the address bound to 4.
    ASSERT_EQ(Brevan2011::BVComm::CreatePortInstance(Brevan2011::BVComm::kPortBluetooth, &p, &port),
              0);
    EXPECT_EQ(asked, 0x00025B006006ULL);
    // The five bytes written through the port arrive at the other end of the pair.
    EXPECT_EQ(port->WriteData("hello", 5), 5u);
    char buffer[8] = {};
    EXPECT_EQ(::recv(link[1], buffer, sizeof buffer, 0), 5);
    port->Uninitialize();
    Brevan2011::BVComm::ExitPortInstance(&port);
    ::close(link[1]);

    // Released with the object: the number leads nowhere any more.
    bt.reset();
    EXPECT_FALSE(Brevan2011::BVComm::BluetoothPortAddress(4, nullptr));
}

TEST_F(BluezMock, ABindingHoldsItsNumberAgainstAnother) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    makeBluetooth();
    // A second object shows that a number bound by one object is refused to another.
    Bluetooth other;
    other.SetTtyBinding(false);
    // Looked for again before pairing, briefly here.
    bt->SetSearchTime(200);
    other.SetSearchTime(200);
    // Unknown to BlueZ: bound without pairing.
    ASSERT_EQ(bt->BindBluetooth(0x00025B007007ULL, 6, 0), 0);
    // Number 6 belongs to bt, so other gets kPortInUse. Number 256 matches no port and gives
    // kNoMatchedPort.
    EXPECT_EQ(other.BindBluetooth(0x00025B008008ULL, 6, 0), Bluetooth::kPortInUse);
    EXPECT_EQ(other.BindBluetooth(0x00025B008008ULL, 256, 0), Bluetooth::kNoMatchedPort);
    std::uint64_t address = 0;
    ASSERT_TRUE(Brevan2011::BVComm::BluetoothPortAddress(6, &address));
    EXPECT_EQ(address, 0x00025B007007ULL);
    // The owner may bind its number again, to another address.
    EXPECT_EQ(bt->BindBluetooth(0x00025B009009ULL, 6, 0), 0) << "its own number it binds again";
}

// The adapter's StartDiscovery, finding the receiver again (as BlueZ does once it has forgotten
// it) with BlueZ's Pair that asks the program's agent for the PIN.
std::string discoveryFinding(const std::string& address, const std::string& name) {
    // Builds the Python body for StartDiscovery. It sets Discovering, forms the device path from
    // the address with colons turned to underscores (00:02:5B:00:70:07 gives
    // dev_00_02_5B_00_70_07), and adds the device only when it is absent, with a Pair that asks
    // the agent for 1234. pythonLiteral quotes that Pair body so it can sit inside this code.
    return "self.props['org.bluez.Adapter1']['Discovering'] = True\n"
           "path = '/org/bluez/hci0/dev_' + '" +
           address +
           "'.replace(':', '_')\n"
           "if path not in objects:\n"
           "    self.AddDevice('hci0', '" +
           address + "', '" + name +
           "')\n"
           "    objects[path].AddMethod('org.bluez.Device1', 'Pair', '', '', " +
           MockBluez::pythonLiteral(MockBluez::pairAskingPin("1234")) + ")\n";
}

TEST_F(BluezMock, ACauseOfEachKindIsReportedInSearchPairingAndList) {
    // The bus refuses BlueZ to this user.
    mock.stop();
    std::string error;
    // The third argument starts a bus whose policy denies BlueZ to this user. Search, list, bind
    // and power-on each report kAccessDenied.
    ASSERT_TRUE(mock.start(&error, true, true)) << error;
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    makeBluetooth();
    EXPECT_FALSE(bt->Start());
    EXPECT_EQ(bt->GetErrorCode(), Bluetooth::kAccessDenied);
    std::vector<Bluetooth::Device> paired;
    EXPECT_EQ(bt->ListPairedDevices(paired), Bluetooth::kAccessDenied);
    EXPECT_EQ(bt->BindBluetooth(0x00025B001001ULL, 3, 0), Bluetooth::kAccessDenied);
    EXPECT_EQ(bt->PowerOn(), Bluetooth::kAccessDenied);

    // No Bluetooth service, while the kernel has an adapter: not "no adapter".
    bt.reset();
    mock.stop();
    ASSERT_TRUE(mock.start(&error, false)) << error;
    // A temporary sysfs tree with an hci0 entry makes the kernel show an adapter while no BlueZ
    // runs, which gives kServiceNotRunning.
    char sysfs[] = "/tmp/varnok-sysfs-XXXXXX";
    ASSERT_NE(::mkdtemp(sysfs), nullptr);
    const std::string hci = std::string(sysfs) + "/hci0";
    ASSERT_EQ(::mkdir(hci.c_str(), 0755), 0);
    Brevan2011::BVComm::SetBluetoothSysfsDirectory(sysfs);
    makeBluetooth();
    EXPECT_FALSE(bt->Start());
    EXPECT_EQ(bt->GetErrorCode(), Bluetooth::kServiceNotRunning);
    EXPECT_EQ(bt->ListPairedDevices(paired), Bluetooth::kServiceNotRunning);
    ::rmdir(hci.c_str());
    // Without hci0 in the tree, the same setup reports kNoAdapter.
    EXPECT_FALSE(bt->Start());
    EXPECT_EQ(bt->GetErrorCode(), Bluetooth::kNoAdapter) << "no adapter at all";
    ::rmdir(sysfs);
    // Restores the default sysfs directory for the tests that follow.
    Brevan2011::BVComm::SetBluetoothSysfsDirectory("/sys/class/bluetooth");

    // A blocked radio is not merely off.
    bt.reset();
    mock.stop();
    ASSERT_TRUE(mock.start(&error)) << error;
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    ASSERT_TRUE(mock.setBool(kAdapterPath, kAdapterInterface, "Powered", false));
    // PowerState off-blocked turns the off radio into kRadioBlocked.
    ASSERT_TRUE(
        mock.addStringProperty(kAdapterPath, kAdapterInterface, "PowerState", "off-blocked"));
    makeBluetooth();
    EXPECT_FALSE(bt->Start());
    EXPECT_EQ(bt->GetErrorCode(), Bluetooth::kRadioBlocked);
}

TEST_F(BluezMock, OfTwoAdaptersThePoweredOneSearches) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "off").empty());
    ASSERT_FALSE(mock.addAdapter("hci1", "on").empty());
    // hci0 is off and hci1 is on, so discovery starts on hci1 and hci0 receives no call at all.
    ASSERT_TRUE(mock.setBool(kAdapterPath, kAdapterInterface, "Powered", false));
    makeBluetooth();
    bt->SetSearchTime(600000);
    ASSERT_TRUE(bt->Start()) << bt->GetErrorCode();
    const std::vector<std::string> calls = mock.calls("/org/bluez/hci1");
    EXPECT_NE(std::find(calls.begin(), calls.end(), "StartDiscovery"), calls.end());
    EXPECT_TRUE(mock.calls(kAdapterPath).empty());
    bt->Stop();
}

TEST_F(BluezMock, AForgottenReceiverIsFoundAgainAndPairedThroughTheProgramsAgent) {
    struct Case {
        const char* what;
        bool pairedBefore;  // a stale bond: forgotten on purpose first
    };
    for (const Case& c : {Case{"forgotten by BlueZ after the search", false},
                          Case{"forget and pair again", true}}) {
        SCOPED_TRACE(c.what);
        TearDown();
        SetUp();
        ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
        // StartDiscovery brings the receiver back, so the bind must search for it before it can
        // pair.
        ASSERT_TRUE(mock.addMethod(kAdapterPath, kAdapterInterface, "StartDiscovery", "", "",
                                   discoveryFinding("00:02:5B:00:70:07", "GNSS-7007")));
        makeBluetooth();
        bt->SetSearchTime(20000);
        if (c.pairedBefore) {
            ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:70:07", "GNSS-7007").empty());
            ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:70:07"));
            // ForgetDevice removes the stale bond through the adapter's RemoveDevice, so the bind
            // finds the receiver unknown again.
            EXPECT_EQ(bt->ForgetDevice(0x00025B007007ULL), 0) << mock.log();
            const std::vector<std::string> calls = adapterCalls();
            EXPECT_NE(std::find(calls.begin(), calls.end(), "RemoveDevice"), calls.end());
        }
        std::vector<std::wstring> asked;
        bt->SetPinCallback([&](const std::wstring& name, std::string& pin) {
            asked.push_back(name);
            pin = "1234";
            return true;
        });
        EXPECT_EQ(bt->BindBluetooth(0x00025B007007ULL, 3, 0), 0) << mock.log();
        // The PIN is asked for exactly once, under the receiver's name.
        EXPECT_EQ(asked, (std::vector<std::wstring>{L"GNSS-7007"}));
        bool paired = false;
        ASSERT_TRUE(mock.getBool(MockBluez::devicePath(kAdapter, "00:02:5B:00:70:07"),
                                 kDeviceInterface, "Paired", &paired));
        EXPECT_TRUE(paired);
        EXPECT_FALSE(discovering()) << "the search for it ended";
    }
}

// A pairing cancelled from another thread gives up at once: while it searches for a receiver
// BlueZ has forgotten, and while BlueZ still works on Pair after the PIN was given.
TEST_F(BluezMock, ACancelledPairingGivesUpAtOnce) {
    using Clock = std::chrono::steady_clock;
    {
        SCOPED_TRACE("while it searches for the receiver");
        ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
        makeBluetooth();
        bt->SetSearchTime(20000);  // the search for it would take its whole 10 s
        // Pairing is allowed before the bind that the test then cancels.
        bt->AllowPairing();
        std::promise<void> returned;
        std::future<void> end = returned.get_future();
        // -2 marks that the binder thread has not yet stored a result.
        int code = -2;
        // Binding an address that BlueZ does not know starts the search for it on this thread.
        std::thread binder([&] {
            code = bt->BindBluetooth(0x00025B008008ULL, 3, 0);
            returned.set_value();
        });
        const bool searching = MockBluez::waitFor([this] { return discovering(); }, 30s);
        // The search for a forgotten receiver ends on its own after ten seconds: a bind still
        // running then was not cut short by the cancel.
        const Clock::time_point searchEnd = Clock::now() + 10s;
        bt->CancelPairing();
        // True only when the bind returned before the search would have ended by itself.
        const bool cut = end.wait_until(searchEnd) == std::future_status::ready;
        binder.join();
        EXPECT_TRUE(searching) << mock.log();
        EXPECT_TRUE(cut) << "the bind went on searching after the cancel, to the search's own end";
        // A cancelled pairing is reported as kNotAuthenticated and binds no number.
        EXPECT_EQ(code, Bluetooth::kNotAuthenticated);
        EXPECT_FALSE(Brevan2011::BVComm::BluetoothPortAddress(3, nullptr));
        EXPECT_FALSE(discovering()) << "the search for it ended";
    }
    {
        SCOPED_TRACE("while BlueZ pairs");
        TearDown();
        SetUp();
        ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
        const std::string device = mock.addDevice(kAdapter, "00:02:5B:00:50:05", "GNSS-5005");
        // BlueZ answers Pair only after a while, and marks when it does.
        varnok_test::TempDir marks;
        const std::string answered = marks.file("pair-answered");
        // The slow Pair sleeps 5 s and then creates the marker file; both steps are inserted
        // before its PairDevice call.
        std::string slowPair = MockBluez::pairAskingPin("1234");
        slowPair.insert(slowPair.find("self.PairDevice("),
                        "import time\ntime.sleep(5)\nopen('" + answered + "', 'w').close()\n");
        ASSERT_TRUE(mock.addMethod(device, kDeviceInterface, "Pair", "", "", slowPair));
        makeBluetooth();
        bt->AllowPairing();
        std::promise<void> asked;
        // Answers with the PIN and signals that the request came, so the cancel follows right
        // after it.
        bt->SetPinCallback([&](const std::wstring&, std::string& pin) {
            pin = "1234";
            asked.set_value();
            return true;
        });
        int code = -2;
        std::thread binder([&] { code = bt->BindBluetooth(0x00025B005005ULL, 3, 0); });
        const bool wasAsked = asked.get_future().wait_for(20s) == std::future_status::ready;
        bt->CancelPairing();
        binder.join();
        // Before BlueZ answered: the user has gone on.
        const bool bluezAnswered = ::access(answered.c_str(), F_OK) == 0;
        EXPECT_TRUE(wasAsked) << mock.log();
        EXPECT_EQ(code, Bluetooth::kNotAuthenticated);
        EXPECT_FALSE(bluezAnswered)
            << "the bind waited for BlueZ's answer to Pair after the cancel";
        EXPECT_FALSE(Brevan2011::BVComm::BluetoothPortAddress(3, nullptr));
        // Allowed again, the next pairing is not refused for the cancel before.
        bt->AllowPairing();
    }
}

TEST_F(BluezMock, ThePairedListKeepsSerialPortDevicesWhateverTheirName) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    const std::string receiver = mock.addDevice(kAdapter, "00:02:5B:00:10:01", "Rover 12");
    const std::string headset = mock.addDevice(kAdapter, "00:02:5B:00:20:02", "Headset");
    ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:10:01"));
    ASSERT_TRUE(mock.pairDevice(kAdapter, "00:02:5B:00:20:02"));
    // The list filters by service, not name. Rover 12 offers the serial port UUID and stays; the
    // headset offers another service and is left out.
    ASSERT_TRUE(giveServices(mock, receiver, kSerialPortUuid));
    ASSERT_TRUE(giveServices(mock, headset, "0000110b-0000-1000-8000-00805f9b34fb"));
    makeBluetooth();
    std::vector<Bluetooth::Device> paired;
    ASSERT_EQ(bt->ListPairedDevices(paired), 0);
    ASSERT_EQ(paired.size(), 1u);
    EXPECT_EQ(paired[0].name, L"Rover 12");
}

#ifdef VARNOK_BT_PROBE
TEST_F(BluezMock, TheProbeListsDevicesThroughTheBus) {
    ASSERT_FALSE(mock.addAdapter(kAdapter, "handheld").empty());
    ASSERT_FALSE(mock.addDevice(kAdapter, "00:02:5B:00:10:01", "GNSS-1001").empty());
    // The probe is run with argument 1 and stderr merged into stdout, and its output is read to
    // the end. It must exit 0 and print the backend, the device line and the end of its search.
    std::FILE* probe = ::popen(VARNOK_BT_PROBE " 1 2>&1", "r");
    ASSERT_NE(probe, nullptr);
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, probe) != nullptr) {
        out += buffer;
    }
    const int status = ::pclose(probe);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0) << out;
    EXPECT_NE(out.find("backend: BlueZ D-Bus"), std::string::npos) << out;
    EXPECT_NE(out.find("00:02:5B:00:10:01  port 0  GNSS-1001"), std::string::npos) << out;
    EXPECT_NE(out.find("search ended, error code 0"), std::string::npos) << out;
}
#endif

// Run by run-unprivileged.sh: the program really is an ordinary user's.
TEST(BluetoothPrivileges, TheUnprivilegedRunHoldsNoPrivilege) {
    // Outside that run the variable is unset, and the test passes at once.
    if (std::getenv("VARNOK_EXPECT_UNPRIVILEGED") == nullptr) {
        return;
    }
    std::ifstream status("/proc/self/status");
    std::string line;
    std::string effective;
    while (std::getline(status, line)) {
        // CapEff holds the effective capability mask in hex after its 7-character prefix. A mask
        // of 0 means no capability, and the uid must also not be root's 0.
        if (line.rfind("CapEff:", 0) == 0) {
            effective = line.substr(7);
        }
    }
    EXPECT_EQ(std::strtoull(effective.c_str(), nullptr, 16), 0u) << effective;
    EXPECT_NE(::getuid(), 0u);
}

}  // namespace
