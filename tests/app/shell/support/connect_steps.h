#pragma once

#include <QCoreApplication>
#include <QThread>

#include <chrono>
#include <condition_variable>
#include <cstring>
#include <map>
#include <memory>
#include <mutex>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "BVComm/BluetoothBackend.h"
#include "receiver_session.h"

namespace varnok_test {

using namespace Varnok;

// The steps of a connect that can wait, seen from inside. Each step, on whatever thread the
// program runs it, notes whether that is the GUI thread and waits until the GUI thread's event
// loop has run a call posted from inside the step: a step run on the GUI thread, or while the
// GUI thread waits for it, never sees that call run. A step can be held at its end until the
// test lets it go, so a test sees what the GUI does while the step still runs.
class ConnectSteps {
public:
    // How long a step waits for the GUI thread, and a held step for its release.
    static constexpr std::chrono::seconds kPatience{15};

    // A step's span: begins when made, ends (held, if asked) when destroyed. A null
    // ConnectSteps watches nothing.
    class Span {
    public:
        Span(ConnectSteps* steps, std::string name) : steps_(steps), name_(std::move(name)) {
            if (steps_ != nullptr) {
                steps_->begin(name_);
            }
        }
        ~Span() {
            if (steps_ != nullptr) {
                steps_->end(name_);
            }
        }
        Span(const Span&) = delete;
        Span& operator=(const Span&) = delete;

    private:
        ConnectSteps* steps_;
        std::string name_;
    };

    // Any thread, as a step begins.
    void begin(const std::string& step) {
        if (QThread::currentThread() == QCoreApplication::instance()->thread()) {
            fault(step + ": ran on the GUI thread");
        } else {
            auto ran = std::make_shared<Latch>();
            QMetaObject::invokeMethod(
                QCoreApplication::instance(), [ran] { ran->open(); }, Qt::QueuedConnection);
            if (!ran->wait(kPatience)) {
                fault(step + ": the GUI thread ran no event for " + seconds() + " while it waited");
            }
        }
        std::lock_guard<std::mutex> lock(mutex_);
        ++begun_[step];
        changed_.notify_all();
    }
    // Any thread, as a step ends: a held step waits here for release().
    void end(const std::string& step) {
        std::unique_lock<std::mutex> lock(mutex_);
        if (held_.count(step) == 0) {
            return;
        }
        if (!changed_.wait_for(lock, kPatience, [&] { return held_.count(step) == 0; })) {
            faults_.push_back(step + ": held for " + seconds() + ", nothing let it go");
            held_.erase(step);
        }
    }

    // The test's side.
    void hold(const std::string& step) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.insert(step);
    }
    void release(const std::string& step) {
        std::lock_guard<std::mutex> lock(mutex_);
        held_.erase(step);
        changed_.notify_all();
    }
    int begun(const std::string& step) const {
        std::lock_guard<std::mutex> lock(mutex_);
        const auto it = begun_.find(step);
        return it == begun_.end() ? 0 : it->second;
    }
    // Every step begun so far, each once.
    std::set<std::string> seen() const {
        std::lock_guard<std::mutex> lock(mutex_);
        std::set<std::string> out;
        for (const auto& b : begun_) {
            out.insert(b.first);
        }
        return out;
    }
    void forget() {
        std::lock_guard<std::mutex> lock(mutex_);
        begun_.clear();
    }
    std::vector<std::string> faults() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return faults_;
    }

private:
    class Latch {
    public:
        void open() {
            std::lock_guard<std::mutex> lock(mutex_);
            open_ = true;
            opened_.notify_all();
        }
        bool wait(std::chrono::seconds bound) {
            std::unique_lock<std::mutex> lock(mutex_);
            return opened_.wait_for(lock, bound, [this] { return open_; });
        }

    private:
        std::mutex mutex_;
        std::condition_variable opened_;
        bool open_ = false;
    };

    static std::string seconds() { return std::to_string(kPatience.count()) + " s"; }
    void fault(const std::string& text) {
        std::lock_guard<std::mutex> lock(mutex_);
        faults_.push_back(text);
    }

    mutable std::mutex mutex_;
    std::condition_variable changed_;
    std::map<std::string, int> begun_;
    std::set<std::string> held_;
    std::vector<std::string> faults_;
};

// The step names the wrappers below report.
inline const char* const kPortOpenStep = "port open";
inline const char* const kPassThroughStep = "pass-through off";
inline const char* const kPairingStep = "pairing";
inline const char* const kPinStep = "PIN";
inline const char* const kBindingStep = "binding";

