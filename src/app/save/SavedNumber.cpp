/*
 * Parses a saved float, treating non-finite results as unreadable, and logs rejected values, once
 * each until its memory is full. The two steps are separate: the parser does not call the warning,
 * and the warning takes the caller's default already as text. One set, shared by all calls,
 * remembers what was logged until an engine reset clears it.
 */
#include "app/save/SavedNumber.h"

#include <cmath>
#include <set>
#include <string>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/data/TextFormat.h"

namespace MyGame::SavedNumber {

namespace {

// Some of these keys are read every frame: one line per key and text is enough.
std::set<std::string, std::less<>>& Warned() {
    static std::set<std::string, std::less<>> warned;
    return warned;
}
constexpr size_t kMaxRemembered = 1024;

engine::ResetHook engineReset("SavedNumber", [] { Warned().clear(); });

}  // namespace

std::optional<float> ParseFiniteFloat(std::string_view text) {
    const std::optional<float> v = engine::text::ParseFloat(text);
    if (v && !std::isfinite(*v)) return std::nullopt;
    return v;
}

void WarnUnreadable(std::string_view key, std::string_view text, std::string_view loadedAs) {
    std::string id(key);
    // The newline keeps key and text apart: "ab" with "c" and "a" with "bc" give different ids.
    id.push_back('\n');
    id.append(text);
    auto& warned = Warned();
    if (warned.contains(id)) return;
    // With 1024 ids stored, a new one is still logged but not remembered, so it is logged again on
    // each call.
    if (warned.size() < kMaxRemembered) warned.insert(std::move(id));
    constexpr size_t kShown = 40;
    std::string shown;
    for (char c : text.substr(0, kShown)) shown.push_back(c >= ' ' && c < 0x7f ? c : '?');  // outside bytes
    if (text.size() > kShown) shown += "...";
    engine::Log::Warning("[save] " + std::string(key) + ": saved value \"" + shown +
                         "\" is not a readable number; loaded as " + std::string(loadedAs));
}

}  // namespace MyGame::SavedNumber
