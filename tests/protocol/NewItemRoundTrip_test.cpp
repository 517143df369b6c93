// Every plain item of the new protocol, from its row in BVParse/Em_NewItems.def, through the
// facade: the builder sets it under its group's set code and queries it under the query code,
// the value travels in exactly the row's width, and the decoder takes the built bytes back so
// the getter returns what was sent. A row whose builder, getter, width or flag disagree with
// the wire fails here by name.
#include <gtest/gtest.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "BVParse/Em_Gnss.h"
#include "BVParse/Em_GnssProtocol.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemBoard.h"
#include "Em_OemNewData.h"
#include "Em_OemNewProtocol.h"
#include "support/NewWireHelpers.h"

using namespace Brevan2011::BVParse;

namespace {

// One expanded row of Em_NewItems.def: the item name used in failure messages, its wire tag, and
// the check generated for its API kind, which receives the row itself.
struct PlainRow {
    const char* name;
    uint16_t tag;
    std::function<void(const PlainRow&)> check;
};

// Value bytes that are all non-zero and all different in a short run, so a byte dropped,
// doubled or swapped shows.
template <typename T>
T Sample() {
    T v;
    auto* bytes = reinterpret_cast<unsigned char*>(&v);
    // Byte i is 0x41 plus i*7 mod 26, so the bytes run 0x41, 0x48, 0x4F, 0x56 and on; since 7 and
    // 26 share no factor, the first 26 bytes all differ.
    for (size_t i = 0; i < sizeof v; ++i) {
        bytes[i] = static_cast<unsigned char>(0x41 + (i * 7) % 26);
    }
    return v;
}

// Wraps a receiver built from maker 2 and MAINBD_NEWPROTOCOL, giving the checks its board's item
// decoder and update mask.
class NewReceiver {
public:
    NewReceiver() : gnss(GNSS_MNFCTR_VELTA, MAINBD_NEWPROTOCOL) {}

    Em_OemNewProtocol* Board() {
        // Null when the protocol's board is not an Em_OemNewProtocol; Feed and Raised then return
        // 0.
        return dynamic_cast<Em_OemNewProtocol*>(gnss.Get_Protocol()->Board());
    }
    // The item as the receiver's reply hands it on; 1 when decoded.
    int Feed(uint16_t tag, const std::vector<uint8_t>& value) {
        // Hands the value bytes straight to the board's item decoder, with no frame around them.
        Em_OemNewProtocol* board = Board();
        return board
                   ? board->Forward_NewItem(value.data(), tag, static_cast<uint32_t>(value.size()))
                   : 0;
    }
    // The checks expect this mask to equal the row's flag after a single Feed on a fresh receiver.
    uint32_t Raised() { return Board() ? Board()->NewData()->Update_Mask : 0; }

