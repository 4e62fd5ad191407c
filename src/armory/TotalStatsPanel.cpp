/*
 * Writes a long rich-text report of the player's combat, equipment and economy figures into one
 * label. BuildReport takes one snapshot each of the archer and the castle, then passes them and
 * the managers to a row of writer functions that append to a shared StatsReportText. A writer
 * whose data is missing mostly leaves out its section, so the report also works when some managers
 * are absent. Other parts add sections or values through the callbacks in rooms, each tested
 * before it is called. The text is rebuilt when the panel is shown or Refresh is called, not
 * continuously.
 */
#include "armory/TotalStatsPanel.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "armory/ItemRarity.h"
#include "armory/PlayerStats.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"
#include "eternal/PrestigeManager.h"
#include "progression/SkillTreeManager.h"
#include "progression/UpgradeManager.h"
#include "state/StatLedger.h"

using engine::BigDouble;

// The order here is the order of the rows under "Upgrade Levels". The array size is part of the
// type, so a new entry needs the count raised here and in the declaration.
const std::array<std::pair<UpgradeType, const char*>, 8> TotalStatsPanel::UpgradeLabels{{
    {UpgradeType::Attack, "Attack"},
    {UpgradeType::AttackSpeed, "Attack Speed"},
    {UpgradeType::CriticalChance, "Crit Chance"},
    {UpgradeType::CriticalDamage, "Crit Damage"},
    {UpgradeType::Health, "Health"},
    {UpgradeType::HealthRegen, "Health Regen"},
    {UpgradeType::ArcherRange, "Range"},
    {UpgradeType::GoldReward, "Gold Reward"},
}};

// --- the report's text --------------------------------------------------------------

void StatsReportText::Header(std::string_view title) {
    // A header is an enlarged bold title line followed by the divider in the muted colour. Each
    // tag opened here is closed before the line ends, so no styling leaks into the next rows.
    text_ += "<size=115%><b><color=";
    text_ += TotalStatsPanel::HeaderColor;
    text_ += '>';
    text_ += title;
    text_ += "</color></b></size>\n";
    Muted(TotalStatsPanel::Divider);
}

void StatsReportText::Sub(std::string_view title) {
    text_ += "<color=";
    text_ += TotalStatsPanel::SubHeaderColor;
    text_ += "><b>";
    text_ += title;
    text_ += "</b></color>\n";
}

// Each indent step adds two spaces before the bullet: indent 2 starts the row with four. The
// indent must not be negative, because the cast to size_t would turn it into a huge count. Only
// the label is coloured; the value keeps the label component's own colour.
void StatsReportText::Value(int indent, std::string_view label, std::string_view value, bool bold) {
    text_.append(static_cast<size_t>(2 * indent), ' ');
    text_ += "• <color=";
    text_ += TotalStatsPanel::LabelColor;
    text_ += '>';
    text_ += label;
    text_ += "</color>: ";
    if (bold) text_ += "<b>";
    text_ += value;
    if (bold) text_ += "</b>";
    text_ += '\n';
}

void StatsReportText::Muted(std::string_view text) {
    text_ += "<color=";
    text_ += TotalStatsPanel::MutedColor;
    text_ += '>';
    text_ += text;
    text_ += "</color>\n";
}

std::string StatsReportText::Fixed(double value, int decimals) { return engine::text::FormatFixed(value, decimals); }
std::string StatsReportText::Stat(const BigDouble& value, int decimals) {
    return NumberFormatter::FormatStat(value, decimals);
}
// Fraction and Percent differ in the scale they expect. Fraction takes a share, so a multiplier of
// 1.25 is passed as 0.25; Percent takes a figure that is already in percent, such as 25. Mixing
// them up puts a row off by a factor of 100.
std::string StatsReportText::Fraction(float value) { return NumberFormatter::FormatPercentFraction(value, 2); }
std::string StatsReportText::Percent(float value) { return NumberFormatter::FormatPercentValue(value, 2); }

