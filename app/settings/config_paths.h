#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>

struct ProgramLayout;

// Where the configs/*.vnk files live: the settings folder of the program's layout (configs/
// beside a program in its build folder, the user's XDG folder for an installed one) unless a
// directory was set (tests set one). The folder is created (mode 0700) when missing.
class ConfigPaths {
public:
    static std::string directory();
    static void setDirectory(const std::string& dir);
    // "<directory>/<name>.vnk"
    static std::string filePath(const std::string& name);
    // A file the program ships (radioconfig.vnk): beside the settings in a build folder, in the
    // data folder of an installed program.
    static std::string shippedFilePath(const std::string& name);
    // True for a path in an installed program's shipped configs folder: such a file is read,
    // never written back.
    static bool isShipped(const std::string& path);
    // Decide as that layout says instead of this process's (tests).
    static void setLayout(const ProgramLayout& layout);
    // How many times the directory or layout was set: a store made at an older count belongs
    // to another folder.
    static std::uint64_t generation();

    // A settings folder that cannot be made, read or written. Only the first problem since the
    // directory or layout was set reaches the handler (at once, or when one is set); the stores
    // go on with the documents they hold (JSettings keeps what it could not write).
    using ProblemHandler = std::function<void(const std::string& folder, const std::string& error)>;
    static void setProblemHandler(ProblemHandler handler);
    // error: an errno value. A folder other than the settings folder in use (one a store made
    // before the directory was set anew still writes to) is not told.
    static void reportProblem(const std::string& folder, int error);
};

// The process's one store of a kind, made by make() at first use and made again once the
// settings directory was set since (tests give each case a folder of its own; the program sets
// none after start). Called from one store's instance() only, on the GUI thread.
template <class Store, class Make>
Store& storeForDirectory(Make make) {
    static std::unique_ptr<Store> store;
    static std::uint64_t madeFor = 0;
    const std::uint64_t now = ConfigPaths::generation();
    if (!store || madeFor != now) {
        store.reset();  // its file is let go before the next one is opened
        store = make();
        madeFor = now;
    }
    return *store;
}
