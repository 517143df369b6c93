#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <type_traits>
#include <typeindex>
#include <utility>
#include <vector>

#include <gtest/gtest.h>

#include "BVParse/Em_Gnss.h"
#include "device_manager.h"
#include "receiver_session.h"

namespace varnok_test {

using namespace Varnok;

// What every fake session of one test writes ("Send_WIFI_Share(null)") and what it answers.
// Shared by the sessions a factory makes, so a test sees the whole run in order.
class FakeScript {
public:
    void record(std::string line) {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.push_back(std::move(line));
    }
    std::vector<std::string> lines() const {
        std::lock_guard<std::mutex> lock(mutex_);
        return lines_;
    }
    // The lines that start with prefix, in order.
    std::vector<std::string> linesStartingWith(const std::string& prefix) const {
        std::vector<std::string> out;
        for (const std::string& l : lines()) {
            if (l.compare(0, prefix.size(), prefix) == 0) {
                out.push_back(l);
            }
        }
        return out;
    }
    void clear() {
        std::lock_guard<std::mutex> lock(mutex_);
        lines_.clear();
    }

    // Scripts the row name with signature Sig (e.g. int() or void(DEVICE_STR&)).
    template <class Sig>
    void answer(const std::string& name, std::function<Sig> fn) {
        std::lock_guard<std::mutex> lock(mutex_);
        answers_[{name, std::type_index(typeid(Sig))}] =
            std::make_shared<std::function<Sig>>(std::move(fn));
    }
    template <class Sig>
    std::shared_ptr<std::function<Sig>> find(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        auto it = answers_.find({name, std::type_index(typeid(Sig))});
        if (it == answers_.end()) {
            return nullptr;
        }
        return std::static_pointer_cast<std::function<Sig>>(it->second);
    }

    // The operation of that name builds no command from now on (an item the protocol cannot
    // carry): it is not recorded and adds nothing to its batch.
    void buildsNothing(const std::string& name) {
        std::lock_guard<std::mutex> lock(mutex_);
        unbuildable_.push_back(name);
    }
    bool canBuild(const std::string& name) const {
        std::lock_guard<std::mutex> lock(mutex_);
        for (const std::string& n : unbuildable_) {
            if (n == name) {
                return false;
            }
        }
        return true;
    }

    // A full session queue: every request is refused whole, nothing of it recorded.
    std::atomic<bool> queueFull{false};
    std::atomic<std::uint64_t> refused{0};

private:
    mutable std::mutex mutex_;
    std::vector<std::string> unbuildable_;
    std::vector<std::string> lines_;
    std::map<std::pair<std::string, std::type_index>, std::shared_ptr<void>> answers_;
};

// A request the test expects the session to take.
inline void taken(Varnok::RequestResult r) {
    EXPECT_EQ(r, Varnok::RequestResult::Accepted);
}
inline void taken(const std::optional<Varnok::RequestResult>& r) {
    EXPECT_EQ(r, std::optional<Varnok::RequestResult>(Varnok::RequestResult::Accepted));
}
// A request that built nothing: neither taken nor refused by the queue.
inline void nothingSent(Varnok::RequestResult r) {
    EXPECT_EQ(r, Varnok::RequestResult::NothingSent);
}
inline void nothingSent(const std::optional<Varnok::RequestResult>& r) {
    EXPECT_EQ(r, std::optional<Varnok::RequestResult>(Varnok::RequestResult::NothingSent));
}

// ---- How the fake prints an argument.
inline std::string fakeArg(bool v) {
    return v ? "true" : "false";
}
inline std::string fakeArg(const char* v) {
    return v ? "\"" + std::string(v) + "\"" : "null";
}
inline std::string fakeArg(char* v) {
    return fakeArg(static_cast<const char*>(v));
}
template <class T>
std::string fakeArg(const T& v) {
    using U = std::decay_t<T>;
    if constexpr (std::is_pointer_v<U>) {
        using P = std::remove_cv_t<std::remove_pointer_t<U>>;
        if (!v) {
            return "null";
        }
        if constexpr (std::is_arithmetic_v<P> || std::is_enum_v<P>) {
            return "&" + fakeArg(*v);
        } else {
            return "&{}";
        }
    } else if constexpr (std::is_enum_v<U>) {
        return std::to_string(static_cast<long long>(v));
    } else if constexpr (std::is_floating_point_v<U>) {
        std::ostringstream s;
        s << v;
        return s.str();
    } else if constexpr (std::is_arithmetic_v<U>) {
        return std::to_string(static_cast<long long>(v));
    } else {
        return "{}";
    }
}
inline std::string fakeArgs() {
    return std::string();
}
template <class First, class... Rest>
std::string fakeArgs(const First& first, const Rest&... rest) {
    std::string out = fakeArg(first);
    ((out += ", " + fakeArg(rest)), ...);
    return out;
}

template <class T>
T fakeDefault() {
    if constexpr (!std::is_void_v<T>) {
        return T{};
    }
}

// The recording fake session: logs each call as text, returns the scripted answers (0, false,
// null and untouched out-parameters when none) and fires the registered callbacks on whatever
// thread calls fireData or fireStatus.
class FakeSession : public ReceiverSession {
public:
    FakeSession(std::shared_ptr<FakeScript> script, GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE board)
        : script_(std::move(script)), gnss_(std::make_unique<Em_Gnss>(maker, board)) {
        script_->record("session(" + fakeArgs(maker, board) + ")");
    }
    ~FakeSession() override { script_->record("~session()"); }

