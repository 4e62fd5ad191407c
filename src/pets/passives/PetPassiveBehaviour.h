#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "engine/math/Color.h"

struct PetPassiveContext;

// A passive behaviour's designer asset; its name is its saved name. One asset serves every
// pet, slot and stack that lists it: what belongs to one activation lives in the
// behaviour's own state, keyed by the context (pets/passives/PetPassiveContext.h). The
// field's behaviours (pets/passives/PetPassiveClasses.h) derive from it.
class PetPassiveBehaviourSO {
public:
    static constexpr std::string_view PassiveHighlightColorHex = "66FF66";

    std::string name;
    std::string displayName;
    std::string shortDescription;
    bool useCustomColor = false;
    engine::Color customColor{1, 1, 1, 1};

    virtual ~PetPassiveBehaviourSO() = default;
    // The behaviour's class as the data names it ("" for a plain description asset).
    virtual std::string_view ClassName() const { return {}; }
    virtual std::string GetDescription(const PetPassiveContext& context) const;
    virtual void OnEquip(const PetPassiveContext& context);
    virtual void OnUnequip(const PetPassiveContext& context);

    // The asset's name when the display name is blank.
    const std::string& DisplayName() const;
    const std::string& ShortDescription() const { return shortDescription; }
    bool HasCustomColor() const { return useCustomColor; }
    engine::Color ColorTag() const { return customColor; }

    // 1 without a manager; otherwise the pet's passive-cooldown factor (0.6..1).
    static float GetPassiveCooldownMultiplier(const PetPassiveContext& context);
    // 0 for a base of 0 or less; otherwise base x factor, at least the minimum.
    static float GetAdjustedPassiveCooldownSeconds(const PetPassiveContext& context, float baseSeconds,
                                                   float minimumSeconds);
    // "<color=#66FF66>13.5s</color>"
    static std::string FormatHighlightedPassiveCooldownSeconds(const PetPassiveContext& context, float baseSeconds,
                                                               float minimumSeconds);
    // "Cooldown: <color=#66FF66>12s</color>."
    static std::string FormatPassiveCooldownSentence(const PetPassiveContext& context, float baseSeconds,
                                                     float minimumSeconds);
    // A number as "0.#": at most one decimal, no trailing zero.
    static std::string FormatOneDecimal(float value);
};
