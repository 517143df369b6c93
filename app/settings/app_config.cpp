/*
 * Reads the chosen language from the config file's global group. A stored CurrentType selects the
 * array entry with that type for its name and translation file. Without one, the system locale
 * supplies the name and suffix, and the array is searched for that locale's type.
 */
#include "app_config.h"

#include "config_paths.h"
#include "jsettings.h"
#include "qt_text.h"

AppConfig& AppConfig::instance() {
    return storeForDirectory<AppConfig>([] { return std::make_unique<AppConfig>(); });
}

AppConfig::AppConfig() : AppConfig(ConfigPaths::filePath("config")) {}

AppConfig::AppConfig(const std::string& path) : path_(path) {}

// name and suffix are written only when an entry matches. Example: with CurrentType 2 and entries
// of types 0 and 1, both keep the caller's values while languageType_ still becomes 2.
void AppConfig::load(QString& name, QString& suffix, const QLocale& system) {
    JSettings s(path_, "global", JSettings::kOpenFile);
    s.beginGroup("Language");
    int current = s.intValue("CurrentType", -1);
    if (current >= 0) {
        const int n = s.beginArray("Array");
        for (int i = 0; i < n; ++i) {
            s.setArrayIndex(i);
            if (s.intValue("Type", -1) == current) {
                name = fromUtf8String(s.stringValue("Name"));
                suffix = fromUtf8String(s.stringValue("File"));
                break;
            }
        }
        s.endArray();
    } else {
        // If no entry carries the locale's file name, languageType_ stays -1.
        name = QLocale::languageToString(system.language());
        suffix = system.name();
        const std::string localeName = toUtf8String(suffix);
        const int n = s.beginArray("Array");
        for (int i = 0; i < n; ++i) {
            s.setArrayIndex(i);
            if (s.stringValue("File") == localeName) {
                current = s.intValue("Type", -1);
                break;
            }
        }
        s.endArray();
    }
    s.endGroup();
    languageType_ = current;
}
