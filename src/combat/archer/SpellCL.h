#pragma once
// A pooled chain-lightning bolt: armed at an enemy, it jumps from enemy to
// enemy nearby, striking each once, then goes back to its pool.
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "engine/math/Vector.h"
#include "spells/SpellRarity.h"

namespace engine {
class GameObject;
class LineRenderer;
}  // namespace engine

class EnemyMovement;

class SpellCL : public engine::Behaviour<SpellCL> {
public:
    int jumps = 3;                 // enemies struck after the start
    int extraChains = 0;           // added to jumps when no count is given
    float jumpRadius = 2.5f;       // world units from the last enemy struck
    float jumpInterval = 0.06f;    // game seconds between strikes
    float lingerSeconds = 0.15f;   // the last arc stays this long
    engine::Ref<engine::LineRenderer> line;

    // Starts the jumps from the start enemy (which is not struck again).
    void Arm(engine::GameObject* start, std::optional<int> overrideJumps, const engine::BigDouble& damage,
             std::string sourceId, std::optional<SpellRarity> rarity);
    int StrikesDealt() const { return strikes_; }

    void Awake() override;
    void OnDisable() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine Jump(engine::Ref<engine::GameObject> start, int count, engine::BigDouble damage, std::string sourceId,
                         std::optional<SpellRarity> rarity);
    EnemyMovement* NextTarget(engine::Vector3 from) const;
    void Release();

    std::set<int> struck_;  // instance ids struck by this bolt
    int strikes_ = 0;
    engine::RoutineHandle routine_;
};
