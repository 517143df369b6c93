/*
 * Writes a file through a uniquely named hidden temporary file beside it. The temporary gets its
 * mode, takes the bytes, is synced, and is renamed over the target, after which the directory is
 * synced. The mode comes from the forced argument, else from the existing target, else from 0666
 * less the umask read from /proc.
 */
#include "atomic_file.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <vector>

namespace AtomicFile {

namespace {

// Reads the umask without changing it: umask() would race with threads creating files.
mode_t currentUmask() {
    // Parses the value as octal and falls back to 022 when the status file cannot be read or has
    // no Umask line. Example: "Umask:\t0027" gives 027.
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.compare(0, 6, "Umask:") == 0) {
            return static_cast<mode_t>(std::strtoul(line.c_str() + 6, nullptr, 8) & 0777);
        }
    }
    return 022;
}

// Loops over short writes and retries on EINTR; a write of zero bytes counts as failure, so the
// loop cannot spin.
bool writeAll(int fd, const std::string& bytes) {
    size_t done = 0;
    while (done < bytes.size()) {
        ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0) {
            if (errno == EINTR) {
                continue;
            }
            return false;
        }
        if (n == 0) {
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

// Example: "a.vnk" gives ".", "/a" gives "/", and "/x/a" gives "/x".
std::string directoryOf(const std::string& path) {
    size_t slash = path.rfind('/');
    if (slash == std::string::npos) {
        return ".";
    }
    if (slash == 0) {
        return "/";
    }
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path) {
    size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

bool write(const std::string& path, const std::string& bytes) {
    return write(path, bytes, -1);
}

bool write(const std::string& path, const std::string& bytes, int forcedMode) {
    // A path ending in '/' names no file.
    if (path.empty() || path.back() == '/') {
        return false;
    }
    const std::string dir = directoryOf(path);
    // Kept in the same directory so the rename stays on one filesystem. Example: /x/config.vnk
    // gives /x/.config.vnk.XXXXXX, and mkstemp replaces the X's.
    std::string tmpl = dir + "/." + baseNameOf(path) + ".XXXXXX";
    std::vector<char> name(tmpl.begin(), tmpl.end());
    name.push_back('\0');

    int fd = ::mkstemp(name.data());
    if (fd < 0) {
        return false;
    }
    const std::string tmpPath(name.data());

    mode_t mode = 0666 & ~currentUmask();
    struct stat st;
    if (forcedMode >= 0) {
        mode = static_cast<mode_t>(forcedMode) & 07777;
    } else if (::stat(path.c_str(), &st) == 0) {
        mode = st.st_mode & 07777;
    }

    // fchmod runs before any byte is written, and each step runs only if the previous one
    // succeeded.
    bool ok = ::fchmod(fd, mode) == 0 && writeAll(fd, bytes) && ::fsync(fd) == 0;
    if (::close(fd) != 0) {
        ok = false;
    }
    // The rename replaces the target in one step, so readers see either the old content or the
    // new.
    if (ok && ::rename(tmpPath.c_str(), path.c_str()) != 0) {
        ok = false;
    }
    if (!ok) {
        const int error = errno;  // the caller names the cause
        ::unlink(tmpPath.c_str());
        errno = error;
        return false;
    }
    // Make the rename itself durable; a failure here does not undo the replacement.
    int dfd = ::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (dfd >= 0) {
        ::fsync(dfd);
        ::close(dfd);
    }
    return true;
}

}  // namespace AtomicFile
