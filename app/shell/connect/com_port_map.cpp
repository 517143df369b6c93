/*
 * Applies a COM map to the port library and keeps its own record of the numbers the last map set.
 * mappedComPortPath reports a path only while the library still leads that number there.
 */
#include "com_port_map.h"

#include <QHash>
#include <QStringList>

#include <cstdio>

#include "BVComm/PortPaths.h"

namespace Varnok {

namespace {

QHash<int, QString>& mapped() {
    static QHash<int, QString> paths;
    return paths;
}

}  // namespace

int applyComPortMap(const QString& map) {
    // Each apply replaces the record. Numbers set by an earlier map stay in the port library but
    // are no longer reported here.
    mapped().clear();
    int applied = 0;
    for (const QString& entry : map.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const qsizetype eq = entry.indexOf(QLatin1Char('='));
        bool ok = false;
        // For example, "3=/dev/ttyUSB0" gives 3 and "/dev/ttyUSB0". Entries such as "=x" or "abc"
        // have no text before '=', so they are skipped and logged.
        const int number = eq > 0 ? entry.left(eq).trimmed().toInt(&ok) : 0;
        const QString path = eq > 0 ? entry.mid(eq + 1).trimmed() : QString();
        if (!ok || number < 1 || number > 255 || path.isEmpty()) {
            std::fprintf(stderr, "Varnok: COM map entry skipped: %s\n", qPrintable(entry));
            continue;
        }
        Brevan2011::BVComm::SetComPortPath(number, path.toStdString());
        mapped().insert(number, path);
        ++applied;
    }
    return applied;
}

QString mappedComPortPath(int number) {
    const QString path = mapped().value(number);
    // A number that was set elsewhere after this map was applied no longer matches the library's
    // path, so it yields "".
    if (path.isEmpty() || Brevan2011::BVComm::ComPortPath(number, false) != path.toStdString()) {
        return QString();
    }
    return path;
}

}  // namespace Varnok
