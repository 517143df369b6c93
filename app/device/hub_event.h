#pragma once

namespace Varnok {

// The device manager's event codes: what an answer or a connection step announces, and the
// hub signal each one emits. The numbers are the stored event code that eventCode() returns.
enum class HubEvent : int {
    None = 0,  // emits nothing
    BatteryLife = 1,
    WorkingStatus = 2,
    DeviceInfo = 4,
    StaticPointInfo = 5,
    GprsVersion = 6,
    WirelessParamters = 7,
    WirelessStatus = 8,
    WirelessError = 9,
    LoginMode = 10,
    CorsInfo = 11,
    SourceTable = 12,
    RadioProtocol = 13,
    RadioFreq = 14,
    RadioPower = 15,
    RadioInfo = 16,
    RadioFreqRange = 17,
    RadioBaudrate = 18,
    RadioSensitive = 19,
    RadioFreqStep = 20,
    RadioFec = 21,
    RadioCallsign = 22,
    ElevMask = 23,
    Initial = 24,       // the code before any event; emits nothing
    BoardChanged = 27,  // oemTypeChanged(true)
    BoardKept = 28,     // oemTypeChanged(false)
    DeviceClosed = 29,
    ConnectionFailed = 30,
    StaticFileDir = 31,
    StaticFileData = 32,
    StaticFileLength = 33,
    Position = 34,
    DeviceResponse = 35,
    FirmwareInfo = 36,
    HardwareInfo = 37,
    FileRecordStatus = 39,
    FileRecordAutoOpen = 40,
    FileRecordParam = 41,
    DiffType = 42,
    BasePos = 43,
    PdopMask = 44,
    WifiMode = 45,
    WifiParams = 46,
    WifiStatus = 47,
    WifiAutoPower = 48,
    DialParams = 49,
    ModemPowerStatus = 50,
    ModemAutoPower = 51,
    ModemDialStatus = 52,
    ModemAutoDial = 53,
    ModemBandMode = 54,
    RadioType = 55,
    RadioAutoPower = 56,
    RadioPowerStatus = 57,
    RadioChannelList = 58,
    RadioChannelListAll = 59,
    ServerType = 60,
    ServerAddress = 61,
    ServerDataSource = 62,
    ServerAccount = 63,
    DataLinkMode = 64,
    ComBaud = 65,
    ComBaudSet = 66,  // the serial rate was changed; emits nothing
    IoConfigs = 67,
    BasePosList = 68,
    BasePosDifference = 69,
    ChannelTypes = 70,
    ChannelFreqs = 71,
    NmeaConfigs = 72,
    WifiShare = 73,
    WifiAutoShare = 74,
    ModemWorkMode = 75,
    CsdStatus = 76,
    CsdParams = 77,
    LinkLost = 78,
    RequestFailed = 79,
};

constexpr int toCode(HubEvent e) {
    return static_cast<int>(e);
}

}  // namespace Varnok
