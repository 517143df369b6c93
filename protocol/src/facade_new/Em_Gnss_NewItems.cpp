// Em_Gnss: the builder and the getter of every plain new-protocol item, one per row of
// BVParse/Em_NewItems.def (its api column says which shape).
#include "BVParse/Em_Gnss.h"
#include "Em_GnssNewBuild.h"
#include "Em_OemNewData.h"

namespace Brevan2011 {
namespace BVParse {

// The set code with the value, or the query code with an empty item when p is null; the
// getter reads the field the decoder fills, or gives the default without a new-protocol board.
#define NEW_BODY_NUMBER_AS(name, field, group, Name, Getter, T, R, dflt) \
    void Em_Gnss::Get_Cmd_##Name(Cmd_List& cmds, const T* p) {           \
        if (IsVeltaNewProtocolReceiver()) {                              \
            Build_NewSetOrQuery(cmds, kNew##group, NewTag::name, p);     \
        }                                                                \
    }                                                                    \
    R Em_Gnss::Get_##Getter() {                                          \
        const Em_OemNewData* d = New_Data(*this);                        \
        return d ? d->NEW_FIELD(field) : dflt;                           \
    }
#define NEW_BODY_NUMBER(name, field, group, Name, T, dflt) \
    NEW_BODY_NUMBER_AS(name, field, group, Name, Name, T, T, dflt)

#define NEW_BODY_ENUM(name, field, group, Name, T, E)                \
    void Em_Gnss::Get_Cmd_##Name(Cmd_List& cmds, const T* p) {       \
        if (IsVeltaNewProtocolReceiver()) {                          \
            Build_NewSetOrQuery(cmds, kNew##group, NewTag::name, p); \
        }                                                            \
    }                                                                \
    void Em_Gnss::Get_##Name(E& out) {                               \
        if (const Em_OemNewData* d = New_Data(*this)) {              \
            out = static_cast<E>(d->NEW_FIELD(field));               \
        }                                                            \
    }

#define NEW_BODY_RECORD(name, field, group, Name, S)                 \
    void Em_Gnss::Get_Cmd_##Name(Cmd_List& cmds, const S* p) {       \
        if (IsVeltaNewProtocolReceiver()) {                          \
            Build_NewSetOrQuery(cmds, kNew##group, NewTag::name, p); \
        }                                                            \
    }                                                                \
    void Em_Gnss::Get_##Name(S& out) {                               \
        if (const Em_OemNewData* d = New_Data(*this)) {              \
            out = d->NEW_FIELD(field);                               \
        }                                                            \
    }

// A query's command id: 0, or the item's own tag.
#define NEW_QUERY_ID_0(name) 0
#define NEW_QUERY_ID_Tag(name) NewTag::name

#define NEW_BODY_QUERY(name, field, group, Name, S, id, read)                             \
    void Em_Gnss::Get_Cmd_##Name##_Query(Cmd_List& cmds) {                                \
        if (IsVeltaNewProtocolReceiver()) {                                               \
            Build_NewCommand(cmds, New_QueryCode(kNew##group), {{NewTag::name, nullptr}}, \
                             NEW_QUERY_ID_##id(name));                                    \
        }                                                                                 \
    }                                                                                     \
    void Em_Gnss::Get_##Name(S& out) {                                                    \
        if (const Em_OemNewData* d = New_Data(*this)) {                                   \
            out = read(S, d->NEW_FIELD(field));                                           \
        }                                                                                 \
    }

#define NEW_BODY_NONE(name, field, unused)

// How a query's getter reads its field: the record as kept, or the number as its enumeration.
#define NEW_READ_COPY(S, value) value
#define NEW_READ_CAST(E, value) static_cast<E>(value)

// Each api kind names its body and its own arguments; the row adds the tag name and field.
#define NEW_API_Own NEW_BODY_NONE, 0
#define NEW_API_Number(...) NEW_BODY_NUMBER, __VA_ARGS__
#define NEW_API_NumberAs(...) NEW_BODY_NUMBER_AS, __VA_ARGS__
#define NEW_API_Enum(...) NEW_BODY_ENUM, __VA_ARGS__
#define NEW_API_Record(...) NEW_BODY_RECORD, __VA_ARGS__
#define NEW_API_Query(...) NEW_BODY_QUERY, __VA_ARGS__, NEW_READ_COPY
#define NEW_API_QueryEnum(...) NEW_BODY_QUERY, __VA_ARGS__, NEW_READ_CAST

#define NEW_DEFINE_WITH(name, field, body, ...) body(name, field, __VA_ARGS__)
#define NEW_DEFINE(name, field, api) NEW_DEFINE_WITH(name, field, api)
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) \
    NEW_DEFINE(name, field, NEW_API_##api)
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM

}  // namespace BVParse
}  // namespace Brevan2011
