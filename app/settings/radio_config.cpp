/*
 * Holds one receiver radio module's capabilities and current values behind one mutex, shared by
 * the parse thread that writes answers and the pages that read them. loadForType records the
 * module type, then readFile parses the matching "radios" item into a local Capabilities and
 * copies it in under the lock. Setters called as answers arrive set bits in received_. isComplete
 * compares those bits with what the loaded capabilities require. instance hands out one
 * process-wide store, reset in place whenever ConfigPaths reports a new generation, and every
 * getter returns a copy.
 */
#include "radio_config.h"

#include <algorithm>
#include <atomic>
#include <utility>

#include "config_paths.h"
#include "jsettings.h"

namespace {

// Reads the "value" of every item of an array into a fresh list.
std::vector<int> readValues(JSettings& s, const std::string& array, int defaultValue) {
    // beginArray gives the item count and must be paired with endArray. An item without "value"
    // yields defaultValue, and an empty or missing array yields an empty list.
    std::vector<int> values;
    const int n = s.beginArray(array);
    for (int i = 0; i < n; ++i) {
        s.setArrayIndex(i);
        values.push_back(s.intValue("value", defaultValue));
    }
    s.endArray();
    return values;
}

}  // namespace

RadioConfig& RadioConfig::instance() {
    static RadioConfig config;
    // The module's capabilities come from the settings folder's file: a store of another folder
    // forgets what it held (tests give each case a folder of its own; the program sets none
    // after start). Answers fill it on the parse thread, so it is reset in place, under its lock.
    static std::atomic<std::uint64_t> madeFor{0};
    // compare_exchange lets exactly one caller that sees the new generation do the reset; a racing
    // caller's exchange fails and it skips the reset. madeFor starts at 0, so a first call under
    // generation 0 leaves the store as constructed.
    std::uint64_t seen = madeFor.load();
    const std::uint64_t now = ConfigPaths::generation();
    if (seen != now && madeFor.compare_exchange_strong(seen, now)) {
        config.reset();
    }
    return config;
}

void RadioConfig::reset() {
    std::lock_guard<std::mutex> lock(mutex_);
    // Assigning only the RadioConfigState part restores every field to its initial value while
    // leaving mutex_, which cannot be assigned, untouched.
    static_cast<RadioConfigState&>(*this) = RadioConfigState();
}

int RadioConfig::loadForType(int type) {
    return loadForType(type, ConfigPaths::shippedFilePath("radioconfig"));
}

// The type and its bit are recorded before the read, so they stay set even when reading fails. The
// lock is dropped meanwhile because readFile takes it itself for its final copy.
int RadioConfig::loadForType(int type, const std::string& path) {
    {
        std::lock_guard<std::mutex> lock(mutex_);
        radioType_ = type;
        received_ |= kTypeKnown;
    }
    const int status = readFile(path, type);
    if (status == 0) {
        std::lock_guard<std::mutex> lock(mutex_);
        // A failed read leaves loaded_ as it was.
        loaded_ = true;
    }
    return status;
}

