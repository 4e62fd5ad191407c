#pragma once
// The server's log: one line per event, each with a UTC time stamp, written
// by one writer thread from a bounded queue. Info and Warning never wait for
// the output: a stalled stderr or a slow disk costs lines (counted, and the
// count written once the output moves again), never a request.
//
// Lines go to stderr, or to a file that is renamed to "<file>.1" and begun
// afresh when it passes its size; tests replace the sink to read the lines.
#include <chrono>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

namespace services {

class ServerLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    // Lines waiting for the writer; more are dropped.
    static constexpr size_t kQueueLines = 4096;
    static constexpr size_t kQueueBytes = 1 << 20;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    // Queued lines go to the old output first (waiting at most a second). An
    // empty sink restores the file, or stderr.
    static void SetSink(Sink sink);
    // Writes to the file (appending) instead of stderr; past maxBytes it becomes
    // "<path>.1" (replacing the older one). False with the reason when it cannot be opened.
    // An empty path goes back to stderr.
    static bool SetFile(const std::string& path, uint64_t maxBytes, std::string& error);
    // Waits up to the time until every queued line is written; false when some still wait.
    static bool Flush(std::chrono::milliseconds timeout);
    // Lines dropped because the queue was full, since the program began.
    static uint64_t DroppedLines();

    // Outside text made safe for one log line: control bytes become '?', at most max bytes.
    static std::string Clean(std::string_view text, size_t max = 200);
};

}  // namespace services
