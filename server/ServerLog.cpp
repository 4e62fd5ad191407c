#include "server/ServerLog.h"

#include <chrono>
#include <cstdio>
#include <ctime>
#include <mutex>

#include <fmt/format.h>

namespace services {
namespace {

struct LogState {
    std::mutex mutex;
    ServerLog::Sink sink;
};

LogState& State() {
    static LogState state;
    return state;
}

void Write(std::string_view level, std::string_view message) {
    auto now = std::chrono::system_clock::now();
    std::time_t t = std::chrono::system_clock::to_time_t(now);
    std::tm tm{};
    gmtime_r(&t, &tm);
    std::string line = fmt::format("{:04}-{:02}-{:02}T{:02}:{:02}:{:02}Z {}{}", tm.tm_year + 1900, tm.tm_mon + 1,
                                   tm.tm_mday, tm.tm_hour, tm.tm_min, tm.tm_sec, level, message);
    std::lock_guard lock(State().mutex);
    if (State().sink) {
        State().sink(line);
    } else {
        std::fprintf(stderr, "%s\n", line.c_str());
        std::fflush(stderr);
    }
}

}  // namespace

void ServerLog::Info(std::string_view message) { Write("", message); }
void ServerLog::Warning(std::string_view message) { Write("warning: ", message); }

void ServerLog::SetSink(Sink sink) {
    std::lock_guard lock(State().mutex);
    State().sink = std::move(sink);
}

std::string ServerLog::Clean(std::string_view text, size_t max) {
    std::string out;
    out.reserve(std::min(text.size(), max));
    for (unsigned char c : text.substr(0, max)) out.push_back(c < 0x20 || c == 0x7f ? '?' : static_cast<char>(c));
    if (text.size() > max) out += "...";
    return out;
}

}  // namespace services