    void fireData(int category, std::uint32_t id) {
        const _CALLBACKS_RECEIVER* cbs = callbacks_;
        if (cbs && cbs->Data_Callback) {
            cbs->Data_Callback(static_cast<Msg_Type>(category), id, nullptr);
        }
    }
    void fireStatus(bool changed) {
        const _CALLBACKS_RECEIVER* cbs = callbacks_;
        if (cbs && cbs->Status_Callback) {
            cbs->Status_Callback(changed, nullptr);
        }
    }
    bool hasCallbacks() const { return callbacks_ != nullptr; }

    bool setReceiverType(GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE board) override {
        script_->record("setReceiverType(" + fakeArgs(maker, board) + ")");
        gnss_ = std::make_unique<Em_Gnss>(maker, board);
        return true;
    }
    void RegisterCbs_Receiver(const _CALLBACKS_RECEIVER* callbacks, const void* user) override {
        script_->record("RegisterCbs_Receiver(" + fakeArg(user) + ")");
        callbacks_ = callbacks;
    }
    bool Port_Open(PARAM_COM p) override { return open("com " + fakeArgs(p.port, p.baud)); }
    bool Port_Open(PARAM_BT p) override { return open("bt " + fakeArgs(p.port, p.baud)); }
    bool Port_Open(PARAM_SOCK p) override {
        const auto* a = reinterpret_cast<const unsigned char*>(&p.address);
        std::ostringstream s;
        s << "sock " << int(a[0]) << '.' << int(a[1]) << '.' << int(a[2]) << '.' << int(a[3]) << ':'
          << p.port << ' ' << int(p.reserved);
        return open(s.str());
    }
    bool IsPortOpen() override { return open_; }
    // A full queue refuses a batch whole: as the session does, its calls run (the commands are
    // built) but none goes out, so none is recorded or answered, and the refusal counts as the
    // session counts it. Set by script->queueFull, or per batch by a scripted "Send_Batch"
    // (bool()) answering whether the queue takes it. A batch inside a batch joins it. A batch
    // that makes no operation is empty, as the session says.
    std::uint64_t Refused_Requests() override { return script_->refused.load(); }
    BatchResult Send_Batch(const std::function<void()>& calls) override {
        return Send_Batch_Built(calls, nullptr);
    }
    // The commands are those the protocol library builds for the calls, so the sets among
    // them carry their real command ids.
    BatchResult Send_Batch_Built(const std::function<void()>& calls,
                                 std::vector<_STR_CMD>* queued) override {
        if (inBatch_) {
            calls();
            return BatchResult::Queued;
        }
        const auto fn = script_->find<bool()>("Send_Batch");
        const bool refuse = script_->queueFull || (fn && !(*fn)());
        inBatch_ = true;
        dropping_ = refuse;
        built_ = 0;
        commands_.clear();
        calls();
        inBatch_ = false;
        dropping_ = false;
        if (built_ == 0) {
            return BatchResult::Empty;  // as the session: nothing to queue, nothing refused
        }
        if (refuse) {
            ++script_->refused;
            return BatchResult::Refused;
        }
        if (queued) {
            *queued = commands_;
        }
        return BatchResult::Queued;
    }
    int Last_Built() override { return lastBuilt_; }
    bool Port_Close() override {
        script_->record("Port_Close()");
        open_ = false;
        return true;
    }
    void ReSetGnsMd(MAINBD_OEM_TYPE board) override {
        script_->record("ReSetGnsMd(" + fakeArg(board) + ")");
    }
    void Set_Gnss_ElevMask(unsigned int mask) override {
        const unsigned char low = static_cast<unsigned char>(mask);
        build([&](auto* g,
                  std::vector<_STR_CMD>& cmds) -> decltype(g->Get_Cmd_Gnss_ElevMask(cmds, &low)) {
            return g->Get_Cmd_Gnss_ElevMask(cmds, &low);
        });
        ++built_;
        lastBuilt_ = 1;
        if (!dropping_) {
            script_->record("Set_Gnss_ElevMask(" + fakeArg(mask) + ")");
        }
    }
    void Set_Com_Baudrate(QX_COM_BAUD_ENUM rate, QX_COM_PORT_ENUM port) override {
        build([&](auto* g, std::vector<_STR_CMD>& cmds) -> decltype(g->Get_Cmd_Com_Baudrate(
                                                            cmds, &rate, port)) {
            return g->Get_Cmd_Com_Baudrate(cmds, &rate, port);
        });
        ++built_;
        lastBuilt_ = 1;
        if (!dropping_) {
            script_->record("Set_Com_Baudrate(" + fakeArgs(rate, port) + ")");
        }
    }
    void Set_Com_Baudrate(Com_Baudrate rate) override {
        // As the session: the old rate index as the new protocol's code, for the serial port.
        static constexpr int kCodes[] = {3, 5, 6, 8, 9};
        const int index = static_cast<int>(rate);
        const QX_COM_BAUD_ENUM code =
            static_cast<QX_COM_BAUD_ENUM>(index >= 0 && index < 5 ? kCodes[index] : 3);
        const QX_COM_PORT_ENUM port = static_cast<QX_COM_PORT_ENUM>(1);
        build([&](auto* g, std::vector<_STR_CMD>& cmds) -> decltype(g->Get_Cmd_Com_Baudrate(
                                                            cmds, &code, port)) {
            return g->Get_Cmd_Com_Baudrate(cmds, &code, port);
        });
        ++built_;
        lastBuilt_ = 1;
        if (!dropping_) {
            script_->record("Set_Com_Baudrate(" + fakeArg(rate) + ")");
        }
    }

#define VARNOK_FAKE_ROW(result, name, params, args, builds, pre) \
    result name params override {                                \
        pre if ((builds) != 0) {                                 \
            lastBuilt_ = script_->canBuild(#name) ? 1 : 0;       \
            built_ += lastBuilt_;                                \
            if (lastBuilt_ == 0) {                               \
                return fakeDefault<result>();                    \
            }                                                    \
        }                                                        \
        if (dropping_) {                                         \
            return fakeDefault<result>();                        \
        }                                                        \
        script_->record(#name "(" + fakeArgs args + ")");        \
        if (auto fn = script_->find<result params>(#name)) {     \
            return (*fn)args;                                    \
        }                                                        \
        return fakeDefault<result>();                            \
    }
#define VARNOK_FAKE_BUILD(name, builder, builderArgs)                                         \
    if (script_->canBuild(#name)) {                                                           \
        build([&](auto* g, std::vector<_STR_CMD>& cmds) -> decltype(g->builder builderArgs) { \
            return g->builder builderArgs;                                                    \
        });                                                                                   \
    }
#define VARNOK_OP(result, name, params, args, builder, builderArgs) \
    VARNOK_FAKE_ROW(result, name, params, args, 1, VARNOK_FAKE_BUILD(name, builder, builderArgs))
#define VARNOK_OPX(result, name, params, args) VARNOK_FAKE_ROW(result, name, params, args, 1, )
#include "BVDevice/EmGnss_ReceiverOps.def"
#undef VARNOK_OP
#undef VARNOK_OPX

#define VARNOK_GET(result, name, params, args, member, memberArgs) \
    VARNOK_FAKE_ROW(result, name, params, args, 0, )
#include "BVDevice/EmGnss_ReceiverGetters.def"
#undef VARNOK_GET
#undef VARNOK_FAKE_ROW
#undef VARNOK_FAKE_BUILD

private:
    // The protocol library's commands for one operation, kept for the batch running.
    template <class Build>
    void build(Build&& b) {
        if constexpr (std::is_invocable_v<Build, Em_Gnss*, std::vector<_STR_CMD>&>) {
            if (inBatch_ && !dropping_ && gnss_) {
                std::vector<_STR_CMD> cmds;
                b(gnss_.get(), cmds);
                commands_.insert(commands_.end(), cmds.begin(), cmds.end());
            }
        }
    }
    bool open(const std::string& what) {
        script_->record("Port_Open(" + what + ")");
        bool ok = true;
        if (auto fn = script_->find<bool(const std::string&)>("Port_Open")) {
            ok = (*fn)(what);
        }
        open_ = ok;
        return ok;
    }

    std::shared_ptr<FakeScript> script_;
    const _CALLBACKS_RECEIVER* callbacks_ = nullptr;
    bool open_ = false;
    bool inBatch_ = false;
    // The batch running is refused: its calls are built and dropped.
    bool dropping_ = false;
    // Operations the batch running made.
    unsigned built_ = 0;
    // Commands the last operation built.
    int lastBuilt_ = -1;
    std::unique_ptr<Em_Gnss> gnss_;
    // The protocol library's commands of the batch running.
    std::vector<_STR_CMD> commands_;
};

// A factory for DeviceManager that makes FakeSessions over one script and keeps the latest.
struct FakeFactory {
    std::shared_ptr<FakeScript> script = std::make_shared<FakeScript>();
    std::shared_ptr<FakeSession*> latest = std::make_shared<FakeSession*>(nullptr);

    DeviceManager::SessionFactory factory() const {
        auto s = script;
        auto l = latest;
        return [s, l](GNSS_MANUFACTURER maker, MAINBD_OEM_TYPE board) {
            auto session = std::make_unique<FakeSession>(s, maker, board);
            *l = session.get();
            return std::unique_ptr<ReceiverSession>(std::move(session));
        };
    }
    FakeSession* session() const { return *latest; }
};

}  // namespace varnok_test
