/*
 * Builds the answer tables for categories 1, 4 and 5 and routes the other handled categories to
 * their own tables. Each AnswerRow pairs an update bit with two steps. copyOut copies the value
 * into a byte block on the session's thread. apply reads that block back on the GUI thread into
 * the manager's cache, which it reaches through DeviceAnswersAccess. When apply returns false, the
 * row's event is not announced. forgetReceiver drops every per-receiver store, and connectionRow
 * picks the status callback's row.
 */
#include "device_answers.h"

#include "answer_rows.h"
#include "radio_config.h"
#include "record_view.h"

namespace Varnok {

namespace {

// The block that copyOut writes and apply reads back; both sides must use this same type, since
// takeBytes reads exactly these bytes.
struct Response {
    QX_RESPONSE_STATUS_ENUM status;
    unsigned int commandId;
};

using A = DeviceAnswersAccess;
using E = HubEvent;
using Hub = DeviceObserver;

}  // namespace

void copyPosition(ReceiverSession& s, CopiedBytes& out) {
    // Zeroed first, so any member the session leaves unset goes out as zero.
    POS_INFO p{};
    s.Get_Gnss_Pos(&p);
    putBytes(out, p);
}

bool applyPosition(DeviceManager& m, const CopiedBytes& in) {
    A::cache(m).position = takeBytes<POS_INFO>(in);
    // No position yet: cached, not announced.
    return SystemRecord::solutionQuality(A::cache(m).position) > 0;
}

void DeviceAnswersAccess::forgetReceiver(DeviceManager& m) {
    // Whole stores made anew: a member added to one is forgotten with it.
    m.cache_ = DeviceCache{};
    // RadioConfig is a separate instance outside the manager, so it is reset here as well, a few
    // lines down.
    m.basePositions_ = BasePositionList{};
    m.sourceList_.reset();
    m.staticDirectory_.reset();
    m.staticFiles_.clear();
    m.staticAntennaType_.clear();
    m.ioLists_.clear();
    // Cleared so the next receiver must answer the share query again before it counts as answered.
    m.wifiShareAnswered_ = false;
    RadioConfig::instance().reset();
    // What it is: its firmware, capabilities and board, named by its own device record.
    m.firmwareFlag_ = false;
    m.flags_ = {};
    m.boardType_ = 0;
    m.newFirmwareFlag_ = false;
}

// Made as a function so that the system table and the wireless table each hold their own copy of
// the row.
AnswerRow responseStatusRow() {
    return {NEW_SYS_FLAG_RESPONSE,
            [](ReceiverSession& s, CopiedBytes& out) {
                Response r{};
                s.Get_Cmd_Setting_Response(r.status, r.commandId);
                putBytes(out, r);
            },
            [](DeviceManager& m, const CopiedBytes& in) {
                Response r = takeBytes<Response>(in);
                A::cache(m).responseStatus = r.status;
                A::cache(m).responseCommandId = r.commandId;
                // Before the announcement: a page that hears it finds its Set's sets matched.
                m.noteResponse(r.commandId, static_cast<int>(r.status));
                return true;
            },
            E::DeviceResponse,
            [](DeviceManager& m) {
                // Only the reply with command id 0x303 and status 1 is followed by DeviceClosed;
                // every response is still announced as DeviceResponse first.
                if (A::cache(m).responseCommandId == 0x303 && A::cache(m).responseStatus == 1) {
                    m.announce(HubEvent::DeviceClosed);
                }
            }};
}

namespace {

// Category 1, position.
const AnswerRow kPositionRows[] = {
    resultRow<unsigned int, &ReceiverSession::GetInfo_Gnss_ElevMask,
              InCache<&DeviceCache::elevMask>, &Hub::elevMaskValue>(GNSS_FLAG_ELEV_MASK,
                                                                    E::ElevMask),
    {GNSS_FLAG_POSITION, copyPosition, applyPosition, E::Position, nullptr},
};

// Category 4, system.
const AnswerRow kSystemRows[] = {
    responseStatusRow(),
    {NEW_SYS_FLAG_BATTERY, copyResult<int, &ReceiverSession::Get_Battery_Grd>,
     store<int, &DeviceCache::batteryGrade>, E::BatteryLife, nullptr},
    {NEW_SYS_FLAG_FIRMWARE_INFO,
     copyRecord<QX_SYSTEM_FIRMWARE_VERSION_STRUCT, &ReceiverSession::Get_System_Firmware_Info>,
     [](DeviceManager& m, const CopiedBytes& in) {
         A::cache(m).firmwareInfo = takeBytes<QX_SYSTEM_FIRMWARE_VERSION_STRUCT>(in);
         // Parsed after the store, so it reads the firmware record just written.
         m.parseFirmwareVersion();
         return true;
     },
     E::FirmwareInfo, nullptr},
    {NEW_SYS_FLAG_HARDWARE_INFO,
     copyRecord<QX_SYSTEM_HARDWARE_INFO_STRUCT, &ReceiverSession::Get_System_Hardware_Info>,
     [](DeviceManager& m, const CopiedBytes& in) {
         // The hardware record's answer is the one marked as first; its then step,
         // connectedAfterFirstAnswer, runs after the HardwareInfo event.
         A::markFirstAnswer(m);
         A::cache(m).hardwareInfo = takeBytes<QX_SYSTEM_HARDWARE_INFO_STRUCT>(in);
         return true;
     },
     E::HardwareInfo, A::connectedAfterFirstAnswer},
    {NEW_SYS_FLAG_FILE_RECORD_STATUS,
     copyRecord<QX_FILE_RECORD_STATUS_ENUM, &ReceiverSession::Get_File_Record_Status>,
     store<QX_FILE_RECORD_STATUS_ENUM, &DeviceCache::fileRecordStatus>, E::FileRecordStatus,
     nullptr},
    {NEW_SYS_FLAG_FILE_RECORD_AUTO,
     copyResult<unsigned char, &ReceiverSession::Get_File_Record_Auto_Open>,
     store<unsigned char, &DeviceCache::fileRecordAutoOpen>, E::FileRecordAutoOpen, nullptr},
    {NEW_SYS_FLAG_FILE_RECORD_PARAM,
     copyRecord<QX_FILE_RECORD_CONFIG_STRUCT, &ReceiverSession::Get_File_Record_Param>,
     store<QX_FILE_RECORD_CONFIG_STRUCT, &DeviceCache::fileRecordParam>, E::FileRecordParam,
     nullptr},
    recordRow<QX_COM_BAUD_ENUM, &ReceiverSession::Get_Com_Baudrate, InCache<&DeviceCache::comBaud>,
              &Hub::comBaudValue>(NEW_SYS_FLAG_COM_BAUD, E::ComBaud),
};

// Category 5, wireless: tested in this order.
const AnswerRow kWirelessRows[] = {
    responseStatusRow(),
    {NEW_WLS_FLAG_WIFI_MODE, copyRecord<QX_WIFI_MODE_ENUM, &ReceiverSession::Get_WIFI_Mode>,
     store<QX_WIFI_MODE_ENUM, &DeviceCache::wifiMode>, E::WifiMode, nullptr},
    {NEW_WLS_FLAG_WIFI_AP, copyRecord<QX_WIFI_PARA_AP_STRUCT, &ReceiverSession::Get_WIFI_Param_AP>,
     store<QX_WIFI_PARA_AP_STRUCT, &DeviceCache::wifiParams>, E::WifiParams, nullptr},
    {NEW_WLS_FLAG_WIFI_POWER_STATUS,
     copyRecord<QX_WIFI_POWER_STATUS_ENUM, &ReceiverSession::Get_WIFI_Power_Status>,
     store<QX_WIFI_POWER_STATUS_ENUM, &DeviceCache::wifiStatus>, E::WifiStatus, nullptr},
    {NEW_WLS_FLAG_WIFI_AUTO_OPEN, copyResult<unsigned char, &ReceiverSession::Get_WIFI_Auto_Open>,
     storeFlag<&DeviceCache::wifiAutoOpen>, E::WifiAutoPower, nullptr},
    {NEW_WLS_FLAG_WIFI_SHARE, copyResult<unsigned char, &ReceiverSession::Get_WIFI_Share>,
     [](DeviceManager& m, const CopiedBytes& in) {
         // Marked as answered whatever the value; the flag is true only for exactly 1.
         A::setWifiShareAnswered(m);
         A::cache(m).wifiShare = takeBytes<unsigned char>(in) == 1;
         return true;
     },
     E::WifiShare, nullptr},
    {NEW_WLS_FLAG_WIFI_SHARE_AUTO, copyResult<unsigned char, &ReceiverSession::Get_WIFI_Share_Auto>,
     storeIsOne<&DeviceCache::wifiAutoShare>, E::WifiAutoShare, nullptr},
    {NEW_WLS_FLAG_MODEM_DIAL_PARAM,
     copyRecord<QX_MODEM_DIAL_PARA_STRUCT, &ReceiverSession::Get_Modem_Dial_Param>,
     store<QX_MODEM_DIAL_PARA_STRUCT, &DeviceCache::dialParams>, E::DialParams, nullptr},
    recordRow<QX_MODEM_POWER_STATUS_ENUM, &ReceiverSession::Get_Modem_Power_Status,
              InCache<&DeviceCache::modemPowerStatus>, &Hub::modemPowerStatusValue>(
        NEW_WLS_FLAG_MODEM_POWER_STATUS, E::ModemPowerStatus),
    {NEW_WLS_FLAG_MODEM_AUTO_POWER,
     copyResult<unsigned char, &ReceiverSession::Get_Modem_Auto_Power_On>,
     storeFlag<&DeviceCache::modemAutoPower>, E::ModemAutoPower, nullptr},
    {NEW_WLS_FLAG_MODEM_DIAL_STATUS,
     copyRecord<QX_MODEM_DIAL_STATUS_STRUCT, &ReceiverSession::Get_Modem_Dial_Status>,
     store<QX_MODEM_DIAL_STATUS_STRUCT, &DeviceCache::modemDialStatus>, E::ModemDialStatus,
     nullptr},
    {NEW_WLS_FLAG_MODEM_AUTO_DIAL, copyResult<unsigned char, &ReceiverSession::Get_Modem_Auto_Dial>,
     storeFlag<&DeviceCache::modemAutoDial>, E::ModemAutoDial, nullptr},
    {NEW_WLS_FLAG_MODEM_BAND_MODE,
     copyRecord<QX_MODEM_BAND_MODE_ENUM, &ReceiverSession::Get_Modem_Band_Mode>,
     store<QX_MODEM_BAND_MODE_ENUM, &DeviceCache::modemBandMode>, E::ModemBandMode, nullptr},
    {NEW_WLS_FLAG_MODEM_WORK_MODE,
     copyRecord<QX_MODEM_WORK_MODE_ENUM, &ReceiverSession::Get_Modem_Work_Mode>,
     store<QX_MODEM_WORK_MODE_ENUM, &DeviceCache::modemWorkMode>, E::ModemWorkMode, nullptr},
    {NEW_WLS_FLAG_CSD_STATUS,
     copyRecord<QX_MODEM_CSD_STATUS_STRUCT, &ReceiverSession::Get_Modem_CSD_Status>,
     store<QX_MODEM_CSD_STATUS_STRUCT, &DeviceCache::csdStatus>, E::CsdStatus, nullptr},
    {NEW_WLS_FLAG_CSD_PARAM,
     copyRecord<QX_MODEM_CSD_PARA_STRUCT, &ReceiverSession::Get_Modem_CSD_Param>,
     store<QX_MODEM_CSD_PARA_STRUCT, &DeviceCache::csdParams>, E::CsdParams, nullptr},
};

// These tables are namespace-level constants, so the pointers table() returns stay valid for the
// whole program.
const AnswerTable kPositionTable = tableOf(kPositionRows);
const AnswerTable kSystemTable = tableOf(kSystemRows);
const AnswerTable kWirelessTable = tableOf(kWirelessRows);

// Index 0 must stay the changed row and index 1 the kept one, because connectionRow picks them by
// position.
const ConnectionRow kConnectionRows[] = {
    {true, E::BoardChanged, A::boardChanged},
    {false, E::BoardKept, nullptr},
};

}  // namespace

// Any category without a case returns null, and callers must check for that before they read rows.
const AnswerTable* DeviceAnswers::table(int category) {
    switch (category) {
        case MSG_GNSS_DATA:
            return &kPositionTable;
        case MSG_NEW_CLASS_4:
            return &kSystemTable;
        case MSG_NEW_CLASS_5:
            return &kWirelessTable;
        case MSG_OLD_REPLY:
            return &oldProtocolAnswers();
        case MSG_NEW_CLASS_3:
            return &baseSettingsAnswers();
        case MSG_NEW_CLASS_6:
            return &dataLinkAnswers();
        case MSG_OLD_REPLY_EX:
            return &surveyDataAnswers();
        default:
            return nullptr;
    }
}

// A changed board gets BoardChanged followed by boardChanged; a kept one gets BoardKept with no
// follow-up.
const ConnectionRow& DeviceAnswers::connectionRow(bool changed) {
    return changed ? kConnectionRows[0] : kConnectionRows[1];
}

}  // namespace Varnok
