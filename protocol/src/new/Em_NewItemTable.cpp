/*
 * Builds the new protocol's item table at compile time, one row for each NEW_ITEM row of
 * Em_NewItems.def, and looks items up in it by tag. A static_assert checks that the tags rise
 * strictly, which rules out duplicate tags and lets the lookup bisect.
 */
#include "Em_NewItemTable.h"

#include <algorithm>
#include <iterator>

#include "Em_NewItems.h"

namespace Brevan2011 {
namespace BVParse {

namespace {

// The need column becomes a bool and the flag column becomes a value through NEW_FLAG.
constexpr NewTagInfo kTags[] = {
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) \
    {tag, NewWire::wire, n, NewNeed::need == NewNeed::Required, NewLen::rule, len, NEW_FLAG(flag)},
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
};

constexpr bool SortedByTag() {
    for (size_t i = 1; i < sizeof(kTags) / sizeof(kTags[0]); ++i) {
        if (kTags[i - 1].tag >= kTags[i].tag) {
            return false;
        }
    }
    return true;
}
static_assert(SortedByTag(), "the tag table is searched by bisection: one row per tag, in order");

}  // namespace

// lower_bound finds the first row whose tag is not below the one asked for; an unlisted tag that
// falls between two rows gives null.
const NewTagInfo* Find_NewTag(uint16_t tag) {
    const NewTagInfo* end = std::end(kTags);
    const NewTagInfo* it = std::lower_bound(
        std::begin(kTags), end, tag, [](const NewTagInfo& e, uint16_t t) { return e.tag < t; });
    return (it != end && it->tag == tag) ? it : nullptr;
}

// count may be null when only the table pointer is wanted.
const NewTagInfo* NewTag_Table(size_t* count) {
    if (count) {
        *count = std::size(kTags);
    }
    return kTags;
}

}  // namespace BVParse
}  // namespace Brevan2011
