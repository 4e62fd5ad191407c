/*
 * Opens or creates the lock file, takes a non-blocking flock on it, then records the process id
 * for a refused second start to quote; the returned object owns the descriptor, and its destructor
 * closes it.
 */
#include "engine/data/DataFolderLock.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <string>

namespace engine {

std::unique_ptr<DataFolderLock> DataFolderLock::Acquire(const std::string& folder, std::string* why) {
    std::string path = folder + "/" + kFileName;
    // No O_TRUNC, since the file may hold a running holder's id; O_CLOEXEC keeps the descriptor,
    // and so the lock, out of exec'd programs.
    int fd = open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0644);
    if (fd < 0) {
        if (why) *why = "cannot open " + path + ": " + std::strerror(errno);
        return nullptr;
    }
    if (flock(fd, LOCK_EX | LOCK_NB) != 0) {
        // Saved first because pread may overwrite errno.
        int err = errno;
        if (why) {
            // The holder wrote its process id; it helps the player find the other window.
            char text[32] = {};
            ssize_t n = pread(fd, text, sizeof text - 1, 0);
            std::string holder = n > 0 ? std::string(text, static_cast<size_t>(n)) : std::string();
            while (!holder.empty() && (holder.back() == '\n' || holder.back() == ' ')) holder.pop_back();
            *why = err == EWOULDBLOCK
                       ? "another Vellisk is already running on the data folder " + folder +
                             (holder.empty() ? std::string() : " (process " + holder + ")") +
                             "; close it first, or start this one with another --data-dir"
                       : "cannot lock " + path + ": " + std::strerror(err);
        }
        close(fd);
        return nullptr;
    }
    std::string pid = std::to_string(getpid()) + "\n";
    // Truncating first stops old digits surviving: "987\n" over "12345\n" would leave "987\n5\n".
    // Failure is ignored because exclusion rests on the flock, not the text.
    if (ftruncate(fd, 0) == 0) (void)!pwrite(fd, pid.data(), pid.size(), 0);
    return std::unique_ptr<DataFolderLock>(new DataFolderLock(fd));
}

DataFolderLock::~DataFolderLock() {
    if (fd_ >= 0) close(fd_);  // closing the last descriptor drops the lock
}

}  // namespace engine