int RadioConfig::readFile(const std::string& path, int type) {
    Capabilities c;
    bool particularRead = false;
    {
        JSettings s;
        const int status = s.open(path, "radioconfig");
        if (status != 0) {
            return status;
        }
        const int n = s.beginArray("radios");
        bool found = false;
        for (int i = 0; i < n && !found; ++i) {
            s.setArrayIndex(i);
            found = s.intValue("ID", -1) == type;
        }
        // endArray closes the array opened for the search before returning.
        if (!found) {
            s.endArray();
            return kTypeNotFound;
        }

        // The search loop stops right after the matching item, and setArrayIndex was last called
        // for that item, so the reads below come from it.
        c.radioType = s.intValue("ID", 0);
        c.name = s.stringValue("name");
        c.minFrequency = s.doubleValue("minfreq", 0.0);
        c.maxFrequency = s.doubleValue("maxfreq", 0.0);
        c.powers = readValues(s, "power", 1);

        const int protocols = s.beginArray("protocol");
        for (int i = 0; i < protocols; ++i) {
            s.setArrayIndex(i);
            RadioProtocol p;
            p.id = s.intValue("ID", -1);
            p.name = s.stringValue("name");
            c.protocols.push_back(p);
        }
        s.endArray();

        c.steppers = readValues(s, "stepper", 500);

        // With applyall at 1 (the default), one universal list serves every protocol and step. At
        // 0, per protocol and step sets are read as well.
        s.beginGroup("baudrate");
        c.applyAll = s.intValue("applyall", 1) >= 1;
        c.universalBauds = readValues(s, "universal", 4800);
        // particularRead lets a file with applyall on keep the earlier particular sets; they go
        // unused because bauds() checks applyAll_ first.
        if (!c.applyAll) {
            particularRead = true;
            const int sets = s.beginArray("particular");
            for (int i = 0; i < sets; ++i) {
                s.setArrayIndex(i);
                RadioBaudSet set;
                set.protocol = s.intValue("protocol", -1);
                set.stepper = s.intValue("stepper", 0);
                set.bauds = readValues(s, "bauds", 4800);
                c.particularBauds.push_back(std::move(set));
            }
            s.endArray();
        }
        s.endGroup();

        s.beginGroup("sensitivity");
        c.sensitivitySupported = s.intValue("supported", 0);
        c.sensitivity = s.intValue("value", 0);
        s.endGroup();

        s.beginGroup("FEC");
        c.fecSupported = s.intValue("supported", 0);
        // Any positive "on" counts as on; 0, negative or missing is off.
        c.fecOn = s.intValue("on", 0) > 0;
        s.endGroup();

        s.beginGroup("COS");
        c.callSignSupported = s.intValue("supported", 0);
        c.callSignOn = s.intValue("on", 0) > 0;
        c.callSignInterval = s.intValue("timeinterval", 0);
        c.callSignId = s.stringValue("stringID");
        s.endGroup();

        s.beginGroup("scramble");
        c.scrambleSupported = s.intValue("supported", 0);
        c.scrambleOn = s.intValue("on", 0) > 0;
        s.endGroup();

        // This closes the "radios" array opened for the search.
        s.endArray();
        // The handle writes the document back in normalised form here.
    }

    // Every field is replaced under one lock, so a reader sees either the old capabilities or the
    // new ones, never a mix.
    std::lock_guard<std::mutex> lock(mutex_);
    radioType_ = c.radioType;
    name_ = std::move(c.name);
    minFrequency_ = c.minFrequency;
    maxFrequency_ = c.maxFrequency;
    powers_ = std::move(c.powers);
    // listState gives 2 (choosable) for two or more items and 1 otherwise. Example: powers [10,
    // 50] give 2, and [10] or [] give 1.
    powerState_ = listState(powers_.size());
    protocols_ = std::move(c.protocols);
    protocolState_ = listState(protocols_.size());
    steppers_ = std::move(c.steppers);
    stepperState_ = listState(steppers_.size());
    applyAll_ = c.applyAll;
    universalBauds_ = std::move(c.universalBauds);
    baudState_ = listState(universalBauds_.size());
    if (particularRead) {
        particularBauds_ = std::move(c.particularBauds);
    }
    sensitivitySupported_ = c.sensitivitySupported;
    sensitivity_ = c.sensitivity;
    // The file holds the page's choice, so it is turned into the receiver's code: choice 0 gives
    // 3.
    reportedSensitivity_ = sensitivityCode(c.sensitivity);
    fecSupported_ = c.fecSupported;
    fecOn_ = c.fecOn;
    callSignSupported_ = c.callSignSupported;
    callSignOn_ = c.callSignOn;
    callSignInterval_ = c.callSignInterval;
    callSignId_ = std::move(c.callSignId);
    scrambleSupported_ = c.scrambleSupported;
    scrambleOn_ = c.scrambleOn;
    return 0;
}

