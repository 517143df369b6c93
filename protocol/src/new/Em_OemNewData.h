// Data parser of the new-protocol board: decodes the items of the receiver's reply frames
// into receiver state and raises one update flag per decoded item. Which item fills which
// field is the field column of Em_NewItems.def.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "BVParse/Em_NewRecords.h"
#include "Em_NewItems.h"
#include "Em_OemData.h"

namespace Brevan2011 {
namespace BVParse {

// What the new-protocol decoders keep beyond the base parser's navigation stores. Values
// are native integers; each decoded item overwrites its field, lists are replaced whole.
struct NewReceiverState {
    // One member per row whose field is State(member, T).
#define NEW_STATE_MEMBER(field) NEW_STATE_##field
#define NEW_STATE_State(member, T) T member{};
#define NEW_STATE_Board(member)
#define NEW_STATE_Reader(fn)
#define NEW_STATE_Kept(how)
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) NEW_STATE_MEMBER(field)
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
#undef NEW_STATE_MEMBER
#undef NEW_STATE_State
#undef NEW_STATE_Board
#undef NEW_STATE_Reader
#undef NEW_STATE_Kept

    // Filled by the readers beside the members above.
    uint16_t gpsWeek = 0;   // low 16 bits of the week of the time and the position report
    uint32_t satTotal = 0;  // satellites the table announced
    uint32_t satUsed = 0;   // of them, those with the used flag
    uint32_t systemsInView = 0;
    QX_GNSS_BASE_SET_STRUCT baseSet{};  // the base position item sets only the position
    QX_RADIO_CALLSIGN_STRUCT radioCallsign{};
    uint8_t radioCallsignLength = 0;  // characters sent; 17 tells the record holds them cut
    uint32_t netSourceCount = 0;      // bytes kept of the source list's last piece
    uint8_t netSourceList[4096] = {};
};

class Em_OemNewData : public Em_OemData {
public:
    static constexpr size_t kSentenceMax = 260;
    static constexpr uint16_t kGgaTag = New_Tag(NewTag::GgaData);

    Em_OemNewData();
    ~Em_OemNewData() override;

    // One item (value, tag, length), as Decode_NewItem.
    int Parse_Message(const unsigned char* frame, int id, int length) override;

    // Decodes one item; 1 when decoded (the differential data included, kept nowhere), 0
    // otherwise. Clears the update mask first and raises the item's flag on success.
    int Decode_NewItem(const uint8_t* value, uint16_t tag, uint32_t length);

    // A GGA sentence found between chunks; 1 when stored (the GGA data item's tag only).
    int Store_NewGgaText(const char* text, uint16_t tag, uint32_t length);

    NewReceiverState state;
    uint32_t lastCommandId = 0;            // id of the last frame with an accepted item
    char sentence[kSentenceMax + 1] = {};  // the last GGA text, terminated
    uint32_t sentenceLength = 0;

private:
    // Fills the item's field from a value whose length its rule accepted.
    bool Decode_Value(uint16_t tag, const uint8_t* v, uint32_t length);
};

}  // namespace BVParse
}  // namespace Brevan2011
