/*
 * Reads the settings file, merges it with the command line into the three endpoint URLs, and
 * caches both stages. The resolved settings are built from the cached JSON, so whatever replaces
 * or drops that JSON also drops them, or they would go on showing old values. Bad file content
 * costs a warning and a default. A reference from either Current is good only until its cache is
 * reset or replaced.
 */
#include "engine/net/NetSettings.h"

#include <cstdlib>
#include <fstream>
#include <optional>
#include <sstream>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/Files.h"
#include "engine/net/Url.h"

namespace engine {
namespace {

// Far larger than any real settings file; a bigger one is not ours.
constexpr size_t kMaxSettingsBytes = 64 * 1024;

std::optional<nlohmann::json>& CachedFile() {
    static std::optional<nlohmann::json> file;
    return file;
}

std::optional<NetSettings>& CachedNet() {
    static std::optional<NetSettings> net;
    return net;
}

ResetHook resetSettings("NetSettings", [] {
    CachedFile().reset();
    CachedNet().reset();
});

// The first usable URL of the candidates, in order; unusable ones are logged.
std::string Pick(std::initializer_list<std::pair<std::string_view, std::string>> candidates, std::string fallback) {
    for (const auto& [source, value] : candidates) {
        if (value.empty()) continue;
        if (Url::Parse(value)) return value;
        Log::Warning("[net] settings: " + std::string(source) + " \"" + value +
                     "\" is not an absolute http or https URL; ignored");
    }
    return fallback;
}

}  // namespace

std::string SettingsFile::DefaultPath() {
    // A variable that is set but empty counts as unset, so an empty XDG_CONFIG_HOME falls through
    // to HOME.
    if (const char* xdg = std::getenv("XDG_CONFIG_HOME"); xdg && *xdg) return std::string(xdg) + "/vellisk/settings.json";
    if (const char* home = std::getenv("HOME"); home && *home) return std::string(home) + "/.config/vellisk/settings.json";
    return {};
}

nlohmann::json SettingsFile::Read(const std::string& path) {
    auto empty = nlohmann::json::object();
    if (path.empty()) return empty;
    std::string why;
    auto text = ReadRegularFile(path, kMaxSettingsBytes, &why);
    if (!text) {
        // The reason decides whether to warn: when ReadRegularFile leaves it empty, the defaults
        // are used silently.
        if (!why.empty()) Log::Warning("[settings] " + path + ": " + why + "; using defaults");
        return empty;  // no file: all defaults
    }
    // With exceptions turned off, a syntax error comes back as a discarded value instead of a
    // throw.
    auto parsed = nlohmann::json::parse(*text, nullptr, false);
    if (parsed.is_discarded()) {
        Log::Warning("[settings] " + path + ": not valid JSON; using defaults");
        return empty;
    }
    // Valid JSON such as [1] or 42 ends here, so callers can count on an object.
    if (!parsed.is_object()) {
        Log::Warning("[settings] " + path + ": not a JSON object; using defaults");
        return empty;
    }
    return parsed;
}

const nlohmann::json& SettingsFile::Current() {
    auto& file = CachedFile();
    if (!file) file = Read(DefaultPath());
    return *file;
}

void SettingsFile::Reload() {
    CachedFile().reset();
    CachedNet().reset();
}

void SettingsFile::SetCurrent(nlohmann::json object) {
    CachedFile() = object.is_object() ? std::move(object) : nlohmann::json::object();
    CachedNet().reset();
}

std::string SettingsFile::Text(const nlohmann::json& object, std::string_view key, std::string_view fallback) {
    auto it = object.find(key);
    // An explicit null counts as missing and gives no warning.
    if (it == object.end() || it->is_null()) return std::string(fallback);
    if (!it->is_string()) {
        Log::Warning("[settings] " + std::string(key) + ": expected text; using \"" + std::string(fallback) + "\"");
        return std::string(fallback);
    }
    return it->get<std::string>();
}

std::string NetSettings::DefaultServicesUrl() { return "http://127.0.0.1:" + std::to_string(kDefaultPort) + "/"; }

NetSettings NetSettings::Resolve(const nlohmann::json& file, const LaunchOptions& options) {
    NetSettings s;
    s.servicesUrl = Pick({{"--services-url", options.servicesUrl},
                          {"services_url", SettingsFile::Text(file, "services_url", "")}},
                         DefaultServicesUrl());
    s.timeUrl = Pick({{"--time-url", options.timeUrl}, {"time_url", SettingsFile::Text(file, "time_url", "")}},
                     s.servicesUrl);
    auto services = Url::Parse(s.servicesUrl);  // always parses: Pick checked it
    std::string probeDefault = services ? services->Origin() + "/generate_204" : std::string();
    s.probeUrl = Pick({{"--probe-url", options.probeUrl}, {"probe_url", SettingsFile::Text(file, "probe_url", "")}},
                      probeDefault);
    return s;
}

const NetSettings& NetSettings::Current() {
    auto& net = CachedNet();
    if (!net) net = Resolve(SettingsFile::Current(), LaunchOptions::Current());
    return *net;
}

// Replaces the resolved settings only; the cached file object stays and serves again after a
// Reload.
void NetSettings::SetCurrent(NetSettings settings) { CachedNet() = std::move(settings); }

// The next use resolves again from the cached JSON; rereading the disk takes SettingsFile::Reload.
void NetSettings::Reload() { CachedNet().reset(); }

bool NetSettings::AllLoopback() const {
    for (const auto& e : Endpoints()) {
        auto url = Url::Parse(e);
        // A URL that does not parse counts as not loopback.
        if (!url || !IsLoopbackHost(url->host)) return false;
    }
    return true;
}

}  // namespace engine
