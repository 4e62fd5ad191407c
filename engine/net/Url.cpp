/*
 * Turns text into a Url and decides from the parsed parts whether a request may go out. Parse
 * screens the raw bytes, lets libcurl split them, then normalises the pieces: lower case, no
 * brackets, a numeric port and a path that is never empty. UrlRefusal builds on it, passing the
 * parsed host to IsLoopbackHost when the scheme is plain http.
 */
#include "engine/net/Url.h"

#include <arpa/inet.h>
#include <curl/curl.h>
#include <netinet/in.h>

#include <memory>

#include "engine/data/TextRules.h"

namespace engine {
namespace {

constexpr size_t kMaxUrlLength = 8192;

struct UrlHandleDeleter {
    void operator()(CURLU* u) const { curl_url_cleanup(u); }
};

// Copies one component out of the handle and frees libcurl's own string. A missing component and a
// failed read both come back as nullopt, so callers choose the fallback.
std::optional<std::string> Part(CURLU* u, CURLUPart part, unsigned flags = 0) {
    char* out = nullptr;
    if (curl_url_get(u, part, &out, flags) != CURLUE_OK || !out) return std::nullopt;
    std::string s(out);
    curl_free(out);
    return s;
}

}  // namespace

std::optional<Url> Url::Parse(std::string_view text) {
    if (text.empty() || text.size() > kMaxUrlLength) return std::nullopt;
    // No white space or control bytes anywhere: such text is never a URL we send.
    for (unsigned char c : text)
        if (c <= 0x20 || c == 0x7f) return std::nullopt;
    std::unique_ptr<CURLU, UrlHandleDeleter> u(curl_url());
    if (!u) return std::nullopt;
    // libcurl needs a terminated string, which a string_view does not promise.
    std::string owned(text);
    // No default scheme: "example.com" is not an absolute URL.
    if (curl_url_set(u.get(), CURLUPART_URL, owned.c_str(), 0) != CURLUE_OK) return std::nullopt;

    Url url;
    auto scheme = Part(u.get(), CURLUPART_SCHEME);
    auto host = Part(u.get(), CURLUPART_HOST);
    auto port = Part(u.get(), CURLUPART_PORT, CURLU_DEFAULT_PORT);
    if (!scheme || !host || host->empty() || !port) return std::nullopt;
    url.scheme = text::Lowered(*scheme);
    if (url.scheme != "http" && url.scheme != "https") return std::nullopt;
    url.host = text::Lowered(*host);
    if (url.host.size() > 2 && url.host.front() == '[' && url.host.back() == ']')
        url.host = url.host.substr(1, url.host.size() - 2);
    try {
        url.port = std::stoi(*port);
    } catch (...) {
        return std::nullopt;
    }
    url.path = Part(u.get(), CURLUPART_PATH).value_or("/");
    if (url.path.empty()) url.path = "/";
    url.query = Part(u.get(), CURLUPART_QUERY).value_or("");
    return url;
}

std::string Url::Origin() const {
    bool v6 = host.find(':') != std::string::npos;
    return scheme + "://" + (v6 ? "[" + host + "]" : host) + ":" + std::to_string(port);
}

bool IsLoopbackHost(std::string_view hostView) {
    std::string host = text::Lowered(hostView);
    if (host.size() > 2 && host.front() == '[' && host.back() == ']') host = host.substr(1, host.size() - 2);
    if (host == "localhost" || host == "localhost.") return true;
    in_addr v4{};
    if (inet_pton(AF_INET, host.c_str(), &v4) == 1) return (ntohl(v4.s_addr) >> 24) == 127;
    // A zone id ("::1%lo") names an interface, not a different address.
    if (auto pct = host.find('%'); pct != std::string::npos) host.resize(pct);
    in6_addr v6{};
    if (inet_pton(AF_INET6, host.c_str(), &v6) == 1) {
        if (IN6_IS_ADDR_LOOPBACK(&v6)) return true;
        if (IN6_IS_ADDR_V4MAPPED(&v6)) return v6.s6_addr[12] == 127;
    }
    return false;
}

std::optional<std::string> UrlRefusal(std::string_view text) {
    auto url = Url::Parse(text);
    if (!url) return "not an absolute http or https URL";
    if (url->scheme == "http" && !IsLoopbackHost(url->host))
        return "plain HTTP is allowed only to a loopback host; use HTTPS for " + url->host;
    return std::nullopt;
}

}  // namespace engine
