/*
 * Decides what one eternal batch of cards will be and copies that decision onto the cards. Build
 * first tries a legendary spell offer and, failing that, rolls one rarity for the batch with card
 * types and, if mythic, effects; PrepareCard then sets up one card per slot from the finished
 * plan. Tuning values and rarity rates come in as arguments, while the spell roll index and the
 * legendary count are kept between calls and mirrored in save keys. LoadCounters has to run before
 * Build, because the roll index selects both the chance and the first-roll pool.
 */
#include "flask/FlaskEternalPlan.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "cards/Card.h"
#include "cards/SoulArmoryManager.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/FlaskTuning.h"
#include "spells/SpellManager.h"

namespace {
bool HasPendingSpellUnlockCard(const std::string& spellName) {
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    return armory && armory->HasPendingSpellUnlockCard(spellName);
}

void AddDistinct(std::vector<SpellRef>& out, const SpellRef& spell) {
    if (spell && std::find(out.begin(), out.end(), spell) == out.end()) out.push_back(spell);
}

// The fallback to the allowed list comes before the locked filter. A source whose allowed spells
// are all unlocked therefore comes back empty instead of being replaced, and TryBuildSpellOffers
// handles that with a second call without a source.
std::vector<SpellRef> FilterLegendarySpellPool(const std::vector<SpellRef>* source, SpellManager* sm, bool onlyLocked) {
    std::vector<SpellRef> pool;
    if (!sm) return pool;
    const std::vector<SpellRef> allowed = sm->GetEternalOfferSpells();
    const std::vector<SpellRef>& from = source ? *source : allowed;
    for (const SpellRef& spell : from)
        if (allowed.empty() || std::find(allowed.begin(), allowed.end(), spell) != allowed.end()) AddDistinct(pool, spell);
    if (source && pool.empty())
        for (const SpellRef& spell : allowed) AddDistinct(pool, spell);
    if (onlyLocked)
        std::erase_if(pool, [sm](const SpellRef& spell) {
            return sm->IsSpellUnlocked(spell.get()) || HasPendingSpellUnlockCard(spell->spellName);
        });
    return pool;
}

using Offers = std::vector<FlaskEternalPlan::SpellOfferEntry>;

void AddUniqueOffersFromPool(Offers& offers, const std::vector<SpellRef>& pool, bool asUpgrade, int targetCount) {
    if (static_cast<int>(offers.size()) >= targetCount) return;
    std::vector<SpellRef> distinct;
    for (const SpellRef& spell : pool) AddDistinct(distinct, spell);
    FlaskEternalPlan::ShuffleList(distinct);
    for (const SpellRef& spell : distinct) {
        if (static_cast<int>(offers.size()) >= targetCount) break;
        // The upgrade flag is part of the comparison, so an unlock and an upgrade of the same
        // spell count as two different offers.
        const bool held = std::any_of(offers.begin(), offers.end(), [&](const FlaskEternalPlan::SpellOfferEntry& e) {
            return e.SpellName == spell->spellName && e.IsUpgrade == asUpgrade;
        });
        if (!held) offers.push_back({spell->spellName, asUpgrade});
    }
}

// Repeats spells on purpose to reach the target: a pool of one spell and a target of 3 end as
// three offers of that spell. An empty pool returns at once, as the loop could never finish by
// picking from it.
void FillOffersWithRandom(Offers& offers, const std::vector<SpellRef>& pool, bool asUpgrade, int targetCount) {
    if (pool.empty()) return;
    while (static_cast<int>(offers.size()) < targetCount) {
        const SpellRef& spell = pool[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(pool.size())))];
        if (!spell) return;
        offers.push_back({spell->spellName, asUpgrade});
    }
}
}  // namespace

void FlaskEternalPlan::LoadCounters(bool eternal) {
    // A flask outside eternal mode works with zeroed counters in memory, and the stored values are
    // left as they are. Negative stored values are raised to 0, which keeps the roll index usable
    // as a list position.
    if (!eternal) {
        spellRollIndex_ = 0;
        legendaryCount_ = 0;
        return;
    }
    spellRollIndex_ = std::max(0, FlaskSaveKeys::EternalLegendarySpellRollIndex.Get());
    legendaryCount_ = std::max(0, FlaskSaveKeys::EternalLegendaryCount.Get());
}

// Clears the stored keys and the fields together, so the next offer counts as the first roll again
// and may use the first-roll pool. Clearing only the keys would let the next advance write the old
// count back.
void FlaskEternalPlan::ForgetForPrestige() {
    FlaskSaveKeys::EternalLegendaryCount.Delete();
    FlaskSaveKeys::EternalLegendarySpellRollIndex.Delete();
    legendaryCount_ = spellRollIndex_ = 0;
}

float FlaskEternalPlan::RollMultiplier(const FlaskTuning& t, Rarity rarity) {
    switch (rarity) {
        case Rarity::Common: return t.eternalCommonRollMultiplier;
        case Rarity::Uncommon: return t.eternalUncommonRollMultiplier;
        case Rarity::Rare: return t.eternalRareRollMultiplier;
        case Rarity::Epic: return t.eternalEpicRollMultiplier;
        case Rarity::Legendary: return t.eternalLegendaryRollMultiplier;
    }
    return 1;
}