// Example: received 0x3F becomes 0x01.
void RadioConfig::clearReceived() {
    std::lock_guard<std::mutex> lock(mutex_);
    received_ &= kTypeKnown;
}

// Six bits are always needed, and each optional feature adds its bit only when the module supports
// it. Example: with only sensitivity supported, seven bits must be set.
bool RadioConfig::isComplete() const {
    std::lock_guard<std::mutex> lock(mutex_);
    uint32_t required =
        kTypeKnown | kProtocolKnown | kFrequencyKnown | kPowerKnown | kStepperKnown | kBaudKnown;
    if (sensitivitySupported_ != 0) {
        required |= kSensitivityKnown;
    }
    if (fecSupported_ != 0) {
        required |= kFecKnown;
    }
    if (callSignSupported_ != 0) {
        required |= kCallSignKnown;
    }
    if (scrambleSupported_ != 0) {
        required |= kScrambleKnown;
    }
    return (received_ & required) == required;
}

// readFile never sets frequencyState_, so it keeps its initial value until reset.
int RadioConfig::capability(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    switch (index) {
        case 0:
            return frequencyState_;
        case 1:
            return protocolState_;
        case 2:
            return powerState_;
        case 3:
            return stepperState_;
        case 4:
            return baudState_;
        case 5:
            return sensitivitySupported_;
        case 6:
            return fecSupported_;
        case 7:
            return callSignSupported_;
        case 8:
            return scrambleSupported_;
        default:
            return 0;
    }
}

// The defaults 125 and 250 are 12.5 and 25 kHz in stepperUnit terms.
int RadioConfig::minStepper() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (steppers_.empty()) {
        return 125;
    }
    return *std::min_element(steppers_.begin(), steppers_.end());
}

int RadioConfig::maxStepper() const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (steppers_.empty()) {
        return 250;
    }
    return *std::max_element(steppers_.begin(), steppers_.end());
}

std::vector<RadioProtocol> RadioConfig::protocols() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return protocols_;
}

void RadioConfig::protocols(std::vector<int>& ids) const {
    std::lock_guard<std::mutex> lock(mutex_);
    ids.clear();
    for (const RadioProtocol& p : protocols_) {
        ids.push_back(p.id);
    }
}

// The loop does not stop at the first match, so with repeated ids the last name wins; an unknown
// id gives "".
std::string RadioConfig::protocolName(int id) const {
    std::lock_guard<std::mutex> lock(mutex_);
    std::string name;
    for (const RadioProtocol& p : protocols_) {
        if (p.id == id) {
            name = p.name;
        }
    }
    return name;
}

std::vector<int> RadioConfig::powers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return powers_;
}

std::vector<int> RadioConfig::steppers() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return steppers_;
}

// Example: with applyAll_ off and a set for (protocol 2, stepper 250), bauds(2, 250) returns that
// set; any other pair falls back to the universal list.
std::vector<int> RadioConfig::bauds(int protocol, int stepper) const {
    std::lock_guard<std::mutex> lock(mutex_);
    if (!applyAll_) {
        for (const RadioBaudSet& set : particularBauds_) {
            if (set.protocol == protocol && set.stepper == stepper) {
                return set.bauds;
            }
        }
    }
    return universalBauds_;
}

std::vector<double> RadioConfig::channelFrequencies() const {
    std::lock_guard<std::mutex> lock(mutex_);
    return channelFrequencies_;
}

// A null pointer or a count of zero or less clears the list. The list is built before locking;
// after the swap it holds the old values, which are freed after the lock is released because the
// lock is destroyed first.
void RadioConfig::setChannelFrequencies(const double* values, int count) {
    std::vector<double> list;
    if (values != nullptr && count > 0) {
        list.assign(values, values + count);
    }
    std::lock_guard<std::mutex> lock(mutex_);
    channelFrequencies_.swap(list);
}

// Any index other than 0 or 1 selects table 2. It takes no lock itself, so its callers hold
// mutex_.
const std::vector<RadioChannel>& RadioConfig::tableRef(int index) const {
    if (index == 0) {
        return channelTable0_;
    }
    if (index == 1) {
        return channelTable1_;
    }
    return channelTable2_;
}