    Em_Gnss gnss;
};

// The one frame a builder made, with its operation and its item.
bool OneItem(const Cmd_List& cmds, const PlainRow& row, uint16_t operation, uint32_t commandId,
             std::vector<uint8_t>* value) {
    // The commands are parsed into frames by NewWire, and any parse error fails under the row's
    // name.
    std::vector<NewWire::Frame> frames;
    std::string error;
    if (!NewWire::ReadFrames(cmds, frames, &error)) {
        ADD_FAILURE() << row.name << ": " << error;
        return false;
    }
    // A builder must emit one frame of two items: the operation first and the row's item second.
    if (frames.size() != 1 || frames[0].items.size() != 2) {
        ADD_FAILURE() << row.name << ": not one frame of the operation and one item";
        return false;
    }
    EXPECT_EQ(frames[0].Operation(), operation) << row.name;
    // For set and query frames the command id must be the row's tag; query-only rows pass 0 or the
    // tag as commandId.
    EXPECT_EQ(frames[0].commandId, commandId) << row.name;
    EXPECT_EQ(frames[0].items[1].tag, row.tag) << row.name;
    *value = frames[0].items[1].value;
    return true;
}

// Sets value, checks the query with null, decodes the set bytes back; returns the set bytes.
template <typename T>
std::vector<uint8_t> SetAndQuery(NewReceiver& rx, const PlainRow& row,
                                 void (Em_Gnss::*build)(Cmd_List&, const T*), uint16_t setCode,
                                 uint32_t width, uint32_t flag, const T& value) {
    // Stays empty when the set frame is malformed, after that failure is reported.
    std::vector<uint8_t> sent;
    Cmd_List set;
    (rx.gnss.*build)(set, &value);
    if (!OneItem(set, row, setCode, row.tag, &sent)) {
        return sent;
    }
    // The set value must be exactly n bytes, the row's width.
    EXPECT_EQ(sent.size(), width) << row.name << " is not sent in its row's width";
    // The same builder with a null value makes the query, sent under the query code derived from
    // setCode and carrying no value.
    Cmd_List query;
    (rx.gnss.*build)(query, nullptr);
    std::vector<uint8_t> asked;
    if (OneItem(query, row, New_QueryCode(setCode), row.tag, &asked)) {
        EXPECT_TRUE(asked.empty()) << row.name << "'s query carries a value";
    }
    // Feeding the set bytes back must decode and raise exactly the row's flag.
    EXPECT_EQ(rx.Feed(row.tag, sent), 1) << row.name << " does not decode its own set bytes";
    EXPECT_EQ(rx.Raised(), flag) << row.name;
    return sent;
}

template <typename T, typename R>
void CheckNumber(const PlainRow& row, void (Em_Gnss::*build)(Cmd_List&, const T*),
                 R (Em_Gnss::*get)(), uint16_t setCode, uint32_t width, uint32_t flag, R dflt) {
    // The default is read from a separate receiver on the Novatel board, before anything is set.
    Em_Gnss other(GNSS_MNFCTR_VELTA, MAINBD_NOVATEL);
    EXPECT_EQ((other.*get)(), dflt) << row.name << "'s default";
    NewReceiver rx;
    const T value = Sample<T>();
    SetAndQuery(rx, row, build, setCode, width, flag, value);
    // The getter's type R may differ from the builder's T, as in NumberAs rows, so the sample is
    // cast to R before comparing.
    EXPECT_EQ((rx.gnss.*get)(), static_cast<R>(value)) << row.name << " does not read back";
}

template <typename T, typename E>
void CheckEnum(const PlainRow& row, void (Em_Gnss::*build)(Cmd_List&, const T*),
               void (Em_Gnss::*get)(E&), uint16_t setCode, uint32_t width, uint32_t flag) {
    NewReceiver rx;
    const T value = 1;  // a value every enumeration names
    SetAndQuery(rx, row, build, setCode, width, flag, value);
    // Starts at 0 so a read back value of 1 can only come from the decoder.
    E out = static_cast<E>(0);
    (rx.gnss.*get)(out);
    EXPECT_EQ(static_cast<T>(out), value) << row.name << " does not read back";
}

template <typename S>
void CheckRecord(const PlainRow& row, void (Em_Gnss::*build)(Cmd_List&, const S*),
                 void (Em_Gnss::*get)(S&), uint16_t setCode, uint32_t width, uint32_t flag) {
    NewReceiver rx;
    const std::vector<uint8_t> sent =
        SetAndQuery(rx, row, build, setCode, width, flag, Sample<S>());
    S out{};
    (rx.gnss.*get)(out);
    // Compared by building again from what was read and matching the hex of both sets, so the
    // check rests on wire bytes rather than on struct equality or padding.
    Cmd_List again;
    (rx.gnss.*build)(again, &out);
    std::vector<uint8_t> resent;
    if (OneItem(again, row, setCode, row.tag, &resent)) {
        EXPECT_EQ(NewWire::Hex(resent), NewWire::Hex(sent)) << row.name << " does not read back";
    }
}

// For query-only items the builder takes no value, and the reply's width is len rather than n.
template <typename S>
void CheckQuery(const PlainRow& row, void (Em_Gnss::*build)(Cmd_List&), void (Em_Gnss::*get)(S&),
                uint16_t setCode, uint32_t commandId, uint32_t len, uint32_t flag,
                std::function<bool(const Em_OemNewData&, const S&)> same) {
    NewReceiver rx;
    Cmd_List query;
    (rx.gnss.*build)(query);
    std::vector<uint8_t> asked;
    if (OneItem(query, row, New_QueryCode(setCode), commandId, &asked)) {
        EXPECT_TRUE(asked.empty()) << row.name << "'s query carries a value";
    }
    // The reply in the row's width: the last byte 1, the others 0 unless a record's.
    std::vector<uint8_t> reply(len, 0);
    // A reply of len bytes, all 0 but the last, which is 1; len 4 gives 00 00 00 01.
    reply.back() = 1;
    EXPECT_EQ(rx.Feed(row.tag, reply), 1) << row.name << " refuses a reply of its row's width";
    EXPECT_EQ(rx.Raised(), flag) << row.name;
    S out{};
    (rx.gnss.*get)(out);
    // same compares the field the board kept with what the getter gave: bytewise for records, by a
    // cast for enumerations.
    EXPECT_TRUE(same(*rx.Board()->NewData(), out)) << row.name << " does not read what it kept";
}

// Each TEST_* macro turns one row into a PlainRow initializer; the casts pick the Get_Cmd_
// overload taking const T*, and kNew with the group name supplies the set code.
#define TEST_NUMBER_AS(name, tag, n, len, flag, field, group, Name, Getter, T, R, dflt)          \
    {#name, tag, [](const PlainRow& row) {                                                       \
         CheckNumber<T, R>(                                                                      \
             row, static_cast<void (Em_Gnss::*)(Cmd_List&, const T*)>(&Em_Gnss::Get_Cmd_##Name), \
             static_cast<R (Em_Gnss::*)()>(&Em_Gnss::Get_##Getter), kNew##group, n, flag, dflt); \
     }},
#define TEST_NUMBER(name, tag, n, len, flag, field, group, Name, T, dflt) \
    TEST_NUMBER_AS(name, tag, n, len, flag, field, group, Name, Name, T, T, dflt)
#define TEST_ENUM(name, tag, n, len, flag, field, group, Name, T, E)                             \
    {#name, tag, [](const PlainRow& row) {                                                       \
         CheckEnum<T, E>(                                                                        \
             row, static_cast<void (Em_Gnss::*)(Cmd_List&, const T*)>(&Em_Gnss::Get_Cmd_##Name), \
             static_cast<void (Em_Gnss::*)(E&)>(&Em_Gnss::Get_##Name), kNew##group, n, flag);    \
     }},
#define TEST_RECORD(name, tag, n, len, flag, field, group, Name, S)                              \
    {#name, tag, [](const PlainRow& row) {                                                       \
         CheckRecord<S>(                                                                         \
             row, static_cast<void (Em_Gnss::*)(Cmd_List&, const S*)>(&Em_Gnss::Get_Cmd_##Name), \
             static_cast<void (Em_Gnss::*)(S&)>(&Em_Gnss::Get_##Name), kNew##group, n, flag);    \
     }},
// The id token of a Query row picks the command id: 0 or the row's own tag.
#define TEST_ID_0(tag) 0u
#define TEST_ID_Tag(tag) tag
#define TEST_SAME_COPY(S, field)                                        \
    [](const Em_OemNewData& d, const S& out) {                          \
        return std::memcmp(&d.NEW_FIELD(field), &out, sizeof out) == 0; \
    }
#define TEST_SAME_CAST(E, field)                                 \
    [](const Em_OemNewData& d, const E& out) {                   \
        return static_cast<uint32_t>(out) == d.NEW_FIELD(field); \
    }
#define TEST_QUERY(name, tag, n, len, flag, field, group, Name, S, id, same)                  \
    {#name, tag, [](const PlainRow& row) {                                                    \
         CheckQuery<S>(row, &Em_Gnss::Get_Cmd_##Name##_Query,                                 \
                       static_cast<void (Em_Gnss::*)(S&)>(&Em_Gnss::Get_##Name), kNew##group, \
                       TEST_ID_##id(tag), len, flag, same(S, field));                         \
     }},
// Rows of the Own kind expand to nothing and get no generated check.
#define TEST_NONE(name, tag, n, len, flag, field, unused)

#define TEST_API_Own TEST_NONE, 0
// The api column of the .def, such as Number(...), becomes a TEST_ macro name followed by its
// arguments; Query and QueryEnum append the comparer that TEST_QUERY calls as same.
#define TEST_API_Number(...) TEST_NUMBER, __VA_ARGS__
#define TEST_API_NumberAs(...) TEST_NUMBER_AS, __VA_ARGS__
#define TEST_API_Enum(...) TEST_ENUM, __VA_ARGS__
#define TEST_API_Record(...) TEST_RECORD, __VA_ARGS__
#define TEST_API_Query(...) TEST_QUERY, __VA_ARGS__, TEST_SAME_COPY
#define TEST_API_QueryEnum(...) TEST_QUERY, __VA_ARGS__, TEST_SAME_CAST
// TEST_ROW passes api through one more macro so it expands into its comma-separated parts before
// body is taken as the first of them.
#define TEST_ROW_WITH(name, tag, n, len, flag, field, body, ...) \
    body(name, tag, n, len, flag, field, __VA_ARGS__)
#define TEST_ROW(name, tag, n, len, flag, field, api) \
    TEST_ROW_WITH(name, tag, n, len, flag, field, api)

// Filled by including the .def with NEW_ITEM mapped to TEST_ROW; wire, need and rule are dropped
// and flag goes through NEW_FLAG.
const PlainRow kPlain[] = {
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) \
    TEST_ROW(name, tag, n, len, NEW_FLAG(flag), field, TEST_API_##api)
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
};

}  // namespace

TEST(NewItemRoundTrip, EachPlainItemIsBuiltInItsWidthAndReadBackThroughTheFacade) {
    // Guards against a .def that expands to few rows, which would let the loop pass with little
    // checked.
    ASSERT_GT(std::size(kPlain), 30u) << "the plain rows did not expand";
    for (const PlainRow& row : kPlain) {
        row.check(row);
    }
}
