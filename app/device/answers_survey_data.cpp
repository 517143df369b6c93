// Category 8: the old protocol's survey-data answers (static file directory and data, static
// antenna and status, base-position list bytes and difference, radio channel lists, NMEA
// output), and the static data file requests that go with them.
#include <algorithm>
#include <cstddef>
#include <cstring>
#include <iterator>

#include "answer_rows.h"
#include "logic_context.h"
#include "record_view.h"

namespace Varnok {

namespace {

using A = DeviceAnswersAccess;
using E = HubEvent;
using Hub = DeviceObserver;

// The session keeps pieces of at most 55 bytes but its readers may copy one more; a larger,
// zeroed buffer takes whatever they copy, and the length is held to it.
constexpr int kPieceBuffer = 64;

// Any length is clamped to the range 0 to 64 before copying. For example, -3 gives an empty piece
// and 70 gives 64 bytes.
template <void (ReceiverSession::*Get)(unsigned char*, int&)>
void copyPiece(ReceiverSession& s, CopiedBytes& out) {
    unsigned char piece[kPieceBuffer] = {};
    int length = 0;
    (s.*Get)(piece, length);
    length = std::clamp(length, 0, kPieceBuffer);
    out.assign(piece, piece + length);
}

// Used by the end rows: their apply steps need no bytes of their own.
void copyNothing(ReceiverSession&, CopiedBytes&) {}

// Each directory piece is parsed with the receiver id as Latin-1 text. The file records it
// produces go into the manager's static file list. The step returns false.
bool applyDirectoryPiece(DeviceManager& m, const CopiedBytes& in) {
    A::staticDirectory(m).append(in.data(), in.size(), m.receiverId().toLatin1().toStdString(),
                                 A::staticFiles(m));
    return false;
}

// The parser's state is reset after the last piece. The file list it filled is kept.
bool endDirectory(DeviceManager& m, const CopiedBytes&) {
    A::staticDirectory(m).reset();
    return true;
}

// The length of every piece is cached, an empty one included.
bool applyFilePiece(DeviceManager& m, const CopiedBytes& in) {
    A::cache(m).staticFileLength = static_cast<int>(in.size());
    StaticFileDownload& download = A::staticDownload(m);
    // Told once per file: every later piece of a failing file fails too.
    const bool failedBefore = download.failed();
    // A write is only tried when the download is open and the piece is not empty. A failure is
    // reported only if the download had not failed before this piece, so one failing file gives
    // one message.
    if (download.isOpen() && !in.empty() && !download.write(in.data(), in.size()) &&
        !failedBefore) {
        m.reportFailure(QT_TRANSLATE_NOOP("Varnok::DeviceManager",
                                          "Static file: a part of the data could not be written."));
    }
    return true;
}

bool endFile(DeviceManager& m, const CopiedBytes&) {
    A::staticDownload(m).close();
    return true;
}

// The session writes into a zeroed 64-byte buffer. The copy stops at the first NUL within 20
// characters, or takes all 20 when there is none.
void copyAntennaType(ReceiverSession& s, CopiedBytes& out) {
    char text[kPieceBuffer] = {};
    s.Get_Static_AntType(text);
    // The receiver's field holds 20 characters and the terminator.
    out.assign(text, std::find(text, text + 20, '\0'));
}

// The text is kept whole in the manager's string. The fixed cache field gets at most sizeof field
// - 1 bytes after being zero-filled, so it always ends with a NUL.
bool applyAntennaType(DeviceManager& m, const CopiedBytes& in) {
    A::staticAntennaType(m).assign(in.begin(), in.end());
    // The static point joins this field with the cached point, so the page shows the code.
    char(&field)[sizeof DeviceCache::staticAntType] = A::cache(m).staticAntType;
    const std::size_t kept = std::min(in.size(), sizeof field - 1);
    std::fill(std::begin(field), std::end(field), '\0');
    std::copy(in.begin(), in.begin() + static_cast<std::ptrdiff_t>(kept), field);
    return false;
}

// The pieces of a full list accumulate in the position list, and nothing is parsed yet.
bool appendBaseListPiece(DeviceManager& m, const CopiedBytes& in) {
    A::basePositions(m).appendBytes(in.data(), in.size());
    return false;
}

// The last piece is appended, then the whole buffer is parsed, and only this row announces
// BasePosList.
bool endBaseList(DeviceManager& m, const CopiedBytes& in) {
    A::basePositions(m).appendBytes(in.data(), in.size());
    A::basePositions(m).parse();
    return true;
}

void copyDifference(ReceiverSession& s, CopiedBytes& out) {
    double value = 0;
    s.Get_BasePosition_Difference(value);
    putBytes(out, value);
}

// A list of plain values as their bytes.
template <class T, void (ReceiverSession::*Get)(std::vector<T>&)>
void copyList(ReceiverSession& s, CopiedBytes& out) {
    std::vector<T> values;
    (s.*Get)(values);
    const auto* b = reinterpret_cast<const unsigned char*>(values.data());
    out.assign(b, b + values.size() * sizeof(T));
}

// Only whole elements are taken, and trailing bytes are dropped. For example, 20 bytes read as
// double give 2 values and lose 4 bytes.
template <class T>
std::vector<T> takeList(const CopiedBytes& in) {
    std::vector<T> values(in.size() / sizeof(T));
    if (!values.empty()) {
        std::memcpy(values.data(), in.data(), values.size() * sizeof(T));
    }
    return values;
}

bool applyChannelFreqs(DeviceManager& m, const CopiedBytes& in) {
    A::cache(m).channelFreqs = takeList<double>(in);
    return true;
}

bool applyChannelTypes(DeviceManager& m, const CopiedBytes& in) {
    A::cache(m).channelTypes = takeList<int>(in);
    return true;
}

// The NMEA output configuration: its four numbers and the number of pairs, the (sentence,
// rate) pairs, then the rate codes as the receiver sent them.
struct NmeaHead {
    std::int32_t port;
    std::uint8_t keepAfterRestart;
    std::int32_t value;
    std::int32_t count;
    std::uint32_t pairs;
};

// The layout is the head, then the (sentence, rate) pairs, then the rate codes, with no count for
// the codes: they are whatever bytes follow the pairs.
void copyNmeaConfigs(ReceiverSession& s, CopiedBytes& out) {
    NMEAConfigList list;
    s.Get_NMEA_Output_Configs(list);
    std::vector<int> codes;
    s.Get_NMEA_Output_Rate_Codes(codes);
    const NmeaHead head{list.port, list.keepAfterRestart, list.value, list.count,
                        static_cast<std::uint32_t>(list.messages.size())};
    putBytes(out, head);
    const auto* b = reinterpret_cast<const unsigned char*>(list.messages.data());
    out.insert(out.end(), b, b + list.messages.size() * sizeof(_set_nmea));
    const auto* c = reinterpret_cast<const unsigned char*>(codes.data());
    out.insert(out.end(), c, c + codes.size() * sizeof(int));
}

// The list and the codes are cleared first, so a piece shorter than the head leaves both empty and
// still returns true.
bool applyNmeaConfigs(DeviceManager& m, const CopiedBytes& in) {
    NMEAConfigList& list = A::cache(m).nmeaConfigs;
    std::vector<int>& codes = A::cache(m).nmeaRateCodes;
    list = NMEAConfigList();
    codes.clear();
    NmeaHead head{};
    if (in.size() < sizeof head) {
        return true;
    }
    std::memcpy(&head, in.data(), sizeof head);
    list.port = head.port;
    list.keepAfterRestart = head.keepAfterRestart;
    list.value = head.value;
    list.count = head.count;
    // The pair count is held to the whole pairs present, and all bytes after the pairs are read as
    // codes. For example, head.pairs = 2 followed by 2 pairs and 12 bytes gives 2 pairs and 3
    // codes.
    const std::size_t pairBytes =
        std::min<std::size_t>(head.pairs, (in.size() - sizeof head) / sizeof(_set_nmea)) *
        sizeof(_set_nmea);
    const auto pairsAt = in.begin() + static_cast<std::ptrdiff_t>(sizeof head);
    const auto codesAt = pairsAt + static_cast<std::ptrdiff_t>(pairBytes);
    list.messages = takeList<_set_nmea>(CopiedBytes(pairsAt, codesAt));
    codes = takeList<int>(CopiedBytes(codesAt, in.end()));
    return true;
}

// Each end flag is also in the mask of the row before it, so the last directory piece or file
// piece is applied first and then closed by its end row. FJ_FULL pieces only accumulate; the FJ
// piece is appended and then parsed.
const AnswerRow kRows[] = {
    {OLD_EX_FLAG_FM_FULL | OLD_EX_FLAG_FM, copyPiece<&ReceiverSession::Get_Static_FileDir>,
     applyDirectoryPiece, E::None, nullptr},
    {OLD_EX_FLAG_FM, copyNothing, endDirectory, E::StaticFileDir, nullptr},
    {OLD_EX_FLAG_FW_FULL | OLD_EX_FLAG_FW, copyPiece<&ReceiverSession::Get_Read_Static_File>,
     applyFilePiece, E::StaticFileLength, nullptr},
    {OLD_EX_FLAG_FW, copyNothing, endFile, E::StaticFileData, nullptr},
    {OLD_EX_FLAG_FT, copyAntennaType, applyAntennaType, E::None, nullptr},
    {OLD_EX_FLAG_FJ_FULL, copyPiece<&ReceiverSession::Get_BasePosition_List>, appendBaseListPiece,
     E::None, nullptr},
    {OLD_EX_FLAG_FJ, copyPiece<&ReceiverSession::Get_BasePosition_List>, endBaseList,
     E::BasePosList, nullptr},
    valueRow<double, InBasePositions, &Hub::basePosDifferenceValue>(OLD_EX_FLAG_FK, copyDifference,
                                                                    E::BasePosDifference),
    {OLD_VI_CHANNEL_FREQS, copyList<double, &ReceiverSession::Get_Radio_ChannelList_Freq>,
     applyChannelFreqs, E::ChannelFreqs, nullptr},
    {OLD_VI_CHANNEL_TYPES, copyList<int, &ReceiverSession::Get_Radio_ChannelList_Type>,
     applyChannelTypes, E::ChannelTypes, nullptr},
    {OLD_EX_FLAG_RC, copyNmeaConfigs, applyNmeaConfigs, E::NmeaConfigs, nullptr},
    {OLD_EX_FLAG_FC, copyRecord<bool, &ReceiverSession::GetStaticStatus>,
     store<bool, &DeviceCache::staticStatus>, E::FileRecordStatus, nullptr},
};

// The row count comes from the array.
const AnswerTable kTable = tableOf(kRows);

}  // namespace

// Returns the same table on every call.
const AnswerTable& surveyDataAnswers() {
    return kTable;
}

// ---- Static data file requests.

void DeviceManager::queryStaticFileDir() {
    // The file list and the parser are cleared before the request, so the answer's pieces start
    // from nothing. They are cleared even when no receiver is connected.
    staticFiles_.clear();
    staticDirectory_.reset();
    if (receiver_) {
        receiver_->Send_Static_FileDir();
    }
}

// Opening the file, writing the header and sending the request run in that order. A failure at any
// step returns false and sends no request. A null path is reported as an empty name, and a null
// date text becomes an empty one.
bool DeviceManager::openStaticFileDownload(std::uint32_t file, const char* localPath,
                                           const char* dateText) {
    if (!receiver_) {
        return false;
    }
    if (!staticDownload_.open(localPath)) {
        reportFailure(QT_TR_NOOP("Static file: %1 cannot be opened."),
                      QString::fromUtf8(localPath ? localPath : ""));
        return false;
    }
    const std::string header = staticFileHeader(
        DeviceRecord::boardType(cache_.deviceInfo), receiverId_.toLatin1().toStdString(),
        dateText ? dateText : "", DeviceRecord::model(cache_.deviceInfo));
    // The file is closed when the header cannot be written, so no half-started download stays
    // open.
    if (!staticDownload_.write(header.data(), header.size())) {
        staticDownload_.close();
        reportFailure(QT_TR_NOOP("Static file: the header could not be written."));
        return false;
    }
    // The request is sent only after the header is written, so the file pieces that applyFilePiece
    // writes come after it.
    receiver_->Send_Read_Static_File(file);
    return true;
}

// Writes to the same download that the file pieces go to.
void DeviceManager::writeStaticFile(const void* bytes, std::size_t count) {
    staticDownload_.write(bytes, count);
}

void DeviceManager::closeStaticFile() {
    staticDownload_.close();
}

// Reads the text stored by applyAntennaType as Latin-1, up to its first NUL.
QString DeviceManager::staticAntennaType() const {
    return QString::fromLatin1(staticAntennaType_.c_str());
}

}  // namespace Varnok
