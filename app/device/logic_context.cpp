/*
 * Implements LogicContext's general helpers: input patterns for editors, a fixed list of
 * translatable words, red and green marking of editors through their palettes, screen orientation,
 * config file paths, angle conversion and logging. All angle output goes through one integer path.
 * splitArcSeconds rounds a magnitude in arc-seconds to whole 1e-4 or 1e-5 units and divides it
 * into degrees, minutes and a remainder. formatSplit then prints that as d:mm:ss.sssss with the
 * sign once in front, so rounding never leaves 60 minutes or 60 seconds. shutdown cuts the
 * working-status connection before it deletes the device manager and observer, so the observer's
 * signal no longer reaches onWorkingStatus.
 */
#include "logic_context.h"

#include <QApplication>
#include <QCoreApplication>
#include <QGuiApplication>
#include <QPalette>
#include <QRegularExpression>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QWidget>

#include <cmath>
#include <cstdint>

#include "BVComm/Logger.h"
#include "config_paths.h"
#include "device_manager.h"
#include "device_observer.h"

namespace Varnok {

namespace {

// Conversion factors: 180 × 3600 / π arc-seconds per radian, its inverse, and 1 / 3600 degrees per
// arc-second.
constexpr double kArcSecondsPerRadian = 206264.80624709636;
constexpr double kRadiansPerArcSecond = 4.84813681109536e-6;
constexpr double kDegreesPerArcSecond = 0.0002777777777777778;
// Whole units of 1e-4 and 1e-5 arc-seconds, the resolutions of the conversions.
constexpr std::int64_t kTenThousandths = 10000;
// Used as the scale in splitArcSeconds and formatSplit: one arc-second is 3600 × 10⁰ units at
// scale 1, and 100000 units at this scale.
constexpr std::int64_t kHundredThousandths = 100000;
// Beyond this a scaled angle no longer fits the integer split.
constexpr double kMaxScaled = 9.0e18;

// translate reads this by index. The empty entry at index 21 makes translate return an empty
// string. Some words appear twice at different indexes, so callers must use the index they expect
// and not search by text.
const char* const kWords[] = {
    QT_TRANSLATE_NOOP("Translate", "ORLO"),
    QT_TRANSLATE_NOOP("Translate", "Ntrip Client"),
    QT_TRANSLATE_NOOP("Translate", "ORLO One To Multi"),
    QT_TRANSLATE_NOOP("Translate", "TCP Direct"),
    QT_TRANSLATE_NOOP("Translate", "Unknown"),
    QT_TRANSLATE_NOOP("Translate", "Null"),
    QT_TRANSLATE_NOOP("Translate", "0.1w"),
    QT_TRANSLATE_NOOP("Translate", "0.5w"),
    QT_TRANSLATE_NOOP("Translate", "1w"),
    QT_TRANSLATE_NOOP("Translate", "2w"),
    QT_TRANSLATE_NOOP("Translate", "Port"),
    QT_TRANSLATE_NOOP("Translate", "ZOR BT"),
    QT_TRANSLATE_NOOP("Translate", "Sys. BT"),
    QT_TRANSLATE_NOOP("Translate", "WIFI"),
    QT_TRANSLATE_NOOP("Translate", "Server"),
    QT_TRANSLATE_NOOP("Translate", "Pocket GNSS"),
    QT_TRANSLATE_NOOP("Translate", "D38K Series"),
    QT_TRANSLATE_NOOP("Translate", "P47 Series"),
    QT_TRANSLATE_NOOP("Translate", "Survey RTK"),
    QT_TRANSLATE_NOOP("Translate", "P62+/P315+"),
    QT_TRANSLATE_NOOP("Translate", "Marine RTK"),
    "",
    QT_TRANSLATE_NOOP("Translate", "Unknown"),
    QT_TRANSLATE_NOOP("Translate", "Receive"),
    QT_TRANSLATE_NOOP("Translate", "Receive&Send"),
    QT_TRANSLATE_NOOP("Translate", "LFS"),
    QT_TRANSLATE_NOOP("Translate", "Satel"),
    QT_TRANSLATE_NOOP("Translate", "ORLO Base"),
    QT_TRANSLATE_NOOP("Translate", "ORLO Rover"),
    QT_TRANSLATE_NOOP("Translate", "Ntrip Client"),
    QT_TRANSLATE_NOOP("Translate", "TCP Direct"),
};

// createValidator returns this for kind 3 without filling in any lengths, because it has no %1 or
// %2 placeholders.
const QString kPortPattern = QStringLiteral(
    "^0?|[1-9][0-9]{0,3}|[1-5][0-9]{4}|6[0-4][0-9]{3}|65[0-4][0-9]{2}|655[0-2][0-9]|6553[0-5]$");

const QString kIpPattern =
    QStringLiteral("((2[0-4]\\d|25[0-5]|[01]?\\d\\d?)\\.){3}(2[0-4]\\d|25[0-5]|[01]?\\d\\d?)");

// The sign is kept apart so degrees, minutes and rest stay non-negative, and a value such as
// −0°30′ keeps its sign although its degrees are 0.
struct Dms {
    bool negative = false;
    std::int64_t degrees = 0;
    std::int64_t minutes = 0;
    // Whole units of 1 / scale arc-seconds.
    std::int64_t rest = 0;
};

// Splits |arcSeconds| rounded to whole units of 1 / scale with integers, so the minutes and
// seconds always stay below 60. False when the value is not finite or too large.
bool splitArcSeconds(double arcSeconds, std::int64_t scale, Dms& out) {
    const double scaled = std::fabs(arcSeconds) * static_cast<double>(scale);
    if (!std::isfinite(scaled) || scaled > kMaxScaled) {
        return false;
    }
    // Rounding happens once, on the total, before the split. So 59.99999 seconds at scale 10000
    // becomes a carry into the next minute instead of a 60.0000 seconds field.
    const std::int64_t total = static_cast<std::int64_t>(std::floor(scaled + 0.5));
    // Example: −3661.5″ at scale 10000 gives a total of 36615000. That is 1 degree (36000000
    // units), 1 minute (600000 units) and a rest of 15000 units, which is 1.5″.
    out.degrees = total / (3600 * scale);
    out.minutes = total % (3600 * scale) / (60 * scale);
    out.rest = total % (60 * scale);
    // A value that rounds to zero loses its sign, so no "-0:00:00.00000" is printed.
    out.negative = arcSeconds < 0 && total != 0;
    return true;
}

QString formatSplit(const Dms& d, std::int64_t scale) {
    const double seconds = static_cast<double>(d.rest) / static_cast<double>(scale);
    // The seconds field is padded to 8 characters with 5 decimals, so 5.1 seconds prints as
    // "05.10000" and a whole string looks like "12:30:05.10000".
    return QStringLiteral("%1%2:%3:%4")
        .arg(d.negative ? QStringLiteral("-") : QString())
        .arg(d.degrees)
        .arg(d.minutes, 2, 10, QLatin1Char('0'))
        .arg(seconds, 8, 'f', 5, QLatin1Char('0'));
}

std::string configFile(const char* name) {
    return ConfigPaths::filePath(name);
}

}  // namespace

LogicContext* LogicContext::instance() {
    // Built on first call and destroyed at program exit; C++ makes that first construction
    // thread-safe.
    static LogicContext context;
    return &context;
}

void LogicContext::connectWorkingStatus() {
    // Queued: onWorkingStatus runs later from the event loop of this object's thread, not inside
    // the observer's emit.
    connect(DeviceObserver::instance(), &DeviceObserver::workingStatus, this,
            &LogicContext::onWorkingStatus, Qt::QueuedConnection);
}

void LogicContext::shutdown() {
    if (DeviceObserver* observer = DeviceObserver::existingInstance()) {
        QObject::disconnect(observer, &DeviceObserver::workingStatus, this, nullptr);
    }
    // Deleting a null pointer does nothing, so this works when either object was never created.
    delete DeviceManager::existingInstance();
    delete DeviceObserver::existingInstance();
}

// Every pattern but kind 3 carries %1 and %2 for the length range, filled in at the end. For
// example, kind 2 with 1 and 8 gives "^[a-z0-9A-Z_-]{1,8}$".
QString LogicContext::createValidator(int kind, int minimum, int maximum) {
    QString pattern;
    switch (kind) {
        case 0:
            pattern = QStringLiteral("^[0-9\\.]{%1,%2}$");
            break;
        case 1:
            pattern = QStringLiteral("^[^\\\\/<>*?:\"|]{%1,%2}$");
            break;
        case 2:
            pattern = QStringLiteral("^[a-z0-9A-Z_-]{%1,%2}$");
            break;
        case 3:
            return kPortPattern;
        case 4:
            pattern = QStringLiteral("^[0-9-]{%1,%2}$");
            break;
        case 5:
            pattern = QStringLiteral("^[a-z0-9A-Z]{%1,%2}$");
            break;
        case 6:
            // Kind 6 allows any character from code point 0x01 through 0x7F, built with QChar
            // because those characters cannot be typed into the literal.
            pattern = QStringLiteral("^[") + QChar(0x01) + QLatin1Char('-') + QChar(0x7F) +
                      QStringLiteral("]{%1,%2}$");
            break;
        case 7:
            pattern = QStringLiteral("^[a-z0-9A-Z-]{%1,%2}$");
            break;
        default:
            return QString();
    }
    return pattern.arg(minimum).arg(maximum);
}

QRegularExpressionValidator* LogicContext::validator(int kind, int minimum, int maximum,
                                                     QObject* parent) {
    QString pattern = createValidator(kind, minimum, maximum);
    // An empty pattern matches only the empty text (Qt's validator would take anything).
    if (pattern.isEmpty()) {
        pattern = QStringLiteral("^$");
    }
    return new QRegularExpressionValidator(QRegularExpression(pattern), parent);
}

bool LogicContext::createIpValidator(const QString& text) {
    // The validator reports Acceptable only when the whole text matches, so the unanchored pattern
    // still rejects extra text around an address. The copy exists because validate takes a
    // non-const string.
    QRegularExpressionValidator v{QRegularExpression(kIpPattern)};
    QString copy = text;
    int pos = 0;
    return v.validate(copy, pos) == QValidator::Acceptable;
}

QString LogicContext::translate(int index) {
    constexpr int count = static_cast<int>(sizeof kWords / sizeof kWords[0]);
    // Rejects out-of-range indexes and the empty entry alike, so neither reaches
    // QCoreApplication::translate.
    if (index < 0 || index >= count || kWords[index][0] == '\0') {
        return QString();
    }
    return QCoreApplication::translate("Translate", kWords[index]);
}

void LogicContext::setWidgetBrush(int state, QWidget* widget) {
    if (!widget) {
        return;
    }
    // Starting from the class palette rather than the widget's current one clears any earlier
    // mark, which is how states other than 1 and 2 restore the editor.
    QPalette palette = QApplication::palette(widget->metaObject()->className());
    if (state == 1 || state == 2) {
        const QBrush brush(state == 1 ? Qt::red : Qt::green, Qt::SolidPattern);
        // Base alone is not seen on every editor: a line edit, a spin box and a check box's
        // box paint their field in Base, a combo box that takes no typing paints it in Button
        // under some styles (Fusion) and in Base under others (Windows).
        for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button}) {
            // QPalette::All sets the active, inactive and disabled groups. A green mark stays
            // green when the editor is off; only red replaces the disabled group below.
            palette.setBrush(QPalette::All, role, brush);
        }
        if (state == 1) {
            // A marked editor the user cannot change now is not one to fix: it shows pale and
            // hatched, and the page's line says why it is off.
            const QBrush off(QColor(255, 160, 160), Qt::BDiagPattern);
            for (const QPalette::ColorRole role : {QPalette::Base, QPalette::Button}) {
                palette.setBrush(QPalette::Disabled, role, off);
            }
        }
    }
    widget->setPalette(palette);
}

