#pragma once
// URL parsing and the transport rule every request obeys.
//
// Parsing is libcurl's (the same parser the client uses), so the host we
// judge is the host that will be dialled. Plain HTTP is allowed only to a
// loopback host (127.0.0.0/8, ::1, "localhost"), decided on the parsed host,
// never on a substring of the text.
#include <optional>
#include <string>
#include <string_view>

namespace engine {

struct Url {
    std::string scheme;  // lower case: "http", "https"
    std::string host;    // without IPv6 brackets, lower case
    int port = 0;        // explicit, or the scheme's default
    std::string path;    // "/" when the URL has none
    std::string query;   // without "?"

    // Absolute http/https URLs with a host only; anything else is nullopt.
    static std::optional<Url> Parse(std::string_view text);

    // "scheme://host:port" with brackets around an IPv6 host.
    std::string Origin() const;
};

// 127.0.0.0/8, ::1 (and ::ffff:127.x.y.z), "localhost" (with or without a trailing dot).
bool IsLoopbackHost(std::string_view host);

// Why the client must not send to this URL, or nullopt when it may:
// not http/https, no host, or plain HTTP to a host that is not loopback.
std::optional<std::string> UrlRefusal(std::string_view text);

}  // namespace engine
