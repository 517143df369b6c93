// A landed session whose command queue a test can squeeze: the queue has room for n more
// operations, and every request it takes fills its share of that room until the test sets the
// room again (nothing drains meanwhile). A request that makes more than the room left is
// refused whole by the session itself (its own refusal path and count), so a page sees a full
// queue exactly as in the field. Room 0 refuses every request; with room for all but one of a
// press's operations, a press sent as one request is refused whole, and one split in two sends
// its first part while the second is refused.
#pragma once

#include <algorithm>
#include <atomic>
#include <cstring>
#include <memory>
#include <mutex>
#include <string>
#include <type_traits>
#include <utility>
#include <vector>

#include "receiver_session.h"

namespace varnok_test {

// What the test turns: the room left (negative: the session's own), and the operations the
// requests made since the last reset (to learn a press's size). A request made only of the
// page's own timer polls is neither counted nor squeezed: a poll that comes due while a press
// runs is no part of it.
struct QueueSqueeze {
    std::atomic<int> room{-1};
    std::atomic<int> total{0};
    std::atomic<int> requests{0};

    // The requests counted since the last reset, each as its operations' names ("+" between
    // them), a refused one marked: what a failure names.
    std::vector<std::string> made() {
        std::lock_guard<std::mutex> lock(mutex);
        return log;
    }
    void reset() {
        std::lock_guard<std::mutex> lock(mutex);
        total = 0;
        requests = 0;
        log.clear();
    }
    void record(const std::string& request) {
        std::lock_guard<std::mutex> lock(mutex);
        log.push_back(request);
    }

    void setPolls(std::vector<std::string> names) {
        std::lock_guard<std::mutex> lock(mutex);
        polls = std::move(names);
    }
    bool isPoll(const char* name) {
        std::lock_guard<std::mutex> lock(mutex);
        return std::find(polls.begin(), polls.end(), name) != polls.end();
    }
    // Takes made operations from the room left; false (nothing taken) when they do not fit.
    bool take(int made) {
        int left = room.load();
        while (left >= 0) {
            if (made > left) {
                return false;
            }
            if (room.compare_exchange_weak(left, left - made)) {
                return true;
            }
        }
        return true;
    }

private:
    std::mutex mutex;
    std::vector<std::string> polls;
    std::vector<std::string> log;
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
        return Send_Batch_Built(calls, nullptr);
    }
    BatchResult Send_Batch_Built(const std::function<void()>& calls,
                                 std::vector<_STR_CMD>* queued) override {
        if (inBatch_) {
            calls();  // joins the batch running, as the session does
            return BatchResult::Queued;
        }
        return inner_->Send_Batch_Built(
            [&] {
                inBatch_ = true;
                made_ = 0;
                names_.clear();
                onlyPolls_ = true;
                calls();
                inBatch_ = false;
                ended();
            },
            queued);
    }
    int Last_Built() override { return inner_->Last_Built(); }
    bool Port_Open(PARAM_COM param) override { return inner_->Port_Open(param); }
    bool Port_Open(PARAM_BT param) override { return inner_->Port_Open(param); }
    bool Port_Open(PARAM_SOCK param) override { return inner_->Port_Open(param); }
    bool IsPortOpen() override { return inner_->IsPortOpen(); }
    bool Port_Close() override { return inner_->Port_Close(); }
    void ReSetGnsMd(MAINBD_OEM_TYPE boardType) override { inner_->ReSetGnsMd(boardType); }
    void Set_Gnss_ElevMask(unsigned int mask) override {
        operation("Set_Gnss_ElevMask", [&] { inner_->Set_Gnss_ElevMask(mask); });
    }
    void Set_Com_Baudrate(QX_COM_BAUD_ENUM rate, QX_COM_PORT_ENUM port) override {
        operation("Set_Com_Baudrate", [&] { inner_->Set_Com_Baudrate(rate, port); });
    }
    void Set_Com_Baudrate(Com_Baudrate rate) override {
        operation("Set_Com_Baudrate", [&] { inner_->Set_Com_Baudrate(rate); });
    }

    // Send_QxMdl waits for its own command: it is never part of a batch, and never squeezed.
#define VARNOK_SQUEEZED_ROW(result, name, params, args)            \
    result name params override {                                  \
        if (std::strcmp(#name, "Send_QxMdl") == 0) {               \
            return inner_->name args;                              \
        }                                                          \
        return squeezed(#name, [&] { return inner_->name args; }); \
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
    auto squeezed(const char* name, F&& f) -> decltype(f()) {
        using R = decltype(f());
        if constexpr (std::is_void_v<R>) {
            operation(name, f);
        } else {
            R out{};
            operation(name, [&] { out = f(); });
            return out;
        }
    }
    // One operation: inside a batch it counts towards the batch; alone it is a request of its
    // own, squeezed the same way.
    template <class F>
    void operation(const char* name, F&& forward) {
        if (inBatch_) {
            ++made_;
            names_ += (names_.empty() ? "" : "+") + std::string(name);
            onlyPolls_ = onlyPolls_ && squeeze_->isPoll(name);
            forward();
            return;
        }
        if (squeeze_->room.load() < 0) {
            if (!squeeze_->isPoll(name)) {
                squeeze_->total += 1;
                ++squeeze_->requests;
                squeeze_->record(name);
            }
            forward();
            return;
        }
        inner_->Send_Batch([&] {
            inBatch_ = true;
            made_ = 1;
            names_ = name;
            onlyPolls_ = squeeze_->isPoll(name);
            forward();
            inBatch_ = false;
            ended();
        });
    }
    // The batch's operations are all built: more than the room left spoils it, so the session
    // refuses it whole and counts the refusal once; a batch that fits fills its share.
    void ended() {
        if (made_ == 0 || onlyPolls_) {
            return;
        }
        squeeze_->total += made_;
        ++squeeze_->requests;
        const bool fits = squeeze_->take(made_);
        squeeze_->record(fits ? names_ : names_ + " (refused)");
        if (!fits) {
            // More commands than the queue ever holds: the session refuses the batch whole.
            static const std::vector<unsigned char> tooLong(
                (Brevan2011::BVDevice::EmGnss_Receiver::kMaxPendingCommands + 1) *
                    sizeof(_STR_CMD::data),
                'q');
            inner_->SendCustomCommand(tooLong.data(), static_cast<unsigned int>(tooLong.size()), 0);
        }
    }

    std::unique_ptr<Varnok::ReceiverSession> inner_;
    std::shared_ptr<QueueSqueeze> squeeze_;
    bool inBatch_ = false;
    bool onlyPolls_ = false;
    std::string names_;
    int made_ = 0;
};

}  // namespace varnok_test
