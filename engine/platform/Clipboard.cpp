/*
 * Text goes to an installed pair of backend functions, or to a string kept in memory while there
 * is none; both live in one function-local state object.
 */
#include "engine/platform/Clipboard.h"

#include "engine/core/Engine.h"

namespace engine {
namespace {

struct ClipboardState {
    std::string memory;
    Clipboard::Backend backend;
};

ClipboardState& S() {
    static ClipboardState s;
    return s;
}

// The installed backend belongs to the window; a reset forgets only the text.
ResetHook reset("Clipboard", [] { S().memory.clear(); });

}  // namespace

std::string Clipboard::GetText() {
    auto& s = S();
    return s.backend.get ? s.backend.get() : s.memory;
}

void Clipboard::SetText(std::string_view text) {
    auto& s = S();
    if (s.backend.set)
        s.backend.set(std::string(text));
    else
        s.memory.assign(text);
}

void Clipboard::SetBackend(Backend backend) {
    if (!backend.get || !backend.set) return;
    S().backend = std::move(backend);
}

void Clipboard::ResetBackend() { S().backend = Backend{}; }

// Testing get alone is enough: SetBackend accepts a backend only with both functions, and
// ResetBackend clears both together.
bool Clipboard::UsesSystemClipboard() { return static_cast<bool>(S().backend.get); }

}  // namespace engine
