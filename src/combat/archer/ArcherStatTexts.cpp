// The archer's five stat labels on the upgrade panel, each with the fading
// increase of the last purchase beside it.
#include "app/format/NumberFormatter.h"
#include "app/format/UpgradeDeltaText.h"
#include "combat/archer/Archer.h"
#include "engine/core/Time.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Label.h"

using engine::BigDouble;

namespace {

// An unset label is skipped, so callers need no check of their own. The expiry is compared with
// unscaled time, the clock the ShowUpgradeDelta methods stamp with, so an increase fades at the
// same pace when game time is slowed or stopped.
void Write(const engine::Ref<engine::Label>& label, std::string value, std::string_view delta, float until) {
    if (!label) return;
    label->SetText(UpgradeDeltaText::Append(std::move(value), delta, until, engine::Time::unscaledTime()));
}

// The increase of a float stat, with the unit after it; empty when none.
std::string FloatDeltaWithUnit(float delta, int decimals, std::string_view unit) {
    std::string text = UpgradeDeltaText::FloatDelta(delta, decimals);
    // The unit joins only a text that exists; otherwise a stat without an increase would show a
    // stray "%".
    if (!text.empty()) text += unit;
    return text;
}

}  // namespace

// Takes the panel's labels and fills them at once. Null is accepted for each: the writes below
// skip an unset label.
void Archer::SetUpgradeStatTexts(engine::Label* attackDamageLabel, engine::Label* attackSpeedLabel,
                                 engine::Label* criticalChanceLabel, engine::Label* criticalDamageLabel,
                                 engine::Label* rangeLabel) {
    damageText = attackDamageLabel;
    attackSpeedText = attackSpeedLabel;
    critChanceText = criticalChanceLabel;
    critDamageText = criticalDamageLabel;
    rangeText = rangeLabel;
    UpdateStatTexts();
}

// The BigDouble form serves attack damage only; the other stats go through the float overload. A
// new purchase replaces the shown increase and restarts its time: bought at 10.0 s, it stays until
// 10.85 s.
void Archer::ShowUpgradeDelta(UpgradeType type, const BigDouble& delta) {
    if (type != UpgradeType::Attack || !(delta > BigDouble::Zero)) return;
    damageUpgradeDelta = delta;
    damageUpgradeDeltaUntil = engine::Time::unscaledTime() + StatUpgradeDeltaVisibleSeconds;
    UpdateStatTexts();
}

void Archer::ShowUpgradeDelta(UpgradeType type, float delta) {
    // Written as a negated comparison so that NaN is turned away along with zero and negative
    // increases.
    if (!(delta > 0.0f)) return;
    // Each handled case sets both pointers and the default returns, so neither is null at the
    // writes below.
    float* value = nullptr;
    float* until = nullptr;
    switch (type) {
        case UpgradeType::AttackSpeed: value = &attackSpeedUpgradeDelta, until = &attackSpeedUpgradeDeltaUntil; break;
        case UpgradeType::CriticalChance: value = &critChanceUpgradeDelta, until = &critChanceUpgradeDeltaUntil; break;
        case UpgradeType::CriticalDamage: value = &critDamageUpgradeDelta, until = &critDamageUpgradeDeltaUntil; break;
        case UpgradeType::ArcherRange: value = &rangeUpgradeDelta, until = &rangeUpgradeDeltaUntil; break;
        default: return;
    }
    *value = delta;
    *until = engine::Time::unscaledTime() + StatUpgradeDeltaVisibleSeconds;
    UpdateStatTexts();
}

// The attack-speed line is asked for every frame: it is formatted again only when
// what it shows can have changed (the rate, its label, or a fading increase).
void Archer::UpdateAttackSpeedText() {
    struct Shown {
        int archer = 0, label = 0;
        float rate = 0;
        bool plain = false;
    };
    // One record serves every archer. The instance ids in it make another archer or a swapped
    // label count as a change.
    static Shown shown;
    const float now = engine::Time::unscaledTime();
    // Plain means that no increase is to be seen: its time is over or there is none.
    const bool plain = !(attackSpeedUpgradeDeltaUntil > now) || !(attackSpeedUpgradeDelta > 0.0f);
    const int label = attackSpeedText ? attackSpeedText->GetInstanceID() : 0;
    // The last write must have been plain too. When an increase runs out, the record still says
    // not plain, so one more write takes it off the label; while it fades, each call writes.
    if (plain && shown.plain && shown.archer == GetInstanceID() && shown.label == label && shown.rate == totalFireRate)
        return;
    Write(attackSpeedText, engine::text::FormatFixed(totalFireRate, 2),
          FloatDeltaWithUnit(attackSpeedUpgradeDelta, 2, ""), attackSpeedUpgradeDeltaUntil);
    shown = {GetInstanceID(), label, totalFireRate, plain};
}

// Writes all five lines from the current totals, so SyncStats has to have run before new values
// can show.
void Archer::UpdateStatTexts() {
    if (damageText) {
        std::string delta =
            damageUpgradeDelta > BigDouble::Zero ? NumberFormatter::FormatUpgradeDelta(damageUpgradeDelta) : std::string();
        Write(damageText, NumberFormatter::FormatUpgradeStat(GetDisplayedAttackDamage(), 2), delta,
              damageUpgradeDeltaUntil);
    }
    UpdateAttackSpeedText();
    // The total is a fraction and becomes percent here: 0.125 gives 12.500%. The increase is
    // formatted as it was passed in.
    Write(critChanceText, engine::text::FormatFixed(totalCriticalChance * 100.0f, 3) + "%",
          FloatDeltaWithUnit(critChanceUpgradeDelta, 3, "%"), critChanceUpgradeDeltaUntil);
    std::string critDamage = "x";
    // The stored value is the bonus over a normal hit, so the one is added back: 0.2 is shown as
    // x1.200.
    critDamage += engine::text::FormatFixed(totalCriticalDamage + 1.0f, 3);
    Write(critDamageText, std::move(critDamage),
          FloatDeltaWithUnit(critDamageUpgradeDelta, 3, ""), critDamageUpgradeDeltaUntil);
    Write(rangeText, engine::text::FormatFixed(GetEffectiveRange(), 3), FloatDeltaWithUnit(rangeUpgradeDelta, 3, ""),
          rangeUpgradeDeltaUntil);
}

void Archer::RefreshExpiredUpgradeDeltas() {
    float now = engine::Time::unscaledTime();
    bool anySet = false;
    // The calls are joined with |= and not ||, which would stop at the first true and leave the
    // later increases unchecked. The labels are then rewritten at most once.
    anySet |= UpgradeDeltaText::ExpireIfDue(damageUpgradeDelta, damageUpgradeDeltaUntil, now);
    anySet |= UpgradeDeltaText::ExpireIfDue(attackSpeedUpgradeDelta, attackSpeedUpgradeDeltaUntil, now);
    anySet |= UpgradeDeltaText::ExpireIfDue(critChanceUpgradeDelta, critChanceUpgradeDeltaUntil, now);
    anySet |= UpgradeDeltaText::ExpireIfDue(critDamageUpgradeDelta, critDamageUpgradeDeltaUntil, now);
    anySet |= UpgradeDeltaText::ExpireIfDue(rangeUpgradeDelta, rangeUpgradeDeltaUntil, now);
    if (anySet) UpdateStatTexts();
}