// A receiver session that passes every call to another and reports its port's opens and the
// pass-through switch as steps.
class SteppedSession final : public ReceiverSession {
public:
    SteppedSession(std::unique_ptr<ReceiverSession> inner, std::shared_ptr<ConnectSteps> steps)
        : inner_(std::move(inner)), steps_(std::move(steps)) {}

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
    bool Wait_Written(unsigned long maxMs) override { return inner_->Wait_Written(maxMs); }
    bool Wait_Room(unsigned int n, unsigned long maxMs) override {
        return inner_->Wait_Room(n, maxMs);
    }
    BatchResult Send_Batch(const std::function<void()>& calls) override {
        return inner_->Send_Batch(calls);
    }
    BatchResult Send_Batch_Built(const std::function<void()>& calls,
                                 std::vector<_STR_CMD>* queued) override {
        return inner_->Send_Batch_Built(calls, queued);
    }
    int Last_Built() override { return inner_->Last_Built(); }
    bool Port_Open(PARAM_COM param) override {
        ConnectSteps::Span span(steps_.get(), kPortOpenStep);
        return inner_->Port_Open(param);
    }
    bool Port_Open(PARAM_BT param) override {
        ConnectSteps::Span span(steps_.get(), kPortOpenStep);
        return inner_->Port_Open(param);
    }
    bool Port_Open(PARAM_SOCK param) override {
        ConnectSteps::Span span(steps_.get(), kPortOpenStep);
        return inner_->Port_Open(param);
    }
    bool IsPortOpen() override { return inner_->IsPortOpen(); }
    bool Port_Close() override { return inner_->Port_Close(); }
    void ReSetGnsMd(MAINBD_OEM_TYPE boardType) override { inner_->ReSetGnsMd(boardType); }
    void Set_Gnss_ElevMask(unsigned int mask) override { inner_->Set_Gnss_ElevMask(mask); }
    void Set_Com_Baudrate(QX_COM_BAUD_ENUM rate, QX_COM_PORT_ENUM port) override {
        inner_->Set_Com_Baudrate(rate, port);
    }
    void Set_Com_Baudrate(Com_Baudrate rate) override { inner_->Set_Com_Baudrate(rate); }

#define VARNOK_STEPPED_ROW(result, name, params, args)                                          \
    result name params override {                                                               \
        ConnectSteps::Span span(std::strcmp(#name, "Send_QxMdl") == 0 ? steps_.get() : nullptr, \
                                kPassThroughStep);                                              \
        return inner_->name args;                                                               \
    }
#define VARNOK_OP(result, name, params, args, builder, builderArgs) \
    VARNOK_STEPPED_ROW(result, name, params, args)
#define VARNOK_OPX(result, name, params, args) VARNOK_STEPPED_ROW(result, name, params, args)
#include "BVDevice/EmGnss_ReceiverOps.def"
#undef VARNOK_OP
#undef VARNOK_OPX
#define VARNOK_GET(result, name, params, args, member, memberArgs) \
    result name params override {                                  \
        return inner_->name args;                                  \
    }
#include "BVDevice/EmGnss_ReceiverGetters.def"
#undef VARNOK_GET
#undef VARNOK_STEPPED_ROW

private:
    std::unique_ptr<ReceiverSession> inner_;
    std::shared_ptr<ConnectSteps> steps_;
};

// A Bluetooth backend that passes every call to another and reports its pairings, their PIN
// requests and its bindings as steps.
class SteppedBackend final : public Brevan2011::BVComm::BluetoothBackend {
public:
    using AdapterState = Brevan2011::BVComm::BluetoothAdapterState;
    using Result = Brevan2011::BVComm::BluetoothLookupResult;

    SteppedBackend(std::unique_ptr<BluetoothBackend> inner, std::shared_ptr<ConnectSteps> steps)
        : inner_(std::move(inner)), steps_(std::move(steps)) {}

    AdapterState adapterState() override { return inner_->adapterState(); }
    int adapterCheck() override { return inner_->adapterCheck(); }
    int powerOn() override { return inner_->powerOn(); }
    int beginLookup() override { return inner_->beginLookup(); }
    int nextResult(Result& result) override { return inner_->nextResult(result); }
    void cancelLookup() override { inner_->cancelLookup(); }
    void endLookup() override { inner_->endLookup(); }
    int bind(unsigned int index, std::uint64_t address, std::uint8_t channel,
             const Brevan2011::BVComm::GUID& serviceClass) override {
        ConnectSteps::Span span(steps_.get(), kBindingStep);
        return inner_->bind(index, address, channel, serviceClass);
    }
    int release(unsigned int index) override { return inner_->release(index); }
    bool canBindTty() override { return inner_->canBindTty(); }
    void setSearchTime(int milliseconds) override { inner_->setSearchTime(milliseconds); }
    int pairedDevices(std::vector<Result>& devices) override {
        return inner_->pairedDevices(devices);
    }
    int pair(std::uint64_t address, const Brevan2011::BVComm::BluetoothPinRequest& pin) override {
        ConnectSteps::Span span(steps_.get(), kPairingStep);
        std::shared_ptr<ConnectSteps> steps = steps_;
        return inner_->pair(address, [pin, steps](const std::string& name, std::string& answer) {
            ConnectSteps::Span asked(steps.get(), kPinStep);
            return pin(name, answer);
        });
    }
    void cancelPairing(bool cancelled) override { inner_->cancelPairing(cancelled); }
    int forget(std::uint64_t address) override { return inner_->forget(address); }

private:
    std::unique_ptr<BluetoothBackend> inner_;
    std::shared_ptr<ConnectSteps> steps_;
};

}  // namespace varnok_test
