#pragma once
// The eternal slot's draw plan: each eternal batch is a legendary spell offer (by the
// roll's chance, falling with each roll) or a fun batch of one rarity, mythic batches with
// distinct effects; with the counters of rolls and offers kept in the store for the run.
// Owned by the flask, which hands it the tuning and the level's rates on each call;
// included only by the flask's own sources (and their tests).
//
//   FlaskEternalPlan::DrawPlan plan = eternalPlan.Build(tuning, rates, SpellManager::Instance, eternal);
//   FlaskEternalPlan::PrepareCard(card, plan, slot, usedStats, tuning);
//   eternalPlan.CountSpellOffer(plan);
#include <string>
#include <vector>

#include "cards/SoulCardTypes.h"
#include "engine/core/Random.h"
#include "flask/FlaskLevelConfig.h"
#include "spells/Spell.h"

class Card;
class SpellManager;
struct FlaskTuning;

class FlaskEternalPlan {
public:
    struct DrawPlan {
        bool Valid = false;
        Rarity BatchRarity = Rarity::Rare;
        bool IsMythicBatch = false;
        int CardCount = 3;
        bool IsLegendarySpellOffer = false;
        std::vector<CardType> CardTypes;
        std::vector<std::string> SpellNames;
        std::vector<bool> SpellUpgrades;
        std::vector<EternalMythicEffect> MythicEffects;
    };
    struct SpellOfferEntry {
        std::string SpellName;
        bool IsUpgrade = false;
    };

    // The counters of the eternal slot's run (both 0 outside it).
    void LoadCounters(bool eternal);
    // A prestige: the stored counters go, with no save of their own.
    void ForgetForPrestige();
    int LegendaryCount() const { return legendaryCount_; }
    int SpellRollIndex() const { return spellRollIndex_; }

    // `rates` are the level's (the fun batch's rarity); the spell offer is rolled first
    // and only in the eternal slot.
    DrawPlan Build(const FlaskTuning& tuning, const RaritySpawnChances& rates, SpellManager* spells, bool eternal);
    // Sets a fresh card view up for slot `slot` of the batch's plan.
    static void PrepareCard(Card* card, const DrawPlan& plan, int slot, const std::vector<StatType>& usedStats,
                            const FlaskTuning& tuning);
    void CountSpellOffer(const DrawPlan& plan);

    static float RollMultiplier(const FlaskTuning& tuning, Rarity rarity);
    float SpellOfferChanceForCurrentRoll(const FlaskTuning& tuning) const;
    static std::vector<EternalMythicEffect> BuildMythicEffects(const FlaskTuning& tuning, int count);
    static Rarity RollFunRarity(const RaritySpawnChances& rates, bool& isMythicBatch);
    static std::vector<CardType> RollCardTypes(int count, bool forceSpellOnly);
    bool TryBuildSpellOffers(const FlaskTuning& tuning, SpellManager* spells, std::vector<SpellOfferEntry>& offers) const;

    template <class T>
    static void ShuffleList(std::vector<T>& list) {
        for (int i = static_cast<int>(list.size()) - 1; i >= 1; --i)
            std::swap(list[static_cast<size_t>(i)], list[static_cast<size_t>(engine::Random::Range(0, i + 1))]);
    }

private:
    bool TryRollSpellOffer(const FlaskTuning& tuning, SpellManager* spells, bool eternal,
                           std::vector<SpellOfferEntry>& offers);
    void AdvanceSpellOfferRoll();
    static EternalMythicEffect RollRandomMythicEffect(const FlaskTuning& tuning);

    int spellRollIndex_ = 0;
    int legendaryCount_ = 0;
};
