#pragma once
// What the program was started with. The command line fills it once; engine
// modules and the game read it (tests set fields directly).
#include <cstdint>
#include <optional>
#include <string>

namespace engine {

struct LaunchOptions {
    bool headless = false;
    double seconds = 0;           // headless: simulated seconds to run (0 = until quit)
    std::string dataDir;          // empty: XDG data home + "/vellisk"
    uint32_t seed = 0x5eed;
    bool seedGiven = false;
    std::string startUtc;         // ISO 8601; headless wall clock start
    std::string screenshotPath;   // save a PNG after the scene settles, then exit
    std::string servicesUrl;      // game-services base URL
    std::string timeUrl;          // trusted-time source
    std::string probeUrl;         // connectivity probe ("/generate_204")
    std::string link;             // deep link delivered at launch
    std::string contentDir;       // designer data folder
    double ownServicesDateOffsetHours = 0;  // development builds: the game's own services' "Date" runs this far off
    int width = 720;
    int height = 1280;
    float frameDelta = 1.0f / 60.0f;  // headless frame step

    static LaunchOptions& Current();
};

}  // namespace engine