namespace {

using Report = StatsReportText;
// Short names for the static formatters, so that the writers below stay readable.
std::string Fixed(double value, int decimals) { return Report::Fixed(value, decimals); }
std::string Times(double value, int decimals) { return Report::Times(value, decimals); }
std::string Stat(const BigDouble& value, int decimals) { return Report::Stat(value, decimals); }
std::string Fraction(float value) { return Report::Fraction(value); }
std::string Percent(float value) { return Report::Percent(value); }
std::string Whole(int value) { return Report::Whole(value); }
// A floor for factors in a product, so a zero or negative one cannot wipe out the product or flip
// its sign: 2 × 0 × 3 becomes 2 × 0.0001 × 3 = 0.0006.
float AtLeastTiny(float value) { return std::max(value, 0.0001f); }

// The eternal stats' rows (0 in the eternal slot and without the eternal stats).
float EternalStat(::Stat stat) { return StatLedger::Game().Sum(stat, SourceKind::EternalStats); }

// The headline figures. Either half may be missing; the header is left out only when both are.
void WriteOverview(Report& r, const ArcherStatSnapshot* a, const LifeStatSnapshot* l) {
    if (!a && !l) return;
    r.Header("Overview");
    if (a) {
        r.Value(0, "Attack damage", Stat(a->FinalDamage, 1));
        // The product of the seven factors that WriteOffensive lists one by one under
        // "Multipliers". Flat and percent bonuses are not in it. The first factor is cast to
        // double so the whole chain is multiplied in double precision. Each factor is floored
        // here, while the single rows print the raw values, so the two can differ when a factor is
        // zero.
        const double product = static_cast<double>(AtLeastTiny(a->BowMultiplier)) * AtLeastTiny(a->BowLevelMultiplier) *
                               AtLeastTiny(a->CardFinalDamageMultiplier) * AtLeastTiny(a->PetFinalDamageMultiplier) *
                               AtLeastTiny(a->CodexFinalDamageMultiplier) * AtLeastTiny(a->SkillTreeDamageMultiplier) *
                               AtLeastTiny(a->AppliedFlaskMultiplier);
        r.Value(0, "Final dmg mult", Times(product, 2));
        r.Value(0, "Attack speed", Fixed(a->FinalFireRate, 2) + " /s");
        r.Value(0, "Crit chance", Fraction(a->TotalCriticalChance));
        r.Value(0, "Crit damage", Times(a->TotalCriticalDamageMultiplier, 2));
    }
    if (l) {
        r.Value(0, "Health", Stat(l->MaxHealthWithoutBuffs, 1));
        r.Value(0, "Health regen", Stat(l->TotalRegenPerSecond, 1) + " HP/s");
        r.Value(0, "Armor", Whole(l->TotalArmor));
    }
}

// Totals come first, then one block per stat with the parts it is made of. The parts are printed
// as the snapshot holds them; apart from accuracy and the percent rows, nothing is recalculated
// here.
void WriteOffensive(Report& r, const ArcherStatSnapshot* a) {
    if (!a) return;
    r.Header("Offensive");
    r.Value(0, "Damage", Stat(a->FinalDamage, 1) + " (no buffs)");
    r.Value(0, "Attack speed", Fixed(a->FinalFireRate, 2) + " /s (no buffs)");
    r.Value(0, "Crit chance", Fraction(a->TotalCriticalChance));
    r.Value(0, "Crit damage", Times(a->TotalCriticalDamageMultiplier, 2));
    r.Value(0, "Range", Fixed(a->Range, 2));
    // The tree and paragon shares are added on top of TotalAccuracy here. With 10 in total, 2.5
    // from the tree and 1 from paragon the row reads 13.5, followed by the split by source.
    const float paragon = EternalStat(::Stat::Accuracy);
    r.Value(0, "Accuracy",
            Fixed(a->TotalAccuracy + a->AccuracyFromSkillTree + paragon, 1) + " (Cards " + Whole(a->AccuracyFromCards) +
                " / Pets " + Whole(a->AccuracyFromPets) + " / Tree " + Fixed(a->AccuracyFromSkillTree, 1) +
                " / Soul Paragon " + Fixed(paragon, 1) + ")");
    r.Value(0, "Armor penetration", Percent(a->ArmorPenetrationPercent));

    r.Sub("Damage Breakdown");
    r.Value(1, "Base", Stat(a->BaseDamage, 1));
    r.Value(1, "Upgrades (flat)", Stat(a->UpgradeFlatDamage, 1));
    r.Value(1, "Cards (flat)", Stat(a->CardFlatDamage, 1));
    r.Value(1, "Pets (flat)", Stat(a->PetFlatDamage, 1));
    // These fields are multipliers around 1, so 1 is taken off to show only the bonus: 1.25 gives
    // a share of 0.25.
    r.Value(1, "Cards attack %", Fraction(a->CardPercentDamageMultiplier - 1));
    r.Value(1, "Pets attack %", Fraction(a->PetPercentDamageMultiplier - 1));

    r.Sub("Multipliers");
    r.Value(1, "Bow", Times(a->BowMultiplier, 3));
    r.Value(1, "Bow levels", Times(a->BowLevelMultiplier, 3));
    r.Value(1, "Skill tree final dmg", Times(a->SkillTreeDamageMultiplier, 3));
    r.Value(1, "Card final dmg", Times(a->CardFinalDamageMultiplier, 3));
    r.Value(1, "Pet final dmg", Times(a->PetFinalDamageMultiplier, 3));
    r.Value(1, "Legendary codex", Times(a->CodexFinalDamageMultiplier, 3));
    r.Value(1, "Flask (applied)", Times(a->AppliedFlaskMultiplier, 3));
    // The stored flask gets a row only when it differs from the applied one by more than 0.0001;
    // otherwise the row would repeat the one above.
    if (std::fabs(a->StoredFlaskMultiplier - a->AppliedFlaskMultiplier) > 0.0001f)
        r.Value(1, "Flask (stored)", Times(a->StoredFlaskMultiplier, 3));

    r.Sub("Attack Speed Breakdown");
    r.Value(1, "Base", Fixed(a->BaseFireRate, 2));
    r.Value(1, "Upgrades", Fixed(a->UpgradeFireRateBonus, 2));
    r.Value(1, "Skill tree", Fixed(a->SkillTreeFireRateBonus, 2));
    r.Value(1, "Cards", Fixed(a->CardFireRateBonus, 2));
    r.Value(1, "Pets", Fixed(a->PetFireRateBonus, 2));
    r.Value(1, "Marked AS cap", Fraction(a->MarkedAttackSpeedCap));

    r.Sub("Crit Breakdown");
    r.Value(1, "Base chance", Fraction(a->BaseCriticalChance));
    r.Value(1, "Upgrade chance", Fraction(a->UpgradeCriticalChanceBonus));
    r.Value(1, "Tree chance", Fraction(a->SkillTreeCriticalChanceBonus));
    r.Value(1, "Card chance", Fraction(a->CardCriticalChanceBonus));
    r.Value(1, "Pet chance", Fraction(a->PetCriticalChanceBonus));
    r.Value(1, "Base dmg bonus", Fraction(a->BaseCriticalDamage));
    r.Value(1, "Upgrade dmg bonus", Fraction(a->UpgradeCriticalDamageBonus));
    r.Value(1, "Card dmg bonus", Fraction(a->CardCriticalDamageBonus));
    r.Value(1, "Pet dmg bonus", Fraction(a->PetCriticalDamageBonus));

    r.Sub("Procs & Effects");
    r.Value(1, "Chain lightning", Fraction(a->ChainLightningChance));
    r.Value(1, "Burn", Fraction(a->BurnChance));
    // These two rows appear only above zero, while chain lightning and burn are listed even at
    // zero.
    if (a->SplitArrowChance > 0) r.Value(1, "Split arrow", Fraction(a->SplitArrowChance));
    if (a->ArrowHasteProcChancePercent > 0) r.Value(1, "Arrow haste proc", Percent(a->ArrowHasteProcChancePercent));
}

// The soul chance breakdown is worked out by BuildReport and only printed here, because it needs
// the skill tree and the rooms callbacks, which this function does not get.
void WriteDefensive(Report& r, const LifeStatSnapshot* l, const TotalStatsPanel::SoulPowerChanceBreakdown& soul) {
    if (!l) return;
    r.Header("Defensive");
    r.Value(0, "Max HP", Stat(l->MaxHealthWithoutBuffs, 1) + " (no buffs)");
    r.Value(0, "Total DR (no potion)", Fraction(l->TotalDamageReductionWithoutPotion));
    r.Value(0, "Armor total", Whole(l->TotalArmor));
    r.Value(0, "Health regen", Stat(l->TotalRegenPerSecond, 1) + " HP/s");

    r.Sub("Health Breakdown");
    r.Value(1, "Base", Stat(l->BaseMaxHealth, 1));
    r.Value(1, "Armor flat HP", Stat(l->ArmorFlatHpBonus, 1));
    // Some sources are listed only when they contribute. The comparison is done in BigDouble, the
    // type of the health figures.
    if (l->CodexFlatHpBonus > BigDouble(0.0)) r.Value(1, "Codex flat HP", Stat(l->CodexFlatHpBonus, 1));
    r.Value(1, "Armor HP %", Fraction(l->ArmorPercentHpBonus));
    if (l->ExternalMythicMaxHealthPercent > 0)
        r.Value(1, "Eternal mythic HP %", Percent(l->ExternalMythicMaxHealthPercent));
    // These multipliers are stored as BigDouble, while Times takes a plain double, hence the
    // conversion.
    r.Value(1, "Skill tree multiplier", Times(l->HealthMultiplierFromSkillTree.ToDouble(), 3));
    r.Value(1, "Armor multiplier", Times(l->ArmorMultiplier.ToDouble(), 3));
    if (l->FlaskHealthMultiplier.ToDouble() > 1.0)
        r.Value(1, "Stored flask multiplier", Times(l->FlaskHealthMultiplier.ToDouble(), 3));

    r.Sub("Armor Breakdown");
    r.Value(1, "Levels", Whole(l->ArmorFromLevels));
    r.Value(1, "Skill tree", Whole(l->ArmorFromSkillTree));
    r.Value(1, "Armor DR", Fraction(l->ArmorDamageReduction));
    r.Value(1, "Skill DR", Fraction(l->SkillDamageReduction));
    r.Value(1, "Enemy damage down", Fraction(l->SkillEnemyDamageReduction));
    // The potion rows show up only when the potion changes the total by more than 0.0001. The
    // headline row above stays without the potion in either case.
    if (std::fabs(l->TotalDamageReductionWithPotion - l->TotalDamageReductionWithoutPotion) > 0.0001f) {
        r.Value(1, "With potion", Fraction(l->TotalDamageReductionWithPotion));
        r.Value(2, "Potion", Fraction(l->PotionDamageReduction));
    }
    if (l->BossDamageReduction > 0) r.Value(1, "Boss DR", Fraction(l->BossDamageReduction));

    r.Sub("Regen Breakdown");
    r.Value(1, "Base", Stat(l->BaseRegenPerSecond, 1));
    r.Value(1, "Skill", Stat(l->SkillRegenPerSecond, 1));
    r.Value(1, "Armor", Stat(l->ArmorRegenPerSecond, 1));
    r.Value(1, "Flat", Stat(l->FlatRegenPerSecond, 1));

    r.Sub("Utility");
    r.Value(1, "Life on hit", Stat(l->LifeOnHit, 1));
    r.Value(1, "Thorns damage", Percent(l->ThornsDamagePercent));
    // The rows at indent 2 explain this total but need not add up to it: the total is calculated
    // separately, and one of the rows is a multiplier.
    r.Value(1, "Soul Chance", Fraction(soul.TotalChance));
    r.Value(2, "Base", Fraction(soul.BaseChance));
    if (soul.SkillTreeChance > 0) r.Value(2, "Skill tree", Fraction(soul.SkillTreeChance));
    // A relative comparison with 1, so rounding noise does not produce a row. A multiplier of 1.5
    // is off by 0.5 against a tolerance of 0.0000015 and is shown; one that differs from 1 by less
    // than about a millionth is hidden.
    if (std::fabs(soul.FlaskMultiplier - 1.0f) > 1e-6f * std::max(1.0f, std::fabs(soul.FlaskMultiplier)))
        r.Value(2, "Flask multiplier", Times(soul.FlaskMultiplier, 2));
    if (soul.CardsAndPetsChance > 0) r.Value(2, "Cards & pets", Fraction(soul.CardsAndPetsChance));
    if (soul.SoulParagonChance > 0) r.Value(2, "Soul paragon", Fraction(soul.SoulParagonChance));
    if (l->ThornsCooldownReductionSeconds > 0)
        r.Value(1, "Thorns cooldown reduction", Whole(l->ThornsCooldownReductionSeconds) + "s");
}

// Builds titles such as "Oak (Lvl 12, " followed by the rarity's name and a closing bracket. An
// empty name becomes "Unknown". The rarity type is a template parameter, so bows and armor can
// each pass their own as long as ItemRarity::Name accepts it.
template <class Rarity>
std::string ItemTitle(const std::string& name, int level, Rarity rarity) {
    return (name.empty() ? std::string("Unknown") : name) + " (Lvl " + Whole(level) + ", " +
           std::string(ItemRarity::Name(rarity)) + ")";
}

void WriteEquipment(Report& r, const PlayerStats* stats) {
    if (!stats) return;
    r.Header("Equipment");
    // One snapshot serves all bow rows, so they agree with each other. The same goes for the armor
    // below.
    const BowSnapshot bow = stats->GetEquippedBowSnapshot();
    if (bow.HasBowEquipped) {
        r.Value(0, "Bow", ItemTitle(bow.BowName, bow.Level, bow.Rarity));
        r.Value(1, "Damage bonus", Percent(bow.FinalDamagePercent));
        r.Value(2, "Base", Percent(bow.BaseDamagePercent));
        r.Value(2, "Level mult", Times(bow.LevelMultiplier, 2));
    } else {
        r.Muted("• Bow: none equipped");
    }
    // Outside the branch on purpose: the level total and its global multiplier are printed even
    // when no bow is equipped. The armor totals below follow the same pattern.
    r.Value(1, "Total bow levels", Whole(bow.TotalBowLevels));
    r.Value(2, "Global multiplier", Times(bow.GlobalLevelMultiplier, 3));

    const ArmorSnapshot armor = stats->GetEquippedArmorSnapshot();
    if (armor.HasArmorEquipped) {
        r.Value(0, "Armor", ItemTitle(armor.ArmorName, armor.Level, armor.Rarity));
        r.Value(1, "HP bonus", Percent(armor.FinalHpPercent));
        r.Value(2, "Base", Percent(armor.BaseHpPercent));
        r.Value(2, "Level mult", Times(armor.LevelMultiplier, 2));
    } else {
        r.Muted("• Armor: none equipped");
    }
    r.Value(1, "Total armor levels", Whole(armor.TotalArmorLevels));
    r.Value(2, "Flat armor", "+" + Whole(armor.GlobalArmorFlatBonus));
}

void WriteUpgrades(Report& r, const UpgradeManager* upgrades) {
    if (!upgrades) return;
    r.Header("Upgrade Levels");
    // The gold reward row keeps its place in the list but prints a fixed 0; the manager is asked
    // only for the other types.
    for (const auto& [type, label] : TotalStatsPanel::UpgradeLabels)
        r.Value(0, label, Whole(type == UpgradeType::GoldReward ? 0 : upgrades->GetUpgradeLevel(type)));
}

// The soul chance passed in is the share from skill points alone. The row with the same label in
// the defensive section shows the full chance, so the two can differ.
void WriteSkillTree(Report& r, const SkillTreeManager* tree, float soulChance) {
    if (!tree) return;
    r.Header("Skill Tree");
    r.Value(0, "Chain lightning chance", Fraction(tree->chainLightningTriggerProbability));
    r.Value(0, "Burn chance", Fraction(tree->burnChance));
    r.Value(0, "Soul Chance", Fraction(soulChance));
    r.Value(0, "Boss damage bonus", Fraction(tree->totalBossDamageBonusFromSkillTree));
    r.Value(0, "Flask duration bonus", Fraction(tree->flaskBuffDurationBonus));
    r.Value(0, "Target hop depth", Whole(tree->targetHopDepth));
    r.Value(0, "Marked AS bonus cap", Fraction(tree->markedTargetASBonus));
}

void WriteEternal(Report& r, const PrestigeManager* prestige) {
    // Either condition is enough for the section: the eternal source being up in the ledger, or a
    // prestige manager. The multiplier is read through a static call, so it needs no instance.
    if (!StatLedger::Game().IsSourceUp(SourceKind::EternalStats) && !prestige) return;
    r.Header("Prestige & Eternal");
    r.Value(0, "Soul power multiplier", Times(PrestigeManager::GetSoulPowerMultiplier(), 2));
    // The bought eternal stats are listed once their purchase list exists; the
    // values the run reads are all there is so far.
    const float income = EternalStat(::Stat::SoulPowerIncome);
    if (income > 0) r.Value(0, "Soul power income bonus", Fraction(income));
}

void WriteEconomy(Report& r, const ArcherStatSnapshot* a, const GoldManager* gold) {
    // This header is written unconditionally, unlike those of the other sections, so the section
    // can be empty below it.
    r.Header("Economy");
    // The callback may be unset or may return nothing; both end up as an empty optional. In the
    // pair, first is the level count and second the flat health bonus.
    const auto codex = TotalStatsPanel::rooms.codex ? TotalStatsPanel::rooms.codex() : std::nullopt;
    // The archer snapshot is needed as well, because the damage multiplier in this row comes from
    // it.
    if (codex && a && codex->first > 0)
        r.Value(0, "Legendary codex",
                Whole(codex->first) + " levels (" + Times(a->CodexFinalDamageMultiplier, 3) + " dmg / +" +
                    Stat(codex->second, 0) + " Base HP)");
    // Checked only after the codex row, which does not depend on the gold manager.
    if (!gold) return;
    r.Value(0, "Gold bonus", Times(gold->goldBonusMultiplier, 3));
    // A gold multiplier of 1.5 is shown as such in the row above and here as the bonus share 0.5.
    r.Value(1, "Gold bonus %", Fraction(gold->goldBonusMultiplier - 1));
    r.Value(0, "Goblin base minutes", Fixed(gold->GetGoblinGoldMinutes(), 2) + " min");
    r.Value(1, "Goblin skill bonus %", Fraction(gold->goblinGoldMultiplier - 1));
    r.Value(0, "Goblin effective minutes", Fixed(gold->GetGoblinEffectiveGoldMinutes(), 2) + " min");
}

// Fills only an empty reference, so one that was bound beforehand wins over the singleton. The
// IsAlive test keeps an instance that is no longer alive from being picked up.
template <class T>
void FillFromInstance(engine::Ref<T>& ref) {
    if (!ref.get() && T::Instance && T::Instance->IsAlive()) ref = T::Instance;
}

}  // namespace

