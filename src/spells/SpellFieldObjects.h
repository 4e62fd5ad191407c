#pragma once
// The spell objects on the field, by kind, so a cleared field takes them away, and what
// the field's scene part hands the casts: the chain link template with its jumps and the
// thorned shield's sprite. Owned by the spell manager; included only by the spells' own
// sources (and their tests).
#include <array>
#include <string>
#include <vector>

#include "engine/core/Object.h"
#include "spells/SpellManager.h"

namespace engine {
class GameObject;
}

class SpellFieldObjects {
public:
    using Kind = SpellManager::FieldKind;
    using List = std::vector<engine::Ref<engine::GameObject>>;

    // Kept in arrival order; an object listed twice is taken out once per call.
    void Register(Kind kind, engine::GameObject* object);
    void Unregister(Kind kind, engine::GameObject* object);
    const List& Tracked(Kind kind) const { return lists_[Index(kind)]; }

    // The fire traps are destroyed; the boomerangs, tornados, meteors, black holes and
    // piercing arrows go back to their pools (or are destroyed).
    void ClearProjectiles();
    void ClearFireTraps();
    void ClearLightningStrikes();

    void SetChainLightning(engine::Ref<engine::GameObject> linkTemplate, int baseAmount);
    engine::GameObject* ChainLinkTemplate() const { return chainLinkTemplate_.get(); }
    int ChainBaseAmount() const { return chainBaseAmount_; }
    void SetThornedSprite(std::string sprite) { thornedSprite_ = std::move(sprite); }
    const std::string& ThornedSprite() const { return thornedSprite_; }

private:
    static constexpr size_t KindCount = static_cast<size_t>(Kind::LightningStrike) + 1;
    static size_t Index(Kind kind) { return static_cast<size_t>(kind); }
    List& At(Kind kind) { return lists_[Index(kind)]; }

    std::array<List, KindCount> lists_{};
    engine::Ref<engine::GameObject> chainLinkTemplate_;
    int chainBaseAmount_ = 5;
    std::string thornedSprite_;
};
