#include "config_paths.h"

#include <sys/stat.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <mutex>
#include <optional>
#include <utility>

#include "program_layout.h"

namespace {

// These are never destroyed: the process's stores are let go at exit, after statics made later
// than them, and a store writing its document then still asks for its folder and tells of it.
std::mutex& pathMutex() {
    static std::mutex* m = new std::mutex;
    return *m;
}

std::string& configuredDirectory() {
    static std::string* dir = new std::string;
    return *dir;
}

std::atomic<std::uint64_t> g_generation{0};

std::optional<ProgramLayout>& layoutOverride() {
    static auto* layout = new std::optional<ProgramLayout>;
    return *layout;
}

struct ProblemState {
    std::mutex mutex;
    ConfigPaths::ProblemHandler handler;
    // The generation whose problem was told (or is waiting for a handler).
    std::uint64_t toldFor = ~std::uint64_t{0};
    std::optional<std::pair<std::string, std::string>> pending;  // of toldFor
};

ProblemState& problems() {
    static ProblemState* state = new ProblemState;
    return *state;
}

// Under pathMutex.
const ProgramLayout& layout() {
    return layoutOverride() ? *layoutOverride() : ProgramLayout::current();
}

std::string shippedDirectory() {
    {
        std::lock_guard<std::mutex> lock(pathMutex());
        if (layout().installed) {
            return layout().dataDir + "/configs";
        }
    }
    return ConfigPaths::directory();
}

}  // namespace

std::string ConfigPaths::directory() {
    std::string dir;
    {
        std::lock_guard<std::mutex> lock(pathMutex());
        if (configuredDirectory().empty()) {
            configuredDirectory() = layout().configDir;
        }
        dir = configuredDirectory();
    }
    // Settings may hold credentials: the folder is the user's alone. Without it the stores go
    // on with their defaults, and the user is told once.
    if (!ProgramLayout::makeDirectory(dir, 0700)) {
        int error = errno;
        struct stat st;
        if (::stat(dir.c_str(), &st) == 0 && !S_ISDIR(st.st_mode)) {
            error = ENOTDIR;
        }
        reportProblem(dir, error != 0 ? error : ENOTDIR);
    }
    return dir;
}

void ConfigPaths::setDirectory(const std::string& dir) {
    std::string d = dir;
    while (d.size() > 1 && d.back() == '/') {
        d.pop_back();
    }
    std::lock_guard<std::mutex> lock(pathMutex());
    configuredDirectory() = d;
    g_generation.fetch_add(1);
}

std::string ConfigPaths::filePath(const std::string& name) {
    return directory() + "/" + name + ".vnk";
}

std::string ConfigPaths::shippedFilePath(const std::string& name) {
    return shippedDirectory() + "/" + name + ".vnk";
}

bool ConfigPaths::isShipped(const std::string& path) {
    std::lock_guard<std::mutex> lock(pathMutex());
    if (!layout().installed) {
        return false;
    }
    const std::string dir = layout().dataDir + "/configs/";
    return path.compare(0, dir.size(), dir) == 0;
}

void ConfigPaths::setLayout(const ProgramLayout& l) {
    std::lock_guard<std::mutex> lock(pathMutex());
    layoutOverride() = l;
    configuredDirectory().clear();
    g_generation.fetch_add(1);
}

std::uint64_t ConfigPaths::generation() {
    return g_generation.load();
}

void ConfigPaths::setProblemHandler(ProblemHandler handler) {
    ProblemState& state = problems();
    std::optional<std::pair<std::string, std::string>> pending;
    ProblemHandler told;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        state.handler = std::move(handler);
        if (state.toldFor != generation()) {
            state.pending.reset();  // another folder's
        }
        if (state.handler && state.pending) {
            pending = std::move(state.pending);
            state.pending.reset();
            told = state.handler;
        }
    }
    if (pending) {
        told(pending->first, pending->second);
    }
}

void ConfigPaths::reportProblem(const std::string& folder, int error) {
    {
        // A store made for a folder set before writes its last edits there when it is let go:
        // that folder is no longer the settings folder, and its trouble is not this one's.
        std::lock_guard<std::mutex> lock(pathMutex());
        std::string f = folder;
        while (f.size() > 1 && f.back() == '/') {
            f.pop_back();
        }
        if (f != configuredDirectory()) {
            return;
        }
    }
    const std::string text = std::strerror(error);
    ProblemState& state = problems();
    ProblemHandler told;
    {
        std::lock_guard<std::mutex> lock(state.mutex);
        const std::uint64_t now = generation();
        if (state.toldFor == now) {
            return;
        }
        state.toldFor = now;
        if (!state.handler) {
            state.pending.emplace(folder, text);
            return;
        }
        told = state.handler;
    }
    told(folder, text);
}
