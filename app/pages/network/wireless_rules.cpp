/*
 * Builds and reads the fixed-size receiver records that the wireless tabs use, and keeps their
 * small rules. putField writes a text and zero-fills its field; fieldBytes and fieldText read it
 * back and stop at the first zero or at the field's end. So a full 20-byte text with no terminator
 * still reads as 20 characters. The status functions map receiver codes to translated status
 * lines. dialDirection and dialEnds decide which dial Set sends and when that dial has finished.
 */
#include "wireless_rules.h"

#include <QCoreApplication>

#include <cstring>

namespace Varnok {
namespace WirelessRules {

QByteArray fieldBytes(const char* field, int n) {
    // memchr looks only within n bytes, so a field with no zero is never read past its end. For
    // example, "abc" followed by zeros gives length 3, and twenty non-zero bytes give 20.
    const void* zero = std::memchr(field, 0, static_cast<std::size_t>(n));
    const int length =
        zero != nullptr ? static_cast<int>(static_cast<const char*>(zero) - field) : n;
    return QByteArray(field, length);
}

QString fieldText(const char* field, int n) {
    return QString::fromLatin1(fieldBytes(field, n));
}

void putField(char* field, int n, const QByteArray& bytes) {
    // Zeroing first means no bytes of an older, longer text are left behind. A text longer than n
    // is cut to n bytes, so a 20-byte text fills the field with no terminator.
    std::memset(field, 0, static_cast<std::size_t>(n));
    std::memcpy(field, bytes.constData(), static_cast<std::size_t>(qMin(n, int(bytes.size()))));
}

bool isPrintableAscii(const QString& text, int maxLength) {
    if (text.size() > maxLength) {
        return false;
    }
    for (QChar c : text) {
        // The test works on UTF-16 code units, so any non-ASCII character fails, including each
        // half of a surrogate pair.
        if (c.unicode() < 0x20 || c.unicode() > 0x7E) {
            return false;
        }
    }
    return true;
}

QX_WIFI_PARA_AP_STRUCT apRecord(const QByteArray& ssid, int passwordType, const QString& password) {
    QX_WIFI_PARA_AP_STRUCT r{};
    putField(r.ssid, kField, ssid);
    r.value = static_cast<std::uint16_t>(passwordType);
    putField(r.password, kField, password.toLatin1());
    return r;
}

QX_MODEM_DIAL_PARA_STRUCT dialRecord(const QString& number, const QString& user,
                                     const QString& password, const QString& apn) {
    QX_MODEM_DIAL_PARA_STRUCT r{};
    putField(r.text[1], kField, number.toLatin1());
    putField(r.text[2], kField, user.toLatin1());
    putField(r.text[3], kField, password.toLatin1());
    putField(r.text[4], kField, apn.toLatin1());
    return r;
}

QX_MODEM_DIAL_PARA_STRUCT dialRecord(const QX_MODEM_DIAL_PARA_STRUCT& asRead,
                                     const std::optional<QString>& number,
                                     const std::optional<QString>& user,
                                     const std::optional<QString>& password,
                                     const std::optional<QString>& apn) {
    // The result starts as a copy of the record as read, so text[0] and every byte outside the
    // four edited texts go back unchanged.
    QX_MODEM_DIAL_PARA_STRUCT r = asRead;
    const auto lay = [&r](int i, const std::optional<QString>& text) {
        // A text equal to the field as read is not rewritten. putField would zero the bytes after
        // the first zero, and the copy keeps those bytes as they came.
        if (text && *text != fieldText(r.text[i], kField)) {
            putField(r.text[i], kField, text->toLatin1());
        }
    };
    lay(1, number);
    lay(2, user);
    lay(3, password);
    lay(4, apn);
    return r;
}

QX_MODEM_CSD_PARA_STRUCT csdRecord(const QString& number, int workMode) {
    QX_MODEM_CSD_PARA_STRUCT r{};
    putField(r.number, kField, number.toLatin1());
    r.mode = static_cast<std::uint8_t>(workMode);
    return r;
}

QString dialNumber(const QX_MODEM_DIAL_PARA_STRUCT& r) {
    return fieldText(r.text[1], kField);
}
QString dialUser(const QX_MODEM_DIAL_PARA_STRUCT& r) {
    return fieldText(r.text[2], kField);
}
QString dialPassword(const QX_MODEM_DIAL_PARA_STRUCT& r) {
    return fieldText(r.text[3], kField);
}
QString dialApn(const QX_MODEM_DIAL_PARA_STRUCT& r) {
    return fieldText(r.text[4], kField);
}

int dialDirection(bool csdMode, int dialStatus, int csdStatus) {
    if (csdMode) {
        // In CSD mode, statuses 4 and 6 are the on statuses, so Set sends 0 to take the link down;
        // any other status sends 1.
        return (csdStatus == 4 || csdStatus == 6) ? 0 : 1;
    }
    return dialStatus == 1 ? 0 : 1;
}

bool dialEnds(bool csdMode, int direction, int lastStatus, int newStatus) {
    // An unchanged status ends nothing, and a negative direction ends nothing. For example, in
    // packet data with direction 1, last status 4 and new status 1, the new status differs and is
    // the on status, so the dial has ended.
    if (newStatus == lastStatus || direction < 0) {
        return false;
    }
    if (csdMode) {
        if (direction == 1) {
            return newStatus == 4 || newStatus == 6;
        }
        return newStatus == 1;
    }
    return newStatus == (direction == 1 ? 1 : 2);
}

namespace {

QString wifiText(const char* s) {
    // These texts are translated under the tabs' class names, so they share the tabs' translation
    // contexts.
    return QCoreApplication::translate("WIFIConfigWidget", s);
}
QString apnText(const char* s) {
    return QCoreApplication::translate("APNConfigWidget", s);
}

}  // namespace

QString wifiStatusText(int status) {
    switch (status) {
        case 1:
            return wifiText("WIFI Status: Initializing");
        case 2:
            return wifiText("WIFI Status: On");
        case 3:
            return wifiText("WIFI Status: OFF");
        default:
            return QString();
    }
}

QString modemPowerText(int status) {
    switch (status) {
        case 1:
            return apnText("Modem Status: Initializing");
        case 2:
            return apnText("Modem Status: ON");
        case 3:
            return apnText("Modem Status: OFF");
        default:
            return QString();
    }
}

QString dialStatusText(int status) {
    switch (status) {
        case 1:
            return apnText("Dial Status: ON");
        case 2:
            return apnText("Dial Status: OFF");
        case 3:
            return apnText("Dial Status: Failed");
        case 4:
            return apnText("Dial Status: Dialing");
        default:
            return QString();
    }
}

QString csdStatusText(int status) {
    static const char* const kTexts[] = {"Dial Status: OFF",          "Dial Status: Error",
                                         "Dial Status: Dialing On",   "Dial Status: Base On",
                                         "Dial Status: Base Waiting", "Dial Status: Rover On",
                                         "Dial Status: Dialing Off"};
    // Codes 1 to 7 index the table from zero, so status 3 gives the third entry. Any other value,
    // including 0 or a negative one, gives an empty string.
    if (status < 1 || status > 7) {
        return QString();
    }
    return apnText(kTexts[status - 1]);
}

}  // namespace WirelessRules
}  // namespace Varnok
