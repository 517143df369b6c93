// Values the pages read that are worked out on each call: the receiver ID, the radio's
// frequency range, the option lists and the code tables.
#include "device_codes.h"
#include "device_manager.h"
#include "record_view.h"

namespace Varnok {

namespace {

// Appends each option's name, read as Latin-1, and its code in the options' order, so names[i]
// always goes with codes[i]; entries already in the lists are kept.
void fill(const DeviceCodes::Options& options, QStringList& names, QList<int>& codes) {
    for (const auto& [name, code] : options) {
        names.append(QString::fromLatin1(name.c_str()));
        codes.append(code);
    }
}

// Empties both lists first, so a page that asks again gets only the receiver's current options and
// not a second copy after the first.
void refill(const DeviceCodes::Options& options, QStringList& names, QList<int>& codes) {
    names.clear();
    codes.clear();
    fill(options, names, codes);
}

}  // namespace

QString DeviceManager::receiverIdText() const {
    return QString::fromLatin1(requests_->receiverId(cache_).c_str());
}

// The spacing is scaled by 0.001 into the step, so a spacing of 12500 gives 12.5; lower and upper
// pass through unchanged.
RadioFreqRange DeviceManager::radioFreqRange() const {
    return RadioFreqRange{cache_.radioRange.lower, cache_.radioRange.upper,
                          cache_.radioRange.spacing * 0.001};
}

// The same range handed back through out-parameters, read from the struct form above.
void DeviceManager::radioFreqRange(double& lower, double& upper, double& step) const {
    const RadioFreqRange r = radioFreqRange();
    lower = r.lower;
    upper = r.upper;
    step = r.stepMHz;
}

namespace {

// Gathers what the DeviceCodes option tables pick their entries by: the device type, board type
// and two capability answers, so the lists below follow the connected receiver.
DeviceCodes::Receiver receiverOf(const DeviceManager& m) {
    DeviceCodes::Receiver r;
    r.deviceType = toDeviceType(m.deviceType());
    r.boardType = m.boardType();
    r.novatelExtensions = m.hasNovatelExtensions();
    r.flagI = m.hasStaticStatusQuery();
    return r;
}

}  // namespace

void DeviceManager::outputRateNames(QStringList& names, QList<int>& codes) const {
    refill(DeviceCodes::outputRates(receiverOf(*this)), names, codes);
}

// Only an old-protocol receiver can refuse a rate here; until device info has been read, board
// type 0 is passed instead of the cached one.
bool DeviceManager::nmeaRateRefused(int code) const {
    return isOldProtocolReceiver() &&
           DeviceCodes::oldBoardRateFold(cache_.read.deviceInfo ? boardType() : 0, code) !=
               DeviceCodes::BoardRateFold::None;
}

void DeviceManager::nmeaSentenceNames(QStringList& names, QList<int>& codes) const {
    refill(DeviceCodes::nmeaSentences(receiverOf(*this)), names, codes);
}

// Appends without clearing, and its options take no receiver details.
void DeviceManager::serverModeNames(QStringList& names, QList<int>& codes) const {
    fill(DeviceCodes::serverModes(), names, codes);
}

void DeviceManager::rtkRateNames(QStringList& names, QList<int>& codes) const {
    refill(DeviceCodes::rtkRates(), names, codes);
}

void DeviceManager::diffFormatNames(QStringList& names, QList<int>& codes) const {
    refill(DeviceCodes::diffFormats(receiverOf(*this)), names, codes);
}

void DeviceManager::staticRateNames(QStringList& names, QList<int>& codes) const {
    refill(DeviceCodes::staticRates(receiverOf(*this)), names, codes);
}

// These DeviceCodeTables statics only forward to DeviceCodes with the same arguments.
void DeviceCodeTables::splitMode(int mode, int& first, int& second) {
    DeviceCodes::splitMode(mode, first, second);
}

int DeviceCodeTables::indexToCode(int index) {
    return DeviceCodes::indexToCode(index);
}

char DeviceCodeTables::indexToLetter(int n) {
    return DeviceCodes::indexToLetter(n);
}

int DeviceCodeTables::sentenceDataTypeCode(int sentence) {
    return DeviceCodes::sentenceDataTypeCode(sentence);
}

int DeviceCodeTables::mapTypeCode(int rate) {
    return DeviceCodes::mapTypeCode(rate);
}

void DeviceCodeTables::gpsTimeToDate(int week, double seconds, int* year, int* month, int* day,
                                     int* hours, int* minutes, double* secs) {
    DeviceCodes::gpsTimeToDate(week, seconds, year, month, day, hours, minutes, secs);
}

void DeviceCodeTables::gpsTimeToDayOfYear(int week, double seconds, int& year, int& dayOfYear,
                                          int& hours, int& minutes, double& secs) {
    DeviceCodes::gpsTimeToDayOfYear(week, seconds, year, dayOfYear, hours, minutes, secs);
}

}  // namespace Varnok
