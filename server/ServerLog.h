#pragma once
// The server's log: one line per event on stderr, each with a UTC time stamp.
// Thread-safe; tests replace the sink to read the lines.
#include <functional>
#include <string>
#include <string_view>

namespace services {

class ServerLog {
public:
    using Sink = std::function<void(std::string_view line)>;

    static void Info(std::string_view message);
    static void Warning(std::string_view message);
    // An empty sink restores stderr.
    static void SetSink(Sink sink);

    // Outside text made safe for one log line: control bytes become '?', at most max bytes.
    static std::string Clean(std::string_view text, size_t max = 200);
};

}  // namespace services
