// The worn cards' part of the stats page: their legendary affixes, their bonuses by card
// kind, their soul chance and the codex's levels (the page sits below the cards, so the
// cards fill in its parts when the game starts).
#include <algorithm>
#include <vector>

#include "armory/TotalStatsPanel.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "cards/SoulArmoryManager.h"
#include "engine/core/Startup.h"

namespace {

using R = StatsReportText;

// A set Instance pointer isn't enough: the manager must also report itself alive. Callers get null
// otherwise and leave their part of the page out or return zeros.
const SoulArmoryManager* LiveArmory() {
    const SoulArmoryManager* m = SoulArmoryManager::Instance;
    return m && m->IsAlive() ? m : nullptr;
}

void WriteAffixes(R& r) {
    const SoulArmoryManager* armory = LiveArmory();
    if (!armory) return;
    const EquippedCardStatTotals cards = armory->GetEquippedCardTotals();
    if (cards.LegendaryPrefixValues.empty()) return;
    std::vector<LegendaryPrefix> prefixes;
    // None marks the absence of a prefix, so it gets no row.
    for (const auto& [prefix, value] : cards.LegendaryPrefixValues)
        if (prefix != LegendaryPrefix::None) prefixes.push_back(prefix);
    // Sorting by name keeps the rows in a steady order that doesn't depend on how the totals are
    // stored.
    std::sort(prefixes.begin(), prefixes.end(),
              [](LegendaryPrefix x, LegendaryPrefix y) { return LegendaryPrefixName(x) < LegendaryPrefixName(y); });
    r.Line();
    r.Sub("Legendary affixes in use:");
    for (LegendaryPrefix prefix : prefixes) {
        // Each row wraps the name in a colour tag, so the opening and closing parts must stay
        // paired or the colour runs on into later text.
        r.text() += "  • <color=";
        r.text() += TotalStatsPanel::LegendaryColor;
        r.text() += '>';
        r.text() += LegendaryPrefixDatabase::PrefixName(prefix);
        r.text() += "</color>\n";
    }
}

void WriteCards(R& r) {
    const SoulArmoryManager* armory = LiveArmory();
    if (!armory) return;
    // The totals are fetched once, so all the rows below describe the same set of worn cards.
    const EquippedCardStatTotals c = armory->GetEquippedCardTotals();
    r.Header("Card Bonuses");
    r.Sub("Hunt Cards");
    r.Value(1, "Attack", R::Whole(c.BowAttack));
    r.Value(1, "Attack speed", R::Percent(static_cast<float>(c.BowAttackSpeed)));
    r.Value(1, "Crit chance", R::Percent(c.BowCritChance));
    r.Value(1, "Crit damage", R::Percent(c.BowCritDamage));
    r.Value(1, "Final dmg", R::Percent(c.BowFinalDamagePercent));
    r.Value(1, "Accuracy", R::Whole(c.BowAccuracy));
    r.Value(1, "Attack dmg", R::Percent(c.BowAttackDamagePercent));
    r.Sub("Aegis Cards");
    r.Value(1, "Flat HP", R::Stat(c.ArmorFlatHP, 1));
    // The formatter is chosen field by field: this row, Regen% and Soul Chance use Fraction, while
    // the other percentages use Percent. Check how a field is stored before changing its
    // formatter.
    r.Value(1, "HP%", R::Fraction(c.ArmorMaxHPPercent));
    r.Value(1, "Flat regen", R::Stat(c.ArmorLifeRegenFlat, 1));
    r.Value(1, "Regen%", R::Fraction(c.ArmorLifeRegenPercent));
    r.Value(1, "Life on hit", R::Stat(c.ArmorLifeOnHit, 1));
    r.Value(1, "Thorns", R::Percent(c.ArmorThornsDamagePercent));
    r.Value(1, "Accuracy", R::Whole(c.ArmorAccuracy));
    r.Sub("Arcana Cards");
    r.Value(1, "Global dmg", R::Percent(c.SpellDamageGlobal));
    r.Value(1, "Primary dmg", R::Percent(c.SpellDamageGlobalPrimary));
    r.Value(1, "Secondary dmg", R::Percent(c.SpellDamageGlobalSecondary));
    // The plus sign is added by hand because this row is built from a plain fixed number with two
    // decimals.
    r.Value(1, "Ability haste", "+" + R::Fixed(c.AbilityHaste, 2));
    r.Value(1, "Spell pen.", R::Percent(c.SpellPenetration));
    r.Value(1, "Accuracy", R::Whole(c.SpellAccuracy));
    r.Value(0, "Soul Chance", R::Fraction(c.SoulPowerChancePercent));
}

// Constructing this object at static initialization registers the lambda, which then fills the
// page's hooks in the given startup phase. The hooks look the managers up on each call and hold no
// pointer to them, so they can be set before an armory exists.
engine::StartupHook fill(engine::StartupPhase::SubsystemRegistration, "SoulArmoryReport", [] {
    TotalStatsPanel::Rooms& rooms = TotalStatsPanel::rooms;
    rooms.writeAffixes = &WriteAffixes;
    rooms.writeCards = &WriteCards;
    rooms.cardSoulChance = [] {
        const SoulArmoryManager* armory = LiveArmory();
        // Without a live armory both chances are zero, so the page can add the pair without a
        // special case.
        if (!armory) return std::pair<float, float>{0, 0};
        return std::pair{armory->GetEquippedSoulPowerChanceSum(), armory->GetEquippedArmorSoulPowerChanceSum()};
    };
    rooms.codex = []() -> std::optional<std::pair<int, engine::BigDouble>> {
        const LegendaryCodexManager* codex = LegendaryCodexManager::Instance;
        // An empty result says there is no codex, which the page can tell apart from a codex with
        // 0 levels.
        if (!codex || !codex->IsAlive()) return std::nullopt;
        return std::pair{codex->GetTotalCodexLevels(), codex->GetTotalFlatHpBonus()};
    };
});

}  // namespace
