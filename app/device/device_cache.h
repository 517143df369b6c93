#pragma once

#include <vector>

#include "radio_settings.h"
#include "receiver_session.h"

namespace Varnok {

#define OLD_RADIO_CACHED(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    C cached{};
#define OLD_RADIO_GETTER(Op, Bit, member, M, Query, Get, W, Flag, Event, cached, C, Signal) \
    C cached() const {                                                                      \
        return cache_.cached;                                                               \
    }

// What the answers of categories 1, 4 and 5 and the connection leave for the pages.
struct DeviceCache {
    int batteryGrade = 0;
    unsigned int elevMask = 0;
    POS_INFO position{};
    int responseStatus = 0;
    unsigned int responseCommandId = 0;
    QX_SYSTEM_FIRMWARE_VERSION_STRUCT firmwareInfo{};
    QX_SYSTEM_HARDWARE_INFO_STRUCT hardwareInfo{};
    int fileRecordStatus = 2;
    unsigned char fileRecordAutoOpen = 0;
    QX_FILE_RECORD_CONFIG_STRUCT fileRecordParam{};
    int comBaud = 3;
    int wifiMode = 1;
    QX_WIFI_PARA_AP_STRUCT wifiParams{};
    int wifiStatus = 3;
    bool wifiAutoOpen = false;
    bool wifiShare = false;
    bool wifiAutoShare = false;
    QX_MODEM_DIAL_PARA_STRUCT dialParams{};
    int modemPowerStatus = 0;
    bool modemAutoPower = false;
    QX_MODEM_DIAL_STATUS_STRUCT modemDialStatus{};
    bool modemAutoDial = false;
    int modemBandMode = 0;
    int modemWorkMode = 0;
    QX_MODEM_CSD_STATUS_STRUCT csdStatus{};
    QX_MODEM_CSD_PARA_STRUCT csdParams{};
    DEVICE_STR deviceInfo{};
    bool satelliteChannels[3] = {false, false, false};
    // Filled by the answers of the other categories.
    int pdopMask = 0;
    int radioModuleType = 1;
    bool radioAutoPower = false;
    int staticFileLength = 0;

    // Old-protocol answers (category 2).
    Static_Point staticPoint{};
    WirelessInfo wirelessInfo{};
    double gprsVersion = 0;
    Radio_Info radioInfo{};
    Radio_Range radioRange{};
    int gprsStatus = 0;
    int gprsError = 0;
    int loginMode = 0;
    cors_info corsInfo{};
    int corsWord = 0;
    Text_Lengths textLengths{};
    double radioFrequency = 0;
    int transmitMode = 0;
    int radioPower = 0;
    int radioBaud = 0;
    int radioSensitivity = 0;
    int channelSpace = 0;
    // One member per VALUE row of VARNOK_OLD_RADIO_SETTINGS.
    // clang-format off
    VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, OLD_RADIO_CACHED)
    // clang-format on
    // The five values above as the receiver sent them, a code no list carries included.
    Radio_Codes radioCodes{};
    Radio_Callsign radioCallsign{};
    // Copied on the parse thread with every category-2 answer; the session's own record is
    // rebuilt by a board reset.
    Base_Config baseConfig{};
    // Base settings (category 3).
    int diffType = 1;
    QX_GNSS_BASE_SET_STRUCT baseSet{};
    QX_DATA_CONFIG_LIST ioConfigs{};
    // Data link (category 6).
    int radioPowerStatus = 0;
    QX_RADIO_CALLSIGN_STRUCT radioCallsignV2{};
    QX_NETLINK_STATUS_STRUCT netLinkStatus{};
    int serverType = 0;
    QX_IP_ADDRESS_STRUCT serverAddress{};
    QX_CORS_DATA_SOURCE_STRUCT dataSource{};
    QX_ACCOUNT_STRUCT account{};
    int dataLinkMode = 0;
    // Old-protocol channel lists and NMEA output (category 8).
    std::vector<int> channelTypes;
    std::vector<double> channelFreqs;
    NMEAConfigList nmeaConfigs;
    // The rate codes of nmeaConfigs' list as the receiver sent them (the list carries a code
    // it has no rate for as 3).
    std::vector<int> nmeaRateCodes;
    bool staticStatus = false;
    // The static antenna type text of the last FT answer (category 8, bit 0x20).
    char staticAntType[21] = {};

