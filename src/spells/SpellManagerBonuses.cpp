// The bonuses other systems grant to spells, and the final cooldown and damage built
// from them. Every source states its rows in the stat ledger (state/SpellStats.h); the
// totals follow the ledger when its version moved.
#include <algorithm>
#include <cmath>

#include "engine/core/Random.h"
#include "engine/math/Mathf.h"
#include "spells/SpellExtensions.h"
#include "eternal/EternalRunModifierService.h"
#include "spells/SpellManagerBody.h"
#include "state/SpellField.h"
#include "state/SpellStats.h"
#include "state/StatLedger.h"

namespace {

using K = SourceKind;
using S = Stat;
const StatLedger& L() { return StatLedger::Game(); }

// Reads the ledger directly, limited to rows from the eternal stats source, so callers need no
// SyncForRead for this part.
float EternalStat(Stat stat) { return L().Sum(stat, K::EternalStats); }

}  // namespace

// --- the ledger's terms ----------------------------------------------------------------

void SpellManagerBody::SyncStats() {
    // The callback gets flags for what moved, so the walk over the stored copies is done when a
    // charge bonus changed and not on every sync.
    bonuses.Sync(L(), [this](SpellBonusTotals::Moved moved) {
        if (moved.charges) RecalculateSpellMaxChargesFromTrackedBonuses();
        if (moved.fireTraps) UpdateFireTrapChargesFromSkillTree();
    });
}

float SpellManagerBody::TotalAbilityHaste() const {
    SyncForRead();
    return bonuses.Haste();
}

float SpellManagerBody::GetGlobalArmorPenDecimal() const {
    SyncForRead();
    // The total is in percent points and the result is a fraction: 25 gives 0.25. A negative total
    // counts as 0, so it cannot lower damage.
    return std::max(bonuses.ArmorPen(), 0.0f) / 100.0f;
}

// The order matters: haste, then the eternal percentage, then flat seconds, then the run and spell
// multipliers. With a 10 s cooldown, 79 haste and 1.5 s flat, 10 becomes 7.5, then 6, and the
// multipliers scale those 6 s.
float SpellManagerBody::GetFinalCooldown(const SpellInstance& instance) const {
    if (!instance.spell) return 0;
    SyncForRead();
    // A negative haste counts as none: the curve would divide by zero at -79.
    const float h = std::max(0.0f, bonuses.Haste());
    // Haste has diminishing returns: 79 cuts a quarter, 237 cuts three eighths, and the cut stays
    // below one half however high haste goes.
    float c = instance.spell->cooldownTime * (1 - 0.5f * h / (h + 79));
    if (const float r = GetSpellCooldownReductionFromEternalStats(); r > 0) c *= 1 - r;
    // Taken after the percentage cuts, so those do not shrink it. It can exceed what is left and
    // make c negative; the floor on the return line catches that.
    c -= std::max(bonuses.CooldownFlat(), 0.0f);
    c *= EternalRunModifierService::GetSpellCooldownMultiplier();
    c *= SpellExtensions::GetOwnCooldownMultiplier(*instance.spell, instance.level);
    return std::max(c, 0.05f);
}

// The result is in percent points, so 40 means +40 %. The global bonus applies to every damage
// spell; the soul card part is looked up for this spell alone.
float SpellManagerBody::GetFinalDamagePercent(const SpellInstance& instance) const {
    if (!instance.spell || !instance.spell->isDamageSpell) return 0;
    SyncForRead();
    float p = bonuses.DamageGlobal();
    // Key 0 stands for a name the stat ledger has no key for; such a spell gets just the global
    // bonus.
    if (const uint16_t key = SpellStats::FindSpellKey(instance.spell->spellName))
        p += L().Sum({S::SpellDamage, key}, K::SoulCards);
    return p;
}

engine::BigDouble SpellManagerBody::CalculateFinalSpellDamage(const SpellInstance& instance) const {
    const SpellField* field = SpellField::Current();
    // Without a field or an archer the hit is zero, and as everything else is a factor on it, the
    // damage is zero too.
    return CalculateFinalSpellDamage(instance, field && field->HasArcher() ? field->ArcherFinalDamage()
                                                                           : engine::BigDouble::Zero);
}

// The bonuses multiply each other instead of adding up. With base 150, 10 per level, level 3 and a
// hit of 100, the base factor is 1.7 and gives 170; a final bonus of 50 makes it 255, and 20 armor
// penetration makes it 306.
engine::BigDouble SpellManagerBody::CalculateFinalSpellDamage(const SpellInstance& instance,
                                                          const engine::BigDouble& archerHit) const {
    if (!instance.spell) return engine::BigDouble::Zero;
    const Spell& s = *instance.spell;
    // Level 1 adds no level bonus, hence the level minus one.
    const float base = (s.baseDamagePercent + s.levelDamageBonusPercent * static_cast<float>(instance.level - 1)) / 100;
    engine::BigDouble d = archerHit * engine::BigDouble(base);
    d *= engine::BigDouble(1 + GetFinalDamagePercent(instance) / 100);
    d *= engine::BigDouble(1 + GetGlobalArmorPenDecimal());
    return d;
}

