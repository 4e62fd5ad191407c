#pragma once
// The pool a template's copies come from: the one its PooledId names (with its prewarm,
// at least the fallback's, and its growth), else the caller's fallback; made when missing.
// The draw panels' cards use it.
#include <optional>
#include <string>

namespace engine {
class GameObject;
}

struct TemplatePoolFallback {
    std::string tag;
    int prewarm = 0;
    bool expandable = true;
};

// The tag the copies are borrowed by; nullopt without a pool manager or a template.
std::optional<std::string> EnsureTemplatePool(engine::GameObject* templ, const TemplatePoolFallback& fallback);
