/*
 * Queues stamped log lines in memory and writes them from one background thread, so a slow output
 * does not hold up the threads that log. Write adds a line under the queue mutex, or counts it as
 * dropped when the queue is full; Writer takes the whole queue at once and passes it to Emit under
 * the output mutex. Flush compares running counts of lines to learn when earlier ones are done.
 * SetSink and SetFile flush first, then change the output under the same mutex that the writer
 * holds while writing.
 */
#include "server/ServerLog.h"

#include <fcntl.h>
#include <poll.h>
#include <pthread.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <condition_variable>
#include <cstdio>
#include <cstring>
#include <ctime>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

#include <fmt/format.h>

namespace services {
namespace {

// Where the writer puts lines: a sink, a file, or stderr.
struct Output {
    // When set, it takes every line, even if a file is open.
    ServerLog::Sink sink;
    std::string path;
    uint64_t maxBytes = 0;
    int fd = -1;
    // Kept by hand, so that deciding on a rotation needs no system call per line.
    uint64_t size = 0;
};

struct LogState {
    std::mutex mutex;  // the queue and the counters; never held while writing
    std::condition_variable wake;
    std::condition_variable drained;
    std::deque<std::string> queue;
    size_t queuedBytes = 0;
    uint64_t dropped = 0;          // since the program began
    uint64_t droppedUnreported = 0;
    uint64_t written = 0;          // lines taken by the writer and done
    // Runs ahead of written while a batch is being output; the gap is the lines that have left the
    // queue but are not yet done.
    uint64_t taken = 0;            // lines taken by the writer
    bool writerStarted = false;

    std::mutex outputMutex;  // held by the writer while it writes, and to change the output
    Output output;
};

// Never destroyed: the writer may still be blocked on a stalled stderr while the program exits.
LogState& State() {
    static LogState* state = new LogState;
    return *state;
}

// All of it, or false; a non-blocking descriptor waits for room.
bool WriteAll(int fd, std::string_view text) {
    while (!text.empty()) {
        ssize_t n = ::write(fd, text.data(), text.size());
        if (n > 0) {
            // A write may take only part of the text; the loop goes on with the rest.
            text.remove_prefix(static_cast<size_t>(n));
        } else if (n < 0 && errno == EINTR) {
            continue;
        } else if (n < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
            pollfd p{fd, POLLOUT, 0};
            // Waits up to 100 ms and tries again, with no overall limit, so a stalled output holds
            // the writer here while the bounded queue fills.
            poll(&p, 1, 100);
        } else {
            return false;
        }
    }
    return true;
}

int OpenAppend(const std::string& path, uint64_t& size) {
    int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    struct stat st{};
    // Starts from the file's present length, so lines left by an earlier run count towards
    // rotation.
    size = fd >= 0 && fstat(fd, &st) == 0 ? static_cast<uint64_t>(st.st_size) : 0;
    return fd;
}

// Under outputMutex.
void Emit(Output& out, const std::string& line) {
    if (out.sink) {
        out.sink(line);
        return;
    }
    std::string text = line + "\n";
    if (out.fd >= 0) {
        // With maxBytes 100 and 90 bytes in the file, a 20-byte line rotates first. An empty file
        // takes a line of whatever length, because rotating it would gain no room.
        if (out.size > 0 && out.size + text.size() > out.maxBytes) {
            // One older file is kept; a failed rename starts over in place rather than grow.
            ::close(out.fd);
            bool moved = std::rename(out.path.c_str(), (out.path + ".1").c_str()) == 0;
            out.fd = ::open(out.path.c_str(), O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC | (moved ? 0 : O_TRUNC), 0644);
            out.size = 0;
        }
        if (out.fd >= 0 && WriteAll(out.fd, text)) {
            out.size += text.size();
            return;
        }
    }
    // Reached when no file is set, when reopening failed or when the write failed.
    WriteAll(STDERR_FILENO, text);
}

std::string Stamp(std::string_view text) {
    std::time_t t = std::time(nullptr);
    std::tm tm{};
    // The reentrant form is needed because many threads stamp lines at once.
    gmtime_r(&t, &tm);
    return fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z {}", tm.tm_year + 1900, tm.tm_mon + 1, tm.tm_mday,
                       tm.tm_hour, tm.tm_min, tm.tm_sec, text);
}

void Writer() {
    LogState& s = State();
    std::vector<std::string> batch;
    for (;;) {
        uint64_t lost = 0;
        {
            std::unique_lock lock(s.mutex);
            // The condition is tested under the lock, so a line queued before the wait began is
            // still noticed.
            s.wake.wait(lock, [&] { return !s.queue.empty() || s.droppedUnreported > 0; });
            // Lines are moved out so that the mutex is released before slow output starts; loggers
            // go on filling the emptied queue meanwhile.
            for (auto& line : s.queue) batch.push_back(std::move(line));
            s.queue.clear();
            s.queuedBytes = 0;
            lost = s.droppedUnreported;
            s.droppedUnreported = 0;
            s.taken += batch.size();
        }
        {
            std::lock_guard out(s.outputMutex);
            // The output mutex is held while a sink runs, so a sink must not call SetSink or
            // SetFile.
            for (const auto& line : batch) Emit(s.output, line);
            // Written after the batch, since the lines were refused while those ahead of them
            // filled the queue.
            if (lost > 0)
                Emit(s.output, Stamp(fmt::format("warning: {} log lines dropped: the log output was too slow", lost)));
        }
        {
            std::lock_guard lock(s.mutex);
            // Counted only after output, so a Flush that returns true means the lines were handed
            // over and not just dequeued.
            s.written += batch.size();
        }
        s.drained.notify_all();
        batch.clear();
    }
}

void Write(std::string_view level, std::string_view message) {
    // Stamped before queueing, so the time is when the line was logged, however late it is
    // written.
    std::string line = Stamp(fmt::format("{}{}", level, message));
    LogState& s = State();
    {
        std::lock_guard lock(s.mutex);
        if (!s.writerStarted) {
            s.writerStarted = true;
            // The writer takes no signals, whichever thread logs first: they belong to the program's own waiter.
            sigset_t all, old;
            sigfillset(&all);
            // A new thread inherits the creator's signal mask, so everything is blocked around the
            // start and the old mask is put back afterwards.
            pthread_sigmask(SIG_SETMASK, &all, &old);
            std::thread(Writer).detach();
            pthread_sigmask(SIG_SETMASK, &old, nullptr);
        }
        // Either limit refuses the new line; lines already queued are kept.
        if (s.queue.size() >= ServerLog::kQueueLines || s.queuedBytes + line.size() > ServerLog::kQueueBytes) {
            ++s.dropped;
            ++s.droppedUnreported;
            return;
        }
        s.queuedBytes += line.size();
        s.queue.push_back(std::move(line));
    }
    s.wake.notify_one();
}

}  // namespace

