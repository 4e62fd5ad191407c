/*
 * Checks which URLs may be opened and how an accepted one reaches an external program. Open
 * filters the URL first and then hands it to the launcher, which the fixture replaces with a
 * recorder so that no browser starts. The later tests remove that recorder to see the headless
 * default, or call Spawn directly to start a real child process. Finished children are collected
 * as frames run.
 */
#include "engine/platform/UrlOpener.h"

#include <gtest/gtest.h>

#include <chrono>
#include <fstream>
#include <thread>
#include <vector>

#include "../data/TempDir.h"
#include "engine/core/Application.h"
#include "engine/core/Log.h"
#include "support/EngineFixture.h"

using namespace engine;

namespace {

class UrlOpenerTest : public vtest::EngineTest {
protected:
    void SetUp() override {
        EngineTest::SetUp();
        UrlOpener::SetLauncher([this](const std::string& url) {
            // Records what passed the filter; the returned true becomes the result of Open.
            opened.push_back(url);
            return true;
        });
    }
    std::vector<std::string> opened;
};

TEST_F(UrlOpenerTest, OpensWebUrlsAndMailLinksAndRefusesEveryOtherScheme) {
    struct Case {
        const char* url;
        bool opens;
    };
    const Case cases[] = {
        {"https://example.com/community?ref=game", true},
        {"http://example.com/", true},  // a browser may open plain pages; only our own requests need TLS
        {"HTTPS://EXAMPLE.COM/", true},
        {"file:///etc/passwd", false},
        {"javascript:alert(1)", false},
        {"mailto:someone@example.com", true},
        {"mailto:help@x.io?subject=Support&body=Hi%20there", true},
        {"mailto:a@b c", false},                    // a space
        {"mailto:help@x.io?body=Hi there", false},  // a query not percent-encoded
        {"mailto:x@y.z?subject=%0", false},         // a broken escape
        {"mailto:@x.io", false},
        {"velliskidle://event/eternal-wave", false},
        {"--help", false},
        {"https://example.com/ && rm -rf ~", false},
        {"", false},
    };
    LogCapture logs;
    for (const auto& c : cases) EXPECT_EQ(UrlOpener::Open(c.url), c.opens) << c.url;
    // Comparing the whole list shows that refused URLs never reached the launcher, and that
    // accepted ones arrive in order and unchanged, with the upper-case scheme and host kept.
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.com/community?ref=game", "http://example.com/",
                                                "HTTPS://EXAMPLE.COM/", "mailto:someone@example.com",
                                                "mailto:help@x.io?subject=Support&body=Hi%20there"}));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "refused to open \"file:///etc/passwd\""));
}

TEST_F(UrlOpenerTest, HeadlessDefaultOnlyLogs) {
    // Removing the recorder brings back the default behaviour, which in headless mode reports
    // success but starts no child.
    UrlOpener::SetLauncher(nullptr);
    Application::SetHeadless(true);
    LogCapture logs;
    EXPECT_TRUE(UrlOpener::Open("https://example.com/"));
    EXPECT_EQ(UrlOpener::RunningChildren(), 0);
    EXPECT_TRUE(logs.Contains("not opening https://example.com/"));
    Application::SetHeadless(false);
}

TEST_F(UrlOpenerTest, SpawnPassesTheUrlAsOneArgumentWithoutAShellAndReapsTheChild) {
    engine::testing::TempDir dir;
    // A stand-in for xdg-open that writes its arguments, one per line.
    std::string script = dir.File("fake-open");
    // The script writes to its own path plus ".args". The temporary stream closes at the end of
    // this statement, which matters because Linux refuses to execute a file that is still open for
    // writing.
    std::ofstream(script) << "#!/bin/sh\nfor a in \"$@\"; do printf '%s\\n' \"$a\"; done > \"$0.args\"\n";
    std::filesystem::permissions(script, std::filesystem::perms::owner_all);
    // The characters &, $, parentheses and ; have a meaning in a shell, so the URL would be split
    // or altered if one parsed it.
    const std::string url = "https://example.com/a?b=1&c=$(touch%20pwned);d";
    ASSERT_TRUE(UrlOpener::Spawn(script, url));
    EXPECT_EQ(UrlOpener::RunningChildren(), 1);
    // A child is collected only while frames run, so the loop pumps them, sleeping 1 ms each time
    // and giving up after 2000 rounds. The argument file is read after this, once the script has
    // finished writing it.
    for (int i = 0; i < 2000 && UrlOpener::RunningChildren() > 0; ++i) {
        Frame();
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    EXPECT_EQ(UrlOpener::RunningChildren(), 0);
    std::ifstream args(script + ".args");
    std::string line, all;
    int lines = 0;
    while (std::getline(args, line)) {
        // Keeps only the last line, so the comparison with the URL relies on the check that
        // exactly one line was written.
        all = line;
        ++lines;
    }
    EXPECT_EQ(lines, 1);
    EXPECT_EQ(all, url);
    EXPECT_FALSE(std::filesystem::exists(dir.File("pwned")));
}

TEST_F(UrlOpenerTest, AMissingProgramFailsCleanly) {
    LogCapture logs;
    // A program that cannot be started must be reported by the call itself, not later through a
    // child that exits.
    EXPECT_FALSE(UrlOpener::Spawn("/nonexistent/xdg-open", "https://example.com/"));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "cannot start /nonexistent/xdg-open"));
}

}  // namespace
