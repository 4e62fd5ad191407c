#pragma once
// What the gold stat upgrades may ask of the archer and of the castle: read the values
// the upgrade panel shows before and after a purchase, and hand over the panel's value
// labels (the levels go in through the ledger's writers). The field implements these; the
// upgrades reach them through TargetRef, which reads as none once the
// implementing component is destroyed.
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/data/BigDouble.h"
#include "state/UpgradeType.h"

namespace engine {
class Label;
}

class ArcherUpgradeStats {
public:
    virtual ~ArcherUpgradeStats() = default;

    // (The levels themselves go in through state/ArcherStats.h.)
    virtual engine::BigDouble GetDisplayedAttackDamage() const = 0;
    virtual float GetDisplayedAttackSpeed() const = 0;  // attacks per second
    virtual float GetDisplayedCriticalChancePercent() const = 0;
    virtual float GetDisplayedCriticalDamageMultiplier() const = 0;
    virtual float GetDisplayedRange() const = 0;
    virtual bool IsCritChanceCapped() const = 0;
    // Raised when the total crit chance changes.
    virtual engine::Event<>& CritChanceChangedEvent() = 0;

    // Any label may be none.
    virtual void SetUpgradeStatTexts(engine::Label* attackDamageLabel, engine::Label* attackSpeedLabel,
                                     engine::Label* criticalChanceLabel, engine::Label* criticalDamageLabel,
                                     engine::Label* rangeLabel) = 0;
    // A "+delta" beside the value for a moment; only increases above 0 show.
    virtual void ShowUpgradeDelta(UpgradeType type, const engine::BigDouble& delta) = 0;
    virtual void ShowUpgradeDelta(UpgradeType type, float delta) = 0;
};

class CastleUpgradeStats {
public:
    virtual ~CastleUpgradeStats() = default;

    // (The levels themselves go in through state/CastleStats.h.)
    virtual engine::BigDouble GetDisplayedMaxHealth() const = 0;
    virtual engine::BigDouble GetDisplayedHealthRegenPerSecond() const = 0;

    virtual void SetUpgradeStatTexts(engine::Label* maxHealthLabel, engine::Label* healthRegenLabel) = 0;
    virtual void ShowUpgradeDelta(UpgradeType type, const engine::BigDouble& delta) = 0;
};

// A checked reference to a component through one of the interfaces above.
template <class I>
class TargetRef {
public:
    TargetRef() = default;
    TargetRef(std::nullptr_t) {}  // NOLINT
    TargetRef(I* target) : owner_(dynamic_cast<engine::Component*>(target)), target_(target) {}  // NOLINT
    I* get() const { return owner_ ? target_ : nullptr; }
    I* operator->() const { return get(); }
    explicit operator bool() const { return get() != nullptr; }
    bool operator==(std::nullptr_t) const { return get() == nullptr; }

private:
    engine::Ref<engine::Component> owner_;
    I* target_ = nullptr;
};
