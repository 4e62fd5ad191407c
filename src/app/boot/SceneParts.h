#pragma once
// Scene builders are assembled from parts so each subsystem wires its own
// objects into "Boot" and "TD" from its own folder:
//
//   static MyGame::ScenePart part("TD", 300, "Castle", [](engine::Scene&) { ... });
//
// Parts run in ascending order; a later part finds what an earlier one made
// with engine::FindObjectOfType<T>(true) or GameObject::Find.
#include <functional>
#include <string>
#include <vector>

#include "engine/core/Scene.h"

namespace MyGame {

class SceneParts {
public:
    using Fn = std::function<void(engine::Scene&)>;
    static void Add(std::string scene, int order, std::string name, Fn fn);
    static void Build(const std::string& scene, engine::Scene& target);
    static std::vector<std::string> Names(const std::string& scene);
};

struct ScenePart {
    ScenePart(std::string scene, int order, std::string name, SceneParts::Fn fn) {
        SceneParts::Add(std::move(scene), order, std::move(name), std::move(fn));
    }
};

}  // namespace MyGame
