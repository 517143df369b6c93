// The '@' items of the old protocol by name, with the codes that ask for and set each. Each
// item is described once, in BVParse/Em_OldAtItems.def; the command builders send the codes
// read here and the reply decoder reads the same rows.
#pragma once

#include <cstddef>
#include <cstdint>

#include "BVParse/Em_GnssTypes.h"

namespace Brevan2011 {
namespace BVParse {

enum class OldAt : std::uint8_t {
#define OLD_AT_ITEM(name, ...) name,
#include "BVParse/Em_OldAtItems.def"
#undef OLD_AT_ITEM
};

struct OldAtCodes {
    std::uint8_t reply;  // 0: no reply
    std::uint8_t query;  // 0: not asked for
    std::uint8_t set;    // 0: not set
};

constexpr OldAtCodes kOldAtCodes[] = {
#define OLD_AT_ITEM(name, reply, category, flag, query, set, ...) {reply, query, set},
#include "BVParse/Em_OldAtItems.def"
#undef OLD_AT_ITEM
};

constexpr const OldAtCodes& Old_Codes(OldAt item) {
    return kOldAtCodes[static_cast<std::size_t>(item)];
}

// The code that asks for the item; only an item its row lets be asked for.
template <OldAt Item>
constexpr unsigned char Old_Query() {
    static_assert(Old_Codes(Item).query != 0, "the item's row gives no query code");
    return Old_Codes(Item).query;
}

// The code that sets the item; only an item its row lets be set.
template <OldAt Item>
constexpr unsigned char Old_Set() {
    static_assert(Old_Codes(Item).set != 0, "the item's row gives no set code");
    return Old_Codes(Item).set;
}

}  // namespace BVParse
}  // namespace Brevan2011

// The bodies of a plain item's builders and getter: OLD_AT_PLAIN(prefix, name, field, api) of a
// row calls prefix_<kind>(name, member, Name, T, guard), where kind is the api's (Own or Byte)
// and member the row's field as a member of the receiver's state (radio.<member>).
#define OLD_AT_API_Own Own, , ,
#define OLD_AT_API_Byte(Name, T, guard) Byte, Name, T, guard
#define OLD_AT_MEMBER_Radio(member) radio.member
#define OLD_AT_MEMBER_RadioMember(member, initial) radio.member
#define OLD_AT_MEMBER_Wireless(member) wireless.member
#define OLD_AT_MEMBER_Many
#define OLD_AT_PLAIN(prefix, name, field, api) \
    OLD_AT_PLAIN_ARGS(prefix, name, OLD_AT_MEMBER_##field, OLD_AT_API_##api)
#define OLD_AT_PLAIN_ARGS(prefix, name, member, api) OLD_AT_PLAIN_CALL(prefix, name, member, api)
#define OLD_AT_PLAIN_CALL(prefix, name, member, kind, Name, T, guard) \
    prefix##_##kind(name, member, Name, T, guard)