std::vector<RadioChannel>& RadioConfig::tableRef(int index) {
    if (index == 0) {
        return channelTable0_;
    }
    if (index == 1) {
        return channelTable1_;
    }
    return channelTable2_;
}

std::vector<RadioChannel> RadioConfig::channelTable(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return tableRef(index);
}

// The table is taken by value, and the swap leaves the old table in the parameter, freed when the
// function returns.
void RadioConfig::setChannelTable(std::vector<RadioChannel> table, int index) {
    std::lock_guard<std::mutex> lock(mutex_);
    tableRef(index).swap(table);
}

int RadioConfig::channelCount(int index) const {
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(tableRef(index).size());
}

void RadioConfig::bandChannels(int band, std::vector<double>& out) const {
    std::lock_guard<std::mutex> lock(mutex_);
    out.clear();
    for (const RadioChannel& c : tableRef(band)) {
        out.push_back(c.frequency);
    }
}

// Example: code 1 stores choice 2; code 5 stores choice 0 but keeps 5 as the reported code.
void RadioConfig::setReportedSensitivity(int code) {
    std::lock_guard<std::mutex> lock(mutex_);
    sensitivity_ = sensitivityChoice(code);
    reportedSensitivity_ = code;
    received_ |= kSensitivityKnown;
}

void RadioConfig::setCallSign(RadioCallSign callSign) {
    std::lock_guard<std::mutex> lock(mutex_);
    callSignOn_ = callSign.on;
    callSignInterval_ = callSign.interval;
    callSignId_ = std::move(callSign.id);
    received_ |= kCallSignKnown;
}

// Round trips hold for every choice: 1 to code 2 and back to 1, 2 to code 1 and back to 2, 0 to
// code 3 and back to 0.
int RadioConfig::sensitivityChoice(int receiverValue) {
    if (receiverValue == 1) {
        return 2;
    }
    if (receiverValue == 2) {
        return 1;
    }
    return 0;
}

int RadioConfig::sensitivityCode(int choice) {
    if (choice == 0) {
        return 3;
    }
    if (choice == 1) {
        return 2;
    }
    return 1;
}

// Each generated getter locks mutex_ and returns a copy of the field.
#define RADIO_CONFIG_GETTER(type, getter, field)  \
    type RadioConfig::getter() const {            \
        std::lock_guard<std::mutex> lock(mutex_); \
        return field;                             \
    }

RADIO_CONFIG_GETTER(uint32_t, received, received_)
RADIO_CONFIG_GETTER(bool, loaded, loaded_)
RADIO_CONFIG_GETTER(int, radioType, radioType_)
RADIO_CONFIG_GETTER(std::string, name, name_)
RADIO_CONFIG_GETTER(double, minFrequency, minFrequency_)
RADIO_CONFIG_GETTER(double, maxFrequency, maxFrequency_)
RADIO_CONFIG_GETTER(int, reportedSensitivity, reportedSensitivity_)
RADIO_CONFIG_GETTER(bool, applyAll, applyAll_)
RADIO_CONFIG_GETTER(bool, callSignOn, callSignOn_)
RADIO_CONFIG_GETTER(int, callSignInterval, callSignInterval_)
RADIO_CONFIG_GETTER(std::string, callSignId, callSignId_)
RADIO_CONFIG_GETTER(bool, scrambleOn, scrambleOn_)

#define RADIO_CONFIG_VALUE(Name, Setter, getter, T, initial) \
    void RadioConfig::set##Setter(T value) {                 \
        std::lock_guard<std::mutex> lock(mutex_);            \
        getter##_ = value;                                   \
        received_ |= k##Name##Known;                         \
    }                                                        \
    RADIO_CONFIG_GETTER(T, getter, getter##_)
#include "radio_config_values.def"
#undef RADIO_CONFIG_VALUE

#undef RADIO_CONFIG_GETTER