void TotalStatsPanel::Awake() {
    FillReferences();
    // The starting state is read from the scene: a panel root left active counts as open. Start
    // then applies this value.
    isVisible = panelRoot.get() && panelRoot->activeSelf();
    if (engine::Label* label = statsText.get()) {
        label->wordWrap = true;
        label->overflow = engine::TextOverflow::Overflow;
    }
}

void TotalStatsPanel::Start() {
    // Buttons are bound first, then the state from Awake is applied again, which also writes the
    // first report if the panel starts open.
    BindButtons();
    SetPanelActive(isVisible);
}

void TotalStatsPanel::BindButtons() {
    // Clearing first makes a repeated call harmless. With two subscriptions on the toggle button,
    // one click would open the panel and close it again.
    buttonSubs_.Clear();
    if (engine::Button* b = toggleButton.get()) buttonSubs_ += b->onClick.Subscribe([this] { TogglePanel(); });
    if (engine::Button* b = closeButton.get()) buttonSubs_ += b->onClick.Subscribe([this] { HidePanel(); });
    if (engine::Button* b = backgroundButton.get()) buttonSubs_ += b->onClick.Subscribe([this] { HidePanel(); });
}

void TotalStatsPanel::SetPanelActive(bool active) {
    isVisible = active;
    // The root is activated before Refresh, so the label is laid out while its panel is shown.
    // Hiding builds no report.
    if (engine::GameObject* root = panelRoot.get()) root->SetActive(active);
    if (active) Refresh();
}

