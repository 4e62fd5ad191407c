/*
 * Checks links by one rule and passes them on from launch options, direct calls and a file left in
 * the data folder by another process. The frame hook calls PollHandOff, which takes that file away
 * and ends in Deliver, where the link is checked again and Activated is raised. The engine reset
 * drops the subscribers, the cached launch link and the watch.
 */
#include "engine/platform/DeepLinks.h"

#include <cctype>
#include <optional>

#include "engine/core/Engine.h"
#include "engine/core/LaunchOptions.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/data/Files.h"

namespace engine {
namespace {

struct LinkState {
    // Unset means not looked at yet; an empty string means there was no link or it was refused, so
    // a refusal is logged once, not on each call.
    std::optional<std::string> launch;
    Event<const std::string&> activated;
    bool watching = false;
    double nextLook = 0;
};

LinkState& S() {
    static LinkState s;
    return s;
}

ResetHook reset("DeepLinks", [] {
    S().launch.reset();
    S().activated.Clear();
    S().watching = false;
    S().nextLook = 0;
});

FrameHook watch(FramePhase::Input, "DeepLinks.HandOffs", [] {
    auto& s = S();
    if (!s.watching) return;
    const double now = Time::realtimeSinceStartupAsDouble();
    if (now < s.nextLook) return;
    // Counted from now, not from the previous due time, so a long stall leads to one look instead
    // of a burst.
    s.nextLook = now + 1.0;
    DeepLinks::PollHandOff();
});

void Refuse(std::string_view url) {
    std::string shown(url.substr(0, 200));
    // Control bytes become '?' so a refused link can't break up the log line.
    for (char& c : shown)
        if (static_cast<unsigned char>(c) < 0x20 || c == 0x7f) c = '?';
    Log::Warning("[deeplink] refused \"" + shown + "\"" + (url.size() > 200 ? "..." : ""));
}

}  // namespace

bool DeepLinks::IsAcceptable(std::string_view url) {
    if (url.empty() || url.size() > kMaxLength) return false;
    for (unsigned char c : url)
        if (c <= 0x20 || c >= 0x7f) return false;
    // RFC 3986 scheme: a letter, then letters, digits, '+', '-', '.'; then ':' and something.
    size_t colon = url.find(':');
    // So "app:x" passes here, while ":x", "app:" and "app" fail.
    if (colon == std::string_view::npos || colon == 0 || colon + 1 == url.size()) return false;
    if (!std::isalpha(static_cast<unsigned char>(url[0]))) return false;
    for (size_t i = 1; i < colon; ++i) {
        unsigned char c = url[i];
        if (!std::isalnum(c) && c != '+' && c != '-' && c != '.') return false;
    }
    return true;
}

std::string DeepLinks::LaunchLink() {
    auto& s = S();
    if (!s.launch) {
        const std::string& link = LaunchOptions::Current().link;
        if (link.empty() || IsAcceptable(link)) {
            s.launch = link;
        } else {
            Refuse(link);
            s.launch = std::string();
        }
    }
    return *s.launch;
}

bool DeepLinks::Deliver(std::string_view url) {
    if (!IsAcceptable(url)) {
        Refuse(url);
        return false;
    }
    Log::Info("[deeplink] delivered " + std::string(url));
    S().activated.Raise(std::string(url));
    return true;
}

Event<const std::string&>& DeepLinks::Activated() { return S().activated; }

bool DeepLinks::HandOff(std::string_view url) {
    if (!IsAcceptable(url)) {
        Refuse(url);
        return false;
    }
    return DataFolder::WriteAtomic(kHandOffFileName, url);
}

void DeepLinks::WatchHandOffs(bool on) {
    S().watching = on;
    S().nextLook = 0;
}

bool DeepLinks::PollHandOff() {
    if (!DataFolder::Exists(kHandOffFileName)) return false;
    std::optional<std::string> path = DataFolder::Path(kHandOffFileName);
    std::string why;
    // The 16 bytes over kMaxLength leave room for trailing line ends, stripped below before
    // Deliver applies the real limit.
    std::optional<std::string> text = path ? ReadRegularFile(*path, kMaxLength + 16, &why) : std::nullopt;
    // Deleted before delivery and whether or not the read worked, so a bad file isn't tried again
    // each second.
    DataFolder::Delete(kHandOffFileName);
    if (!text) {
        Log::Warning("[deeplink] could not read a handed-over link" + (why.empty() ? std::string() : ": " + why));
        return false;
    }
    std::string link = *text;
    while (!link.empty() && (link.back() == '\n' || link.back() == '\r')) link.pop_back();
    return Deliver(link);
}

}  // namespace engine
