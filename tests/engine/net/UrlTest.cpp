/*
 * Checks URL parsing and the two decisions built on a host: whether it is loopback, and whether a
 * URL may be used at all. Plain http passes only for loopback hosts, so both decisions depend on
 * the host being split out exactly.
 */
#include "engine/net/Url.h"

#include <gtest/gtest.h>

using namespace engine;

TEST(Url, LoopbackIsDecidedOnTheHostItself) {
    struct Case {
        const char* host;
        bool loopback;
    };
    // The whole 127.x.x.x range counts, as does an IPv4 loopback address mapped into IPv6. The
    // host is judged as a whole: 127.0.0.1.example.com is an ordinary name despite its beginning.
    const Case cases[] = {
        {"127.0.0.1", true},       {"127.255.255.254", true}, {"127.1.2.3", true},
        {"localhost", true},       {"LocalHost", true},       {"localhost.", true},
        {"::1", true},             {"[::1]", true},           {"::ffff:127.0.0.1", true},
        {"0:0:0:0:0:0:0:1", true}, {"::1%lo", true},
        {"128.0.0.1", false},      {"126.255.255.255", false}, {"10.0.0.1", false},
        {"0.0.0.0", false},        {"::", false},             {"::2", false},
        {"::ffff:10.0.0.1", false}, {"127.0.0.1.example.com", false}, {"localhost.example.com", false},
        {"mylocalhost", false},    {"127.0.0.256", false},    {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(IsLoopbackHost(c.host), c.loopback) << c.host;
}

TEST(Url, ParseGivesSchemeHostPortAndPath) {
    auto u = Url::Parse("HTTP://LocalHost:28765/generate_204?x=1");
    ASSERT_TRUE(u);
    EXPECT_EQ(u->scheme, "http");
    EXPECT_EQ(u->host, "localhost");
    EXPECT_EQ(u->port, 28765);
    EXPECT_EQ(u->path, "/generate_204");
    EXPECT_EQ(u->query, "x=1");

    // The brackets are dropped from the host and put back by Origin, which also writes the port
    // the scheme implied.
    auto v6 = Url::Parse("https://[::1]/");
    ASSERT_TRUE(v6);
    EXPECT_EQ(v6->host, "::1");
    EXPECT_EQ(v6->port, 443);
    EXPECT_EQ(v6->Origin(), "https://[::1]:443");

    auto bare = Url::Parse("http://127.0.0.1");
    ASSERT_TRUE(bare);
    EXPECT_EQ(bare->path, "/");
    EXPECT_EQ(bare->Origin(), "http://127.0.0.1:80");
}

TEST(Url, ParseRejectsWhatIsNotAnAbsoluteWebUrl) {
    for (const char* text : {"", "example.com", "/relative", "ftp://example.com/", "file:///etc/passwd",
                             "javascript:alert(1)", "http://", "http://exa mple.com/", "http://a.com/\n",
                             "https://a.com/\x7f", "http://a.com:99999/"})
        EXPECT_FALSE(Url::Parse(text)) << text;
    // Each character here is acceptable, so it is the length alone that gets this URL refused.
    EXPECT_FALSE(Url::Parse("https://a.com/" + std::string(9000, 'x')));
}

TEST(Url, PlainHttpIsAllowedOnlyToLoopback) {
    struct Case {
        const char* url;
        bool allowed;
    };
    const Case cases[] = {
        {"http://127.0.0.1:28765/", true},
        {"http://localhost/generate_204", true},
        {"http://[::1]:8080/", true},
        {"https://example.com/", true},
        {"https://127.0.0.1/", true},
        {"http://example.com/", false},
        {"http://127.0.0.1.nip.io/", false},
        {"http://user@example.com/?h=127.0.0.1", false},
        {"http://127.0.0.1@example.com/", false},  // 127.0.0.1 is the user name here
        {"gopher://127.0.0.1/", false},
    };
    // UrlRefusal returns a value only when it refuses, so an empty result means the URL is
    // allowed.
    for (const auto& c : cases) EXPECT_EQ(!UrlRefusal(c.url).has_value(), c.allowed) << c.url;
}
