#pragma once

#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <vector>

#include "base_position_list.h"
#include "code_tables.h"
#include "device_cache.h"
#include "device_records.h"
#include "device_state.h"
#include "device_type.h"
#include "hub_event.h"
#include "receiver_session.h"
#include "request_builder.h"
#include "request_result.h"
#include "settings_writes.h"
#include "static_files.h"
#include "static_point_settings.h"

namespace Varnok {

// The program's one owner of the receiver session. It lives on the GUI thread: requests,
// connecting, closing and applying answers all run there; the session's callbacks only copy
// values out and hand them over.
class DeviceManager : public QObject,
                      public CachedValues,
                      public DeviceCodeTables,
                      public SourceTableText,
                      private RequestDesk,
                      private DeviceManagerState {
    Q_OBJECT

public:
    using SessionFactory = DeviceManagerState::SessionFactory;

    static constexpr int kStatusCategory = -1;
    static constexpr int kConnectTimeoutMs = 4000;

    static DeviceManager* instance();
    // The object when it exists; never creates it.
    static DeviceManager* existingInstance();

    ~DeviceManager() override;

    // Sessions are made by the factory (the landed session unless replaced; tests pass a
    // fake). Takes effect at the next connect.
    void setSessionFactory(SessionFactory factory);
    void setConnectTimeoutMs(int ms);

    // ---- Connection.
    void setManufacturer(int manufacturer);
    void setDeviceType(int deviceType);
    int deviceType() const { return toCode(deviceType_); }
    bool isDeviceType(DeviceType type) const { return deviceType_ == type; }
    void setConnectOptions(bool autoBaud, const QList<int>& bauds);
    void setReceiverId(const QString& id);
    QString receiverId() const { return receiverId_; }
    bool connectDevice(int kind, unsigned char port, int baud, SocketBlock block, int sockPort);
    bool connectDevice(int kind, unsigned char port, int baud, SocketTarget target);
    // Runs the part of a connection that waits (the port's open and, for a serial receiver,
    // the pass-through-off command with its pause) off the GUI thread; done must be called on
    // the GUI thread with open's result. False when it cannot start: the open then runs in
    // place. A connect that ran so reports a later failure by the event connectionFailed.
    using OpenRunner = DeviceManagerState::OpenRunner;
    void setOpenRunner(OpenRunner runner) { openRunner_ = std::move(runner); }
    bool isOpening() const { return opening_; }
    bool closePort();
    void applyReceiverType();
    void setComBaudrate(int baud);
    void supportedPages(int* mask) const;
    int workingStatus() const { return workingStatus_; }
    int eventCode() const { return eventCode_; }
    int baudRate() const { return baudRate_; }
    // Stores the event's code, then has the hub emit its signal.
    void announce(HubEvent event);
    // The same for a bare code (tests and tools replay codes; the program names its events).
    void announce(int code) { announce(static_cast<HubEvent>(code)); }
    void announceCurrentEvent();
    // A request or answer failed: logs the text, keeps it translated for the pages and
    // announces requestFailed. text is marked with QT_TR_NOOP; its %1, if any, takes arg.
    void reportFailure(const char* text, const QString& arg = QString()) override;
    // The message of the last failure announced.
    QString lastFailure() const { return lastFailure_; }

    // ---- The new protocol's Sets (set_watch.cpp): every set a request sends waits for its
    // response status. lastSetTicket is the last request's Set (0: none waits), claimSet says a
    // page watches it, forgetSet gives it up (its late statuses stay its own; setMs is unused).
    unsigned lastSetTicket() const { return lastSet_; }
    void claimSet(unsigned ticket);
    SetConfirmations::Outcome setOutcome(unsigned ticket) const;
    void forgetSet(unsigned ticket, int setMs = 0);
    // The receiver answered a set in this connection (its serial port direction counts).
    bool answersSets() const { return setStatuses_.answersSets(); }
    // A response status as it came (the answer row calls it before it is announced).
    void noteResponse(std::uint32_t commandId, int status);

    // ---- Predicates.
    // The one question of the protocol generation; requests ask their builder instead.
    bool isNewProtocolReceiver() const { return requests_->isNewProtocol(); }
    bool isOldProtocolReceiver() const { return !isNewProtocolReceiver(); }
    bool isDeviceTypeZero() const { return isDeviceType(DeviceType::SurveyRtk); }
    bool isSerialConnection() const { return kind_ == 0; }
    bool isFirmwareBelow8() const { return !firmwareFlag_; }
    bool isStaticRecordingConfigurable() const {
        return firmwareFlag_ && !isDeviceType(DeviceType::P47);
    }
    bool isStaticFileDownloadable() const { return !firmwareFlag_ && (kind_ == 0 || kind_ == 102); }
    bool hasNovatelExtensions() const { return flags_.a && boardType_ == 2; }
    bool isRadioChannelV2() const { return flags_.b; }
    bool hasRadioChannelExtensions() const { return flags_.c; }
    bool hasExtendedStartWays() const { return flags_.d; }
    bool isFirmwareMinor14() const { return flags_.e; }
    bool hasWorkingStatusExtension() const { return flags_.g; }
    bool hasOutputExtensions() const { return flags_.h || isNewProtocolReceiver(); }
    bool hasStaticStatusQuery() const { return flags_.i; }
    bool hasExtendedDeviceInfo() const { return flags_.k; }
    bool isWifiShareSupported() const { return wifiShareAnswered_; }
    bool isBasePosListSupported() const { return basePositions_.answered(); }
    bool isWifiShareCapable() const;
    bool isNovatelBoard() const { return boardType_ == 2; }
    bool isStxEtxBoard() const { return boardType_ == 1; }
    bool isHemisphereBoard() const { return boardType_ == 4; }
    bool isHemisphere2Board() const { return boardType_ == 7; }
    bool firmwareFlag() const { return firmwareFlag_; }
    bool newProtocolFirmwareFlag() const { return newFirmwareFlag_; }
    int boardType() const { return boardType_; }

    // Names the pages call.
    bool hasBasePositionList() const { return isBasePosListSupported(); }
    bool hasNmeaOutputQuery() const { return hasOutputExtensions(); }
    bool hasRadioChannelTypes() const { return hasRadioChannelExtensions(); }
    bool isCsdSupported() const { return isWifiShareCapable(); }
    bool isFirmwareMinor20() const { return flags_.d; }
    bool hasSatelliteChannelControl() const { return hasExtendedDeviceInfo(); }

    // ---- Cached answers: the getters of CachedValues (device_cache.h), and these.
    int manufacturer() const { return manufacturer_; }
    // The receiver ID of the device record (old protocol) or the hardware serial (new).
    QString receiverIdText() const;

    // ---- Requests: each sends its session call or batch and returns at once.
    RequestResult sendGprsEroinfo();
    RequestResult sendCloseReceiver();
    // "Power Off Receiver" on the way out: queued as sendCloseReceiver is, waiting for room in
    // a full queue, then waited for until it is written: the pauses queued ahead of it and at
    // most kPowerOffWaitMs beyond them. True when it reached the port; otherwise the failure,
    // "Power Off Receiver was not sent: " and why, is reported and lastFailure gives it.
    bool powerOffReceiver();
    // Requests the current session refused whole because its queue could not take them; a
    // page compares it around its requests.
    std::uint64_t refusedRequests() const;
    static constexpr unsigned long kPowerOffWaitMs = 5000;
    // "Activate Pass-Through" on the way out: sendQxMdl(true), then waited for until it is
    // written, within the same bound as the power-off. True when it reached the port;
    // otherwise as powerOffReceiver.
    bool passThroughOnExit();
    RequestResult sendGnssReset();
    RequestResult sendBattery();
    RequestResult sendRadioPower();
    RequestResult sendRadioSensitivity();
    RequestResult sendRadioCallsign();
    VARNOK_OLD_RADIO_SETTINGS(VARNOK_RADIO_NONE, VARNOK_OLD_RADIO_QUERY)  // send<Query>()
    RequestResult sendGprsInfo();
    RequestResult sendRadioAutoPowerQuery();
    RequestResult sendRadioFrequencyQuery();
    RequestResult sendWifiPowerStatusQuery();
    RequestResult sendModemPowerStatusQuery();
    RequestResult sendRadioPowerStatusQuery();
    RequestResult sendModemWorkModeQuery();
    RequestResult queryCsdStatus();
    RequestResult queryStaticPoint();
    RequestResult connectNetLink();
    RequestResult sendFileRecordStatusQuery();
    RequestResult setDevcInfoAutoBaseDist(unsigned short distance);
    RequestResult setGprsSvcInfo(SvcInfo info);
    RequestResult setGprsModel(Gprs_Modle model);
    RequestResult setGprsIp(IP_ADRES address, unsigned int port, Protocol_Net protocol);
    RequestResult setGnssNmea(unsigned long mask, GNSS_FRQ rate);
    RequestResult send200Data(bool on);
    RequestResult setRadioMdl(Rdo_Mdl mode);
    RequestResult sendWifiOpen(bool on);
    // The Wi-Fi power switch and the status query after it, as one request.
    RequestResult switchWifiPower(bool on);
    RequestResult sendModemPower(bool on);
    RequestResult sendModemDial(bool on);
    // Null asks for the address; a page zeroes the fields it does not fill.
    RequestResult sendNetLinkAddress(const QX_IP_ADDRESS_STRUCT* address);
    RequestResult setComDataMonitor(bool on);
    RequestResult deleteStaticFile(unsigned int index);
    RequestResult setRadioChannelFreq(int channel, double mhz, Channel_Space space);
    RequestResult setRadioChannelType(int channel, Rdo_Channel_Type type);
    using RadioChannelWrite = Varnok::RadioChannelWrite;  // settings_writes.h
    // Each channel's frequency, then its use where it has one, in the order given: one request.
    RequestResult setRadioChannels(const std::vector<RadioChannelWrite>& channels,
                                   Channel_Space space);
    RequestResult setRadioChannel0Enabled(bool on);
    RequestResult sendRadioPowerOn(bool on);
    // The radio switched on or off and its power status asked, as one request.
    RequestResult switchRadioPower(bool on);
    RequestResult sendModemWorkMode(unsigned short mode);
    RequestResult sendCsdParams(const QX_MODEM_CSD_PARA_STRUCT* params);

    // true: pass-through to the main board (mode 1); false: back to the receiver.
    void sendQxMdl(bool on);
    RequestResult setSatelliteChannelStatus(SatelliteChannelBytes bytes);
    RequestResult queryModemDialStatus();
    // The dial status alone, never switching the modem on (the Wi-Fi tab's poll).
    RequestResult sendModemDialStatusQuery();
    RequestResult queryStaticStatus();
    RequestResult queryRadioModuleType();
    RequestResult queryRadioProtocol();
    // The old protocol's base configuration as the last category-2 answer or startBase left it.
    Base_Config baseConfig() const { return cache_.baseConfig; }
    RequestResult startBase(Base_Config config);
    void setConnectionParams(int kind, unsigned char port, int baud, SocketTarget target);

    RequestResult disconnectNetLink();
    RequestResult queryBasePosDifference();
    // False when nothing was sent (no session, or the new protocol's list not read yet).
    bool setBasePosDifference(double value);
    // The base-position difference and, with a value, the auto-base distance, as one request.
    // None when there is nothing to send it in (the new protocol's list not read yet).
    std::optional<RequestResult> setBaseDistance(double difference,
                                                 std::optional<unsigned short> autoBaseDistance);
    RequestResult queryDataLinkMode();
    RequestResult queryNetLinkStatus();
    RequestResult queryRadioBaudrates();
    RequestResult queryRadioChannelSpacing();
    RequestResult startStaticRecord();
    RequestResult stopStaticRecord();
    // Starts (on) or stops the static recording, then asks its status, as one request.
    RequestResult switchStaticRecord(bool on);
    RequestResult queryNmeaOutputConfigs();
    RequestResult queryDeviceInfo();
    RequestResult queryFileRecordSettings();
    RequestResult queryRtkSettings();
    RequestResult queryModemSettings();
    RequestResult queryNetLinkSettings();
    RequestResult queryRadioSettings();

    // ---- Sets. The forms taking a record of items (settings_writes.h) leave out every item
    // without a value: one never read, read cut, or that no editor holds is not written. The
    // positional forms keep their old arguments and forward to them.
    RequestResult setRtkSettings(unsigned int output, unsigned int startType, unsigned int port,
                                 unsigned int format, unsigned int mask, GNSS_FRQ rate);
    // Taken whole or refused whole.
    RequestResult setRtkSettings(const RtkWrite& items);
    RequestResult setFileRecordSettings(unsigned int mode, unsigned int session,
                                        unsigned int interval, unsigned int mask, bool autoOpen);
    RequestResult setStaticSettings(unsigned int mode, unsigned int session, unsigned int interval,
                                    unsigned int mask, Static_Point* point);
    // The records as given, whole; the login kind is the one read with the login record.
    RequestResult setGprsSettings(int workMode, int baseIdLength, WirelessInfo info, int autoLogin,
                                  cors_info cors);
    using GprsEdits = Varnok::GprsEdits;  // settings_writes.h, which says what goes out
    static constexpr int kLoginTextChars = Varnok::kLoginTextChars;
    // None (the failure announced, nothing sent) when the edits cannot go out as they are.
    std::optional<RequestResult> setGprsSettings(const GprsEdits& edits);
    RequestResult setRadioSettings(Rdo_Mdl mode, double mhz, Radio_Power power, Radio_Baudrate baud,
                                   Rdo_Sensitv sensitivity, Channel_Space space, bool fec,
                                   Radio_Callsign callsign);
    RequestResult setRadioSettings(const RadioWrite& items);
    // The mode is taken but not sent. A null record is left out.
    RequestResult setWifiSettings(int mode, const QX_WIFI_PARA_AP_STRUCT* params, bool autoOpen,
                                  bool apply, int share, int shareAuto);
    // Nothing unless apply (and taken: with the power off there is nothing to send); the share
    // items only where the receiver answered for sharing. Nothing built otherwise is
    // NothingSent.
    RequestResult setWifiSettings(int mode, const std::optional<QX_WIFI_PARA_AP_STRUCT>& params,
                                  std::optional<bool> autoOpen, bool apply,
                                  std::optional<bool> share, std::optional<bool> shareAuto);
    RequestResult queryWifiSettings();
    // A null record is left out.
    RequestResult setModemSettings(const QX_MODEM_DIAL_PARA_STRUCT* params, bool autoPower,
                                   bool autoDial, unsigned short bandMode);
    using ModemDial = Varnok::ModemDial;  // settings_writes.h
    RequestResult setModemSettings(const ModemWrite& items);
    // The records as given, whole; a null record is left out.
    RequestResult setNetLinkSettings(const unsigned short* serverType,
                                     const QX_IP_ADDRESS_STRUCT* address,
                                     const QX_CORS_DATA_SOURCE_STRUCT* source,
                                     const QX_ACCOUNT_STRUCT* account, int autoOpen);
    using NetLinkEdits = Varnok::NetLinkEdits;  // settings_writes.h, which says what goes out
    // None (the failure announced, nothing sent) when the edits cannot go out as they are.
    std::optional<RequestResult> setNetLinkSettings(const NetLinkEdits& edits);
    // A protocol below 0, a stepper, air baud or power of all ones, a sensitivity of -1 or a
    // null call sign is left out.
    RequestResult setRadioLinkSettings(int protocol, double mhz, bool autoPower,
                                       unsigned int stepper, unsigned int airBaud,
                                       unsigned int power, bool fec, int sensitivity,
                                       const QX_RADIO_CALLSIGN_STRUCT* callsign);
    RequestResult setRadioLinkSettings(const RadioLinkWrite& items);
    // None (the failure announced, nothing sent) when the base set cannot go out as it is.
    std::optional<RequestResult> sendRtkSettings(const RtkParamsWrite& items);
    std::optional<RequestResult> sendRtkSettings(int startMode, QX_GNSS_DIFF_TYPE_ENUM diffType,
                                                 std::optional<int> comBaud, unsigned int elevMask,
                                                 int pdopMask, double latitude, double longitude,
                                                 double height, const std::map<int, bool>& outputs);

    // ---- Base position list.
    RequestResult queryBasePositionList();
    // Each is one request; none when there was nothing to send (new protocol: the list not
    // read yet, no such row, or the list full), which the hub's failure message says.
    std::optional<RequestResult> clearBasePositionList();
    std::optional<RequestResult> removeBasePosition(int index);
    std::optional<RequestResult> addBasePosition(double latitude, double longitude, double height);
    std::vector<BasePosition> basePositionList() const { return basePositions_.display(); }
    void basePositionList(std::vector<BasePosition>& out) const { out = basePositions_.display(); }
    double basePosDifference() const { return basePositions_.difference(); }

    // ---- NMEA and position output.
    using NmeaOutputEntry = Varnok::NmeaOutputEntry;  // request_builder.h
    std::optional<RequestResult> setNmeaOutput(std::vector<_set_nmea>& list, bool keep,
                                               int selector);
    // The sentences' rates, then the serial port's baud rate (as setComBaudrate), as one
    // request; either is left out when it has no value. None, with the failure announced, when
    // a new-protocol receiver's rates name no output (selector 1 cable, 2 Bluetooth, 3 both).
    std::optional<RequestResult> setNmeaOutput(
        const std::optional<std::vector<NmeaOutputEntry>>& list, bool keep, int selector,
        std::optional<int> comBaud);
    RequestResult startPositionOutput();
    RequestResult stopPositionOutput();
    void nmeaOutputConfigs(NMEAConfigList& out) const { out = cache_.nmeaConfigs; }
    // One per entry of nmeaOutputConfigs' list: its rate code as the receiver sent it.
    std::vector<int> nmeaOutputRateCodes() const { return cache_.nmeaRateCodes; }

    // ---- Radio channel lists.
    RequestResult queryRadioChannelList(bool withSpacing, bool withTypes);
    // A new-protocol receiver's radio module type and channel lists, as one request.
    RequestResult queryRadioChannelTables();
    // The old receiver tells its radio's type and capabilities with the modem version.
    RequestResult queryRadioInfo();
    std::vector<int> channelTypes() const { return cache_.channelTypes; }
    void channelTypes(std::vector<int>& out) const { out = cache_.channelTypes; }
    std::vector<double> channelFreqs() const { return cache_.channelFreqs; }
    void channelFreqs(std::vector<double>& out) const { out = cache_.channelFreqs; }

    // ---- Option lists (names with their codes, in display order).
    void outputRateNames(QStringList& names, QList<int>& codes) const;
    // An NMEA rate code no item carries that an old-protocol Set refuses: the main board's
    // log has no interval for it.
    bool nmeaRateRefused(int code) const;
    void nmeaSentenceNames(QStringList& names, QList<int>& codes) const;
    // Appends.
    void serverModeNames(QStringList& names, QList<int>& codes) const;
    void rtkRateNames(QStringList& names, QList<int>& codes) const;
    void diffFormatNames(QStringList& names, QList<int>& codes) const;
    void staticRateNames(QStringList& names, QList<int>& codes) const;

    // ---- Code tables and the source table's text: the statics of code_tables.h.
    RadioFreqRange radioFreqRange() const;
    void radioFreqRange(double& lower, double& upper, double& step) const;
    QX_DATA_CONFIG_LIST ioConfigs() const { return cache_.ioConfigs; }
    void ioConfigs(QX_DATA_CONFIG_LIST& out) const { out = cache_.ioConfigs; }
    // That IO's own list; true when it came since the IO's last query (and connect).
    bool ioConfigs(int ioId, QX_DATA_CONFIG_LIST& out) const;

    // ---- Static data files of an old-protocol receiver (category 8).
    // Empties the list and asks for the directory; staticFileDir() announces the list.
    void queryStaticFileDir();
    std::vector<StaticFileRecord> staticFileList() const { return staticFiles_; }
    void staticFileList(std::vector<StaticFileRecord>& out) const { out = staticFiles_; }
    // Opens the local file (UTF-8 path; appended to), writes the header with the date text and
    // asks for the file; false, with nothing sent, when the file cannot be opened. The pieces
    // are announced by staticFileLength(int), the end by staticFileData().
    bool openStaticFileDownload(std::uint32_t file, const char* localPath, const char* dateText);
    const StaticFileDownload& staticFileState() const { return staticDownload_; }
    void writeStaticFile(const void* bytes, std::size_t count);
    void closeStaticFile();
    QString staticAntennaType() const;
    // ---- NTRIP source table (source_table.cpp).
    // Forgets the collected text and asks the receiver to fetch its caster's table; the
    // answer is sourceTable().
    void querySourceTable();
    // New-protocol receivers: the caster address and the source-list query as one request.
    RequestResult querySourceTableAt(const QX_IP_ADDRESS_STRUCT& address);
    bool hasSourceTableHeader() const;
    bool hasSourceTableEnd() const;
    // The mount points of the collected text, which is left holding its last record: a second
    // call finds none.
    QList<QString> sourceTableRecords();
    // ---- Static point: the cached point joined with the cached static antenna type.
    StaticPointSettings staticPointSettings() const;
    // The four recording settings, then the point, then its antenna code.
    RequestResult setStaticSettings(unsigned int mode, unsigned int session, unsigned int interval,
                                    unsigned int mask, const StaticPointSettings& point);

    // Decodes the cached device record: channel switches, firmware capabilities, board type.
    void applyDeviceInfo();
    // Capability flags from the cached firmware text of the connected receiver family.
    void parseFirmwareVersion();

    // The session's callbacks: run on its threads, copy out and hand over only.
    static void onReceiverData(Msg_Type category, std::uint32_t id, const void* user);
    static void onReceiverStatus(bool changed, const void* user);
    // The session's lost-link notification, on its read thread: hands over only.
    static void onReceiverLinkLost(void* user);

public slots:
    void onTryToConnectTimeOut();

private:
    friend struct DeviceAnswersAccess;
    friend class DeviceManagerTestAccess;

    DeviceManager();

    // Runs calls on the session as one request; what became of it.
    RequestResult request(const std::function<void(ReceiverSession*)>& calls) override;
    // The rest of what a request builder reaches (RequestDesk).
    ReceiverSession* session() override { return receiver_.get(); }
    DeviceCache& cache() override { return cache_; }
    BasePositionList& basePositions() override { return basePositions_; }
    void forgetIoLists(int ioId) override;
    void recreateReceiver();
    bool openPort(int kind, unsigned char port, int baud, const SocketBlock& block, int sockPort);
    void sendFirstQueries();
    bool finishConnect(bool opened);
    void onOpened(std::uint64_t attempt, bool opened);
    void retryWithNextBaudrate();
    void setWorkingStatus(int status) { workingStatus_ = status; }
    void markFirstAnswer();
    // On the GUI thread: the link of that session generation is gone.
    void onLinkLost(std::uint64_t generation);
    // Applies the handed-over records of the current session in order; older ones are dropped.
    void applyAnswers();
    void handOver(AnswerRecord record);
    // The session the callbacks may read from, and its generation.
    ReceiverSession* liveSession() const { return liveSession_.load(std::memory_order_acquire); }
    // set_watch.cpp: the sets among a request's commands, and the connection's own serial port
    // direction, wait for their statuses; a typed base position is held until answered.
    void watchSets(const std::vector<_STR_CMD>& commands);
    void watchConnectionSets();
    void holdBaseSet(const QX_GNSS_BASE_SET_STRUCT& typed);
    // Refused, or at the next Set unanswered by a receiver that answers sets: back to the cache
    // as it was.
    void settleBaseSet(bool refused = false);
    void takeIoList(const QX_DATA_CONFIG_LIST& list) { ioLists_.take(list); }
};

}  // namespace Varnok
