#pragma once

#include <QString>
#include <QStringList>

#include <cstdio>

namespace Varnok {

// The program's options. --help and --version are answered before any application object
// exists, so they print and end the program without a display or a running copy being asked;
// so is an option neither the program nor the toolkit takes. The toolkit's documented options
// (-platform, -style, ..., in their one- and two-dash forms) and --channel0-editor are left to
// the program.
class CommandLine {
public:
    // The exit code once --help or --version was answered on out; -1 when the program starts.
    static int answerEarly(int argc, char** argv, std::FILE* out);
    // The first option in arguments (the program's name first, as given on the command line)
    // that neither the program nor the toolkit takes; empty when there is none. A toolkit
    // option's value is its own, even when it starts with a dash.
    static QString unknownOption(const QStringList& arguments);
    // Says on err which option is not known and where the options are listed: 2 (the exit
    // code) when there was one, -1 when the program starts. Needs no application object.
    static int refuseUnknown(int argc, char** argv, std::FILE* err);
};

}  // namespace Varnok
