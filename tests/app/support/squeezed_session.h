// A landed session whose command queue a test can squeeze: with room for n operations, a
// request that makes more than n is refused whole by the session itself (its own refusal path
// and count), so a page sees a full queue exactly as in the field. Room 0 refuses every
// request; a request split in two shows as its first part going out while the whole would not.
#pragma once

#include <atomic>
#include <cstring>
#include <type_traits>
#include <memory>
#include <utility>
#include <vector>

#include "receiver_session.h"

namespace varnok_test {

// What the test turns: the room (negative: the session's own), and the most operations one
// request made since the last reset (to learn a press's size).
struct QueueSqueeze {
    std::atomic<int> room{-1};
    std::atomic<int> largest{0};
};

class SqueezedSession final : public Varnok::ReceiverSession {
public:
    SqueezedSession(std::unique_ptr<Varnok::ReceiverSession> inner,
                    std::shared_ptr<QueueSqueeze> squeeze)
        : inner_(std::move(inner)), squeeze_(std::move(squeeze)) {}

    bool setReceiverType(GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE boardType) override {
        return inner_->setReceiverType(maker, boardType);
    }
    void RegisterCbs_Receiver(const _CALLBACKS_RECEIVER* callbacks, const void* user) override {
        inner_->RegisterCbs_Receiver(callbacks, user);
    }
    void RegisterCb_LinkLost(Brevan2011::BVDevice::EmGnss_Receiver::LinkLostCallback callback,
                             void* user) override {
        inner_->RegisterCb_LinkLost(callback, user);
    }
    std::uint64_t Refused_Requests() override { return inner_->Refused_Requests(); }
    std::uint64_t Unwritten_Commands() override { return inner_->Unwritten_Commands(); }
    bool Wait_Written(unsigned long maxMs) override { return inner_->Wait_Written(maxMs); }
    bool Wait_Room(unsigned int n, unsigned long maxMs) override {
        const int room = squeeze_->room.load();
        if (room >= 0 && static_cast<int>(n) > room) {
            return false;  // a squeezed queue never makes that room
        }
        return inner_->Wait_Room(n, maxMs);
    }
    BatchResult Send_Batch(const std::function<void()>& calls) override {
        if (inBatch_) {
            calls();  // joins the batch running, as the session does
            return BatchResult::Queued;
        }
        return inner_->Send_Batch([&] {
            inBatch_ = true;
            made_ = 0;
            calls();
            inBatch_ = false;
            ended();
        });
    }
    bool Port_Open(PARAM_COM param) override { return inner_->Port_Open(param); }
    bool Port_Open(PARAM_BT param) override { return inner_->Port_Open(param); }
    bool Port_Open(PARAM_SOCK param) override { return inner_->Port_Open(param); }
    bool IsPortOpen() override { return inner_->IsPortOpen(); }
    bool Port_Close() override { return inner_->Port_Close(); }
    void ReSetGnsMd(MAINBD_OEM_TYPE boardType) override { inner_->ReSetGnsMd(boardType); }
    void Set_Gnss_ElevMask(unsigned int mask) override {
        operation([&] { inner_->Set_Gnss_ElevMask(mask); });
    }
    void Set_Com_Baudrate(QX_COM_BAUD_ENUM rate, QX_COM_PORT_ENUM port) override {
        operation([&] { inner_->Set_Com_Baudrate(rate, port); });
    }
    void Set_Com_Baudrate(Com_Baudrate rate) override {
        operation([&] { inner_->Set_Com_Baudrate(rate); });
    }

    // Send_QxMdl waits for its own command: it is never part of a batch, and never squeezed.
#define VARNOK_SQUEEZED_ROW(result, name, params, args)     \
    result name params override {                           \
        if (std::strcmp(#name, "Send_QxMdl") == 0) {        \
            return inner_->name args;                       \
        }                                                   \
        return squeezed([&] { return inner_->name args; }); \
    }
#define VARNOK_OP(result, name, params, args, builder, builderArgs) \
    VARNOK_SQUEEZED_ROW(result, name, params, args)
#define VARNOK_OPX(result, name, params, args) VARNOK_SQUEEZED_ROW(result, name, params, args)
#include "BVDevice/EmGnss_ReceiverOps.def"
#undef VARNOK_OP
#undef VARNOK_OPX
#undef VARNOK_SQUEEZED_ROW
#define VARNOK_GET(result, name, params, args, member, memberArgs) \
    result name params override {                                  \
        return inner_->name args;                                  \
    }
#include "BVDevice/EmGnss_ReceiverGetters.def"
#undef VARNOK_GET

private:
    template <class F>
    auto squeezed(F&& f) -> decltype(f()) {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            operation(f);
        } else {
            R out{};
            operation([&] { out = f(); });
            return out;
        }
    }
    // One operation: inside a batch it counts towards the batch; alone it is a request of its
    // own, squeezed the same way.
    template <class F>
    void operation(F&& forward) {
        if (inBatch_) {
            ++made_;
            forward();
            return;
        }
        if (squeeze_->room.load() < 0) {
            note(1);
            forward();
            return;
        }
        inner_->Send_Batch([&] {
            inBatch_ = true;
            made_ = 1;
            forward();
            inBatch_ = false;
            ended();
        });
    }
    // The batch's operations are all built: more than the room spoils it, so the session
    // refuses it whole and counts the refusal once.
    void ended() {
        note(made_);
        const int room = squeeze_->room.load();
        if (room >= 0 && made_ > room) {
            // More commands than the queue ever holds: the session refuses the batch whole.
            static const std::vector<unsigned char> tooLong(
                (Brevan2011::BVDevice::EmGnss_Receiver::kMaxPendingCommands + 1) *
                    sizeof(_STR_CMD::data),
                'q');
            inner_->SendCustomCommand(tooLong.data(), static_cast<unsigned int>(tooLong.size()), 0);
        }
    }
    void note(int made) {
        int seen = squeeze_->largest.load();
        while (made > seen && !squeeze_->largest.compare_exchange_weak(seen, made)) {
        }
    }

    std::unique_ptr<Varnok::ReceiverSession> inner_;
    std::shared_ptr<QueueSqueeze> squeeze_;
    bool inBatch_ = false;
    int made_ = 0;
};

}  // namespace varnok_test