void TotalStatsPanel::FillReferences() {
    // Runs in Awake and again before each report, so a manager that comes up after this panel is
    // still found.
    FillFromInstance(skillTreeManager);
    FillFromInstance(goldManager);
    FillFromInstance(prestigeManager);
    FillFromInstance(upgradeManager);
    FillFromInstance(playerStats);
}

// Splits the soul chance into its sources for display. The parts are clamped at zero, so a
// negative input never shows as a negative source.
TotalStatsPanel::SoulPowerChanceBreakdown TotalStatsPanel::GetSoulPowerChanceBreakdown(
    const LifeStatSnapshot& life) const {
    SoulPowerChanceBreakdown b;
    b.BaseChance = BaseSoulPowerChance;
    if (const SkillTreeManager* tree = skillTreeManager.get())
        b.SkillTreeChance =
            std::max(0.0f, HauntingVelliskChancePerPoint *
                               static_cast<float>(std::max(0, tree->GetSkillPoints(HauntingVelliskSkillName))));
    // Without a flask callback the multiplier is 1, which leaves its row out of the report.
    b.FlaskMultiplier = rooms.flaskSoulChanceMultiplier ? std::max(0.0f, rooms.flaskSoulChanceMultiplier()) : 1.0f;
    b.SoulParagonChance = std::max(0.0f, EternalStat(::Stat::SoulParticleChance));
    const auto [all, armourCards] = rooms.cardSoulChance ? rooms.cardSoulChance() : std::pair<float, float>{0, 0};
    const float cards = std::max(0.0f, all), armor = std::max(0.0f, armourCards);
    // The life snapshot's chance includes the armour cards, which are also in the card total, so
    // their share is taken off once. With 0.02 from all cards, 0.01 of it from armour cards, and
    // 0.05 in the snapshot, the result is 0.02 + (0.05 - 0.01) = 0.06.
    b.CardsAndPetsChance = cards + std::max(0.0f, std::max(0.0f, life.SoulPowerChancePercent) - armor);
    // The total is not summed from the parts above but asked from the callback, given the base
    // chance. Without the callback it is just the base.
    b.TotalChance = rooms.effectiveSoulChance ? rooms.effectiveSoulChance(BaseSoulPowerChance) : BaseSoulPowerChance;
    return b;
}