    // The records a Set starts from, each marked once the receiver has reported it in this
    // connection: a Set lays the user's edits over such a record; one not read goes out only
    // where the user set every member it carries.
    struct Read {
        bool wirelessInfo = false;
        bool corsInfo = false;
        bool loginMode = false;
        bool serverType = false;
        bool serverAddress = false;
        bool dataSource = false;
        bool account = false;
        bool baseSet = false;
        // The device record, which names the main board.
        bool deviceInfo = false;
    };
    Read read;
};

// The getters of the cached values: each returns, or copies out whole, what the answer
// stored. The device manager is one; its answers and requests write cache_.
class CachedValues {
public:
    int batteryGrade() const { return cache_.batteryGrade; }
    int elevMask() const { return static_cast<int>(cache_.elevMask); }
    POS_INFO position() const { return cache_.position; }
    void position(POS_INFO& out) const { out = cache_.position; }
    int responseStatus() const { return cache_.responseStatus; }
    int responseCommandId() const { return static_cast<int>(cache_.responseCommandId); }
    QX_SYSTEM_FIRMWARE_VERSION_STRUCT firmwareInfo() const { return cache_.firmwareInfo; }
    void firmwareInfo(QX_SYSTEM_FIRMWARE_VERSION_STRUCT& out) const { out = cache_.firmwareInfo; }
    QX_SYSTEM_HARDWARE_INFO_STRUCT hardwareInfo() const { return cache_.hardwareInfo; }
    void hardwareInfo(QX_SYSTEM_HARDWARE_INFO_STRUCT& out) const { out = cache_.hardwareInfo; }
    int fileRecordStatus() const { return cache_.fileRecordStatus; }
    bool fileRecordAutoOpen() const { return cache_.fileRecordAutoOpen == 1; }
    QX_FILE_RECORD_CONFIG_STRUCT fileRecordParam() const { return cache_.fileRecordParam; }
    void fileRecordParam(QX_FILE_RECORD_CONFIG_STRUCT& out) const { out = cache_.fileRecordParam; }
    int comBaudrate() const { return cache_.comBaud; }
    int wifiMode() const { return cache_.wifiMode; }
    QX_WIFI_PARA_AP_STRUCT wifiParams() const { return cache_.wifiParams; }
    void wifiParams(QX_WIFI_PARA_AP_STRUCT& out) const { out = cache_.wifiParams; }
    int wifiStatus() const { return cache_.wifiStatus; }
    bool wifiAutoOpen() const { return cache_.wifiAutoOpen; }
    unsigned char wifiShare() const { return cache_.wifiShare ? 1 : 0; }
    unsigned char wifiAutoShare() const { return cache_.wifiAutoShare ? 1 : 0; }
    QX_MODEM_DIAL_PARA_STRUCT dialParams() const { return cache_.dialParams; }
    void dialParams(QX_MODEM_DIAL_PARA_STRUCT& out) const { out = cache_.dialParams; }
    int modemPowerStatus() const { return cache_.modemPowerStatus; }
    bool modemAutoPower() const { return cache_.modemAutoPower; }
    QX_MODEM_DIAL_STATUS_STRUCT modemDialStatus() const { return cache_.modemDialStatus; }
    void modemDialStatus(QX_MODEM_DIAL_STATUS_STRUCT& out) const { out = cache_.modemDialStatus; }
    bool modemAutoDial() const { return cache_.modemAutoDial; }
    int modemBandMode() const { return cache_.modemBandMode; }
    int modemWorkMode() const { return cache_.modemWorkMode; }
    QX_MODEM_CSD_STATUS_STRUCT csdStatus() const { return cache_.csdStatus; }
    void csdStatus(QX_MODEM_CSD_STATUS_STRUCT& out) const { out = cache_.csdStatus; }
    QX_MODEM_CSD_PARA_STRUCT csdParams() const { return cache_.csdParams; }
    void csdParams(QX_MODEM_CSD_PARA_STRUCT& out) const { out = cache_.csdParams; }
    const DEVICE_STR* deviceInfo() const { return &cache_.deviceInfo; }
    const bool* satelliteChannelStatus() const { return cache_.satelliteChannels; }
    int pdopMask() const { return cache_.pdopMask; }
    int radioModuleType() const { return cache_.radioModuleType; }
    unsigned char radioAutoPower() const { return cache_.radioAutoPower ? 1 : 0; }
    int staticFileLength() const { return cache_.staticFileLength; }
    const Static_Point* staticPointInfo() const { return &cache_.staticPoint; }
    double gprsVersion() const { return cache_.gprsVersion; }
    WirelessInfo wirelessInfo() const { return cache_.wirelessInfo; }
    void wirelessInfo(WirelessInfo& out) const { out = cache_.wirelessInfo; }
    cors_info corsInfo() const { return cache_.corsInfo; }
    void corsInfo(cors_info& out) const { out = cache_.corsInfo; }
    // How long the login texts and the base id were as the receiver sent them.
    Text_Lengths textLengths() const { return cache_.textLengths; }
    int loginMode() const { return cache_.loginMode; }
    int wirelessStatus() const { return cache_.gprsStatus; }
    int wirelessError() const { return cache_.gprsError; }
    Radio_Info radioInfo() const { return cache_.radioInfo; }
    void radioInfo(Radio_Info& out) const { out = cache_.radioInfo; }
    void radioModelAndFrequency(int& mode, double& mhz) const {
        mode = cache_.transmitMode;
        mhz = cache_.radioFrequency;
    }
    int radioProtocol() const { return cache_.transmitMode; }
    int radioPower() const { return cache_.radioPower; }
    int radioBaudrate() const { return cache_.radioBaud; }
    int radioSensitivity() const { return cache_.radioSensitivity; }
    int radioChannelSpace() const { return cache_.channelSpace; }
    // clang-format off
    VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, OLD_RADIO_GETTER)
    // clang-format on
    // The old radio's codes as sent (-1 for one not reported): a page shows and writes back
    // these, the getters above give the folded values.
    Radio_Codes radioCodes() const { return cache_.radioCodes; }
    const Radio_Callsign* radioCallsign() const { return &cache_.radioCallsign; }
    double radioFrequency() const { return cache_.radioFrequency; }
    QX_GNSS_BASE_SET_STRUCT basePos() const { return cache_.baseSet; }
    void basePos(QX_GNSS_BASE_SET_STRUCT& out) const { out = cache_.baseSet; }
    int diffType() const { return cache_.diffType; }
    bool wifiAutoPower() const { return cache_.wifiAutoOpen; }
    int radioType() const { return cache_.radioModuleType; }
    int radioPowerStatus() const { return cache_.radioPowerStatus; }
    QX_NETLINK_STATUS_STRUCT netLinkStatus() const { return cache_.netLinkStatus; }
    void netLinkStatus(QX_NETLINK_STATUS_STRUCT& out) const { out = cache_.netLinkStatus; }
    int serverType() const { return cache_.serverType; }
    QX_IP_ADDRESS_STRUCT serverAddress() const { return cache_.serverAddress; }
    void serverAddress(QX_IP_ADDRESS_STRUCT& out) const { out = cache_.serverAddress; }
    QX_CORS_DATA_SOURCE_STRUCT serverDataSource() const { return cache_.dataSource; }
    void serverDataSource(QX_CORS_DATA_SOURCE_STRUCT& out) const { out = cache_.dataSource; }
    QX_ACCOUNT_STRUCT serverAccount() const { return cache_.account; }
    void serverAccount(QX_ACCOUNT_STRUCT& out) const { out = cache_.account; }
    int dataLinkMode() const { return cache_.dataLinkMode; }
    QX_RADIO_CALLSIGN_STRUCT radioCallsignV2() const { return cache_.radioCallsignV2; }
    void radioCallsignV2(QX_RADIO_CALLSIGN_STRUCT& out) const { out = cache_.radioCallsignV2; }
    void radioCallsignRecord(QX_RADIO_CALLSIGN_STRUCT& out) const { out = cache_.radioCallsignV2; }
    bool staticStatus() const { return cache_.staticStatus; }

protected:
    DeviceCache cache_;
};

#undef OLD_RADIO_GETTER
#undef OLD_RADIO_CACHED

}  // namespace Varnok
