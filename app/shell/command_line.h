#pragma once

#include <cstdio>

namespace Varnok {

// The program's options. --help and --version are answered before any application object
// exists, so they print and end the program without a display or a running copy being asked.
// Qt's own options (-platform, -style, ...) and --channel0-editor are left to the program.
class CommandLine {
public:
    // The exit code once --help or --version was answered on out; -1 when the program starts.
    static int answerEarly(int argc, char** argv, std::FILE* out);
};

}  // namespace Varnok