float FlaskEternalPlan::SpellOfferChanceForCurrentRoll(const FlaskTuning& tuning) const {
    const auto& chances = tuning.eternalLegendarySpellRollChances;
    if (chances.empty()) return 0;
    // The index stops at the last entry, so that chance holds for all later rolls: with two
    // entries, roll index 7 still reads entry 1.
    const int index = std::clamp(spellRollIndex_, 0, static_cast<int>(chances.size()) - 1);
    return std::clamp(chances[static_cast<size_t>(index)], 0.0f, 100.0f);
}

void FlaskEternalPlan::AdvanceSpellOfferRoll() {
    spellRollIndex_ = std::max(0, spellRollIndex_ + 1);
    FlaskSaveKeys::EternalLegendarySpellRollIndex.Set(spellRollIndex_);
    MyGame::PPAdapter::Save();
}

bool FlaskEternalPlan::TryBuildSpellOffers(const FlaskTuning& tuning, SpellManager* sm, Offers& offers) const {
    offers.clear();
    if (!sm) return false;
    std::vector<SpellRef> pool;
    bool upgrade = false;
    // The active spell count picks the kind of offer. With 2 of 3 slots in use the pool holds
    // locked spells; with 3 of 3 it holds the active spells and the offers are marked as upgrades.
    // An empty pool ends in false, and the caller goes on to the rarity roll.
    if (sm->GetEternalActiveSpellCount() < sm->GetEternalMaxActiveSpellSlots()) {
        if (spellRollIndex_ == 0 && !tuning.eternalFirstRollLegendarySpellPool.empty())
            pool = FilterLegendarySpellPool(&tuning.eternalFirstRollLegendarySpellPool, sm, true);
        if (pool.empty()) pool = FilterLegendarySpellPool(nullptr, sm, true);
        if (pool.empty()) return false;
    } else {
        upgrade = true;
        pool = sm->GetEternalActiveSpells();
        if (pool.empty()) return false;
    }
    const int target = std::clamp(tuning.eternalLegendarySpellOptionCount, 2, 4);
    AddUniqueOffersFromPool(offers, pool, upgrade, target);
    FillOffersWithRandom(offers, pool, upgrade, target);
    if (offers.empty()) return false;
    if (static_cast<int>(offers.size()) > target) offers.resize(static_cast<size_t>(target));
    return true;
}

bool FlaskEternalPlan::TryRollSpellOffer(const FlaskTuning& tuning, SpellManager* sm, bool eternal, Offers& offers) {
    offers.clear();
    if (!eternal || !sm) return false;
    // Offers are built before the dice are thrown, so a moment with nothing to offer does not use
    // up an entry of the chance list. Once they exist, the roll counts as used even if it loses.
    if (!TryBuildSpellOffers(tuning, sm, offers)) return false;
    const float chance = SpellOfferChanceForCurrentRoll(tuning);
    const float x = engine::Random::Range(0.0f, 100.0f);
    AdvanceSpellOfferRoll();
    return chance >= x;
}

Rarity FlaskEternalPlan::RollFunRarity(const RaritySpawnChances& c, bool& isMythicBatch) {
    isMythicBatch = false;
    const float w[6] = {std::max(0.0f, c.commonChance), std::max(0.0f, c.uncommonChance), std::max(0.0f, c.rareChance),
                        std::max(0.0f, c.epicChance),   std::max(0.0f, c.legendaryChance), std::max(0.0f, c.mythicChance)};
    // The weights are relative and need not add up to 100, because x is drawn from 0 to their sum.
    // Negative weights count as zero, and if nothing is left the batch is Common.
    const float total = w[0] + w[1] + w[2] + w[3] + w[4] + w[5];
    if (!(total > 0)) return Rarity::Common;
    float x = engine::Random::Range(0.0f, total);
    for (int i = 0; i < 5; ++i) {
        if (x < w[i]) return static_cast<Rarity>(i);
        x -= w[i];
    }
    isMythicBatch = w[5] > 0;
    return Rarity::Legendary;
}

std::vector<CardType> FlaskEternalPlan::RollCardTypes(int count, bool forceSpellOnly) {
    std::vector<CardType> types(static_cast<size_t>(std::max(0, count)), CardType::Spell);
    // Each card draws its type on its own from the values 0 to 2, so a batch may hold the same
    // type more than once.
    if (!forceSpellOnly)
        for (CardType& t : types) t = static_cast<CardType>(engine::Random::Range(0, 3));
    return types;
}

