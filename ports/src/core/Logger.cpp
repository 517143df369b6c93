/*
 * Keeps a process-wide registry of loggers keyed by integer id, each appending time-stamped lines
 * to its own file. Id 0 is the default logger, made on first lookup with "runtime.log", and id 1
 * the socket logger. Relative file names resolve against a log directory that defaults to the
 * executable's directory. A write that fails takes its logger out of the registry and closes it,
 * so holders keep a logger that writes nothing. The time source can be replaced through setClock
 * for every logger at once.
 */
#include "BVComm/Logger.h"

#include <unistd.h>

#include <atomic>
#include <climits>
#include <cstdio>
#include <cstring>
#include <cwchar>
#include <map>
#include <mutex>

#include "BVComm/Exception.h"

namespace Brevan2011 {
namespace BVCore {

namespace {

// Formatted text longer than 1023 characters is cut off.
constexpr std::size_t kLineBuffer = 1024;

// Entries are shared_ptr, so a logger removed from the map lives on while callers still hold it.
struct Registry {
    MutexHolder lock;
    std::map<int, std::shared_ptr<Logger>> loggers;
};

Registry& registry() {
    static Registry instance;
    return instance;
}

std::mutex& settingsMutex() {
    static std::mutex m;
    return m;
}

// Empty means std::time; read and written only under settingsMutex.
Logger::Clock& clockFunction() {
    static Logger::Clock clock;
    return clock;
}

std::string& logDirectoryValue() {
    static std::string dir;
    return dir;
}

// readlink does not terminate its result, hence the size minus one and the explicit length.
// "/opt/app/bin/tool" gives "/opt/app/bin", "/tool" gives "/", and a failed read gives ".".
std::string executableDirectory() {
    char buf[PATH_MAX] = {0};
    ssize_t n = ::readlink("/proc/self/exe", buf, sizeof(buf) - 1);
    if (n <= 0) {
        return ".";
    }
    std::string path(buf, static_cast<std::size_t>(n));
    std::size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    return slash == 0 ? "/" : path.substr(0, slash);
}

// The clock is copied under the lock and called after it is released, so the lock is not held
// while it runs.
std::time_t nowUtc() {
    Logger::Clock clock;
    {
        std::lock_guard<std::mutex> guard(settingsMutex());
        clock = clockFunction();
    }
    return clock ? clock() : std::time(nullptr);
}

// Code points above U+10FFFF and surrogate halves become '?'. Example: U+00E9 gives 0xC0|3 = 0xC3,
// then 0x80|0x29 = 0xA9.
void appendUtf8(std::string& out, std::uint32_t cp) {
    if (cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) {
        out.push_back('?');
    } else if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else if (cp < 0x10000) {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xF0 | (cp >> 18)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 12) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

}  // namespace

// Each wchar_t is taken as one code point and encoded as UTF-8; the code page is ignored, and a
// lone surrogate unit becomes '?'.
std::string toNarrow(const std::wstring& text, unsigned int /*codePage*/) {
    std::string out;
    out.reserve(text.size());
    for (wchar_t ch : text) {
        appendUtf8(out, static_cast<std::uint32_t>(ch));
    }
    return out;
}

void setLogDirectory(const std::string& directory) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    logDirectoryValue() = directory;
}

// An empty setting is filled in lazily, so setLogDirectory("") returns to the executable's
// directory on the next call.
std::string logDirectory() {
    std::lock_guard<std::mutex> guard(settingsMutex());
    if (logDirectoryValue().empty()) {
        logDirectoryValue() = executableDirectory();
    }
    return logDirectoryValue();
}

// Empty names and names containing '/' pass unchanged. "run.log" with directory "/var/x" gives
// "/var/x/run.log".
std::string logPath(const std::string& fileName) {
    if (fileName.empty() || fileName.find('/') != std::string::npos) {
        return fileName;
    }
    std::string dir = logDirectory();
    if (!dir.empty() && dir.back() != '/') {
        dir.push_back('/');
    }
    return dir + fileName;
}

long tickCount() {
    timespec ts{};
    ::clock_gettime(CLOCK_MONOTONIC, &ts);
    return static_cast<long>(ts.tv_sec) * 1000L + static_cast<long>(ts.tv_nsec / 1000000L);
}

// When the mutex cannot be created, the logger runs without locking. A failed open throws out of
// the constructor.
Logger::Logger(int id, const std::string& fileName, int level)
    : id_(id), fileName_(fileName), level_(level) {
    hasMutex_ = mutex_.Create() == 0;
    open();
}

Logger::~Logger() {
    close();
}

// Reopens in append mode. An empty file name leaves no stream and is not an error. The exception
// is thrown only after the mutex is released.
void Logger::open() {
    bool failed = false;
    if (hasMutex_) {
        mutex_.Lock();
    }
    if (stream_ != nullptr) {
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (!fileName_.empty()) {
        stream_ = std::fopen(logPath(fileName_).c_str(), "a+");
        failed = stream_ == nullptr;
    }
    if (hasMutex_) {
        mutex_.Unlock();
    }
    if (failed) {
        const int zero = 0;
        throw Exception("fail to open log file", &zero, &zero);
    }
}

void Logger::close() {
    if (hasMutex_) {
        mutex_.Lock();
    }
    if (stream_ != nullptr) {
        std::fflush(stream_);
        std::fclose(stream_);
        stream_ = nullptr;
    }
    if (hasMutex_) {
        mutex_.Unlock();
    }
}

// The file is opened before the registry lock is taken. When the id already exists, this returns 0
// and the new logger is dropped, closing its file. Open failures propagate.
int Logger::create(int id, const std::string& fileName, int level) {
    std::shared_ptr<Logger> logger(new Logger(id, fileName, level));
    Registry& r = registry();
    MutexLock lock(r.lock);
    return r.loggers.emplace(id, std::move(logger)).second ? 1 : 0;
}

// An open failure is swallowed inside call_once, which then counts as done, so the default logger
// is never retried.
void Logger::createDefault() {
    static std::once_flag once;
    std::call_once(once, [] {
        try {
            create(0, "runtime.log", 0);
        } catch (const Exception&) {
            // No logger 0: logging through it writes nothing.
        }
    });
}

// The logger leaves the map under the lock and is closed after it, so other holders keep an object
// with no stream.
void Logger::closeDefault() {
    std::shared_ptr<Logger> logger;
    {
        Registry& r = registry();
        MutexLock lock(r.lock);
        auto it = r.loggers.find(0);
        if (it != r.loggers.end()) {
            logger = it->second;
            r.loggers.erase(it);
        }
    }
    if (logger) {
        logger->close();
    }
}

std::shared_ptr<Logger> Logger::find(int id) {
    createDefault();
    Registry& r = registry();
    MutexLock lock(r.lock);
    auto it = r.loggers.find(id);
    return it == r.loggers.end() ? nullptr : it->second;
}

void Logger::remove(int id) {
    Registry& r = registry();
    MutexLock lock(r.lock);
    r.loggers.erase(id);
}

// An existing logger 1 is returned and the arguments are ignored. A new one is opened while the
// registry lock is held, and an open failure gives null.
std::shared_ptr<Logger> Logger::socketLogger(const std::string& fileName, int level) {
    Registry& r = registry();
    MutexLock lock(r.lock);
    auto it = r.loggers.find(1);
    if (it != r.loggers.end()) {
        return it->second;
    }
    try {
        std::shared_ptr<Logger> logger(new Logger(1, fileName, level));
        r.loggers.emplace(1, logger);
        return logger;
    } catch (const Exception&) {
        return nullptr;
    }
}

std::shared_ptr<Logger> Logger::defaultLogger() {
    return find(0);
}

// The lock is released before find, because find takes it again.
std::shared_ptr<Logger> Logger::socketOrDefault() {
    {
        Registry& r = registry();
        MutexLock lock(r.lock);
        auto it = r.loggers.find(1);
        if (it != r.loggers.end()) {
            return it->second;
        }
    }
    return find(0);
}

void Logger::log(const std::shared_ptr<Logger>& logger, int level, const char* format, ...) {
    if (!logger) {
        return;
    }
    va_list args;
    va_start(args, format);
    logger->vlog(level, format, args);
    va_end(args);
}

void Logger::logW(const std::shared_ptr<Logger>& logger, int level, const wchar_t* format, ...) {
    if (!logger) {
        return;
    }
    va_list args;
    va_start(args, format);
    logger->vlogW(level, format, args);
    va_end(args);
}

// Messages below the logger's level are dropped before any formatting.
void Logger::vlog(int level, const char* format, va_list args) {
    if (format == nullptr || level < this->level()) {
        return;
    }
    char buf[kLineBuffer] = {0};
    std::vsnprintf(buf, sizeof(buf), format, args);
    writeLine(buf, level);
}

void Logger::vlogW(int level, const wchar_t* format, va_list args) {
    if (format == nullptr || level < this->level()) {
        return;
    }
    wchar_t buf[kLineBuffer] = {0};
    // glibc returns -1 on truncation and may leave the buffer unterminated.
    std::vswprintf(buf, kLineBuffer, format, args);
    buf[kLineBuffer - 1] = L'\0';
    writeLine(toNarrow(buf).c_str(), level);
}

// Lines read "<stamp> <text> [<level>]". failed starts true, so a logger without a stream also
// removes itself. The erase checks the pointer, so a newer logger registered under the same id
// stays.
void Logger::writeLine(const char* text, int level) {
    const std::string stamp = timeStamp(nowUtc());
    bool failed = true;
    if (hasMutex_) {
        mutex_.Lock();
    }
    if (stream_ != nullptr) {
        failed = std::fprintf(stream_, "%s %s [%d]\n", stamp.c_str(), text, level) < 0 ||
                 std::fflush(stream_) != 0;
    }
    if (hasMutex_) {
        mutex_.Unlock();
    }
    if (failed) {
        // A logger that cannot write leaves the registry; holders of it see no stream.
        {
            Registry& r = registry();
            MutexLock lock(r.lock);
            auto it = r.loggers.find(id_);
            if (it != r.loggers.end() && it->second.get() == this) {
                r.loggers.erase(it);
            }
        }
        close();
    }
}

void Logger::writeSeparator() {
    if (hasMutex_) {
        mutex_.Lock();
    }
    if (stream_ != nullptr) {
        std::fputs("\n--------------------\n", stream_);
        std::fflush(stream_);
    }
    if (hasMutex_) {
        mutex_.Unlock();
    }
}

// Atomic, so vlog reads the level without a lock.
void Logger::setLevel(int level) {
    level_.store(level);
}

int Logger::level() const {
    return level_.load();
}

std::string Logger::fileName() const {
    std::lock_guard<std::mutex> guard(nameMutex_);
    return fileName_;
}

void Logger::setFileName(const std::string& fileName) {
    std::lock_guard<std::mutex> guard(nameMutex_);
    fileName_ = fileName;
}

// For an offset of -16200 seconds, minutes is 270, which prints as "-0430" after "YYYY-MM-DD
// hh:mm:ss".
std::string Logger::timeStamp(std::time_t utc) {
    // The machine's local time with its offset from UTC, so a line reads against the user's
    // clock and still converts to UTC when logs from several zones are compared.
    std::tm fields{};
    // When local conversion fails, the time falls back to UTC with offset +0000.
    if (::localtime_r(&utc, &fields) == nullptr) {
        ::gmtime_r(&utc, &fields);
        fields.tm_gmtoff = 0;
    }
    const long offset = fields.tm_gmtoff;
    const long minutes = (offset < 0 ? -offset : offset) / 60;
    char buf[64] = {0};
    std::snprintf(buf, sizeof(buf), "%04d-%02d-%02d %02d:%02d:%02d %c%02ld%02ld",
                  fields.tm_year + 1900, fields.tm_mon + 1, fields.tm_mday, fields.tm_hour,
                  fields.tm_min, fields.tm_sec, offset < 0 ? '-' : '+', minutes / 60, minutes % 60);
    return buf;
}

// An empty clock returns every logger to std::time.
void Logger::setClock(Clock clock) {
    std::lock_guard<std::mutex> guard(settingsMutex());
    clockFunction() = std::move(clock);
}

}  // namespace BVCore
}  // namespace Brevan2011
