// The spells on the field: the bridge that lets the spells reach the archer, the castle
// and the enemies, the field actor each spell's template carries, the invulnerability
// look, the chain bolt of the lightning fork, and what the skill tree's texts read of the spells.
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/pools/PooledId.h"
#include "combat/archer/Archer.h"
#include "combat/archer/ChainLightningTemplate.h"
#include "combat/archer/SpellCL.h"
#include "combat/castle/LifeManager.h"
#include "combat/spells/SpellFieldBridge.h"
#include "combat/spells/FieldEffectTemplates.h"
#include "combat/spells/Froststrike.h"
#include "combat/spells/LightningController.h"
#include "combat/spells/LightningTemplate.h"
#include "combat/spells/SpellTemplates.h"
#include "combat/spells/TornadoMovement.h"
#include "app/pools/PoolManager.h"
#include "engine/anim/Animator.h"
#include "engine/core/GameObject.h"
#include "engine/render/SpriteRegistry.h"
#include "engine/render/SpriteRenderer.h"
#include "progression/SkillTreeManager.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellManager.h"

namespace {

void GiveFieldActor(Spell& spell) {
    const std::string& n = spell.spellName;
    // The spells whose field objects are built here take their own templates.
    engine::GameObject* own = n == "Grenade"        ? spellfx::GrenadeTemplate()
                              : n == "Card Barrage" ? spellfx::CardTemplate()
                              : n == "Black Hole"   ? spellfx::BlackHoleTemplate()
                              : n == "Bola Shot"    ? spellfx::BolaTemplate()
                              : n == "Boomerang"    ? spellfx::BoomerangTemplate()
                              : n == "Fire Trap"    ? spellfx::FireTrapProjectileTemplate()
                              : n == "Froststrike"  ? spellfx::FroststrikeTemplate()
                              : n == "Tornado"      ? spellfx::TornadoTemplate()
                              : n == "Meteor"       ? spellfx::MeteorTemplate()
                              : n == "Piercing Arrow" ? spellfx::PiercingArrowTemplate()
                              : n == "Lightning"    ? spellfx::LightningStrikeTemplate()
                                                    : nullptr;
    if (own) spell.spellTemplate = own;
    engine::GameObject* t = spell.spellTemplate.get();
    if (!t || own) return;
    if (n == "Invulnerability" && !t->GetComponent<engine::Animator>()) {
        // A swelling shield over the castle, fitted to the spell's duration by the cast.
        auto clip = engine::AnimationClip::Create("InvulnerabilityAnimation", 1.5f, false);
        clip->AddCurve(engine::AnimatedProperty::ScaleX, engine::AnimationCurve::Linear(0, 0.5f, 1.5f, 1.1f));
        clip->AddCurve(engine::AnimatedProperty::ScaleY, engine::AnimationCurve::Linear(0, 0.5f, 1.5f, 1.1f));
        clip->AddCurve(engine::AnimatedProperty::ColorAlpha, engine::AnimationCurve::Linear(0, 0.9f, 1.5f, 0.35f));
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddState("InvulnerabilityAnimation", clip);
        t->AddComponent<engine::Animator>()->SetController(controller);
    }
    if (spell.isHealingSpell && !t->GetComponent<engine::Animator>()) {
        // A glow that swells and fades over the castle; the cast shows it for the clip's length.
        auto clip = engine::AnimationClip::Create("HealAnimation", 1.2f, false);
        clip->AddCurve(engine::AnimatedProperty::ScaleX, engine::AnimationCurve::Linear(0, 0.4f, 1.2f, 0.9f));
        clip->AddCurve(engine::AnimatedProperty::ScaleY, engine::AnimationCurve::Linear(0, 0.4f, 1.2f, 0.9f));
        clip->AddCurve(engine::AnimatedProperty::ColorAlpha, engine::AnimationCurve::Linear(0, 1.0f, 1.2f, 0.0f));
        auto controller = std::make_shared<engine::AnimatorController>();
        controller->AddState("HealAnimation", clip);
        t->AddComponent<engine::Animator>()->SetController(controller);
    }
}

MyGame::ScenePart spellsField("TD", 160, "SpellsField", [](engine::Scene&) {
    SpellManager* spells = SpellManager::Instance;
    if (!spells) return;
    auto* bridge = engine::GameObject::Create("SpellField")->AddComponent<SpellFieldBridge>();
    bridge->archer = engine::FindObjectOfType<Archer>(true);
    bridge->life = engine::FindObjectOfType<LifeManager>(true);
    const MyGame::DataFile fieldData("spellFieldObjects.json");
    spellfx::ApplyDesignerData(fieldData);
    spellfx::ApplyFieldEffectDesignerData(fieldData);
    const MyGame::DataFile lightningData("lightning.json");
    spellfx::ApplyLightningDesignerData(lightningData);
    chainlightning::ApplyDesignerData(lightningData);
    for (const SpellRef& s : spells->Tuning().spells)
        if (s) GiveFieldActor(*s);
    // One link template for the fork and the arrow's chain proc; its pools are warm
    // before the first strike.
    engine::Ref<engine::GameObject> linkTemplate = chainlightning::ChainLightningTemplate();
    auto* link = linkTemplate->GetComponent<SpellCL>();
    spells->SetChainLightning(linkTemplate, link ? link->amountToChain : spells->GetBaseChainLightningAmount());
    if (link) {
        if (PoolManager* pools = PoolManager::Instance) {
            link->EnsureOwnPool();
            if (!pools->HasPool(link->struckPoolTag))
                pools->EnsurePool(link->struckPoolTag, link->beenStruck.get(), link->struckPrewarm, true);
        }
    }
    // The detail panel's duration line reads the tornado's own life.
    SpellArmoryManager::hooks.tornadoLifetime = [](const engine::GameObject* t) -> std::optional<float> {
        const TornadoMovement* tornado = t ? t->GetComponent<TornadoMovement>() : nullptr;
        return tornado ? std::optional<float>(tornado->lifetime) : std::nullopt;
    };
    // ... and Froststrike's freeze line the projectile's own freeze time.
    SpellArmoryManager::hooks.froststrikeFreezeDuration = [](const engine::GameObject* t) -> std::optional<float> {
        const FroststrikeProjectile* frost = t ? t->GetComponent<FroststrikeProjectile>() : nullptr;
        return frost ? std::optional<float>(frost->freezeDuration) : std::nullopt;
    };
    // The pets' target questions search as far as the strike itself does.
    SpellManager::SetHook(&SpellManager::Hooks::lightningSearchRange, [](const engine::GameObject* t) -> std::optional<float> {
        const LightningController* strike = t ? t->GetComponent<LightningController>() : nullptr;
        return strike ? std::optional<float>(strike->searchRange) : std::nullopt;
    });
    // The meteor's craters come from their own pool.
    if (PoolManager* pools = PoolManager::Instance; pools && !pools->HasPool("Crater"))
        pools->EnsurePool("Crater", spellfx::CraterTemplate(), 6, true);
    if (!engine::SpriteRegistry::Has("ThornedInvulnerability")) {
        engine::ShapeSpec spec = engine::ShapeSpec::Ring(engine::Color{0.55f, 0.85f, 0.45f, 0.9f}, 128, 0.18f);
        engine::SpriteRegistry::RegisterGenerated("ThornedInvulnerability", spec);
    }
    spells->SetThornedInvulnerabilitySprite("ThornedInvulnerability");
    SkillTreeManager::Hooks.baseChainLightningAmount = [] {
        return SpellManager::Instance ? SpellManager::Instance->GetBaseChainLightningAmount() : 5;
    };
    SkillTreeManager::Hooks.totalChainLightningExtraChains = [] {
        return SpellManager::Instance ? SpellManager::Instance->GetTotalChainLightningExtraChains() : 0;
    };
});

}  // namespace
