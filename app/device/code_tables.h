#pragma once

#include <QList>
#include <QString>

namespace Varnok {

// The code tables the pages and answers share (device_values.cpp).
struct DeviceCodeTables {
    static void splitMode(int mode, int& first, int& second);
    static int indexToCode(int index);
    static char indexToLetter(int n);
    static int sentenceDataTypeCode(int sentence);
    static int mapTypeCode(int rate);
    static void gpsTimeToDate(int week, double seconds, int* year, int* month = nullptr,
                              int* day = nullptr, int* hours = nullptr, int* minutes = nullptr,
                              double* secs = nullptr);
    static void gpsTimeToDayOfYear(int week, double seconds, int& year, int& dayOfYear, int& hours,
                                   int& minutes, double& secs);
};

// The NTRIP source table's text (source_table.cpp).
struct SourceTableText {
    // Trims text to the table (from the status line through the end marker, when present) and
    // appends the mount point of every record that follows a line break; the text is left
    // holding the last record and what follows it.
    static void parseSourceTable(QString& text, QList<QString>& names);
    static void stripBeforeHeader(QString& text);
    static void cutAfterEnd(QString& text);
    static bool hasStrRecord(const QString& text);
    static void extractMountPoints(QString& text, QList<QString>& names);
};

}  // namespace Varnok
