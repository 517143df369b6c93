/*
 * Works out where the program finds its data, icon, configuration and log folders, and creates
 * folders on request. decide checks whether the executable sits in <prefix>/<bindir> with an
 * existing program folder under the data root. If so it picks the installed layout, with configs
 * and logs under the XDG config and state folders; otherwise everything lives beside the
 * executable. current computes this once from /proc/self/exe and the process environment and keeps
 * it for the rest of the process.
 */
#include "program_layout.h"

#include <limits.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>

#ifndef VARNOK_INSTALL_BINDIR
// A relative value is joined to the install prefix; an absolute one is the only folder that counts
// (see prefixOfBinDir and dataRootOf).
#define VARNOK_INSTALL_BINDIR "bin"
#endif
#ifndef VARNOK_INSTALL_DATADIR
#define VARNOK_INSTALL_DATADIR "share"
#endif

namespace {

// Keeps a lone "/" so the root stays the root: "/opt/x//" gives "/opt/x", "///" gives "/".
std::string withoutTrailingSlashes(std::string dir) {
    while (dir.size() > 1 && dir.back() == '/') {
        dir.pop_back();
    }
    return dir;
}

// stat follows symbolic links, so a link to a folder counts; any stat failure gives false.
bool isDirectory(const std::string& path) {
    struct stat st;
    return ::stat(path.c_str(), &st) == 0 && S_ISDIR(st.st_mode);
}

// An unset variable and one set to "" both come back empty, and callers treat both as absent.
std::string environmentValue(const char* name) {
    const char* v = std::getenv(name);
    return v ? std::string(v) : std::string();
}

// An XDG base folder: the variable when it is an absolute path (relative ones are invalid and
// ignored), else the default under the home folder.
std::string baseFolder(const std::string& value, const std::string& home, const char* fallback) {
    if (!value.empty() && value.front() == '/') {
        return withoutTrailingSlashes(value);
    }
    // Example: home "/home/u/" with ".config" gives "/home/u/.config"; home "/" or an empty home
    // gives "/.config", never "//.config".
    const std::string h = withoutTrailingSlashes(home);
    return (h == "/" ? std::string() : h) + "/" + fallback;
}

// <prefix> when dir is <prefix>/<bindir>, else "".
std::string prefixOfBinDir(const std::string& dir) {
    // Example with bindir "bin": "/opt/x/bin" gives "/opt/x", while "/opt/xbin" gives "" because
    // the tail includes its slash.
    const std::string bindir = withoutTrailingSlashes(VARNOK_INSTALL_BINDIR);
    if (!bindir.empty() && bindir.front() == '/') {
        // An absolute bindir: only that folder counts; the data folder is then absolute too.
        return dir == bindir ? std::string("/") : std::string();
    }
    const std::string tail = "/" + bindir;
    // The size check needs at least one character before the tail, so "/bin" by itself yields "".
    if (dir.size() <= tail.size() ||
        dir.compare(dir.size() - tail.size(), tail.size(), tail) != 0) {
        return std::string();
    }
    return dir.substr(0, dir.size() - tail.size());
}

std::string dataRootOf(const std::string& prefix) {
    const std::string datadir = VARNOK_INSTALL_DATADIR;
    if (!datadir.empty() && datadir.front() == '/') {
        return withoutTrailingSlashes(datadir);
    }
    // Prefix "/" gives "/share" rather than "//share".
    return (prefix == "/" ? std::string() : prefix) + "/" + datadir;
}

}  // namespace

// An empty or unset HOME falls back to the password entry of the real user id; if that lookup
// fails, home stays empty.
ProgramLayout::Environment ProgramLayout::Environment::current() {
    Environment env;
    env.home = environmentValue("HOME");
    if (env.home.empty()) {
        if (const passwd* pw = ::getpwuid(::getuid())) {
            env.home = pw->pw_dir ? pw->pw_dir : "";
        }
    }
    env.xdgConfigHome = environmentValue("XDG_CONFIG_HOME");
    env.xdgStateHome = environmentValue("XDG_STATE_HOME");
    return env;
}

ProgramLayout ProgramLayout::decide(const std::string& executableDir, const Environment& env) {
    const std::string exeDir = withoutTrailingSlashes(executableDir);
    ProgramLayout layout;
    const std::string prefix = prefixOfBinDir(exeDir);
    if (!prefix.empty()) {
        const std::string dataRoot = dataRootOf(prefix);
        // The installed layout is chosen only when the data folder exists, so a bin folder without
        // its data falls back to the layout beside the executable.
        if (isDirectory(dataRoot + "/varnok")) {
            layout.installed = true;
            layout.dataDir = dataRoot + "/varnok";
            layout.iconFile = dataRoot + "/icons/hicolor/64x64/apps/varnok.png";
            layout.configDir =
                baseFolder(env.xdgConfigHome, env.home, ".config") + "/varnok/configs";
            layout.logDir = baseFolder(env.xdgStateHome, env.home, ".local/state") + "/varnok";
            return layout;
        }
    }
    // With the executable in "/", this gives "/configs" instead of "//configs".
    const std::string base = exeDir == "/" ? std::string() : exeDir;
    layout.dataDir = exeDir;
    layout.configDir = base + "/configs";
    layout.iconFile = base + "/Resources/Images/varnok.png";
    layout.logDir = exeDir;
    return layout;
}

// The function-local static is built on the first call, once, even with several threads calling.
const ProgramLayout& ProgramLayout::current() {
    // Never destroyed: the stores ask it while they write back at exit.
    static const ProgramLayout* layout =
        new ProgramLayout(decide(executableDirectory(), Environment::current()));
    return *layout;
}

std::string ProgramLayout::executableDirectory() {
    char buf[PATH_MAX];
    // readlink writes no terminator, so the string is built from the returned length; a failure
    // gives ".", the current folder.
    const ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return ".";
    }
    const std::string exe(buf, static_cast<size_t>(n));
    const size_t slash = exe.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    // Example: "/prog" gives "/" and "/usr/bin/prog" gives "/usr/bin".
    return slash == 0 ? std::string("/") : exe.substr(0, slash);
}

// Parents are made first, recursively. Their results are not checked, because the final
// isDirectory decides. EEXIST counts as success so a folder created meanwhile by someone else is
// accepted. An empty path gives false.
bool ProgramLayout::makeDirectory(const std::string& dir, unsigned mode) {
    if (dir.empty()) {
        return false;
    }
    if (isDirectory(dir)) {
        return true;
    }
    const size_t slash = dir.find_last_of('/');
    // The slash > 0 test stops the recursion at the root: for "/a" it never tries "".
    if (slash != std::string::npos && slash > 0) {
        makeDirectory(dir.substr(0, slash), mode);
    }
    if (::mkdir(dir.c_str(), static_cast<mode_t>(mode)) != 0 && errno != EEXIST) {
        return false;
    }
    return isDirectory(dir);
}
