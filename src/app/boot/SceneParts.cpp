#include "app/boot/SceneParts.h"

#include <algorithm>
#include <exception>

#include "engine/core/Log.h"

namespace MyGame {
namespace {

struct Entry {
    std::string scene;
    int order;
    std::string name;
    SceneParts::Fn fn;
};

std::vector<Entry>& Entries() {
    static std::vector<Entry> entries;
    return entries;
}

}  // namespace

void SceneParts::Add(std::string scene, int order, std::string name, Fn fn) {
    // After every part of the same order or lower: the list stays in the order a stable sort
    // of the additions would give, without sorting it again at each of the ~200 additions.
    auto& entries = Entries();
    auto at = std::upper_bound(entries.begin(), entries.end(), order,
                               [](int o, const Entry& e) { return o < e.order; });
    entries.insert(at, Entry{std::move(scene), order, std::move(name), std::move(fn)});
}

void SceneParts::Build(const std::string& scene, engine::Scene& target) {
    auto entries = Entries();
    for (auto& e : entries) {
        if (e.scene != scene) continue;
        try {
            e.fn(target);
        } catch (const std::exception& ex) {
            engine::Log::Error("Scene part " + e.name + " of " + scene + " failed: " + ex.what());
        }
    }
}

std::vector<std::string> SceneParts::Names(const std::string& scene) {
    std::vector<std::string> out;
    for (auto& e : Entries())
        if (e.scene == scene) out.push_back(e.name);
    return out;
}

}  // namespace MyGame
