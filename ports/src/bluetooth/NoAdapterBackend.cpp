// The Bluetooth pieces of a build without libbluetooth: no raw HCI adapter, no RFCOMM socket.
#include <cerrno>

#include "BVComm/BluetoothBackend.h"
#include "Backends.h"

namespace Brevan2011 {
namespace BVComm {

namespace {

// Stands in for the raw HCI adapter when the build has no Bluetooth library: power-on, bind and
// release fail with ENODEV, lookups find nothing, and cancel and end do nothing.
class NoAdapterBackend : public BluetoothBackend {
public:
    BluetoothAdapterState adapterState() override { return BluetoothAdapterState::None; }
    int powerOn() override { return ENODEV; }
    // 10050 is the code that PlatformBackend's withoutService compares against as its no-adapter
    // code.
    int beginLookup() override { return 10050; }
    int nextResult(BluetoothLookupResult&) override { return kLookupNoMoreResults; }
    void cancelLookup() override {}
    void endLookup() override {}
    int bind(unsigned int, std::uint64_t, std::uint8_t, const GUID&) override { return ENODEV; }
    int release(unsigned int) override { return ENODEV; }
};

}  // namespace

std::unique_ptr<BluetoothBackend> MakeHciBluetoothBackend() {
    return std::make_unique<NoAdapterBackend>();
}

const char* HciBackendName() {
    return "none";
}

// Reports that a record was found and always names channel 1, whatever the address.
std::uint8_t FindSerialPortChannel(std::uint64_t, bool* noRecord) {
    if (noRecord != nullptr) {
        *noRecord = false;
    }
    return 1;
}

// Always fails with -1 and EAFNOSUPPORT; error is written unconditionally, so it must not be null.
int OpenRfcommSocket(std::uint64_t, std::uint8_t, int, int* error) {
    *error = EAFNOSUPPORT;
    return -1;
}

}  // namespace BVComm
}  // namespace Brevan2011
