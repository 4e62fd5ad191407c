#pragma once
// The clipboard. In memory by default (headless, tests); the window layer
// installs the system clipboard with SetBackend once it has a window, and
// removes it (ResetBackend) before the window goes.
#include <functional>
#include <string>
#include <string_view>

namespace engine {

class Clipboard {
public:
    struct Backend {
        std::function<std::string()> get;
        std::function<void(const std::string&)> set;
    };

    static std::string GetText();
    static void SetText(std::string_view text);

    // A backend missing either function is refused; the in-memory one stays.
    static void SetBackend(Backend backend);
    static void ResetBackend();
    static bool UsesSystemClipboard();
};

}  // namespace engine
