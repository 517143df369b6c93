/*
 * Decodes the items of new-protocol reply frames into the fields of Em_OemNewData. Decode_NewItem
 * looks up the tag's row, checks the value's length against that row's rule, and then calls
 * Decode_Value. Decode_Value switches on the tag over the rows of Em_NewItems.def, and each row
 * calls the Fill overload that matches its field. There are four kinds: an integer member read
 * big-endian, a record filled by its Read overload, a Reader function that fills several stores,
 * or Kept for values that are not stored. On success the update mask becomes the row's flag, and
 * on any failure it stays 0. GGA text found between chunks takes the separate path of
 * Store_NewGgaText.
 */
#include "Em_OemNewData.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <type_traits>

#include "Em_Conversions.h"
#include "Em_NewBytes.h"
#include "Em_NewItemTable.h"

namespace Brevan2011 {
namespace BVParse {

using namespace NewBytes;

namespace {

// Only solution code 11 has its three errors multiplied by 0.2; for example, 1.5 m becomes 0.3 m.
constexpr uint32_t kSolutionScaled = 11;  // errors of this solution are reported 5 times too big
constexpr double kErrorScale = 0.2;
constexpr size_t kSatTables = 5;
constexpr int kSatsPerTable = Em_OemData::kSatTableSize;
// A data block is capped at the size of the Gga_Text area.
constexpr size_t kDataBlockMax = Em_OemData::kGgaTextSize;
constexpr uint32_t kSourceListMax = 4096;

// Text of n bytes into a field of size bytes, zero-filled after it.
void CopyText(char* field, size_t size, const uint8_t* src, size_t n) {
    // When n is at least size, the field is filled with no terminating 0; that is why some callers
    // write the last byte themselves.
    std::memset(field, 0, size);
    std::memcpy(field, src, std::min(n, size));
}

// ---- Records: each reader fills its record from a value whose length its item's rule checked.

bool Read(QX_SYSTEM_POWER_STATUS_STRUCT& r, const uint8_t* v, uint32_t) {
    for (int i = 0; i < 3; ++i) {
        r.value[i] = Get32(v + 4 * i);
    }
    return true;
}

bool Read(QX_SYSTEM_HARDWARE_INFO_STRUCT& h, const uint8_t* v, uint32_t length) {
    // Two layouts are accepted. The 36-byte one clears the record first, so word[3] ends up 0. The
    // 64- and 68-byte one reads 24-byte texts, and only a 68-byte value carries word[3]. Any other
    // length returns false without writing.
    if (length == 36) {
        h = QX_SYSTEM_HARDWARE_INFO_STRUCT{};
        h.id = Get32(v);
        std::memcpy(h.text1, v + 4, 7);  // 8-byte text: 7 bytes and the 0
        std::memcpy(h.text2, v + 11, 13);
        for (int i = 0; i < 3; ++i) {
            h.word[i] = Get32(v + 24 + 4 * i);
        }
        return true;
    }
    if (length == 64 || length == 68) {
        h.id = Get32(v);
        CopyText(h.text1, sizeof h.text1, v + 4, 24);
        // The 24 copied bytes fill the field, so its last byte is forced to 0.
        h.text1[23] = 0;
        CopyText(h.text2, sizeof h.text2, v + 28, 24);
        h.text2[23] = 0;
        for (int i = 0; i < 3; ++i) {
            h.word[i] = Get32(v + 52 + 4 * i);
        }
        h.word[3] = (length == 68) ? Get32(v + 64) : 0;
        return true;
    }
    return false;
}

bool Read(QX_SYSTEM_FIRMWARE_VERSION_STRUCT& f, const uint8_t* v, uint32_t) {
    CopyText(f.text1, 50, v, 50);
    CopyText(f.text2, 50, v + 50, 50);
    return true;
}

bool Read(QX_GSENSOR_CALIBRATION_QUALITY& q, const uint8_t* v, uint32_t) {
    std::memcpy(q.quality, v, 3);
    return true;
}

bool Read(QX_GPSBOARD_INFO_STRUCT& b, const uint8_t* v, uint32_t) {
    b.v1 = Get16(v);
    b.v2 = Get16(v + 2);
    CopyText(b.text1, sizeof b.text1, v + 4, 12);
    b.v3 = Get16(v + 16);
    CopyText(b.text2, sizeof b.text2, v + 18, 20);
    return true;
}

bool Read(QX_MAC_INFO_STRUCT& m, const uint8_t* v, uint32_t) {
    CopyText(m.mac, 20, v, 20);
    return true;
}

bool Read(QX_GNSS_EBUBBLE_STRUCT& b, const uint8_t* v, uint32_t) {
    b.state = v[0];
    b.v1 = Get32(v + 1);
    b.v2 = Get16(v + 5);
    b.v3 = Get16(v + 7);
    b.v4 = Get16(v + 9);
    b.v5 = Get32(v + 11);
    b.v6 = Get32(v + 15);
    b.v7 = static_cast<int32_t>(Get32(v + 19));
    b.v8 = static_cast<int32_t>(Get32(v + 23));
    return true;
}

bool Read(QX_GNSS_DAT_MAGNETIC_STRUCT& m, const uint8_t* v, uint32_t) {
    m.state = v[0];
    for (int i = 0; i < 6; ++i) {
        m.axis[i] = static_cast<int16_t>(Get16(v + 1 + 2 * i));
    }
    m.quality = v[13];
    return true;
}

bool Read(QX_GNSS_DAT_CALIBRATION_SAMPLE_STRUCT& c, const uint8_t* v, uint32_t) {
    c.state = v[0];
    c.s1 = static_cast<int8_t>(v[1]);
    c.s2 = static_cast<int8_t>(v[2]);
    c.s3 = static_cast<int8_t>(v[3]);
    c.s4 = static_cast<int8_t>(v[4]);
    c.count = Get16(v + 5);
    c.s5 = static_cast<int8_t>(v[7]);
    c.s6 = static_cast<int8_t>(v[8]);
    c.s7 = static_cast<int8_t>(v[9]);
    c.b1 = v[10];
    c.b2 = v[11];
    c.b3 = v[12];
    return true;
}

bool Read(QX_GNSS_DAT_CALIBRATION_TILT_STRUCT& t, const uint8_t* v, uint32_t) {
    t.state = v[0];
    t.x = static_cast<int8_t>(v[1]);
    t.y = static_cast<int8_t>(v[2]);
    t.quality = v[3];
    return true;
}

bool Read(QX_GNSS_SATELLITE_ENABLE_STRUCT& e, const uint8_t* v, uint32_t) {
    for (int i = 0; i < 5; ++i) {
        e.enable[i] = Get32(v + 4 * i);
    }
    return true;
}

bool Read(QX_DATA_CONFIG_LIST& l, const uint8_t* v, uint32_t) {
    l.count = Get16(v);
    for (int i = 0; i < 44; ++i) {
        l.entries[i] = Get16(v + 2 + 2 * i);
    }
    return true;
}

bool Read(BASE_POS_LIST_STRUCT& list, const uint8_t* v, uint32_t length) {
    // The limit is at byte 8 and the count at byte 9, followed by 20-byte entries of two doubles
    // and a 32-bit word. For example, a count of 2 needs exactly 50 bytes. A count above the
    // limit, or a wrong length, returns before the list is touched.
    const uint8_t limit = v[8];
    const uint8_t c = v[9];
    if (limit < c || length != 10u + 20u * c) {
        return false;
    }
    list.list.clear();
    list.value = GetDouble(v);
    list.limit = limit;
    for (uint32_t i = 0; i < c; ++i) {
        const uint8_t* e = v + 10 + 20 * i;
        list.list.push_back({GetDouble(e), GetDouble(e + 8), Get32(e + 16)});
    }
    return true;
}

bool Read(std::vector<DATA_FREQS_STRUCT>& list, const uint8_t* v, uint32_t length) {
    // A 16-bit count followed by 6-byte entries of a 16-bit and a 32-bit value; for example, a
    // count of 3 needs 20 bytes.
    const size_t n = Get16(v);
    if (length != 2 + 6 * n) {
        return false;
    }
    list.clear();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = v + 2 + 6 * i;
        list.push_back({Get16(e), Get32(e + 2)});
    }
    return true;
}

bool Read(QX_DATA_CONFIG_LIST_STRUCT& l, const uint8_t* v, uint32_t length) {
    // A 16-bit first value, then a 16-bit count at byte 2, then 4-byte pairs; for example, a count
    // of 2 needs 4 × 3 = 12 bytes.
    const size_t n = Get16(v + 2);
    if (length != 4 * (n + 1)) {
        return false;
    }
    l.first = Get16(v);
    l.list.clear();
    for (size_t i = 0; i < n; ++i) {
        const uint8_t* e = v + 4 + 4 * i;
        l.list.push_back({Get16(e), Get16(e + 2)});
    }
    return true;
}

bool Read(QX_RADIO_INFOLIST_STRUCT& r, const uint8_t* v, uint32_t) {
    r.v1 = Get16(v);
    r.v2 = Get16(v + 2);
    r.v3 = Get32(v + 4);
    r.v4 = Get32(v + 8);
    r.v5 = Get16(v + 12);
    r.v6 = Get32(v + 14);
    r.v7 = Get32(v + 18);
    r.v8 = Get32(v + 22);
    return true;
}

bool Read(QX_RADIO_CHANNEL_LIST_STRUCT& l, const uint8_t* v, uint32_t) {
    for (int i = 0; i < 10; ++i) {
        l.channel[i] = Get32(v + 4 * i);
    }
    return true;
}

bool Read(QX_RADIO_PROPERTY_EX_STRUCT& p, const uint8_t* v, uint32_t) {
    p.v1 = Get32(v);
    p.b1 = v[4];
    p.b2 = v[5];
    p.v2 = Get32(v + 6);
    std::memcpy(p.text, v + 10, 16);
    return true;
}

bool Read(QX_RADIO_CHANNEL_LIST_EX_STRUCT& ex, const uint8_t* v, uint32_t length) {
    // Three 32-bit counts, then 5-byte entries for the three lists back to back; for example,
    // counts of 1, 0 and 2 need 12 + 15 = 27 bytes.
    const uint64_t a = Get32(v);
    const uint64_t b = Get32(v + 4);
    const uint64_t c = Get32(v + 8);
    // In 64 bits: three 32-bit counts times 5 cannot wrap here.
    if (length != 12 + 5 * (a + b + c)) {
        return false;
    }
    std::vector<QX_RADIO_CHANNEL_ENTRY>* lists[3] = {&ex.list1, &ex.list2, &ex.list3};
    const uint64_t counts[3] = {a, b, c};
    const uint8_t* e = v + 12;
    for (int l = 0; l < 3; ++l) {
        lists[l]->clear();
        for (uint64_t i = 0; i < counts[l]; ++i, e += 5) {
            // Kept with the second 16-bit value in the low half.
            const uint32_t value = (static_cast<uint32_t>(Get16(e)) << 16) | Get16(e + 2);
            lists[l]->push_back({value, e[4]});
        }
    }
    return true;
}

bool Read(QX_WIFI_PARA_AP_STRUCT& ap, const uint8_t* v, uint32_t) {
    CopyText(ap.ssid, 20, v, 20);
    ap.value = Get16(v + 20);
    CopyText(ap.password, 20, v + 22, 20);
    return true;
}

bool Read(QX_FILE_RECORD_CONFIG_STRUCT& r, const uint8_t* v, uint32_t) {
    CopyText(r.name, 20, v, 20);
    r.b1 = v[20];
    r.v1 = Get32(v + 21);
    r.v2 = Get32(v + 25);
    r.v3 = Get32(v + 29);
    r.b2 = v[33];
    r.b3 = v[34];
    r.b4 = v[35];
    r.v4 = Get16(v + 36);
    r.b5 = v[38];
    r.v5 = Get32(v + 39);
    return true;
}

bool Read(QX_IP_ADDRESS_STRUCT& a, const uint8_t* v, uint32_t) {
    a.address = Get32(v);
    a.port = Get16(v + 4);
    a.flag = v[6];
    CopyText(a.name, 50, v + 7, 50);
    return true;
}

bool Read(QX_NETLINK_STATUS_STRUCT& s, const uint8_t* v, uint32_t) {
    s.status = Get16(v);
    s.value = Get32(v + 2);
    s.code = Get16(v + 6);
    return true;
}

bool Read(QX_CORS_DATA_SOURCE_STRUCT& s, const uint8_t* v, uint32_t) {
    CopyText(s.source, 20, v, 20);
    return true;
}

bool Read(QX_ACCOUNT_STRUCT& a, const uint8_t* v, uint32_t) {
    CopyText(a.user, 50, v, 50);
    CopyText(a.password, 20, v + 50, 20);
    return true;
}

bool Read(QX_MODEM_DIAL_PARA_STRUCT& d, const uint8_t* v, uint32_t) {
    for (int i = 0; i < 5; ++i) {
        CopyText(d.text[i], 20, v + 20 * i, 20);
    }
    return true;
}

bool Read(QX_MODEM_DIAL_STATUS_STRUCT& s, const uint8_t* v, uint32_t) {
    s.status = Get16(v);
    s.value = Get32(v + 2);
    s.code = Get16(v + 6);
    return true;
}

bool Read(QX_MODEM_SIGNAL_INTENSITY_STRUCT& s, const uint8_t* v, uint32_t) {
    s.intensity = Get32(v);
    s.level = v[4];
    return true;
}

bool Read(QX_MODEM_CSD_PARA_STRUCT& c, const uint8_t* v, uint32_t) {
    CopyText(c.number, 20, v, 20);
    // The number's 20 bytes fill the field, so its last byte is forced to 0.
    c.number[19] = 0;
    c.mode = v[20];
    return true;
}

bool Read(QX_MODEM_CSD_STATUS_STRUCT& s, const uint8_t* v, uint32_t) {
    s.status = Get16(v);
    s.value = Get32(v + 2);
    s.code = Get16(v + 6);
    return true;
}

// ---- Values that fill several of the parser's stores.

void Store_GpsTime(Em_OemNewData& d, uint32_t week, double seconds) {
    // The state keeps only the low 16 bits of the week, while the date is worked out from the full
    // week.
    d.state.gpsWeek = static_cast<uint16_t>(week);
    GpsWeekSec_To_Date(static_cast<int32_t>(week), seconds, &d.Year, &d.Month, &d.Day, &d.Hour,
                       &d.Minute, &d.Second);
}

void Store_BaseInfo(Em_OemNewData& d) {
    // The base information area holds the base position as three native doubles.
    const QX_GNSS_BASE_SET_STRUCT& b = d.state.baseSet;
    const double position[3] = {b.lat, b.lon, b.height};
    // The static_assert checks at compile time that the area is exactly three doubles wide, so the
    // memcpy fills it exactly.
    static_assert(sizeof position == sizeof d.Base_Info.Data, "three doubles fill the area");
    std::memcpy(d.Base_Info.Data, position, sizeof position);
}

void Scale_Errors(Em_OemNewData& d) {
    // Each reader that writes the errors calls this right after, so the raw values are scaled once
    // per item.
    if (static_cast<uint32_t>(d.Sol_Code) == kSolutionScaled) {
        d.Err_Vert *= kErrorScale;
        d.Err_Horz *= kErrorScale;
        d.Err_Rms *= kErrorScale;
    }
}

// A data block into the data block area, which also keeps the last GGA sentence.
bool Read_DataBlock(Em_OemNewData& d, const uint8_t* v, uint32_t length) {
    const uint32_t announced = Get32(v);
    // A block whose announced length is 0 is accepted, and the previous text and length stay as
    // they were.
    if (announced == 0) {
        return true;
    }
    // The smallest of the announced length, the area size and the bytes present after the count;
    // for example, an announced 100 in a 60-byte value copies 56 bytes.
    const size_t n = std::min<size_t>({announced, kDataBlockMax, length - 4});
    std::memcpy(d.Gga_Text, v + 4, n);
    // The area has no byte beyond its 2,048: a full block is known by its length.
    if (n < kDataBlockMax) {
        d.Gga_Text[n] = 0;
    }
    d.Gga_Len = static_cast<int>(n);
    return true;
}

bool Read_Fix(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    d.Latitude = GetDouble(v);
    d.Longitude = GetDouble(v + 8);
    d.Height = GetDouble(v + 16);
    d.Sol_Code = static_cast<int32_t>(Get32(v + 24));
    return true;
}

bool Read_Time(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    // The seconds arrive as a 32-bit integer, so the date is set to whole seconds.
    Store_GpsTime(d, Get32(v), Get32(v + 4));
    return true;
}

bool Read_Dops(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    d.Pdop = GetFloat(v);
    d.Hdop = GetFloat(v + 4);
    d.Vdop = GetFloat(v + 8);
    d.Tdop = GetFloat(v + 12);
    // Gdop is derived from Pdop and Tdop rather than read; for example, Pdop 3 and Tdop 4 give 5.
    d.Gdop = std::sqrt(d.Pdop * d.Pdop + d.Tdop * d.Tdop);
    return true;
}

// The satellite tables: five per-system counts, then 9 bytes per satellite.
bool Read_Satellites(Em_OemNewData& d, const uint8_t* v, uint32_t length) {
    // The first five bytes hold per-system counts, and the entries start at byte 8. For example,
    // counts of 4, 3, 0, 0 and 0 need 8 + 63 = 71 bytes. A report with no satellites is rejected
    // before any table is touched.
    uint32_t n = 0;
    for (int i = 0; i < 5; ++i) {
        n += v[i];
    }
    if (n == 0 || length != 8 + 9 * n) {
        return false;
    }
    NewReceiverState& s = d.state;
    s.satTotal = n;
    s.satUsed = 0;
    SATLLITE_STR* tables[kSatTables] = {d.Sat_Gps, d.Sat_Glo, d.Sat_Bds, d.Sat_Tab4, d.Sat_Tab5};
    int* counts[kSatTables] = {&d.Sat_Gps_Count, &d.Sat_Glo_Count, &d.Sat_Bds_Count,
                               &d.Sat_Tab4_Count, &d.Sat_Tab5_Count};
    for (size_t t = 0; t < kSatTables; ++t) {
        // All five tables are emptied before filling, so no satellite from an earlier report
        // remains.
        std::memset(tables[t], 0, sizeof(SATLLITE_STR) * kSatsPerTable);
        *counts[t] = 0;
    }
    for (uint32_t i = 0; i < n; ++i) {
        const uint8_t* e = v + 8 + 9 * i;
        // Each entry holds the PRN, the system, the elevation, a 16-bit azimuth at byte 3, three
        // SNR bytes and the used flag.
        const uint8_t system = e[1];
        // A satellite's used flag is counted before the system and table checks, so satellites
        // that are skipped still count in satUsed as well as satTotal.
        if (e[8] != 0) {
            ++s.satUsed;
        }
        if (system >= kSatTables || *counts[system] >= kSatsPerTable) {
            continue;
        }
        SATLLITE_STR& sat = tables[system][(*counts[system])++];
        sat.Prn = e[0];
        sat.Elevation = e[2];
        sat.Azimuth = static_cast<int16_t>(Get16(e + 3));
        sat.Snr1 = static_cast<float>(e[5]);
        sat.Snr2 = static_cast<float>(e[6]);
        sat.Snr3 = static_cast<float>(e[7]);
        sat.Used = e[8];
    }
    d.Sats_Used = static_cast<int32_t>(s.satUsed);
    // Counts the systems with at least one stored satellite, not the non-zero counts of the
    // report.
    s.systemsInView = 0;
    for (size_t t = 0; t < kSatTables; ++t) {
        if (*counts[t] != 0) {
            ++s.systemsInView;
        }
    }
    return true;
}

bool Read_Errors(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    d.Err_Vert = GetDouble(v);
    d.Err_Horz = GetDouble(v + 8);
    d.Err_Rms = GetDouble(v + 16);
    Scale_Errors(d);
    return true;
}

bool Read_BasePosition(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    QX_GNSS_BASE_SET_STRUCT& b = d.state.baseSet;
    b.lat = GetDouble(v);
    b.lon = GetDouble(v + 8);
    b.height = GetDouble(v + 16);
    Store_BaseInfo(d);
    return true;
}

// The full position report: position, solution, time, errors and the corrections' age.
bool Read_Position(Em_OemNewData& d, const uint8_t* v, uint32_t length) {
    // The fix fills bytes 0 to 27, the week and seconds are at 28 and 32, the errors at 36 to 59,
    // and the age at 60.
    Read_Fix(d, v, length);
    Store_GpsTime(d, Get32(v + 28), Get32(v + 32));
    d.Err_Vert = GetDouble(v + 36);
    d.Err_Horz = GetDouble(v + 44);
    d.Err_Rms = GetDouble(v + 52);
    Scale_Errors(d);
    d.Diff_Age = static_cast<double>(Get32(v + 60));
    return true;
}

bool Read_BaseSet(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    QX_GNSS_BASE_SET_STRUCT& b = d.state.baseSet;
    // A 16-bit mode followed by three doubles at bytes 2, 10 and 18. The base-position item writes
    // only the doubles, so it keeps the last mode set here.
    b.mode = Get16(v);
    b.lat = GetDouble(v + 2);
    b.lon = GetDouble(v + 10);
    b.height = GetDouble(v + 18);
    Store_BaseInfo(d);
    return true;
}

// The call sign and how many characters were sent of it.
bool Read_Callsign(Em_OemNewData& d, const uint8_t* v, uint32_t) {
    QX_RADIO_CALLSIGN_STRUCT& c = d.state.radioCallsign;
    c.b1 = v[0];
    c.b2 = v[1];
    std::memcpy(c.text, v + 2, 17);
    // Counts the bytes before the first 0 among the 17 text bytes, or 17 when there is none.
    d.state.radioCallsignLength = static_cast<uint8_t>(std::find(v + 2, v + 19, 0) - (v + 2));
    return true;
}

// A counted piece of the source list: the count, capped, and that many bytes.
bool Read_SourceList(Em_OemNewData& d, const uint8_t* v, uint32_t length) {
    NewReceiverState& s = d.state;
    // The count is capped at 4,096 and at the bytes present. Each piece replaces the one before,
    // so only the last piece is kept.
    const uint32_t n = std::min({Get32(v), kSourceListMax, length - 4});
    s.netSourceCount = n;
    std::memcpy(s.netSourceList, v + 4, n);
    return true;
}

// ---- How a described item's field is filled (Em_NewItems.def, its field column).

// Items whose value is not kept: accepted and dropped, or never decoded at all.
enum class Kept { Nothing, Unread };
using Reader = bool (*)(Em_OemNewData&, const uint8_t*, uint32_t);

// A number of the item's N bytes, big-endian.
template <uint32_t N, typename T>
std::enable_if_t<std::is_integral<T>::value, bool> Fill(Em_OemNewData&, T& field, const uint8_t* v,
                                                        uint32_t) {
    // N is the row's length. A 2-byte item may fill a wider field, which is widened from Get16,
    // but a 4-byte item never fills a 16-bit field.
    static_assert(N == 1 || N == 2 || N == 4, "a number is read in 1, 2 or 4 bytes");
    static_assert(N <= sizeof(T), "the field holds the number its item carries");
    field = static_cast<T>(N == 1 ? v[0] : N == 2 ? Get16(v) : Get32(v));
    return true;
}

// A record, by its reader.
template <uint32_t N, typename T>
std::enable_if_t<std::is_class<T>::value, bool> Fill(Em_OemNewData&, T& record, const uint8_t* v,
                                                     uint32_t length) {
    return Read(record, v, length);
}

template <uint32_t N>
bool Fill(Em_OemNewData& d, Reader read, const uint8_t* v, uint32_t length) {
    return read(d, v, length);
}

template <uint32_t N>
bool Fill(Em_OemNewData&, Kept kept, const uint8_t*, uint32_t) {
    // Nothing returns true and Unread returns false, so rows marked Unread never raise a flag.
    return kept == Kept::Nothing;
}

// A number kept in the decoder's state is exactly as wide as its item's value.
template <typename T>
constexpr bool KeepsWidth(uint32_t len) {
    // Records always pass. A number kept in the state must be exactly as wide as the row's length;
    // for example, a 2-byte item needs a 2-byte type.
    return !std::is_integral<T>::value || sizeof(T) == len;
}
// Maps a row's field column to the type KeepsWidth checks: State gives its T, and every other kind
// gives Kept, which always passes.
#define NEW_TYPE(field) NEW_TYPE_##field
#define NEW_TYPE_State(member, T) T
// Rows that keep no number of the state.
#define NEW_TYPE_Board(member) Kept
#define NEW_TYPE_Reader(fn) Kept
#define NEW_TYPE_Kept(how) Kept
#define NEW_ITEM(name, tag, wire, n, need, rule, len, flag, field, api) \
    static_assert(KeepsWidth<NEW_TYPE(field)>(len), #name "'s member is not its item's width");
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM

}  // namespace

Em_OemNewData::Em_OemNewData() = default;
Em_OemNewData::~Em_OemNewData() = default;

int Em_OemNewData::Parse_Message(const unsigned char* frame, int id, int length) {
    // A negative length, or an id that does not fit 16 bits, is rejected with the mask cleared.
    if (length < 0 || id < 0 || id > 0xFFFF) {
        Update_Mask = 0;
        return 0;
    }
    return Decode_NewItem(frame, static_cast<uint16_t>(id), static_cast<uint32_t>(length));
}

int Em_OemNewData::Decode_NewItem(const uint8_t* value, uint16_t tag, uint32_t length) {
    // Clearing first means that any early return leaves no flag from the item decoded before.
    Update_Mask = 0;
    if (value == nullptr) {
        return 0;
    }
    const NewTagInfo* info = Find_NewTag(tag);
    if (info == nullptr) {
        return 0;
    }
    switch (info->rule) {
        // Rows marked NotDecoded are refused before any reader runs.
        case NewLen::NotDecoded:
            return 0;
        case NewLen::Exact:
            // For example, a row of length 12 accepts only a 12-byte value.
            if (length != info->len) {
                return 0;
            }
            break;
        case NewLen::AtLeast:
        case NewLen::Counted:
            // Counted items read their counts inside this minimum before trusting them.
            if (length < info->len) {
                return 0;
            }
            break;
        // Any skips the length check, so such rows must cope with whatever length arrives.
        case NewLen::Any:
            break;
    }
    if (!Decode_Value(tag, value, length)) {
        Update_Mask = 0;
        return 0;
    }
    // The mask is replaced by this item's bit, not added to.
    Update_Mask = info->bit;
    return 1;
}

bool Em_OemNewData::Decode_Value(uint16_t tag, const uint8_t* v, uint32_t length) {
    switch (tag) {
// Each row becomes a case that calls Fill with the row's length as N and its field through
// NEW_FIELD, and the field's type picks the overload. Tags with no row reach default and fail.
#define NEW_ITEM(name, item, wire, n, need, rule, len, flag, field, api) \
    case item:                                                           \
        return Fill<len>(*this, NEW_FIELD(field), v, length);
#include "BVParse/Em_NewItems.def"
#undef NEW_ITEM
        default:
            return false;
    }
}

int Em_OemNewData::Store_NewGgaText(const char* text, uint16_t tag, uint32_t length) {
    // Any other tag returns 0 and leaves the mask as it is.
    if (tag != kGgaTag) {
        return 0;
    }
    // Flag 0x1 is added to the mask, unlike Decode_NewItem, which replaces it.
    Update_Mask |= 0x1;
    // Null text stores an empty sentence. Longer text is cut to 260 bytes, and the 261-byte array
    // still has room for the 0 at index 260.
    const size_t n = (text == nullptr) ? 0 : std::min<size_t>(length, kSentenceMax);
    if (n != 0) {
        std::memcpy(sentence, text, n);
    }
    sentence[n] = 0;
    sentenceLength = static_cast<uint32_t>(n);
    return 1;
}

}  // namespace BVParse
}  // namespace Brevan2011