bool LogicContext::isLandscape() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) {
        return false;
    }
    const QRect r = screen->geometry();
    // No primary screen gives false, and so does a square screen.
    return r.width() > r.height();
}

QString LogicContext::applicationDir() {
    return QString::fromLocal8Bit(QCoreApplication::applicationDirPath().toLocal8Bit());
}

std::string LogicContext::btBindingsPath() {
    return configFile("btbindings");
}
std::string LogicContext::antennaTypePath() {
    return configFile("antennatype");
}
std::string LogicContext::connectMethodsPath() {
    return configFile("connectmethods");
}
std::string LogicContext::connectionParamsPath() {
    return configFile("connectionparams");
}
std::string LogicContext::radioChannelsPath() {
    return configFile("radiochannels");
}
std::string LogicContext::radioConfigPath() {
    // This path comes from ConfigPaths::shippedFilePath, unlike the other paths here, which go
    // through configFile and ConfigPaths::filePath.
    return ConfigPaths::shippedFilePath("radioconfig");
}
std::string LogicContext::netServerPath() {
    return configFile("netserver");
}
std::string LogicContext::configPath() {
    return configFile("config");
}
std::string LogicContext::satelBaudRatePath() {
    return configFile("satelbaudrate");
}
std::string LogicContext::validCheckPath() {
    return configFile("validcheck");
}
std::string LogicContext::connectBaudsPath() {
    return configFile("connectbauds");
}
std::string LogicContext::rtkSettingsPath() {
    return configFile("rtksettings");
}
std::string LogicContext::staticStationsPath() {
    return configFile("staticstations");
}
std::string LogicContext::authorityPath() {
    return configFile("authority");
}

