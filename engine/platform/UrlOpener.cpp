/*
 * Checks a link and then hands it to a launcher. Open passes on what IsOpenable accepts, either to
 * the installed launcher or to DefaultLaunch, which logs in a headless run and otherwise calls
 * Spawn. The launcher and the list of child process ids share one state: Spawn adds ids and the
 * frame-end hook removes them. A true result means the launch began, not that a page appeared.
 */
#include "engine/platform/UrlOpener.h"

#include <spawn.h>
#include <sys/wait.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "engine/core/Application.h"
#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/net/Url.h"

extern char** environ;

namespace engine {
namespace {

struct OpenerState {
    UrlOpener::Launcher launcher;
    std::vector<pid_t> children;
};

OpenerState& S() {
    static OpenerState s;
    return s;
}

bool DefaultLaunch(const std::string& url) {
    if (Application::isHeadless()) {
        Log::Info("[url] headless: not opening " + url);
        return true;
    }
    return UrlOpener::Spawn("xdg-open", url);
}

// xdg-open may outlive many frames; collect it without blocking.
FrameHook reap(FramePhase::FrameEnd, "UrlOpener.Reap", [] {
    std::erase_if(S().children, [](pid_t pid) {
        int status = 0;
        pid_t r = waitpid(pid, &status, WNOHANG);
        // Zero from waitpid means the child still runs, so its id stays for the next frame. ECHILD
        // means there is no such child left to collect; without that case its id would stay in the
        // list forever.
        return r == pid || (r < 0 && errno == ECHILD);
    });
});

// Drops the launcher alone; the child ids stay so that the hook can still collect them.
ResetHook reset("UrlOpener", [] { S().launcher = nullptr; });

}  // namespace

bool UrlOpener::IsMailLink(std::string_view url) {
    constexpr std::string_view scheme = "mailto:";
    if (url.size() <= scheme.size()) return false;
    for (size_t i = 0; i < scheme.size(); ++i) {
        char c = url[i];
        if (c >= 'A' && c <= 'Z') c = static_cast<char>(c - 'A' + 'a');
        if (c != scheme[i]) return false;
    }
    std::string_view rest = url.substr(scheme.size());
    const size_t q = rest.find('?');
    const std::string_view address = rest.substr(0, q);
    const size_t at = address.find('@');
    // Exactly one "@" with text on both sides: "a@b" passes, while "a@" fails because at + 1
    // equals the size, 2.
    if (at == 0 || at == std::string_view::npos || at + 1 >= address.size() || address.find('@', at + 1) != std::string_view::npos)
        return false;
    const auto alnum = [](char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'); };
    for (char c : address.substr(0, at))
        if (!alnum(c) && std::string_view("._%+-").find(c) == std::string_view::npos) return false;
    for (char c : address.substr(at + 1))
        if (!alnum(c) && c != '.' && c != '-') return false;
    if (q == std::string_view::npos) return true;
    // The query as a mail link's builder writes it: names, "=", "&" and percent-encoded values.
    const std::string_view query = rest.substr(q + 1);
    for (size_t i = 0; i < query.size(); ++i) {
        const char c = query[i];
        if (c == '%') {
            const auto hex = [](char h) { return (h >= '0' && h <= '9') || (h >= 'a' && h <= 'f') || (h >= 'A' && h <= 'F'); };
            // An escape needs two hex digits inside the query: "%41" passes, "%4" ends too early.
            // The skip below plus the loop's own step moves past all three characters.
            if (i + 2 >= query.size() || !hex(query[i + 1]) || !hex(query[i + 2])) return false;
            i += 2;
        } else if (!alnum(c) && std::string_view("-._~=&").find(c) == std::string_view::npos) {
            return false;
        }
    }
    return true;
}

bool UrlOpener::IsOpenable(std::string_view url) { return Url::Parse(url).has_value() || IsMailLink(url); }

bool UrlOpener::Open(std::string_view url) {
    if (!IsOpenable(url)) {
        std::string shown(url.substr(0, 200));
        // Control characters, line breaks among them, become "?" so that a refused link stays on
        // one log line.
        for (char& c : shown)
            if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
        Log::Warning("[url] refused to open \"" + shown + "\": only http and https URLs and mail links are opened");
        return false;
    }
    std::string text(url);
    auto& launcher = S().launcher;
    return launcher ? launcher(text) : DefaultLaunch(text);
}

void UrlOpener::SetLauncher(Launcher launcher) { S().launcher = std::move(launcher); }

bool UrlOpener::Spawn(const std::string& program, const std::string& url) {
    std::vector<char*> argv{const_cast<char*>(program.c_str()), const_cast<char*>(url.c_str()), nullptr};
    pid_t pid = 0;
    // posix_spawnp returns the error number itself, so the message is made from rc and not from
    // errno.
    int rc = posix_spawnp(&pid, program.c_str(), nullptr, nullptr, argv.data(), environ);
    if (rc != 0) {
        Log::Warning("[url] cannot start " + program + ": " + std::strerror(rc));
        return false;
    }
    S().children.push_back(pid);
    Log::Info("[url] opening " + url);
    return true;
}

int UrlOpener::RunningChildren() { return static_cast<int>(S().children.size()); }

}  // namespace engine
