#pragma once

#include <functional>

#include "BVDevice/EmGnss_Receiver.h"

namespace Varnok {

using namespace Brevan2011::BVParse;
using Brevan2011::BVComm::PARAM_BT;
using Brevan2011::BVComm::PARAM_COM;
using Brevan2011::BVComm::PARAM_SOCK;

// What the device manager calls on a receiver session: every command operation and getter
// row of the session, plus its life-cycle members. The program talks to the landed session
// through ReceiverSessionAdapter; tests put a recording fake in its place.
class ReceiverSession {
public:
    virtual ~ReceiverSession() = default;

    virtual bool setReceiverType(GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE boardType) = 0;
    virtual void RegisterCbs_Receiver(const _CALLBACKS_RECEIVER* callbacks, const void* user) = 0;
    // The session's own notification of a lost link; a session that cannot lose one ignores it.
    virtual void RegisterCb_LinkLost(Brevan2011::BVDevice::EmGnss_Receiver::LinkLostCallback,
                                     void*) {}
    // The queue as the session sees it; a session without one refuses nothing and waits for
    // nothing.
    virtual std::uint64_t Refused_Requests() { return 0; }
    virtual std::uint64_t Unwritten_Commands() { return 0; }
    virtual bool Wait_Written(unsigned long /*maxMs*/) { return true; }
    virtual bool Wait_Room(unsigned int /*n*/, unsigned long /*maxMs*/) { return true; }
    using BatchResult = Brevan2011::BVDevice::EmGnss_Receiver::BatchResult;
    // Runs calls as one request, queued whole or not at all; a session without a queue runs
    // them and takes them all.
    virtual BatchResult Send_Batch(const std::function<void()>& calls) {
        calls();
        return BatchResult::Queued;
    }
    // The same, and when the batch is queued, its commands are copied to queued in the order
    // they go out (the sets among them wait for their statuses). A session that cannot tell
    // leaves it empty.
    virtual BatchResult Send_Batch_Built(const std::function<void()>& calls,
                                         std::vector<_STR_CMD>* /*queued*/) {
        return Send_Batch(calls);
    }
    // The commands the last operation made inside a batch built (0: it built nothing, so no
    // answer will come for it); -1 when the session cannot tell.
    virtual int Last_Built() { return -1; }
    virtual bool Port_Open(PARAM_COM param) = 0;
    virtual bool Port_Open(PARAM_BT param) = 0;
    virtual bool Port_Open(PARAM_SOCK param) = 0;
    virtual bool IsPortOpen() = 0;
    virtual bool Port_Close() = 0;
    virtual void ReSetGnsMd(MAINBD_OEM_TYPE boardType) = 0;
    virtual void Set_Gnss_ElevMask(unsigned int mask) = 0;
    virtual void Set_Com_Baudrate(QX_COM_BAUD_ENUM rate, QX_COM_PORT_ENUM port) = 0;
    virtual void Set_Com_Baudrate(Com_Baudrate rate) = 0;

#define VARNOK_OP(result, name, params, args, builder, builderArgs) virtual result name params = 0;
#define VARNOK_OPX(result, name, params, args) virtual result name params = 0;
#include "BVDevice/EmGnss_ReceiverOps.def"
#undef VARNOK_OP
#undef VARNOK_OPX

#define VARNOK_GET(result, name, params, args, member, memberArgs) virtual result name params = 0;
#include "BVDevice/EmGnss_ReceiverGetters.def"
#undef VARNOK_GET
};

// The landed session behind the seam.
class ReceiverSessionAdapter final : public ReceiverSession {
public:
    ReceiverSessionAdapter(GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE boardType)
        : receiver_(maker, boardType) {}

    bool setReceiverType(GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE boardType) override {
        return receiver_.setReceiverType(maker, boardType);
    }
    void RegisterCbs_Receiver(const _CALLBACKS_RECEIVER* callbacks, const void* user) override {
        receiver_.RegisterCbs_Receiver(callbacks, user);
    }
    void RegisterCb_LinkLost(Brevan2011::BVDevice::EmGnss_Receiver::LinkLostCallback callback,
                             void* user) override {
        receiver_.RegisterCb_LinkLost(callback, user);
    }
    std::uint64_t Refused_Requests() override { return receiver_.Refused_Requests(); }
    std::uint64_t Unwritten_Commands() override { return receiver_.Unwritten_Commands(); }
    bool Wait_Written(unsigned long maxMs) override { return receiver_.Wait_Written(maxMs); }
    bool Wait_Room(unsigned int n, unsigned long maxMs) override {
        return receiver_.Wait_Room(n, maxMs);
    }
    BatchResult Send_Batch(const std::function<void()>& calls) override {
        return receiver_.Send_Batch(calls);
    }
    BatchResult Send_Batch_Built(const std::function<void()>& calls,
                                 std::vector<_STR_CMD>* queued) override {
        return receiver_.Send_Batch(calls, queued);
    }
    int Last_Built() override { return lastBuilt_; }
    bool Port_Open(PARAM_COM param) override { return receiver_.Port_Open(param); }
    bool Port_Open(PARAM_BT param) override { return receiver_.Port_Open(param); }
    bool Port_Open(PARAM_SOCK param) override { return receiver_.Port_Open(param); }
    bool IsPortOpen() override { return receiver_.IsPortOpen(); }
    bool Port_Close() override { return receiver_.Port_Close(); }
    void ReSetGnsMd(MAINBD_OEM_TYPE boardType) override { receiver_.ReSetGnsMd(boardType); }
    void Set_Gnss_ElevMask(unsigned int mask) override {
        const Counted counted(*this);
        receiver_.Set_Gnss_ElevMask(mask);
    }
    void Set_Com_Baudrate(QX_COM_BAUD_ENUM rate, QX_COM_PORT_ENUM port) override {
        const Counted counted(*this);
        receiver_.Set_Com_Baudrate(rate, port);
    }
    void Set_Com_Baudrate(Com_Baudrate rate) override {
        const Counted counted(*this);
        receiver_.Set_Com_Baudrate(rate);
    }

#define VARNOK_OP(result, name, params, args, builder, builderArgs) \
    result name params override {                                   \
        const Counted counted(*this);                               \
        return receiver_.name args;                                 \
    }
#define VARNOK_OPX(result, name, params, args) \
    result name params override {              \
        const Counted counted(*this);          \
        return receiver_.name args;            \
    }
#include "BVDevice/EmGnss_ReceiverOps.def"
#undef VARNOK_OP
#undef VARNOK_OPX

#define VARNOK_GET(result, name, params, args, member, memberArgs) \
    result name params override {                                  \
        return receiver_.name args;                                \
    }
#include "BVDevice/EmGnss_ReceiverGetters.def"
#undef VARNOK_GET

private:
    // Counts what one operation adds to the batch running (outside a batch: 0).
    struct Counted {
        explicit Counted(ReceiverSessionAdapter& a)
            : a_(a), before_(a.receiver_.Batch_Commands()) {}
        ~Counted() { a_.lastBuilt_ = static_cast<int>(a_.receiver_.Batch_Commands() - before_); }
        Counted(const Counted&) = delete;
        Counted& operator=(const Counted&) = delete;
        ReceiverSessionAdapter& a_;
        std::size_t before_;
    };
    Brevan2011::BVDevice::EmGnss_Receiver receiver_;
    int lastBuilt_ = -1;
};

}  // namespace Varnok