void LogicContext::radianToDms(double angle, int& degrees, int& minutes, double& seconds) {
    bool negative = false;
    // The sign flag is thrown away, so −0°30′ comes back as degrees 0 and minutes 30, with no way
    // to see that it was negative.
    radianToDms(angle, degrees, minutes, seconds, negative);
}

void LogicContext::radianToDms(double angle, int& degrees, int& minutes, double& seconds,
                               bool& negative) {
    Dms d;
    // On a non-finite or oversized angle, every output is zeroed instead of being left unset.
    if (!splitArcSeconds(angle * kArcSecondsPerRadian, kTenThousandths, d)) {
        degrees = minutes = 0;
        seconds = 0.0;
        negative = false;
        return;
    }
    // Example: −0.5° gives degrees 0, minutes 30 and negative true, because a zero degree field
    // cannot carry a sign.
    degrees = static_cast<int>(d.negative ? -d.degrees : d.degrees);
    minutes = static_cast<int>(d.minutes);
    seconds = static_cast<double>(d.rest) / static_cast<double>(kTenThousandths);
    negative = d.negative;
}

namespace {

double dmsArcSeconds(int degrees, int minutes, double seconds, bool negative) {
    const double sum = std::fabs(static_cast<double>(degrees)) * 3600.0 + minutes * 60.0 + seconds;
    // Only the degrees are taken as a magnitude; minutes and seconds are added as given. So 0, 30,
    // 0 with negative set gives −1800″.
    return degrees < 0 || negative ? -sum : sum;
}

}  // namespace

