/*
 * Answers asset lookups by path from tables the game fills, with the sprite and clip registries
 * behind them. LoadSprite and LoadClip share one search, Find, and differ just in the table, the
 * registry call and the word used in the warning. Aliases and the record of paths already warned
 * about serve both kinds, and Reset empties the lot.
 */
#include "engine/render/Resources.h"

#include <map>
#include <set>

#include "engine/core/Engine.h"
#include "engine/core/Log.h"
#include "engine/render/SpriteRegistry.h"

namespace engine {
namespace {

struct State {
    std::map<std::string, std::shared_ptr<Sprite>, std::less<>> sprites;
    std::map<std::string, std::shared_ptr<AudioClip>, std::less<>> clips;
    std::map<std::string, std::string, std::less<>> aliases;
    std::set<std::string, std::less<>> warned;
};

// A local static is built on first use, so a call made while other globals are still being
// constructed finds it ready.
State& S() {
    static State s;
    return s;
}

ResetHook resourcesReset("Resources", [] { Resources::Reset(); });

std::string_view LastPart(std::string_view path) {
    auto slash = path.find_last_of('/');
    return slash == std::string_view::npos ? path : path.substr(slash + 1);
}

template <class T, class Table, class Registry>
std::shared_ptr<T> Find(std::string_view path, Table& table, Registry get, const char* what) {
    auto& s = S();
    // A registered path wins over an alias of the same path; an alias's target is asked of the
    // registry, not of this table.
    if (auto it = table.find(path); it != table.end()) return it->second;
    std::string_view name = path;
    if (auto a = s.aliases.find(path); a != s.aliases.end()) name = a->second;
    if (auto r = get(name)) return r;
    if (auto r = get(LastPart(name))) return r;
    // The record is shared, so a path missed as a sprite is not logged again as a sound.
    if (s.warned.insert(std::string(path)).second)
        Log::Warning(std::string("Resources: no ") + what + " at '" + std::string(path) + "'");
    return nullptr;
}

}  // namespace

void Resources::Register(std::string path, std::shared_ptr<Sprite> sprite) { S().sprites[std::move(path)] = std::move(sprite); }

void Resources::Register(std::string path, std::shared_ptr<AudioClip> clip) { S().clips[std::move(path)] = std::move(clip); }

void Resources::Alias(std::string path, std::string registryName) { S().aliases[std::move(path)] = std::move(registryName); }

std::shared_ptr<Sprite> Resources::LoadSprite(std::string_view path) {
    return Find<Sprite>(path, S().sprites, [](std::string_view n) { return SpriteRegistry::Get(n); }, "sprite");
}

std::shared_ptr<AudioClip> Resources::LoadClip(std::string_view path) {
    return Find<AudioClip>(path, S().clips, [](std::string_view n) { return AudioClips::Get(n); }, "sound");
}

void Resources::Reset() { S() = State{}; }

}  // namespace engine
