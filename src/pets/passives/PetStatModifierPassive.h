#pragma once
// The simplest passive: while it runs it grants a designer list of flat stat bonuses to
// the archer, the castle and the spells, as rows of its own in the stat ledger (one source
// per activation, of kind PetPassives); switching it off clears that source, so exactly
// what it granted goes. Needs no manager and runs no routine.
#include <cstdint>
#include <map>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "pets/PetRecords.h"
#include "pets/passives/PetPassiveContext.h"

class PetStatModifierPassiveSO : public PetPassiveBehaviourSO {
public:
    static constexpr std::string_view Class = "PetStatModifierPassiveSO";
    struct StatModifier {
        StatType statType = StatType::None;
        float value = 0;
    };
    std::vector<StatModifier> modifiers;

    std::string_view ClassName() const override { return Class; }
    void OnEquip(const PetPassiveContext& context) override;
    void OnUnequip(const PetPassiveContext& context) override;
    // The rows one activation states (remove: the same sums, then the source is cleared).
    void ApplyModifiers(const PetPassiveContext& context, bool remove);
    bool IsActive(const PetPassiveContext& context) const { return activeContexts.count(PetPassiveRuntimeKey::Of(context)) > 0; }
    // The ledger source of an active context (0 when it is not active).
    uint64_t SourceOf(const PetPassiveContext& context) const;

private:
    std::map<PetPassiveRuntimeKey, uint64_t> activeContexts;  // key -> its ledger source
};