double LogicContext::dmsToRadian(int degrees, int minutes, double seconds, bool negative) {
    return dmsArcSeconds(degrees, minutes, seconds, negative) * kRadiansPerArcSecond;
}

double LogicContext::dmsToDegrees(int degrees, int minutes, double seconds, bool negative) {
    return dmsArcSeconds(degrees, minutes, seconds, negative) * kDegreesPerArcSecond;
}

QString LogicContext::formatDms(double value, int unit) {
    Dms d;
    switch (unit) {
        case 0: {
            int degrees = 0, minutes = 0;
            double seconds = 0.0;
            bool negative = false;
            // This repeats the check in splitArcSeconds so a bad value returns an empty string.
            // Without it, radianToDms would zero its outputs and the value would print as
            // "0:00:00.00000".
            if (!std::isfinite(value * kArcSecondsPerRadian) ||
                std::fabs(value * kArcSecondsPerRadian) * kTenThousandths > kMaxScaled) {
                return QString();
            }
            radianToDms(value, degrees, minutes, seconds, negative);
            // Seconds of 1e-4 shown with five decimals.
            d.negative = negative;
            d.degrees = degrees < 0 ? -static_cast<std::int64_t>(degrees) : degrees;
            d.minutes = minutes;
            // Moves the 1e-4 seconds to 1e-5 units, so the fifth decimal is always 0. Example: 1
            // radian prints as "57:17:44.80620".
            d.rest = static_cast<std::int64_t>(std::llround(seconds * kHundredThousandths));
            return formatSplit(d, kHundredThousandths);
        }
        case 1:
            // Decimal degrees are turned into arc-seconds first. Example: 12.5 becomes 45000″ and
            // prints as "12:30:00.00000".
            if (!splitArcSeconds(value * 3600.0, kHundredThousandths, d)) {
                return QString();
            }
            return formatSplit(d, kHundredThousandths);
        case 2:
            if (!splitArcSeconds(value, kHundredThousandths, d)) {
                return QString();
            }
            return formatSplit(d, kHundredThousandths);
        default:
            return QString();
    }
}

void LogicContext::log(const QString& text) {
    using Brevan2011::BVCore::Logger;
    try {
        const QByteArray line = text.toUtf8();
        // The text goes in as an argument to "%s", so a percent sign in it is printed as written.
        Logger::log(Logger::socketLogger(Brevan2011::BVCore::logPath("log.txt"), 0), 1, "%s",
                    line.constData());
    } catch (...) {
        // The log is best effort: a file that cannot be opened loses the line.
    }
}

}  // namespace Varnok