std::vector<EternalMythicEffect> FlaskEternalPlan::BuildMythicEffects(const FlaskTuning& tuning, int count) {
    std::vector<EternalMythicEffect> list;
    for (EternalMythicEffect e : tuning.eternalMythicEffects)
        if (static_cast<int>(e) > static_cast<int>(EternalMythicEffect::GrenadeSizePercent) &&
            std::find(list.begin(), list.end(), e) == list.end())
            list.push_back(e);
    // The default list steps in when the configured effects are all filtered out, which keeps the
    // picks below from drawing on an empty list.
    if (list.empty()) list = FlaskTuning::DefaultEternalMythicEffects();
    ShuffleList(list);
    std::vector<EternalMythicEffect> out(static_cast<size_t>(std::max(0, count)), EternalMythicEffect::None);
    for (size_t i = 0; i < out.size(); ++i)
        out[i] = i < list.size() ? list[i] : list[static_cast<size_t>(engine::Random::Range(0, static_cast<int>(list.size())))];
    return out;
}

EternalMythicEffect FlaskEternalPlan::RollRandomMythicEffect(const FlaskTuning& tuning) {
    const auto one = BuildMythicEffects(tuning, 1);
    return one.empty() || one[0] == EternalMythicEffect::None ? EternalMythicEffect::DoubleDamage : one[0];
}

FlaskEternalPlan::DrawPlan FlaskEternalPlan::Build(const FlaskTuning& tuning, const RaritySpawnChances& rates,
                                                   SpellManager* spells, bool eternal) {
    DrawPlan plan;
    plan.Valid = true;
    plan.CardTypes.assign(3, CardType::Bow);
    plan.SpellNames.assign(3, std::string());
    plan.SpellUpgrades.assign(3, false);
    plan.MythicEffects.assign(3, EternalMythicEffect::None);
    Offers offers;
    // Offers can be filled even though the roll lost, so the return value is tested first and the
    // list is read only after a win.
    if (TryRollSpellOffer(tuning, spells, eternal, offers) && !offers.empty()) {
        plan.BatchRarity = Rarity::Legendary;
        plan.IsLegendarySpellOffer = true;
        plan.CardCount =
            std::min(static_cast<int>(offers.size()), std::clamp(tuning.eternalLegendarySpellOptionCount, 2, 4));
        const auto n = static_cast<size_t>(plan.CardCount);
        plan.CardTypes.assign(n, CardType::Spell);
        plan.SpellNames.assign(n, std::string());
        plan.SpellUpgrades.assign(n, false);
        plan.MythicEffects.assign(n, EternalMythicEffect::None);
        for (size_t i = 0; i < n; ++i) {
            plan.SpellNames[i] = offers[i].SpellName;
            plan.SpellUpgrades[i] = offers[i].IsUpgrade;
        }
        return plan;
    }
    bool mythic = false;
    plan.BatchRarity = RollFunRarity(rates, mythic);
    plan.IsMythicBatch = mythic;
    plan.CardTypes = RollCardTypes(3, false);
    // Effects are drawn for the batch as a whole and not card by card, which is what keeps the
    // three cards different while enough effects exist.
    if (mythic) plan.MythicEffects = BuildMythicEffects(tuning, 3);
    return plan;
}

void FlaskEternalPlan::PrepareCard(Card* card, const DrawPlan& plan, int slot, const std::vector<StatType>& usedStats,
                                   const FlaskTuning& tuning) {
    // Each list is read with a bounds check, so a slot beyond the plan gets an empty spell name,
    // no upgrade and the Spell type. A negative slot turns into a huge index here and ends up with
    // the same defaults.
    const auto i = static_cast<size_t>(slot);
    card->cardRarity = plan.BatchRarity;
    card->useEternalWaveRules = true;
    card->eternalRollMultiplier = RollMultiplier(tuning, plan.BatchRarity);
    card->suppressSoulPowerDisplay = true;
    card->forceEternalSpellOfferCard = plan.IsLegendarySpellOffer;
    card->forcedEternalSpellName = i < plan.SpellNames.size() ? plan.SpellNames[i] : std::string();
    card->forcedEternalSpellUpgrade = i < plan.SpellUpgrades.size() && plan.SpellUpgrades[i];
    if (plan.IsMythicBatch && !plan.IsLegendarySpellOffer) {
        card->forceEternalMythicCard = plan.BatchRarity == Rarity::Legendary;
        if (card->forceEternalMythicCard) {
            const EternalMythicEffect e = i < plan.MythicEffects.size() ? plan.MythicEffects[i] : EternalMythicEffect::None;
            card->forcedEternalMythicEffect = e != EternalMythicEffect::None ? e : RollRandomMythicEffect(tuning);
        } else {
            card->forcedEternalMythicEffect = EternalMythicEffect::None;
        }
    } else {
        card->forceEternalMythicCard = false;
        card->forcedEternalMythicEffect = EternalMythicEffect::None;
    }
    card->SetEternalExcludedPrimaryStats(&usedStats);
    card->cardType = i < plan.CardTypes.size() ? plan.CardTypes[i] : CardType::Spell;
}

// Batches from the rarity roll leave the count alone, even Legendary ones. The new value is saved
// at once, so LoadCounters can pick it up in the next session.
void FlaskEternalPlan::CountSpellOffer(const DrawPlan& plan) {
    if (!plan.IsLegendarySpellOffer) return;
    ++legendaryCount_;
    FlaskSaveKeys::EternalLegendaryCount.Set(legendaryCount_);
    MyGame::PPAdapter::Save();
}
