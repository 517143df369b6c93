/*
 * Builds Bluetooth on a BluetoothBackend and turns the backend's errno values and lookup codes
 * into the codes the header lists. A search has two parts: Start, on the caller's thread, checks
 * the adapter and opens a lookup; Run, on a worker, reads nextResult until it fails or stop_ is
 * set. Stop may be called from any thread, so the lookup is ended exactly once, under
 * lookupMutex_. BindBluetooth stops such a search and waits on runEnded_, drops the old binding,
 * claims the COM number in the shared port table, pairs, and may bind a /dev/rfcomm device in
 * place of the claim. DeleteBluetooth undoes both under bindMutex_.
 */
#include "BVComm/Bluetooth.h"

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <cwchar>

#include "BVComm/Logger.h"
#include "BluetoothPorts.h"

namespace Brevan2011 {
namespace BVComm {

BluetoothBackend::~BluetoothBackend() = default;

const wchar_t* const Bluetooth::kSerialPortClass = L"00001101-0000-1000-8000-00805F9B34FB";

Bluetooth::Bluetooth() : Bluetooth(MakePlatformBluetoothBackend()) {}

Bluetooth::Bluetooth(std::unique_ptr<BluetoothBackend> backend) : backend_(std::move(backend)) {}

Bluetooth::~Bluetooth() {
    // A search still running here is the owner's fault; end its lookup all the same.
    endLookupOnce();
    // The destructor releases the binding so that the claim on the COM number and any rfcomm
    // device do not outlive the object.
    DeleteBluetooth();
}

// lookupOpen_ is cleared under the lock before endLookup is called, so a second caller finds it
// false and does nothing.
void Bluetooth::endLookupOnce() {
    // Stop on the GUI thread and the search's own end can race: only one of them ends it.
    std::lock_guard<std::mutex> guard(lookupMutex_);
    if (lookupOpen_) {
        lookupOpen_ = false;
        backend_->endLookup();
    }
}

bool Bluetooth::Start() {
    // Both are reset first. A failure below then always leaves its own code, and a Stop from an
    // earlier search does not end this one at once.
    stop_ = false;
    errorCode_ = 0;
    if (!backend_) {
        errorCode_ = kNoAdapter;
        return false;
    }
    if (const int problem = backend_->adapterCheck(); problem != 0) {
        errorCode_ = problem;
        return false;
    }
    // A lookup left open by an earlier search is ended first.
    endLookupOnce();
    // The lock is taken only after endLookupOnce returns, because that function also locks
    // lookupMutex_ and std::mutex is not recursive.
    std::lock_guard<std::mutex> guard(lookupMutex_);
    const int rc = backend_->beginLookup();
    if (rc != 0) {
        errorCode_ = rc;
        return false;
    }
    // Only a successful beginLookup marks the lookup open; SearchBluetooth does not search without
    // it.
    lookupOpen_ = true;
    return true;
}

void Bluetooth::Run() {
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        running_ = true;
    }
    SearchBluetooth();
    // stopSearchAndWait waits on running_; notify_all under the lock wakes a binding blocked in
    // wait_for.
    std::lock_guard<std::mutex> guard(runMutex_);
    running_ = false;
    runEnded_.notify_all();
}

// Returns at once unless a lookup is open or Run is active; otherwise it stops the search and
// blocks on runEnded_.
void Bluetooth::stopSearchAndWait() {
    bool open = false;
    {
        std::lock_guard<std::mutex> guard(lookupMutex_);
        open = lookupOpen_;
    }
    {
        std::lock_guard<std::mutex> guard(runMutex_);
        open = open || running_;
    }
    if (!open) {
        return;
    }
    // No connection or pairing while the radio still searches.
    Stop();
    std::unique_lock<std::mutex> lock(runMutex_);
    // The wait lasts at most kSearchStopWaitMs. If the search has not ended by then, the caller
    // goes on anyway.
    runEnded_.wait_for(lock, std::chrono::milliseconds(kSearchStopWaitMs),
                       [this] { return !running_; });
}

void Bluetooth::SetSearchTime(int milliseconds) {
    if (backend_) {
        backend_->setSearchTime(milliseconds);
    }
}

int Bluetooth::ListPairedDevices(std::vector<Device>& devices) {
    devices.clear();
    if (!backend_) {
        return kNoAdapter;
    }
    std::vector<BluetoothLookupResult> found;
    // Devices are converted even when the code is not 0, so the caller gets whatever the backend
    // filled in along with that code.
    const int code = backend_->pairedDevices(found);
    for (const BluetoothLookupResult& d : found) {
        devices.push_back(
            Device{d.name.empty() ? std::wstring(L"Unnamed Device") : FromUtf8(d.name), d.address});
    }
    return code;
}

void Bluetooth::Stop() {
    // stop_ is set before cancelLookup. A nextResult that fails because of the cancel, whatever
    // code it returns, then counts as stopped in SearchBluetooth.
    stop_ = true;
    if (backend_) {
        backend_->cancelLookup();
    }
    // Ending the lookup here as well means a Stop before Run leaves lookupOpen_ false.
    // SearchBluetooth then returns 0 with error code 0.
    endLookupOnce();
}

unsigned char Bluetooth::SearchBluetooth() {
    unsigned int count = 0;
    bool open = false;
    {
        std::lock_guard<std::mutex> guard(lookupMutex_);
        open = lookupOpen_;
    }
    if (!open) {
        // Stopped before the search began, or no lookup was begun at all.
        errorCode_ = stop_ ? 0 : kInvalidHandle;
        return 0;
    }
    for (;;) {
        if (stop_) {
            errorCode_ = 0;
            break;
        }
        BluetoothLookupResult result;
        const int rc = backend_->nextResult(result);
        if (rc != 0) {
            const bool cancelled =
                rc == kLookupCancelled || rc == kLookupCallCancelled || stop_.load();
            errorCode_ = cancelled ? 0 : rc;
            break;
        }
        // A device with no address, or with several, is neither reported nor counted.
        if (result.addressCount != 1) {
            continue;
        }
        std::wstring name = L"Unnamed Device";
        if (!result.name.empty()) {
            name = FromUtf8(result.name);
        }
        std::uint64_t address = result.address;
        std::uint32_t port = 0;
        if (callback_ != nullptr) {
            // The callback gets pointers to local copies, so anything it writes through them is
            // thrown away.
            callback_(name, &address, &port);
        }
        ++count;
    }
    endLookupOnce();
    // Finding anything overrides a lookup error. For example, three devices followed by code 10110
    // end with error code 0 and a return of 3.
    if (count > 0) {
        errorCode_ = 0;
    }
    // Only the low byte of the count is returned; for example, 300 devices return 44.
    return static_cast<unsigned char>(count & 0xFFu);
}

int Bluetooth::PowerOn() {
    if (!backend_) {
        errorCode_ = kNoAdapter;
        return kNoAdapter;
    }
    int code = 0;
    switch (backend_->adapterState()) {
        case BluetoothAdapterState::None: {
            // Why there is none: the user's rights or a missing service say more.
            const int why = backend_->adapterCheck();
            // Without an adapter, a check that adds nothing (0 or "off") still gives 10050, while
            // codes such as 5 or 1062 pass through.
            code = why == 0 || why == kRadioOff ? kNoAdapter : why;
            break;
        }
        case BluetoothAdapterState::Down: {
            const int rc = backend_->powerOn();
            // powerOn's errno values become the header's codes: EPERM and EACCES give 5, ERFKILL
            // 2207, ENODEV 10050, and any other nonzero value 31.
            if (rc == EPERM || rc == EACCES) {
                code = kAccessDenied;
            } else if (rc == ERFKILL) {
                code = kRadioBlocked;
            } else if (rc == ENODEV) {
                code = kNoAdapter;
            } else if (rc != 0) {
                code = kGeneralFailure;
            }
            break;
        }
        // An adapter that is already up needs nothing done, and the error code is cleared.
        case BluetoothAdapterState::Up:
            break;
    }
    errorCode_ = code;
    return code;
}

int Bluetooth::ForgetDevice(std::uint64_t address) {
    if (!backend_) {
        return kNoAdapter;
    }
    // Unlike the other calls, this one leaves errorCode_ as it was.
    const int code = backend_->forget(address);
    // Nothing to forget is as good as forgotten.
    return code == kPairUnknownDevice ? 0 : code;
}

void Bluetooth::CancelPairing() {
    if (backend_) {
        // The flag stays set in the backend until AllowPairing, so later BindBluetooth calls also
        // fail their pairing with 1244.
        backend_->cancelPairing(true);
    }
}

void Bluetooth::AllowPairing() {
    if (backend_) {
        backend_->cancelPairing(false);
    }
}

// Codes not listed become 31; for example, ETIMEDOUT gives kGeneralFailure.
int Bluetooth::BindResultCode(int error) {
    switch (error) {
        case 0:
            return 0;
        case EADDRINUSE:
        case EBUSY:
            return kPortInUse;
        case ENODEV:
        case ENFILE:
            return kNoMatchedPort;
        case EPERM:
        case EACCES:
            return kAccessDenied;
        case EINVAL:
            return kInvalidParameter;
        default:
            return kGeneralFailure;
    }
}

int Bluetooth::BindBluetooth(std::uint64_t address, unsigned int comPort, unsigned long unused) {
    (void)unused;
    stopSearchAndWait();
    // DeleteBluetooth runs before bindMutex_ is taken here because it locks the same mutex. It
    // also frees this object's earlier claim, so binding the same number again does not collide
    // with itself.
    DeleteBluetooth();
    std::lock_guard<std::mutex> guard(bindMutex_);
    // Only 48 bits make a device address; more would print more than 12 digits.
    if ((address >> 48) != 0 || !backend_) {
        // A missing backend takes priority over a bad address: when both apply, the result is
        // 10050.
        const int code = backend_ ? kInvalidParameter : kNoAdapter;
        errorCode_ = code;
        return code;
    }
    // A PARAM_BT carries the number in one byte.
    if (comPort > 255) {
        errorCode_ = kNoMatchedPort;
        return kNoMatchedPort;
    }
    wchar_t text[32];
    // The address is printed as 12 hex digits and read back with GetBA; for example,
    // 0x0012F3AB45CD becomes "0012f3ab45cd". Because the top 16 bits were checked to be zero, the
    // round trip gives the same value.
    std::swprintf(text, sizeof(text) / sizeof(text[0]), L"%04x%08x",
                  static_cast<unsigned int>(address >> 32),
                  static_cast<unsigned int>(address & 0xFFFFFFFFu));
    const wchar_t* cursor = text;
    std::uint64_t parsed = 0;
    GUID serviceClass;
    if (!GetBA(&cursor, &parsed) || !StringToGUID(kSerialPortClass, &serviceClass)) {
        errorCode_ = kInvalidParameter;
        return kInvalidParameter;
    }
    const int com = static_cast<int>(comPort);
    // The claim records the address for this COM number with this object as owner. When another
    // binding already holds the number, the claim fails and the result is 2404.
    if (!ClaimBluetoothPort(com, parsed, this)) {
        errorCode_ = kPortInUse;
        return kPortInUse;
    }
    // A receiver that wants a PIN is paired now, while the user can be asked; one the platform
    // does not know is connected as it is.
    const PinCallback& ask = pinCallback_;
    // The wrapper converts the backend's UTF-8 name. It returns false when no PIN callback is set,
    // so the pairing is refused instead of asked.
    const BluetoothPinRequest pin = [&ask](const std::string& name, std::string& answer) {
        return ask && ask(name.empty() ? std::wstring(L"Unnamed Device") : FromUtf8(name), answer);
    };
    const int paired = backend_->pair(parsed, pin);
    // On a pairing failure the claim is released so the number is free again. kPairUnknownDevice
    // goes on to binding without pairing.
    if (paired != 0 && paired != kPairUnknownDevice) {
        ReleaseBluetoothPort(com, this);
        errorCode_ = paired;
        return paired;
    }
    // A failed rfcomm bind is only logged; the claim stays, and the open connects a socket
    // instead.
    if (ttyAllowed_ && backend_->canBindTty()) {
        const int rc = backend_->bind(comPort, parsed, kChannelByServiceClass, serviceClass);
        if (rc == 0) {
            // The open goes to /dev/rfcomm<n>, not to a socket.
            ReleaseBluetoothPort(com, this);
            // boundTty_ remembers the device so that DeleteBluetooth can release it.
            boundTty_ = comPort;
        } else {
            BVCore::Logger::log(BVCore::Logger::defaultLogger(), 2,
                                "Bluetooth COM%u: no /dev/rfcomm%u (%s); a socket is used", comPort,
                                comPort, std::strerror(rc));
        }
    }
    // boundIndex_ is set on both paths, so DeleteBluetooth always calls ReleaseBluetoothPort for
    // this number, even after the tty path released the claim.
    boundIndex_ = comPort;
    errorCode_ = 0;
    return 0;
}

void Bluetooth::DeleteBluetooth() {
    std::lock_guard<std::mutex> guard(bindMutex_);
    // A failed release is logged and printed to stderr, but both fields are still reset below, so
    // the object forgets a device that may remain.
    if (boundTty_ && backend_) {
        const int rc = backend_->release(*boundTty_);
        if (rc != 0) {
            BVCore::Logger::log(BVCore::Logger::defaultLogger(), 1,
                                "Bluetooth: /dev/rfcomm%u could not be released: %s", *boundTty_,
                                std::strerror(rc));
            std::fprintf(stderr, "Bluetooth: /dev/rfcomm%u could not be released: %s\n", *boundTty_,
                         std::strerror(rc));
        }
    }
    if (boundIndex_) {
        ReleaseBluetoothPort(static_cast<int>(*boundIndex_), this);
    }
    boundTty_.reset();
    boundIndex_.reset();
}

bool Bluetooth::StringToGUID(const wchar_t* text, GUID* guid) {
    if (text == nullptr || guid == nullptr) {
        return false;
    }
    unsigned int v[11] = {};
    // swscanf's count of converted fields shows how far the text matched; a text that ends after
    // its third group converts 3 and is refused.
    const int fields =
        std::swscanf(text, L"%08x-%04x-%04x-%02x%02x-%02x%02x%02x%02x%02x%02x", &v[0], &v[1], &v[2],
                     &v[3], &v[4], &v[5], &v[6], &v[7], &v[8], &v[9], &v[10]);
    if (fields < 11) {
        return false;
    }
    guid->Data1 = v[0];
    guid->Data2 = static_cast<std::uint16_t>(v[1]);
    guid->Data3 = static_cast<std::uint16_t>(v[2]);
    for (int i = 0; i < 8; ++i) {
        guid->Data4[i] = static_cast<std::uint8_t>(v[3 + i]);
    }
    return true;
}

namespace {

// Gives the value of one hex digit in either case, and -1 for anything else, including the
// terminating null.
int hexValue(wchar_t c) {
    if (c >= L'0' && c <= L'9') {
        return c - L'0';
    }
    if (c >= L'a' && c <= L'f') {
        return c - L'a' + 10;
    }
    if (c >= L'A' && c <= L'F') {
        return c - L'A' + 10;
    }
    return -1;
}

}  // namespace

bool Bluetooth::GetBA(const wchar_t** text, std::uint64_t* address) {
    if (text == nullptr || *text == nullptr || address == nullptr) {
        return false;
    }
    const wchar_t*& p = *text;
    // Only spaces are skipped, not tabs.
    while (*p == L' ') {
        ++p;
    }
    std::uint64_t value = 0;
    // Exactly 12 digits are read, so a 13th digit, as in "0012f3ab45cd7", fails the check after
    // the loop.
    for (int i = 0; i < 12; ++i) {
        const int digit = hexValue(*p);
        if (digit < 0) {
            return false;
        }
        value = (value << 4) | static_cast<std::uint64_t>(digit);
        ++p;
    }
    if (*p != L' ' && *p != L'\0') {
        return false;
    }
    *address = value;
    return true;
}

// Decodes sequences of 1 to 4 bytes. Stray continuation bytes and lead bytes from 0xF8 up each
// become U+FFFD, one byte at a time.
std::wstring Bluetooth::FromUtf8(const std::string& text) {
    std::wstring out;
    const auto* s = reinterpret_cast<const unsigned char*>(text.data());
    const std::size_t n = text.size();
    std::size_t i = 0;
    while (i < n) {
        const unsigned char c = s[i];
        std::uint32_t cp = 0;
        std::size_t extra = 0;
        std::uint32_t minimum = 0;
        if (c < 0x80) {
            cp = c;
        } else if ((c & 0xE0) == 0xC0) {
            cp = c & 0x1Fu;
            extra = 1;
            minimum = 0x80;
        } else if ((c & 0xF0) == 0xE0) {
            cp = c & 0x0Fu;
            extra = 2;
            minimum = 0x800;
        } else if ((c & 0xF8) == 0xF0) {
            cp = c & 0x07u;
            extra = 3;
            minimum = 0x10000;
        } else {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            ++i;
            continue;
        }
        std::size_t j = 1;
        for (; j <= extra; ++j) {
            // A truncated sequence stops at the first byte that is not a continuation. That byte
            // is not consumed and is decoded on its own in the next pass.
            if (i + j >= n || (s[i + j] & 0xC0) != 0x80) {
                break;
            }
            cp = (cp << 6) | (s[i + j] & 0x3Fu);
        }
        // Overlong forms, values above U+10FFFF and surrogates are refused. For example, C0 80
        // decodes to 0, which is below 0x80, and gives one U+FFFD for both bytes.
        if (j <= extra || cp < minimum || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
            out.push_back(static_cast<wchar_t>(0xFFFD));
            i += j;  // skip the lead byte and the continuation bytes seen
            continue;
        }
        out.push_back(static_cast<wchar_t>(cp));
        i += extra + 1;
    }
    return out;
}

}  // namespace BVComm
}  // namespace Brevan2011
