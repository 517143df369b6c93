#pragma once

// What the answer tables of every category share: the byte copies between the session's
// thread and the GUI thread, and the members of DeviceManager that the rows reach.
#include <cstring>
#include <type_traits>

#include "device_answers.h"
#include "device_manager.h"
#include "device_observer.h"
#include "radio_config.h"

namespace Varnok {

// The response status a set is answered with. It comes in the category of the set's group, so
// every category of the new protocol's replies has this row first.
AnswerRow responseStatusRow();

template <class T>
void putBytes(CopiedBytes& out, const T& value) {
    static_assert(std::is_trivially_copyable<T>::value, "copied records are plain bytes");
    out.resize(sizeof(T));
    std::memcpy(out.data(), &value, sizeof(T));
}

// The value, or a zero one when the bytes are not of its size.
template <class T>
T takeBytes(const CopiedBytes& in) {
    T value{};
    if (in.size() == sizeof(T)) {
        std::memcpy(&value, in.data(), sizeof(T));
    }
    return value;
}

// A getter that fills a record passed by reference, copied whole.
template <class T, void (ReceiverSession::*Get)(T&)>
void copyRecord(ReceiverSession& s, CopiedBytes& out) {
    T value{};
    (s.*Get)(value);
    putBytes(out, value);
}

// A getter that returns its value.
template <class T, T (ReceiverSession::*Get)()>
void copyResult(ReceiverSession& s, CopiedBytes& out) {
    putBytes(out, (s.*Get)());
}

// A record with the lengths its texts had as sent, read together on the session's thread.
template <class T>
struct WithLengths {
    T record;
    Text_Lengths lengths;
};

template <class T, void (ReceiverSession::*Get)(T&)>
void copyWithLengths(ReceiverSession& s, CopiedBytes& out) {
    WithLengths<T> a{};
    (s.*Get)(a.record);
    s.Get_Text_Lengths(a.lengths);
    putBytes(out, a);
}

// Members of DeviceManager reached by the rows (friend of DeviceManager). Every store an
// answer writes is reached here, and forgetReceiver forgets each one.
struct DeviceAnswersAccess {
    // A new connection starts from nothing of the last receiver: what it reported is gone, in
    // the manager and in RadioConfig (whose capabilities come back with the next module type).
    static void forgetReceiver(DeviceManager& m);
    static DeviceCache& cache(DeviceManager& m) { return m.cache_; }
    static BasePositionList& basePositions(DeviceManager& m) { return m.basePositions_; }
    static SourceListCollector& sourceList(DeviceManager& m) { return m.sourceList_; }
    static StaticFileDirectory& staticDirectory(DeviceManager& m) { return m.staticDirectory_; }
    static std::vector<StaticFileRecord>& staticFiles(DeviceManager& m) { return m.staticFiles_; }
    static StaticFileDownload& staticDownload(DeviceManager& m) { return m.staticDownload_; }
    static std::string& staticAntennaType(DeviceManager& m) { return m.staticAntennaType_; }
    static ReceiverSession* session(DeviceManager& m) { return m.receiver_.get(); }
    static int workingStatus(const DeviceManager& m) { return m.workingStatus_; }
    static void setWorkingStatus(DeviceManager& m, int s) { m.workingStatus_ = s; }
    static void markFirstAnswer(DeviceManager& m) { m.markFirstAnswer(); }
    static void setWifiShareAnswered(DeviceManager& m) { m.wifiShareAnswered_ = true; }
    static void takeIoList(DeviceManager& m, const QX_DATA_CONFIG_LIST& l) { m.takeIoList(l); }
    static void connectedAfterFirstAnswer(DeviceManager& m) {
        if (m.workingStatus_ == 2) {
            m.workingStatus_ = 4;
            m.announce(HubEvent::WorkingStatus);
        }
    }
    static void boardChanged(DeviceManager& m) {
        if (m.workingStatus_ == 3 && m.receiver_) {
            m.receiver_->Send_Gprs_Version();
            m.receiver_->Set_Gnss_PosFrq(GNSS_FRQ_3);
        }
    }
};

// The apply steps that only write one cache field.
template <class T, auto Field>
bool store(DeviceManager& m, const CopiedBytes& in) {
    DeviceAnswersAccess::cache(m).*Field = takeBytes<T>(in);
    return true;
}

// A record a Set starts from: stored, and marked as read in this connection.
template <class T, auto Field, bool DeviceCache::Read::*Flag>
bool storeRead(DeviceManager& m, const CopiedBytes& in) {
    DeviceCache& c = DeviceAnswersAccess::cache(m);
    c.*Field = takeBytes<T>(in);
    c.read.*Flag = true;
    return true;
}

// A byte where anything but 0 means on.
template <bool DeviceCache::*Field>
bool storeFlag(DeviceManager& m, const CopiedBytes& in) {
    DeviceAnswersAccess::cache(m).*Field = takeBytes<unsigned char>(in) != 0;
    return true;
}

// A byte where only 1 means on.
template <bool DeviceCache::*Field>
bool storeIsOne(DeviceManager& m, const CopiedBytes& in) {
    DeviceAnswersAccess::cache(m).*Field = takeBytes<unsigned char>(in) == 1;
    return true;
}

// ---- The one route of a reported value: the row names its store and its value signal; the
// answer is put in the store, its event announced, then the value as stored sent on the signal.
// Stores: put(m, value) writes the answer's value, get(m) reads it back.

template <class>
struct MemberOf;
template <class C, class T>
struct MemberOf<T C::*> {
    using type = T;
};

// A value of the device manager's cache.
template <auto Field>
struct InCache {
    using Value = typename MemberOf<decltype(Field)>::type;
    static void put(DeviceManager& m, Value v) { DeviceAnswersAccess::cache(m).*Field = v; }
    static Value get(DeviceManager& m) { return DeviceAnswersAccess::cache(m).*Field; }
};

// A record a Set starts from: stored, and marked as read in this connection.
template <auto Field, bool DeviceCache::Read::*Flag>
struct InCacheRead : InCache<Field> {
    using Value = typename InCache<Field>::Value;
    static void put(DeviceManager& m, Value v) {
        InCache<Field>::put(m, v);
        DeviceAnswersAccess::cache(m).read.*Flag = true;
    }
};

// An old radio's value: the folded value in the cache, sent on as the code the receiver gave,
// a code no list carries included (the codes row stores the codes first), or as folded when
// no code came with it.
template <auto Field, std::int32_t Radio_Codes::*Code>
struct InCacheAsSent : InCache<Field> {
    static int get(DeviceManager& m) {
        const std::int32_t code = DeviceAnswersAccess::cache(m).radioCodes.*Code;
        return code >= 0 ? code : InCache<Field>::get(m);
    }
};

// The base's distance from the point asked about: the position list keeps it (the new
// protocol's list record carries it).
struct InBasePositions {
    using Value = double;
    static void put(DeviceManager& m, double v) {
        DeviceAnswersAccess::basePositions(m).setDifferenceAnswer(v);
    }
    static double get(DeviceManager& m) {
        return DeviceAnswersAccess::basePositions(m).difference();
    }
};

template <class>
struct SetterOf;
template <class V>
struct SetterOf<void (RadioConfig::*)(V)> {
    using type = V;
};

// A new-protocol radio setting: RadioConfig holds it.
template <auto Set, auto Get>
struct InRadioConfig {
    using Value = typename SetterOf<decltype(Set)>::type;
    static void put(DeviceManager&, Value v) { (RadioConfig::instance().*Set)(v); }
    static auto get(DeviceManager&) { return (RadioConfig::instance().*Get)(); }
};

template <class>
struct SignalOf;
template <class V>
struct SignalOf<void (DeviceObserver::*)(V)> {
    using type = V;
};

// Sends what Store holds on the hub's Signal.
template <class Store, auto Signal>
void emitStored(DeviceManager& m) {
    using V = typename SignalOf<decltype(Signal)>::type;
    (DeviceObserver::instance()->*Signal)(static_cast<V>(Store::get(m)));
}

// The answer's value, read as the session's type T, put in Store.
template <class T, class Store>
bool putValue(DeviceManager& m, const CopiedBytes& in) {
    Store::put(m, static_cast<typename Store::Value>(takeBytes<T>(in)));
    return true;
}

// A row whose value goes by the one route: T is the type the copy writes.
template <class T, class Store, auto Signal>
constexpr AnswerRow valueRow(std::uint32_t bit, void (*copyOut)(ReceiverSession&, CopiedBytes&),
                             HubEvent event) {
    return {bit, copyOut, putValue<T, Store>, event, nullptr, emitStored<Store, Signal>};
}

// The same for a value its session getter returns.
template <class T, T (ReceiverSession::*Get)(), class Store, auto Signal>
constexpr AnswerRow resultRow(std::uint32_t bit, HubEvent event) {
    return valueRow<T, Store, Signal>(bit, copyResult<T, Get>, event);
}

// The same for a value its session getter fills.
template <class T, void (ReceiverSession::*Get)(T&), class Store, auto Signal>
constexpr AnswerRow recordRow(std::uint32_t bit, HubEvent event) {
    return valueRow<T, Store, Signal>(bit, copyRecord<T, Get>, event);
}

template <std::size_t N>
constexpr AnswerTable tableOf(const AnswerRow (&rows)[N]) {
    return AnswerTable{rows, N};
}

// A source-list piece (categories 2 and 6): the bytes the session holds, at most 4,096.
void copySourcePiece(ReceiverSession& s, CopiedBytes& out);
bool applySourcePiece(DeviceManager& m, const CopiedBytes& in);

// The position (categories 1 and 3): announced only with a solution.
void copyPosition(ReceiverSession& s, CopiedBytes& out);
bool applyPosition(DeviceManager& m, const CopiedBytes& in);

// The tables of the categories in their own files.
const AnswerTable& oldProtocolAnswers();
const AnswerTable& baseSettingsAnswers();
const AnswerTable& dataLinkAnswers();
const AnswerTable& surveyDataAnswers();

}  // namespace Varnok
