// The passive contract's shared members: descriptions, cooldown scaling and texts, and the
// context every activation is handed.
#include <cmath>
#include <cstdio>

#include "app/data/TextTrim.h"
#include "pets/PetManager.h"
#include "pets/passives/PetPassiveContext.h"

// Bundles what one passive activation needs, derives a lookup key from it, and turns base
// cooldowns into scaled seconds and coloured text. The cooldown texts build on each other: the
// sentence wraps the highlighted value, which formats the adjusted seconds, which ask the
// context's manager for a multiplier. A stack count below 1 is raised to 1, while the stack index
// is kept as given.
PetPassiveContext::PetPassiveContext(engine::GameObject* owner_, PetRef pet_, int slot, PetInstanceRef instance_,
                                     PetManager* manager_, PetPassiveTier tier_, int stack, int stacks)
    : owner(owner_),
      pet(std::move(pet_)),
      instance(std::move(instance_)),
      manager(manager_),
      slotIndex(slot),
      tier(tier_),
      stackIndex(stack),
      stackCount(std::max(1, stacks)) {}

PetManager* PetPassiveContext::Manager() const { return manager.get(); }

// The instance and the owner are left out, so two contexts that differ only in those give equal
// key fields.
PetPassiveRuntimeKey PetPassiveRuntimeKey::Of(const PetPassiveContext& c) {
    return {c.manager.get(), c.pet.get(), c.slotIndex, c.stackIndex, c.tier};
}

std::string PetPassiveBehaviourSO::GetDescription(const PetPassiveContext&) const { return shortDescription; }
void PetPassiveBehaviourSO::OnEquip(const PetPassiveContext&) {}
void PetPassiveBehaviourSO::OnUnequip(const PetPassiveContext&) {}

const std::string& PetPassiveBehaviourSO::DisplayName() const {
    return MyGame::text::IsBlank(displayName) ? name : displayName;
}

// Without a manager the factor is 1, which leaves the base cooldown unscaled.
float PetPassiveBehaviourSO::GetPassiveCooldownMultiplier(const PetPassiveContext& context) {
    PetManager* manager = context.Manager();
    return manager ? manager->GetPassiveCooldownMultiplier(context) : 1.0f;
}

float PetPassiveBehaviourSO::GetAdjustedPassiveCooldownSeconds(const PetPassiveContext& context, float baseSeconds,
                                                               float minimumSeconds) {
    // Tested before the minimum applies, so a base of 0 stays 0 instead of being raised to it.
    // Otherwise the minimum wins over the scaling: base 10, multiplier 0.5 and minimum 6 give 6.
    if (baseSeconds <= 0) return 0;
    return std::max(minimumSeconds, baseSeconds * GetPassiveCooldownMultiplier(context));
}

std::string PetPassiveBehaviourSO::FormatOneDecimal(float value) {
    char buf[48];
    std::snprintf(buf, sizeof buf, "%.1f", static_cast<double>(value));
    std::string s = buf;
    // Works on the rounded text, so 2.96 becomes "3.0" and then "3", while 2.5 stays as it is.
    if (s.size() > 2 && s.compare(s.size() - 2, 2, ".0") == 0) s.resize(s.size() - 2);
    // Has to follow the trim: -0.04 prints as "-0.0", which only then reads "-0".
    if (s == "-0") s = "0";
    return s;
}

std::string PetPassiveBehaviourSO::FormatHighlightedPassiveCooldownSeconds(const PetPassiveContext& context,
                                                                           float baseSeconds, float minimumSeconds) {
    const float v = std::max(0.0f, GetAdjustedPassiveCooldownSeconds(context, baseSeconds, minimumSeconds));
    return "<color=#" + std::string(PassiveHighlightColorHex) + ">" + FormatOneDecimal(v) + "s</color>";
}

// A base of 0 or less still yields a sentence, with 0s as its value.
std::string PetPassiveBehaviourSO::FormatPassiveCooldownSentence(const PetPassiveContext& context, float baseSeconds,
                                                                 float minimumSeconds) {
    return "Cooldown: " + FormatHighlightedPassiveCooldownSeconds(context, baseSeconds, minimumSeconds) + ".";
}
