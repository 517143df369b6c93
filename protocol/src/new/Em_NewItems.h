// The items of the new protocol by name. Each item is described once, in Em_NewItems.def: its
// tag, how its value is sent, how a received value is checked, the flag it raises and the field
// it fills. The builders name items with NewTag, the item table and the decoder read the same
// description, so an item cannot be sent without being described.
#pragma once

#include <cstdint>

#include "BVParse/Em_GnssTypes.h"
#include "BVParse/Em_NewPacket.h"

namespace Brevan2011 {
namespace BVParse {

enum class NewTag : uint16_t {
#define NEW_ITEM(name, tag, ...) name = tag,
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
};

// The flag of an item whose value raises none.
constexpr uint32_t NEW_NO_FLAG = 0;

// A row's flag column as the flag's value.
#define NEW_FLAG(flag) NEW_FLAG_##flag
#define NEW_FLAG_Flag(NAME, bit) NAME
#define NEW_FLAG_SameFlag(NAME) NAME
#define NEW_FLAG_NoFlag NEW_NO_FLAG

// A row's field column as an expression on the decoder (Em_OemNewData).
#define NEW_FIELD(field) NEW_FIELD_##field
#define NEW_FIELD_State(member, T) state.member
#define NEW_FIELD_Board(member) member
#define NEW_FIELD_Reader(fn) fn
#define NEW_FIELD_Kept(how) Kept::how

constexpr uint16_t New_Tag(NewTag tag) {
    return static_cast<uint16_t>(tag);
}

// A described item with its value for a packet; a null value asks for the setting.
struct NewValue {
    NewTag tag;
    const void* value;

    operator NewItem() const { return {New_Tag(tag), value}; }
};

}  // namespace BVParse
}  // namespace Brevan2011
