#pragma once
// The enemy kinds of the field and their templates, built from data/enemies.json
// over the code's defaults: a pooled object with a kinematic body, a trigger
// circle, a generated sprite, an animator whose attack clip carries the hit
// event, a health bar and an icon row.
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
}
namespace MyGame {
class DataFile;
}
class EnemyMovement;

class EnemyCatalog {
public:
    struct Kind {
        std::string id;
        std::string poolTag;
        int prewarm = 4;
        bool laserBeam = false;  // tethered to the castle by a beam
        engine::Ref<engine::GameObject> prefab;
    };

    // The kinds of data/enemies.json and then data/bosses.json, built on first use.
    static const std::vector<Kind>& Kinds();
    // Builds (once per scene, before anything decorates the templates) every kind of
    // enemies.json and bosses.json; a kind is built once, the first definition wins.
    static void BuildFromData();
    static void Build(const MyGame::DataFile& data);
    // From kind records read elsewhere (Records("kinds") of one or more files).
    static void Build(const std::vector<MyGame::DataFile>& kinds);
    static engine::GameObject* GetTemplate(std::string_view kindId);
    // One enemy of the kind from its pool at the position, registered with the run
    // loop when there is one; none for an unknown kind.
    static EnemyMovement* Spawn(std::string_view kindId, engine::Vector3 position, bool blocksWaveProgress = true);
    static void Reset();

private:
    static engine::GameObject* GetTemplateIn(const std::vector<Kind>& kinds, std::string_view kindId);
};
