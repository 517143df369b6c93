#pragma once

// What the device manager holds between calls; device_manager.h gives its operations.

#include <QList>
#include <QString>
#include <QTimer>

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "base_position_list.h"
#include "connect_log.h"
#include "device_records.h"
#include "device_type.h"
#include "handover_queue.h"
#include "hub_event.h"
#include "io_config_lists.h"
#include "receiver_session.h"
#include "request_builder.h"
#include "set_confirmations.h"
#include "source_list_collector.h"
#include "static_files.h"

namespace Varnok {

// One answer copied out of the session on its own thread, applied later on the GUI thread.
struct AnswerRecord {
    std::uint64_t generation = 0;
    int category = 0;  // DeviceManager::kStatusCategory for the status callback
    std::uint32_t id = 0;
    // One entry per row of the category's table; empty for the rows whose bit was clear.
    std::vector<std::vector<unsigned char>> values;
};

struct DeviceManagerState {
    using SessionFactory =
        std::function<std::unique_ptr<ReceiverSession>(GNSS_MANUFACTURER, MAINBD_OEM_TYPE)>;
    using OpenRunner =
        std::function<bool(std::function<bool()> open, std::function<void(bool)> done)>;

    struct CapabilityFlags {
        bool a = false, b = false, c = false, d = false, e = false, g = false, h = false, i = false,
             k = false;
    };

    SessionFactory factory_;
    std::unique_ptr<ReceiverSession> receiver_;
    std::atomic<ReceiverSession*> liveSession_{nullptr};
    std::atomic<std::uint64_t> generation_{0};
    _CALLBACKS_RECEIVER callbacks_{};
    HandoverQueue<AnswerRecord> answers_;
    QTimer retryTimer_;
    OpenRunner openRunner_;
    bool opening_ = false;       // an open runs off the GUI thread
    std::uint64_t attempt_ = 0;  // a close while it runs makes it stale
    ConnectLog connectLog_;      // what the attempt leaves in the log
    bool retrying_ = false;      // connectDevice is the next rate of the same attempt

    int manufacturer_ = 0;
    DeviceType deviceType_ = DeviceType::SurveyRtk;
    // The requests of deviceType_'s protocol generation.
    const RequestBuilder* requests_ = &RequestBuilder::forDeviceType(DeviceType::SurveyRtk);
    int boardType_ = 0;
    int workingStatus_ = 0;
    int eventCode_ = toCode(HubEvent::Initial);
    int kind_ = 0;
    unsigned char port_ = 0;
    int baudRate_ = 9600;
    SocketBlock block_{};
    int sockPort_ = 0;
    bool autoBaud_ = false;
    QList<int> bauds_;
    bool retryArmed_ = false;
    bool firstAnswer_ = false;
    QString receiverId_;
    QString lastFailure_;

    bool firmwareFlag_ = false;
    CapabilityFlags flags_;
    bool newFirmwareFlag_ = false;
    bool wifiShareAnswered_ = false;

    BasePositionList basePositions_;
    SourceListCollector sourceList_;
    // Static data files: written on the GUI thread only, as the answers are applied.
    StaticFileDirectory staticDirectory_;
    std::vector<StaticFileRecord> staticFiles_;
    StaticFileDownload staticDownload_;
    std::string staticAntennaType_;

    IoConfigLists ioLists_;

    // The response statuses the new protocol's Sets wait for and the ticket of the last
    // request taken (0: none to confirm).
    SetConfirmations setStatuses_;
    int requestDepth_ = 0;
    // A typed base position the receiver has not answered yet, and what the cache held before.
    struct PendingBase {
        unsigned ticket = 0;
        QX_GNSS_BASE_SET_STRUCT typed{};
        QX_GNSS_BASE_SET_STRUCT before{};
    };
    std::optional<PendingBase> pendingBase_;
    unsigned lastSet_ = 0;
    // The last Set no page watches yet: dropped at the next request.
    unsigned unclaimedSet_ = 0;
};

}  // namespace Varnok
