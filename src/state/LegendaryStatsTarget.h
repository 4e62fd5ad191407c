#pragma once
// What worn legendary prefixes change on the archer. The field's archer implements it
// and claims the slot while it lives; the prefixes reach it through Current().
// Prefixes travel as their saved numbers (the enumeration lives on a higher floor).
#include "engine/core/Component.h"

class ArcherLegendaryStats {
public:
    virtual ~ArcherLegendaryStats() = default;

    // The bow-prefix effects: chain lightning, arrow haste and armour penetration on hit.
    virtual void ApplyLegendaryPrefixValue(int prefix, float value) = 0;
    virtual void RemoveLegendaryPrefixValue(int prefix, float value) = 0;
    // One burn-chance share of value / 100 added or taken away again.
    virtual void UpdateItemBurnChanceContribution(float rawItemValue, bool add) = 0;
    virtual void ApplyEmpoweredBurn(float rawValue) = 0;
    virtual void RemoveEmpoweredBurn(float rawValue) = 0;

    // The live archer; none between fields.
    static ArcherLegendaryStats* Current() { return owner_ ? current_ : nullptr; }

protected:
    void ClaimLegendarySlot(engine::Component* owner) {
        current_ = this;
        owner_ = owner;
    }
    void ReleaseLegendarySlot() {
        if (current_ != this) return;
        current_ = nullptr;
        owner_ = nullptr;
    }

private:
    static inline ArcherLegendaryStats* current_ = nullptr;
    static inline engine::Ref<engine::Component> owner_;
};