void ServerLog::Info(std::string_view message) { Write("", message); }
void ServerLog::Warning(std::string_view message) { Write("warning: ", message); }

bool ServerLog::Flush(std::chrono::milliseconds timeout) {
    LogState& s = State();
    std::unique_lock lock(s.mutex);
    // With 10 lines taken and 3 queued the target is 13. Lines logged later do not extend the
    // wait.
    uint64_t target = s.taken + s.queue.size();
    return s.drained.wait_for(lock, timeout, [&] { return s.written >= target; });
}

void ServerLog::SetSink(Sink sink) {
    // Gives lines already queued up to a second to reach the old output; any left after that go to
    // the new one.
    Flush(std::chrono::seconds(1));
    LogState& s = State();
    std::lock_guard out(s.outputMutex);
    s.output.sink = std::move(sink);
}

bool ServerLog::SetFile(const std::string& path, uint64_t maxBytes, std::string& error) {
    uint64_t size = 0;
    // The new file is opened before anything changes, so a failure leaves the current output as it
    // was. An empty path opens nothing and sends lines to stderr.
    int fd = path.empty() ? -1 : OpenAppend(path, size);
    if (fd < 0 && !path.empty()) {
        error = "cannot open the log file " + path + ": " + std::strerror(errno);
        return false;
    }
    Flush(std::chrono::seconds(1));
    LogState& s = State();
    std::lock_guard out(s.outputMutex);
    // Closed under the output mutex, so the writer cannot be in the middle of using this
    // descriptor.
    if (s.output.fd >= 0) ::close(s.output.fd);
    s.output.path = path;
    s.output.maxBytes = std::max<uint64_t>(maxBytes, 1);
    s.output.fd = fd;
    s.output.size = size;
    return true;
}

uint64_t ServerLog::DroppedLines() {
    LogState& s = State();
    std::lock_guard lock(s.mutex);
    return s.dropped;
}

std::string ServerLog::Clean(std::string_view text, size_t max) {
    std::string out;
    out.reserve(std::min(text.size(), max));
    // Control characters become '?', so text with a newline still makes one log line.
    // Clean("a\nb", 2) gives "a?...": max bounds the text kept, and the dots come on top.
    for (unsigned char c : text.substr(0, max)) out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    if (text.size() > max) out += "...";
    return out;
}

}  // namespace services