SpellRef SpellManagerBody::GetRandomDamageSpell() const {
    // Holds pointers into the tuning list, so no references are copied while collecting; they are
    // valid as long as that list is not changed, and it is not during this call.
    std::vector<const SpellRef*> damage;
    for (const SpellRef& s : Tuning().spells)
        if (s && s->isDamageSpell) damage.push_back(&s);
    if (damage.empty()) return nullptr;
    // Relies on the integer Range leaving out its upper bound, otherwise the index could run one
    // past the end. The empty list has to be ruled out first.
    return *damage[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(damage.size())))];
}

std::string SpellManagerBody::GetSpellIconByName(std::string_view name) const {
    const SpellRef s = GetSpellByName(name);
    return s ? s->icon : std::string();
}

// --- charges ----------------------------------------------------------------------------------

int SpellManagerBody::GetTrackedSingleSpellExtraChargeCount(std::string_view name) const {
    const uint16_t key = SpellStats::FindSpellKey(name);
    // The cast drops any fraction, so 2.9 gives 2 charges, and a negative sum counts as 0.
    return key ? std::max(0, static_cast<int>(L().Sum({S::SpellExtraCharges, key}, K::SoulCards))) : 0;
}

// Uses the bonuses as they stand without syncing, since it also runs inside the callback that
// SyncStats hands over. Per-spell soul card charges are not included; the caller adds them.
int SpellManagerBody::GetBaseMaxChargesForSpellInstance(const SpellInstance* instance) const {
    if (!instance || !instance->spell) return 1;
    const std::string& n = instance->spell->spellName;
    if (n == "Fire Trap")
        return SpellExtensions::GetFireTrapExtraCharges(instance->level) + bonuses.FireTrapCharges() + 2;
    if (n == "Froststrike") return SpellExtensions::GetFroststrikeExtraCharges(instance->level) + 1;
    if (n == "Bola Shot") return SpellExtensions::GetBolaShotExtraCharges(instance->level) + 1;
    // Every other spell, like a missing instance, holds a single charge.
    return 1;
}

namespace {
// Every distinct copy once: the inventory, the active slots, then every stored loadout.
template <class Fn>
void ForEachDistinctInstance(SpellManagerBody& m, Fn&& fn) {
    // One instance can sit in the inventory, in a slot and in several loadouts at once. Comparing
    // addresses visits it once, while two separate copies of the same spell are both visited. The
    // function passed in must not change these lists during the walk.
    std::vector<SpellInstance*> seen;
    auto visit = [&](const SpellInstanceRef& s) {
        if (!s || std::find(seen.begin(), seen.end(), s.get()) != seen.end()) return;
        seen.push_back(s.get());
        fn(*s);
    };
    for (const SpellInstanceRef& s : m.inventory.Copies()) visit(s);
    for (const SpellInstanceRef& s : m.loadouts.Equipped()) visit(s);
    for (const auto& loadout : m.loadouts.Stored())
        for (const SpellInstanceRef& s : loadout) visit(s);
}
}  // namespace

void SpellManagerBody::RecalculateSpellMaxChargesFromTrackedBonuses() {
    // An empty inventory ends it here, so slots and loadouts are left untouched as well.
    if (inventory.Copies().empty()) return;
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell) return;
        s.maxCharges = std::max(1, GetBaseMaxChargesForSpellInstance(&s) + GetTrackedSingleSpellExtraChargeCount(s.spell->spellName));
        // Needs the new maximum first. A drop from 4 to 3 takes a full spell to 3 charges; a rise
        // from 3 to 4 leaves it at 3, and the added charge is not given for free.
        s.currentCharges = std::clamp(s.currentCharges, 0, s.maxCharges);
    });
}

// Unlike the general recalculation, a raised maximum also hands out the added charges: 1 of 2
// becomes 3 of 4 when the maximum grows by 2.
void SpellManagerBody::UpdateFireTrapChargesFromSkillTree() {
    ForEachDistinctInstance(*this, [this](SpellInstance& s) {
        if (!s.spell || s.spell->spellName != "Fire Trap") return;
        const int max = std::max(1, SpellExtensions::GetFireTrapExtraCharges(s.level) + bonuses.FireTrapCharges() +
                                        GetTrackedSingleSpellExtraChargeCount("Fire Trap") + 2);
        if (max != s.maxCharges) {
            // Has to run before maxCharges is overwritten, because the gain is the difference
            // between the two. A lowered maximum adds nothing, and the min below trims the
            // surplus.
            if (max > s.maxCharges) s.currentCharges += max - s.maxCharges;
            s.maxCharges = max;
        }
        s.currentCharges = std::min(s.currentCharges, s.maxCharges);
    });
}

// --- prefix reads -------------------------------------------------------------------------------