std::string TotalStatsPanel::BuildReport() {
    FillReferences();
    // The snapshots live in these optionals for the whole function, because the raw pointers made
    // from them below are handed to the writers. A null pointer means there is no such data.
    std::optional<ArcherStatSnapshot> archerStats;
    std::optional<LifeStatSnapshot> lifeStats;
    // A bound reference comes first; otherwise the currently registered report is used, which may
    // be null as well.
    const ArcherStatReport* archerReport = archer ? archer.get() : ArcherStatReport::Current();
    const CastleStatReport* castleReport = lifeManager ? lifeManager.get() : CastleStatReport::Current();
    if (archerReport) archerStats = archerReport->GetStatSnapshot(false);
    if (castleReport) lifeStats = castleReport->GetStatSnapshot(false);
    const ArcherStatSnapshot* a = archerStats ? &*archerStats : nullptr;
    const LifeStatSnapshot* l = lifeStats ? &*lifeStats : nullptr;
    const SoulPowerChanceBreakdown soul = l ? GetSoulPowerChanceBreakdown(*l) : SoulPowerChanceBreakdown{};

    Report r;
    WriteOverview(r, a, l);
    // Sections owned by other parts write into the same report at fixed places. The order of the
    // calls here is the order on the page, and the Line calls run even after a section that wrote
    // nothing.
    if (rooms.writeAffixes) rooms.writeAffixes(r);
    r.Line();
    WriteOffensive(r, a);
    r.Line();
    WriteDefensive(r, l, soul);
    r.Line();
    WriteEquipment(r, playerStats.get());
    r.Line();
    if (rooms.writeCards) rooms.writeCards(r);
    r.Line();
    WriteUpgrades(r, upgradeManager.get());
    r.Line();
    // The same product of points and chance per point as in GetSoulPowerChanceBreakdown, so a
    // change to the formula has to be made in both places. It is repeated because the skill tree
    // section must work without a life snapshot.
    float treeSoul = 0;
    if (const SkillTreeManager* tree = skillTreeManager.get())
        treeSoul = std::max(0.0f, HauntingVelliskChancePerPoint *
                                      static_cast<float>(std::max(0, tree->GetSkillPoints(HauntingVelliskSkillName))));
    WriteSkillTree(r, skillTreeManager.get(), treeSoul);
    r.Line();
    WriteEternal(r, prestigeManager.get());
    r.Line();
    WriteEconomy(r, a, goldManager.get());
    // The report object ends here, so its long string is moved out instead of copied.
    return std::move(r.text());
}

void TotalStatsPanel::Refresh() {
    engine::Label* label = statsText.get();
    // Without a label no report is built at all.
    if (!label) return;
    label->SetText(BuildReport());
    // Fit the label to the report once, then freeze it: an open page costs nothing per frame.
    if (auto* fitter = label->gameObject()->GetComponent<engine::ContentSizeFitter>()) {
        // The order matters: the new text is set first, the fitter is on during the forced
        // rebuild, and only then is it turned off. It has to be enabled on every refresh because
        // the previous one left it disabled, and the label would otherwise keep the old report's
        // size.
        fitter->SetEnabled(true);
        engine::UiLayout::ForceRebuildLayoutImmediate(label->gameObject()->GetComponent<engine::RectTransform>());
        fitter->SetEnabled(false);
    }
}
