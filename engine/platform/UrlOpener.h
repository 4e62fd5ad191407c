#pragma once
// Opens web pages in the user's browser.
//
// Only absolute http and https URLs, and mail links ("mailto:" an address of
// plain characters, then an optional query of percent-encoded values) are
// opened; anything else is refused and logged. The default launcher starts "xdg-open" directly (no shell; the URL
// is its one argument) and reaps it later from the frame loop; a headless run
// only logs. Tests install a launcher that records the calls.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class UrlOpener {
public:
    // True when the URL was accepted and handed to the launcher, and it started.
    static bool Open(std::string_view url);
    static bool IsOpenable(std::string_view url);
    static bool IsMailLink(std::string_view url);

    using Launcher = std::function<bool(const std::string& url)>;
    // An empty launcher restores the default.
    static void SetLauncher(Launcher launcher);

    // The default launcher's work: runs `program url` without a shell.
    static bool Spawn(const std::string& program, const std::string& url);
    // Children started by Spawn and not yet reaped.
    static int RunningChildren();
};

}  // namespace engine