float SpellManagerBody::GetEnemyAttackSpeedMultiplier() const {
    SyncForRead();
    // A slow of 30 gives 0.7. The upper limit stops a negative slow from speeding enemies up, the
    // lower one keeps them attacking at some minimum rate.
    return std::clamp(1.0f - bonuses.Prefixes().enemyAttackSpeedSlowAffixPercent / 100.0f, MinEnemyAttackSpeedMultiplier, 1.0f);
}

// --- counts and eternal stats --------------------------------------------------------------------

int SpellManagerBody::GetTotalMeteorCount() const {
    SyncForRead();
    // Three meteors fall without any bonus; the prefix value is rounded before it is added, so 1.6
    // makes 5.
    return 3 + engine::Mathf::RoundToInt(bonuses.Prefixes().meteorOverloadBonus);
}
int SpellManagerBody::GetTotalBoomerangExtraBounces() const {
    SyncForRead();
    // Just the eternal part is limited, to 15 bounces; the other two sources go in as they are.
    return bonuses.Prefixes().boomerangExtraBounces + bonuses.BoomerangBounces() + GetBoomerangExtraBouncesFromEternalStats();
}
int SpellManagerBody::GetBoomerangExtraBouncesFromEternalStats() const {
    return std::clamp(engine::Mathf::RoundToInt(EternalStat(S::BoomerangBounces)), 0, 15);
}
float SpellManagerBody::GetBoomerangMomentumBonus() const { return std::clamp(EternalStat(S::BoomerangMomentum), 0.0f, 1.0f); }
float SpellManagerBody::GetBlackHoleRadiusBonusFromEternalStats() const {
    return std::clamp(EternalStat(S::BlackHoleRadius), 0.0f, 0.25f);
}
float SpellManagerBody::GetBlackHolePulseDamageBonusFromEternalStats() const {
    return std::clamp(EternalStat(S::BlackHolePulseDamage), 0.0f, 2.0f);
}
int SpellManagerBody::GetChainLightningExtraChainsFromEternalStats() const {
    return std::clamp(engine::Mathf::RoundToInt(EternalStat(S::ChainLightningChains)), 0, 25);
}
float SpellManagerBody::GetPiercingArrowArmorPenFromEternalStats() const {
    return std::clamp(EternalStat(S::PiercingArrowArmorPen), 0.0f, 2.0f);
}
float SpellManagerBody::GetSpellCooldownReductionFromEternalStats() const {
    // The cap matters to GetFinalCooldown, which multiplies by one minus this value.
    return std::clamp(EternalStat(S::SpellCooldownReduction), 0.0f, MaxSpellCooldownReductionFromEternalStats);
}
int SpellManagerBody::GetTotalChainLightningExtraChains() const {
    SyncForRead();
    return bonuses.ChainLightningChains() + GetChainLightningExtraChainsFromEternalStats();
}
float SpellManagerBody::GetEffectiveTornadoSlowPercent() const {
    SyncForRead();
    return std::clamp(bonuses.Prefixes().tornadoSlowPercent, 0.0f, MaxTornadoSlowPercent);
}
float SpellManagerBody::GetTornadoSlowSpeedMultiplier() const {
    return std::clamp(1 - GetEffectiveTornadoSlowPercent() / 100, 0.0f, 1.0f);
}
bool SpellManagerBody::HasTornadoLiftAffix() const {
    SyncForRead();
    return bonuses.Prefixes().tornadoLiftDurationSeconds > 0;
}
float SpellManagerBody::GetTornadoLiftDuration() const {
    // Without this exit the clamp below would turn a missing affix into the minimum duration. The
    // call also syncs the bonuses for the read that follows.
    if (!HasTornadoLiftAffix()) return 0;
    return std::clamp(bonuses.Prefixes().tornadoLiftDurationSeconds, MinTornadoLiftDurationSeconds, MaxTornadoLiftDurationSeconds);
}
float SpellManagerBody::GetPiercingArrowArmorPen(int level) const {
    return SpellExtensions::ApplyPiercingArrowEternalArmorPenBonus(SpellExtensions::GetPiercingArrowArmorPen(level),
                                                                   GetPiercingArrowArmorPenFromEternalStats());
}

void SpellManagerBody::TryReduceRandomSpellCooldown(float procChance) {
    // The chance is in percent, and the roll lies between 0 and 100; 25 passes about one time in
    // four.
    if (procChance < engine::Random::Range(0.0f, 100.0f)) return;
    SpellInstance* cooling[64];
    int n = 0;
    // Collects into a fixed array without allocating, so cooling spells after the 64th are left
    // out of the choice. Cooldowns of 0.01 s or less count as finished.
    for (const SpellInstanceRef& s : inventory.Copies())
        if (s && s->spell && s->spell->isDamageSpell && s->currentCooldown > 0.01f && n < 64) cooling[n++] = s.get();
    if (n == 0) return;
    SpellInstance* chosen = cooling[engine::Random::Range(0, n)];
    // Takes a fifth off the time still remaining, not off the full cooldown: 10 s left becomes 8
    // s.
    chosen->currentCooldown = std::max(0.0f, chosen->currentCooldown * 0.8f);
}
