/*
 * Checks how network endpoints are settled and how the settings file behind them is read. For each
 * endpoint the command line wins over the file, and the file over a value derived from the
 * services URL, which itself falls back to the local server. Values that can't be used are logged
 * and then treated as absent, and a file that can't be used reads as an empty object. No test here
 * opens a connection; Resolve is fed JSON and options directly, while the SettingsFile tests use a
 * temporary directory.
 */
#include "engine/net/NetSettings.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "../data/TempDir.h"
#include "engine/core/Log.h"

using namespace engine;
using nlohmann::json;

namespace {

// An empty string stands for an option that was not given, so Cli("") leaves all three endpoints
// to the file or the defaults.
LaunchOptions Cli(std::string services, std::string time = {}, std::string probe = {}) {
    LaunchOptions o;
    o.servicesUrl = std::move(services);
    o.timeUrl = std::move(time);
    o.probeUrl = std::move(probe);
    return o;
}

}  // namespace

TEST(NetSettings, ResolvesCommandLineOverFileOverDerivedDefaults) {
    struct Case {
        const char* name;
        json file;
        LaunchOptions cli;
        const char* services;
        const char* time;
        const char* probe;
    };
    const Case cases[] = {
        {"defaults: the local server", json::object(), Cli(""), "http://127.0.0.1:28765/", "http://127.0.0.1:28765/",
         "http://127.0.0.1:28765/generate_204"},
        {"services URL alone moves all three", json::object(), Cli("http://127.0.0.1:40000/"),
         "http://127.0.0.1:40000/", "http://127.0.0.1:40000/", "http://127.0.0.1:40000/generate_204"},
        {"file names each host",
         json{{"services_url", "https://api.example.com/v1/"},
              {"time_url", "https://time.example.com/"},
              {"probe_url", "https://probe.example.com/generate_204"}},
         Cli(""), "https://api.example.com/v1/", "https://time.example.com/", "https://probe.example.com/generate_204"},
        {"probe derives from the services host, not its path", json{{"services_url", "https://api.example.com/v1/"}},
         Cli(""), "https://api.example.com/v1/", "https://api.example.com/v1/",
         "https://api.example.com:443/generate_204"},
        {"command line beats the file", json{{"services_url", "https://api.example.com/"}, {"time_url", "https://t.example.com/"}},
         Cli("http://127.0.0.1:1/", "http://127.0.0.1:2/"), "http://127.0.0.1:1/", "http://127.0.0.1:2/",
         "http://127.0.0.1:1/generate_204"},
        {"an explicit file value survives a command-line services URL", json{{"probe_url", "https://p.example.com/generate_204"}},
         Cli("http://127.0.0.1:1/"), "http://127.0.0.1:1/", "http://127.0.0.1:1/", "https://p.example.com/generate_204"},
        {"bad values fall through", json{{"services_url", 7}, {"time_url", "not a url"}}, Cli("", "", "ftp://x/"),
         "http://127.0.0.1:28765/", "http://127.0.0.1:28765/", "http://127.0.0.1:28765/generate_204"},
    };
    for (const auto& c : cases) {
        LogCapture logs;
        NetSettings s = NetSettings::Resolve(c.file, c.cli);
        EXPECT_EQ(s.servicesUrl, c.services) << c.name;
        EXPECT_EQ(s.timeUrl, c.time) << c.name;
        EXPECT_EQ(s.probeUrl, c.probe) << c.name;
    }
}

TEST(NetSettings, UnusableValuesAreLoggedByName) {
    LogCapture logs;
    // The result is dropped because only the warnings matter here. A file value is named by its
    // JSON key and a command-line value by its flag, so a user can tell which source to correct.
    NetSettings::Resolve(json{{"time_url", "not a url"}, {"services_url", 7}}, Cli("", "", "ftp://x/"));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "time_url \"not a url\""));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "services_url: expected text"));
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "--probe-url \"ftp://x/\""));
}

TEST(NetSettings, AllLoopbackOnlyWhenEveryEndpointIs) {
    NetSettings local = NetSettings::Resolve(json::object(), Cli(""));
    EXPECT_TRUE(local.AllLoopback());
    NetSettings mixed = local;
    mixed.timeUrl = "https://time.example.com/";
    EXPECT_FALSE(mixed.AllLoopback());
}

TEST(SettingsFile, ReadsAnObjectAndFallsBackOnAnythingElse) {
    engine::testing::TempDir dir;
    // The stream is a temporary that closes at the end of its statement, so the text is on disk
    // before the path is returned to Read.
    auto write = [&](const std::string& name, const std::string& text) {
        std::ofstream(dir.File(name)) << text;
        return dir.File(name);
    };
    EXPECT_EQ(SettingsFile::Read(write("good.json", R"({"time_url": "https://t.example.com/"})"))["time_url"],
              "https://t.example.com/");
    EXPECT_EQ(SettingsFile::Read(dir.File("missing.json")), json::object());

    LogCapture logs;
    EXPECT_EQ(SettingsFile::Read(write("broken.json", "{\"time_url\": ")), json::object());
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "broken.json: not valid JSON"));
    EXPECT_EQ(SettingsFile::Read(write("array.json", "[1, 2]")), json::object());
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "array.json: not a JSON object"));
    // This is valid JSON of just over 70000 bytes, above the 65536 of 64 KiB, so nothing but its
    // size can reject it.
    EXPECT_EQ(SettingsFile::Read(write("huge.json", "{\"x\": \"" + std::string(70000, 'a') + "\"}")), json::object());
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "huge.json: larger than 64 KiB"));
}

// A link to a device once read it without end.
TEST(SettingsFile, OnlyRegularFilesAreRead) {
    engine::testing::TempDir dir;
    std::filesystem::create_symlink("/dev/zero", dir.File("zero.json"));
    std::filesystem::create_directories(dir.File("folder.json"));
    LogCapture logs;
    EXPECT_EQ(SettingsFile::Read(dir.File("zero.json")), json::object());
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "zero.json: not a regular file"));
    EXPECT_EQ(SettingsFile::Read(dir.File("folder.json")), json::object());
    EXPECT_TRUE(logs.Contains(LogLevel::Warning, "folder.json: not a regular file"));
}

TEST(SettingsFile, DefaultPathFollowsXdgConfigHome) {
    const char* old = std::getenv("XDG_CONFIG_HOME");
    // The value is copied because setenv may invalidate the pointer getenv returned; afterwards
    // old only tells whether the variable was set.
    std::string saved = old ? old : "";
    setenv("XDG_CONFIG_HOME", "/tmp/cfg", 1);
    EXPECT_EQ(SettingsFile::DefaultPath(), "/tmp/cfg/vellisk/settings.json");
    unsetenv("XDG_CONFIG_HOME");
    if (const char* home = std::getenv("HOME")) {
        EXPECT_EQ(SettingsFile::DefaultPath(), std::string(home) + "/.config/vellisk/settings.json");
    }
    // If the variable was unset at the start, the unsetenv above has already restored that state.
    if (old) setenv("XDG_CONFIG_HOME", saved.c_str(), 1);
}
