#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace Varnok {

// The program's options. --help and --version are answered before any application object
// exists, so they print and end the program without a display or a running copy being asked.
// Qt's own options (-platform, -style, ...) and --channel0-editor are left to the program.
class CommandLine {
public:
    // The exit code once --help or --version was answered on out; -1 when the program starts.
    static int answerEarly(int argc, char** argv, std::FILE* out);
    // The first option in arguments (the program's name first, the toolkit's own options
    // already taken out) that the program does not take; empty when there is none.
    static QString unknownOption(const QStringList& arguments);
    // Says on err which option is not known and where the options are listed: 2 (the exit
    // code) when there was one, -1 when the program starts.
    static int refuseUnknown(const QStringList& arguments, std::FILE* err);
};

}  // namespace Varnok
