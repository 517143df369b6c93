/*
 * Holds the integers stored under the lengthcheck group of the validcheck settings file, split
 * into server, apn and cors subgroups. Building the object writes the shipped values when the file
 * cannot be opened, then reads every key into a field. The three accessors hand those fields back
 * through output parameters. Writing and reading use the same group nesting, so a key written by
 * writeDefaults is the one load reads back.
 */
#include "valid_check_config.h"

#include "config_paths.h"
#include "jsettings.h"

namespace {
const char kRoot[] = "validcheck";
const char kGroup[] = "lengthcheck";
}  // namespace

ValidCheckConfig& ValidCheckConfig::instance() {
    return storeForDirectory<ValidCheckConfig>([] { return std::make_unique<ValidCheckConfig>(); });
}

// The default constructor takes its path from ConfigPaths under the name validcheck and delegates
// to the path constructor, so every step below runs for both.
ValidCheckConfig::ValidCheckConfig() : ValidCheckConfig(ConfigPaths::filePath("validcheck")) {}

ValidCheckConfig::ValidCheckConfig(const std::string& path) {
    // Defaults go in before load reads the file, so a file that did not open yet is filled with
    // every key before any is read.
    if (needsDefaults(path)) {
        writeDefaults(path);
    }
    load(path);
}

bool ValidCheckConfig::needsDefaults(const std::string& path) const {
    JSettings s;
    // A nonzero result from open counts as needing defaults. The JSettings object goes out of
    // scope at once, and writeDefaults opens the file again on its own.
    return s.open(path, kRoot) != 0;
}

void ValidCheckConfig::writeDefaults(const std::string& path) const {
    JSettings s(path, kRoot, JSettings::kOpenFile);
    // Every beginGroup is matched by an endGroup; the outer lengthcheck group closes last, after
    // the three subgroups, and load repeats the same nesting.
    s.beginGroup(kGroup);
    s.beginGroup("server");
    s.setIntValue("name", 64);
    s.setIntValue("address", 31);
    s.setIntValue("baseid", 26);
    s.endGroup();
    s.beginGroup("apn");
    s.setIntValue("accesspoint", 31);
    s.setIntValue("user", 32);
    s.setIntValue("password", 16);
    s.setIntValue("dialnumber", 14);
    s.setIntValue("total", 48);
    s.endGroup();
    s.beginGroup("cors");
    s.setIntValue("user", 31);
    s.setIntValue("password", 31);
    s.setIntValue("source", 31);
    s.setIntValue("total", 49);
    s.endGroup();
    s.endGroup();
}

void ValidCheckConfig::load(const std::string& path) {
    JSettings s(path, kRoot, JSettings::kOpenFile);
    s.beginGroup(kGroup);
    s.beginGroup("server");
    // The second argument of each intValue call is the same number writeDefaults stores under that
    // key, e.g. 64 for server/name.
    serverName_ = s.intValue("name", 64);
    serverAddress_ = s.intValue("address", 31);
    serverBaseId_ = s.intValue("baseid", 26);
    s.endGroup();
    s.beginGroup("apn");
    apnAccessPoint_ = s.intValue("accesspoint", 31);
    apnUser_ = s.intValue("user", 32);
    apnPassword_ = s.intValue("password", 16);
    apnDialNumber_ = s.intValue("dialnumber", 14);
    apnTotal_ = s.intValue("total", 48);
    s.endGroup();
    s.beginGroup("cors");
    corsUser_ = s.intValue("user", 31);
    corsPassword_ = s.intValue("password", 31);
    corsSource_ = s.intValue("source", 31);
    corsTotal_ = s.intValue("total", 49);
    s.endGroup();
    s.endGroup();
}

void ValidCheckConfig::apnLimits(int& accessPoint, int& dialNumber, int& user, int& password,
                                 int& total) const {
    // The parameters come in their own order, not the file's: accessPoint, dialNumber, user,
    // password, total. Callers must follow that order.
    accessPoint = apnAccessPoint_;
    dialNumber = apnDialNumber_;
    user = apnUser_;
    password = apnPassword_;
    total = apnTotal_;
}

void ValidCheckConfig::corsLimits(int& user, int& password, int& source, int& total) const {
    user = corsUser_;
    password = corsPassword_;
    source = corsSource_;
    total = corsTotal_;
}

// The parameter order is name, baseId, address, while the file holds name, address, baseid.
void ValidCheckConfig::serverLimits(int& name, int& baseId, int& address) const {
    name = serverName_;
    baseId = serverBaseId_;
    address = serverAddress_;
}
