// Data parser of the new-protocol board: decodes the items of the receiver's reply frames
// into receiver state and raises one update flag per decoded item. Which item fills which
// field is the field column of Em_NewItems.def.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BVParse/Em_NewRecords.h"
#include "Em_NewItems.h"
#include "Em_OemData.h"

namespace Brevan2011 {
namespace BVParse {

// What the new-protocol decoders keep beyond the base parser's navigation stores. Values
// are native integers; each decoded item overwrites its field, lists are replaced whole.
struct NewReceiverState {
    // Response status and data link.
    uint16_t responseStatus = 0;
    uint16_t dataLinkMode = 0;
    // System.
    uint16_t baudCode = 0;
    uint16_t comPort = 0;  // the serial port the baud code is of
    // Device.
    QX_SYSTEM_POWER_STATUS_STRUCT powerStatus{};
    QX_SYSTEM_HARDWARE_INFO_STRUCT hardwareInfo{};
    QX_SYSTEM_FIRMWARE_VERSION_STRUCT firmwareInfo{};
    QX_GSENSOR_CALIBRATION_QUALITY calibrationResult{};
    QX_GPSBOARD_INFO_STRUCT gpsBoardInfo{};
    QX_MAC_INFO_STRUCT btMac{};
    QX_MAC_INFO_STRUCT wifiMac{};
    // GNSS.
    uint16_t diffType = 0;
    uint16_t gpsWeek = 0;   // low 16 bits of the week of the time and the position report
    uint32_t satTotal = 0;  // satellites the table announced
    uint32_t satUsed = 0;   // of them, those with the used flag
    uint32_t systemsInView = 0;
    QX_GNSS_EBUBBLE_STRUCT eBubble{};
    QX_GNSS_DAT_MAGNETIC_STRUCT magnetic{};
    QX_GNSS_DAT_CALIBRATION_SAMPLE_STRUCT headingCalibration{};
    QX_GNSS_DAT_CALIBRATION_TILT_STRUCT tiltCalibration{};
    uint8_t pdopMask = 0;
    QX_GNSS_BASE_SET_STRUCT baseSet{};  // the base position item sets only the position
    QX_GNSS_SATELLITE_ENABLE_STRUCT satEnable{};
    QX_DATA_CONFIG_LIST configList{};
    BASE_POS_LIST_STRUCT basePositions{};
    std::vector<DATA_FREQS_STRUCT> subscriptions;
    QX_DATA_CONFIG_LIST_STRUCT configListEx{};
    // Radio.
    uint32_t radioFrequency = 0;  // the 32 bits as received (a float's bits)
    uint32_t radioPower = 0;
    uint32_t radioStepper = 0;
    uint32_t radioAirBaud = 0;
    uint16_t radioProtocol = 0;
    QX_RADIO_INFOLIST_STRUCT radioInfo{};
    uint8_t radioAutoPowerOn = 0;
    uint16_t radioModuleType = 0;
    uint16_t radioPowerStatus = 0;
    QX_RADIO_CHANNEL_LIST_STRUCT radioChannels{};
    QX_RADIO_PROPERTY_EX_STRUCT radioProperty{};
    QX_RADIO_CHANNEL_LIST_EX_STRUCT radioChannelsEx{};
    uint8_t radioSensitivity = 0;
    uint8_t radioFec = 0;
    QX_RADIO_CALLSIGN_STRUCT radioCallsign{};
    uint8_t radioCallsignLength = 0;  // characters sent; 17 tells the record holds them cut
    // Wi-Fi (modem group A).
    QX_WIFI_PARA_AP_STRUCT wifiAp{};
    uint16_t wifiMode = 0;
    uint8_t wifiAutoOpen = 0;
    uint16_t wifiPowerStatus = 0;
    uint8_t wifiShare = 0;
    uint8_t wifiShareAuto = 0;
    // File recording.
    uint8_t recordAutoOpen = 0;
    QX_FILE_RECORD_CONFIG_STRUCT recordConfig{};
    uint16_t recordStatus = 0;
    // Network link.
    uint32_t netValue = 0;
    QX_IP_ADDRESS_STRUCT netAddress{};
    uint16_t netServerType = 0;
    QX_NETLINK_STATUS_STRUCT netStatus{};
    uint32_t netSourceCount = 0;  // bytes kept of the source list's last piece
    uint8_t netSourceList[4096] = {};
    uint8_t netAutoOpen = 0;
    QX_CORS_DATA_SOURCE_STRUCT netDataSource{};
    QX_ACCOUNT_STRUCT netAccount{};
    // Modem (group B).
    QX_MODEM_DIAL_PARA_STRUCT modemDial{};
    QX_MODEM_DIAL_STATUS_STRUCT modemDialStatus{};
    uint8_t modemAutoDial = 0;
    uint8_t modemAutoPowerOn = 0;
    uint16_t modemPowerStatus = 0;
    QX_MODEM_SIGNAL_INTENSITY_STRUCT modemSignal{};
    uint16_t modemBandMode = 0;
    uint16_t modemWorkMode = 0;
    QX_MODEM_CSD_PARA_STRUCT modemCsd{};
    QX_MODEM_CSD_STATUS_STRUCT modemCsdStatus{};
};

class Em_OemNewData : public Em_OemData {
public:
    static constexpr size_t kSentenceMax = 260;
    static constexpr uint16_t kGgaTag = New_Tag(NewTag::GgaData);

    Em_OemNewData();
    ~Em_OemNewData() override;

    // One item (value, tag, length), as Decode_NewItem.
    int Parse_Message(const unsigned char* frame, int id, int length) override;

    // Decodes one item; 1 when decoded (the differential data included, kept nowhere), 0
    // otherwise. Clears the update mask first and raises the item's flag on success.
    int Decode_NewItem(const uint8_t* value, uint16_t tag, uint32_t length);

    // A GGA sentence found between chunks; 1 when stored (the GGA data item's tag only).
    int Store_NewGgaText(const char* text, uint16_t tag, uint32_t length);

    NewReceiverState state;
    uint32_t lastCommandId = 0;            // id of the last frame with an accepted item
    char sentence[kSentenceMax + 1] = {};  // the last GGA text, terminated
    uint32_t sentenceLength = 0;

private:
    // Fills the item's field from a value whose length its rule accepted.
    bool Decode_Value(uint16_t tag, const uint8_t* v, uint32_t length);
};

}  // namespace BVParse
}  // namespace Brevan2011
