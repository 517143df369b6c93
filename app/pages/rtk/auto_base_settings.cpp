/*
 * Reads, once per settings directory, whether the auto base is supported, from the "rtk" document
 * of the RTK settings file. If the file cannot be opened, it first writes a fresh document with
 * the flag at 0.
 */
#include "auto_base_settings.h"

#include "config_paths.h"
#include "jsettings.h"
#include "logic_context.h"

namespace Varnok {

namespace {

constexpr char kRoot[] = "rtk";
constexpr char kKey[] = "autobasesupported";

}  // namespace

AutoBaseSettings& AutoBaseSettings::instance() {
    return storeForDirectory<AutoBaseSettings>(
        [] { return std::make_unique<AutoBaseSettings>(LogicContext::rtkSettingsPath()); });
}

AutoBaseSettings::AutoBaseSettings(const std::string& path) {
    {
        JSettings check;
        if (check.open(path, kRoot) != 0) {
            JSettings fresh(path, kRoot);  // a fresh "rtk" document when the file is unreadable
            fresh.remove("");
            fresh.setIntValue(kKey, 0);
            fresh.saveAs(path);
        }
    }
    JSettings s;
    // If this open fails too, supported_ is left as it was.
    if (s.open(path, kRoot) == 0) {
        supported_ = s.intValue(kKey, 0) != 0;
    }
}

}  // namespace Varnok
