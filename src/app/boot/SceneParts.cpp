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
    Entries().push_back({std::move(scene), order, std::move(name), std::move(fn)});
    std::stable_sort(Entries().begin(), Entries().end(),
                     [](const Entry& a, const Entry& b) { return a.order < b.order; });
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
