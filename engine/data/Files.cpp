/*
 * Resolves fixed file names inside one data folder and reads, writes and deletes the files there
 * through POSIX calls. The DataFolder operations on files go through Path, which checks the name
 * and creates the folder, so even Exists can create it. The chosen directory is shared state
 * behind a mutex, and failures come back as false or nullopt, mostly with a log line.
 * ReadRegularFile stands apart: it takes a full path and reports through why instead of the log.
 */
#include "engine/data/Files.h"

#include <fcntl.h>
#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <system_error>

#include "engine/core/Log.h"

namespace engine {
namespace {

struct FolderState {
    std::mutex mutex;
    std::string directory;  // empty: default location
};

// A function-local static is built on first use, so the state is ready even for calls made during
// static initialization.
FolderState& State() {
    static FolderState state;
    return state;
}

// Tries XDG_DATA_HOME, then HOME, then the user database, and at last the current directory.
std::string DefaultRoot() {
    const char* xdg = std::getenv("XDG_DATA_HOME");
    if (xdg && xdg[0] == '/') return std::string(xdg) + "/vellisk";  // XDG: relative values are ignored
    const char* home = std::getenv("HOME");
    std::string homeDir = home && home[0] ? home : "";
    if (homeDir.empty()) {
        if (const passwd* pw = getpwuid(getuid()); pw && pw->pw_dir) homeDir = pw->pw_dir;
    }
    if (homeDir.empty()) homeDir.push_back('.');
    homeDir.append("/.local/share/vellisk");
    return homeDir;
}

// Call it before anything else that can change errno, such as close or unlink.
std::string ErrnoText() { return std::strerror(errno); }

// write may accept only part of the data, so the view shrinks by what was taken and the loop goes
// on. On failure errno is left for the caller to report.
bool WriteAll(int fd, std::string_view data) {
    while (!data.empty()) {
        const ssize_t n = ::write(fd, data.data(), data.size());
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        data.remove_prefix(static_cast<size_t>(n));
    }
    return true;
}

}  // namespace

void DataFolder::Set(std::string directory) {
    std::lock_guard lock(State().mutex);
    State().directory = std::move(directory);
}

std::string DataFolder::Root() {
    std::lock_guard lock(State().mutex);
    // Returns a copy made under the lock, so a later Set cannot change it. DefaultRoot must not
    // call back into Set or Root, as the mutex is not recursive.
    return State().directory.empty() ? DefaultRoot() : State().directory;
}

bool DataFolder::IsValidFileName(std::string_view fileName) {
    // Refuses ".." anywhere, so "a..b" fails too. A NUL would cut the path short at c_str().
    return !fileName.empty() && fileName != "." && fileName.find('/') == std::string_view::npos &&
           fileName.find("..") == std::string_view::npos && fileName.find('\0') == std::string_view::npos;
}

std::optional<std::string> DataFolder::Path(std::string_view fileName) {
    if (!IsValidFileName(fileName)) {
        Log::Error("DataFolder: refused file name '" + std::string(fileName) + "'");
        return std::nullopt;
    }
    const std::string root = Root();
    std::error_code ec;
    std::filesystem::create_directories(root, ec);
    if (ec) {
        Log::Error("DataFolder: cannot create '" + root + "': " + ec.message());
        return std::nullopt;
    }
    return root + "/" + std::string(fileName);
}

std::optional<std::string> DataFolder::ReadAll(std::string_view fileName) {
    const auto path = Path(fileName);
    if (!path) return std::nullopt;
    const int fd = ::open(path->c_str(), O_RDONLY | O_CLOEXEC);
    if (fd < 0) {
        // A missing file is an ordinary result and is not logged.
        if (errno != ENOENT) Log::Warning("DataFolder: cannot read '" + *path + "': " + ErrnoText());
        return std::nullopt;
    }
    std::string contents;
    char buffer[16384];
    while (true) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0) {
            if (errno == EINTR) continue;
            Log::Warning("DataFolder: cannot read '" + *path + "': " + ErrnoText());
            ::close(fd);
            return std::nullopt;
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    return contents;
}

bool DataFolder::Exists(std::string_view fileName) {
    const auto path = Path(fileName);
    struct stat st {};
    return path && ::stat(path->c_str(), &st) == 0 && S_ISREG(st.st_mode);
}

bool DataFolder::Delete(std::string_view fileName) {
    const auto path = Path(fileName);
    if (!path) return false;
    // ENOENT counts as success because the file is gone either way.
    if (::unlink(path->c_str()) == 0 || errno == ENOENT) return true;
    Log::Warning("DataFolder: cannot delete '" + *path + "': " + ErrnoText());
    return false;
}

bool DataFolder::WriteAtomic(std::string_view fileName, std::string_view contents) {
    const auto path = Path(fileName);
    if (!path) return false;
    // Kept in the same folder as the target, because rename cannot cross file systems.
    const std::string temp = *path + ".tmp";
    const int fd = ::open(temp.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0644);
    if (fd < 0) {
        Log::Error("DataFolder: cannot write '" + temp + "': " + ErrnoText());
        return false;
    }
    // The contents must reach the disk before the rename, or a crash could leave the new name on
    // incomplete data.
    const bool written = WriteAll(fd, contents) && ::fsync(fd) == 0;
    // Saved now because close may overwrite errno.
    const std::string writeError = written ? std::string() : ErrnoText();
    // close stands first so that it runs even when writing failed; the other order would leak the
    // descriptor.
    if (::close(fd) != 0 || !written) {
        Log::Error("DataFolder: cannot write '" + temp + "': " + (written ? ErrnoText() : writeError));
        ::unlink(temp.c_str());
        return false;
    }
    if (::rename(temp.c_str(), path->c_str()) != 0) {
        Log::Error("DataFolder: cannot replace '" + *path + "': " + ErrnoText());
        ::unlink(temp.c_str());
        return false;
    }
    // Make the rename itself durable.
    const std::string root = Root();
    if (const int dir = ::open(root.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC); dir >= 0) {
        ::fsync(dir);
        ::close(dir);
    }
    return true;
}

std::optional<std::string> ReadRegularFile(const std::string& path, size_t maxBytes, std::string* why) {
    auto fail = [why](std::string text) -> std::optional<std::string> {
        if (why) *why = std::move(text);
        return std::nullopt;
    };
    if (why) why->clear();
    // Non-blocking, so opening a pipe with no writer cannot hang before the check below.
    const int fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0) {
        if (errno == ENOENT) return std::nullopt;
        return fail("cannot open: " + ErrnoText());
    }
    struct stat info {};
    // Checks the open descriptor and not the path, so the answer is about the very file that is
    // read below.
    if (::fstat(fd, &info) != 0 || !S_ISREG(info.st_mode)) {
        ::close(fd);
        return fail("not a regular file");
    }
    std::string contents;
    char buffer[16384];
    // Stops once the limit is passed, so at most one buffer too much is held. With maxBytes 16384,
    // a 20000-byte file takes two reads and is refused, while one of exactly 16384 bytes is
    // accepted after a third step finds the end.
    while (contents.size() <= maxBytes) {
        const ssize_t n = ::read(fd, buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n < 0) {
            std::string reason = "cannot read: " + ErrnoText();
            ::close(fd);
            return fail(reason);
        }
        if (n == 0) break;
        contents.append(buffer, static_cast<size_t>(n));
    }
    ::close(fd);
    if (contents.size() > maxBytes) return fail("larger than " + std::to_string(maxBytes / 1024) + " KiB");
    return contents;
}

}  // namespace engine
