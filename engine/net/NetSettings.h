#pragma once
// Every host the game talks to, and the small settings file that names them.
//
// The settings file is "$XDG_CONFIG_HOME/vellisk/settings.json" (or
// "~/.config/vellisk/settings.json"), a JSON object; the game only reads it.
//   { "services_url": "http://127.0.0.1:28765/",
//     "time_url":     "http://127.0.0.1:28765/",
//     "probe_url":    "http://127.0.0.1:28765/generate_204" }
// Each URL comes from the command line, else the file, else: the services URL
// defaults to the local server; the time URL to the services URL; the probe
// URL to "/generate_204" on the services host. A value that is not an
// absolute http/https URL is logged and skipped.
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "engine/core/LaunchOptions.h"

namespace engine {

class SettingsFile {
public:
    // The path above ("" when neither XDG_CONFIG_HOME nor HOME is set).
    static std::string DefaultPath();
    // The file as a JSON object; an empty object when it is missing, and also
    // (with a warning naming the file and the reason) when it is not an object.
    static nlohmann::json Read(const std::string& path);
    // The default file, read once until the engine resets (or Reload).
    static const nlohmann::json& Current();
    static void Reload();
    // Tests: use this object instead of the file until Reload.
    static void SetCurrent(nlohmann::json object);

    // A text setting; missing gives the fallback, a non-text value warns and gives the fallback.
    static std::string Text(const nlohmann::json& object, std::string_view key, std::string_view fallback);
};

struct NetSettings {
    static constexpr int kDefaultPort = 28765;
    static std::string DefaultServicesUrl();

    std::string servicesUrl;  // game-services web API root
    std::string timeUrl;      // answers HEAD with a "Date" header
    std::string probeUrl;     // connectivity probe answering 204

    // Settings file object and command line combined as described above.
    static NetSettings Resolve(const nlohmann::json& file, const LaunchOptions& options);

    // Resolved from the settings file and LaunchOptions::Current on first use;
    // forgotten by the engine reset.
    static const NetSettings& Current();
    static void SetCurrent(NetSettings settings);
    static void Reload();

    std::vector<std::string> Endpoints() const { return {servicesUrl, timeUrl, probeUrl}; }
    // Every endpoint is on a loopback host (the local server).
    bool AllLoopback() const;
};

}  // namespace engine
