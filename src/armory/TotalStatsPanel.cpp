#include "armory/TotalStatsPanel.h"

#include <algorithm>
#include <optional>
#include <cmath>
#include <string_view>
#include <vector>

#include "app/format/NumberFormatter.h"
#include "armory/ItemRarity.h"
#include "armory/PlayerStats.h"
#include "cards/SoulArmoryManager.h"
#include "economy/GoldManager.h"
#include "engine/core/GameObject.h"
#include "engine/data/TextFormat.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Label.h"
#include "engine/ui/UiLayout.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/PrestigeManager.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskManager.h"
#include "cards/LegendaryCodexManager.h"
#include "cards/LegendaryPrefixDatabase.h"
#include "progression/SkillTreeManager.h"
#include "progression/UpgradeManager.h"

using engine::BigDouble;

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

namespace {

// "F2" and friends: invariant (never the locale's comma).
std::string Fixed(double value, int decimals) { return engine::text::FormatFixed(value, decimals); }
std::string Times(double value, int decimals) { return "x" + Fixed(value, decimals); }
std::string Stat(const BigDouble& value, int decimals) { return NumberFormatter::FormatStat(value, decimals); }
std::string Fraction(float value) { return NumberFormatter::FormatPercentFraction(value, 2); }
std::string Percent(float value) { return NumberFormatter::FormatPercentValue(value, 2); }
std::string Whole(int value) { return std::to_string(value); }
float AtLeastTiny(float value) { return std::max(value, 0.0001f); }

class Report {
public:
    Report() { text_.reserve(4096); }
    std::string& text() { return text_; }

    void Line() { text_ += '\n'; }
    void Header(std::string_view title) {
        text_ += "<size=115%><b><color=";
        text_ += TotalStatsPanel::HeaderColor;
        text_ += '>';
        text_ += title;
        text_ += "</color></b></size>\n";
        Muted(TotalStatsPanel::Divider);
    }
    void Sub(std::string_view title) {
        text_ += "<color=";
        text_ += TotalStatsPanel::SubHeaderColor;
        text_ += "><b>";
        text_ += title;
        text_ += "</b></color>\n";
    }
    void Value(int indent, std::string_view label, std::string_view value, bool bold = true) {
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
    void Muted(std::string_view text) {
        text_ += "<color=";
        text_ += TotalStatsPanel::MutedColor;
        text_ += '>';
        text_ += text;
        text_ += "</color>\n";
    }

private:
    std::string text_;
};

float EternalStat(const EternalStatsManager* stats, std::string_view id) {
    return stats ? stats->GetStatValue(id) : 0.0f;
}

void WriteOverview(Report& r, const ArcherStatSnapshot* a, const LifeStatSnapshot* l) {
    if (!a && !l) return;
    r.Header("Overview");
    if (a) {
        r.Value(0, "Attack damage", Stat(a->FinalDamage, 1));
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

void WriteAffixes(Report& r, const EquippedCardStatTotals* cards) {
    if (!cards || cards->LegendaryPrefixValues.empty()) return;
    std::vector<LegendaryPrefix> prefixes;
    for (const auto& [prefix, value] : cards->LegendaryPrefixValues)
        if (prefix != LegendaryPrefix::None) prefixes.push_back(prefix);
    std::sort(prefixes.begin(), prefixes.end(),
              [](LegendaryPrefix x, LegendaryPrefix y) { return LegendaryPrefixName(x) < LegendaryPrefixName(y); });
    r.Line();
    r.Sub("Legendary affixes in use:");
    for (LegendaryPrefix prefix : prefixes) {
        r.text() += "  • <color=";
        r.text() += TotalStatsPanel::LegendaryColor;
        r.text() += '>';
        r.text() += LegendaryPrefixDatabase::PrefixName(prefix);
        r.text() += "</color>\n";
    }
}

void WriteOffensive(Report& r, const ArcherStatSnapshot* a, const EternalStatsManager* eternal) {
    if (!a) return;
    r.Header("Offensive");
    r.Value(0, "Damage", Stat(a->FinalDamage, 1) + " (no buffs)");
    r.Value(0, "Attack speed", Fixed(a->FinalFireRate, 2) + " /s (no buffs)");
    r.Value(0, "Crit chance", Fraction(a->TotalCriticalChance));
    r.Value(0, "Crit damage", Times(a->TotalCriticalDamageMultiplier, 2));
    r.Value(0, "Range", Fixed(a->Range, 2));
    const float paragon = EternalStat(eternal, "accuracy");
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
    if (a->SplitArrowChance > 0) r.Value(1, "Split arrow", Fraction(a->SplitArrowChance));
    if (a->ArrowHasteProcChancePercent > 0) r.Value(1, "Arrow haste proc", Percent(a->ArrowHasteProcChancePercent));
}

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
    if (l->CodexFlatHpBonus > BigDouble(0.0)) r.Value(1, "Codex flat HP", Stat(l->CodexFlatHpBonus, 1));
    r.Value(1, "Armor HP %", Fraction(l->ArmorPercentHpBonus));
    if (l->ExternalMythicMaxHealthPercent > 0)
        r.Value(1, "Eternal mythic HP %", Percent(l->ExternalMythicMaxHealthPercent));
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
    r.Value(1, "Soul Chance", Fraction(soul.TotalChance));
    r.Value(2, "Base", Fraction(soul.BaseChance));
    if (soul.SkillTreeChance > 0) r.Value(2, "Skill tree", Fraction(soul.SkillTreeChance));
    if (std::fabs(soul.FlaskMultiplier - 1.0f) > 1e-6f * std::max(1.0f, std::fabs(soul.FlaskMultiplier)))
        r.Value(2, "Flask multiplier", Times(soul.FlaskMultiplier, 2));
    if (soul.CardsAndPetsChance > 0) r.Value(2, "Cards & pets", Fraction(soul.CardsAndPetsChance));
    if (soul.SoulParagonChance > 0) r.Value(2, "Soul paragon", Fraction(soul.SoulParagonChance));
    if (l->ThornsCooldownReductionSeconds > 0)
        r.Value(1, "Thorns cooldown reduction", Whole(l->ThornsCooldownReductionSeconds) + "s");
}

template <class Rarity>
std::string ItemTitle(const std::string& name, int level, Rarity rarity) {
    return (name.empty() ? std::string("Unknown") : name) + " (Lvl " + Whole(level) + ", " +
           std::string(ItemRarity::Name(rarity)) + ")";
}

void WriteEquipment(Report& r, const PlayerStats* stats) {
    if (!stats) return;
    r.Header("Equipment");
    const BowSnapshot bow = stats->GetEquippedBowSnapshot();
    if (bow.HasBowEquipped) {
        r.Value(0, "Bow", ItemTitle(bow.BowName, bow.Level, bow.Rarity));
        r.Value(1, "Damage bonus", Percent(bow.FinalDamagePercent));
        r.Value(2, "Base", Percent(bow.BaseDamagePercent));
        r.Value(2, "Level mult", Times(bow.LevelMultiplier, 2));
    } else {
        r.Muted("• Bow: none equipped");
    }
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

void WriteCards(Report& r, const EquippedCardStatTotals* c) {
    if (!c) return;
    r.Header("Card Bonuses");
    r.Sub("Hunt Cards");
    r.Value(1, "Attack", Whole(c->BowAttack));
    r.Value(1, "Attack speed", Percent(static_cast<float>(c->BowAttackSpeed)));
    r.Value(1, "Crit chance", Percent(c->BowCritChance));
    r.Value(1, "Crit damage", Percent(c->BowCritDamage));
    r.Value(1, "Final dmg", Percent(c->BowFinalDamagePercent));
    r.Value(1, "Accuracy", Whole(c->BowAccuracy));
    r.Value(1, "Attack dmg", Percent(c->BowAttackDamagePercent));
    r.Sub("Aegis Cards");
    r.Value(1, "Flat HP", Stat(c->ArmorFlatHP, 1));
    r.Value(1, "HP%", Fraction(c->ArmorMaxHPPercent));
    r.Value(1, "Flat regen", Stat(c->ArmorLifeRegenFlat, 1));
    r.Value(1, "Regen%", Fraction(c->ArmorLifeRegenPercent));
    r.Value(1, "Life on hit", Stat(c->ArmorLifeOnHit, 1));
    r.Value(1, "Thorns", Percent(c->ArmorThornsDamagePercent));
    r.Value(1, "Accuracy", Whole(c->ArmorAccuracy));
    r.Sub("Arcana Cards");
    r.Value(1, "Global dmg", Percent(c->SpellDamageGlobal));
    r.Value(1, "Primary dmg", Percent(c->SpellDamageGlobalPrimary));
    r.Value(1, "Secondary dmg", Percent(c->SpellDamageGlobalSecondary));
    r.Value(1, "Ability haste", "+" + Fixed(c->AbilityHaste, 2));
    r.Value(1, "Spell pen.", Percent(c->SpellPenetration));
    r.Value(1, "Accuracy", Whole(c->SpellAccuracy));
    r.Value(0, "Soul Chance", Fraction(c->SoulPowerChancePercent));
}

void WriteUpgrades(Report& r, const UpgradeManager* upgrades) {
    if (!upgrades) return;
    r.Header("Upgrade Levels");
    for (const auto& [type, label] : TotalStatsPanel::UpgradeLabels)
        r.Value(0, label, Whole(type == UpgradeType::GoldReward ? 0 : upgrades->GetUpgradeLevel(type)));
}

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

void WriteEternal(Report& r, const EternalStatsManager* eternal, const PrestigeManager* prestige) {
    if (!eternal && !prestige) return;
    r.Header("Prestige & Eternal");
    r.Value(0, "Soul power multiplier", Times(PrestigeManager::GetSoulPowerMultiplier(), 2));
    // The bought eternal stats are listed once their purchase list exists; the
    // values the run reads are all there is so far.
    if (!eternal || eternal->StatValues().empty()) return;
    const float income = eternal->GetStatValue("eternal_soul_power_income");
    if (income > 0) r.Value(0, "Soul power income bonus", Fraction(income));
}

void WriteEconomy(Report& r, const LegendaryCodexManager* codex, const ArcherStatSnapshot* a, const GoldManager* gold) {
    r.Header("Economy");
    if (codex && a && codex->GetTotalCodexLevels() > 0)
        r.Value(0, "Legendary codex",
                Whole(codex->GetTotalCodexLevels()) + " levels (" + Times(a->CodexFinalDamageMultiplier, 3) +
                    " dmg / +" + Stat(codex->GetTotalFlatHpBonus(), 0) + " Base HP)");
    if (!gold) return;
    r.Value(0, "Gold bonus", Times(gold->goldBonusMultiplier, 3));
    r.Value(1, "Gold bonus %", Fraction(gold->goldBonusMultiplier - 1));
    r.Value(0, "Goblin base minutes", Fixed(gold->GetGoblinGoldMinutes(), 2) + " min");
    r.Value(1, "Goblin skill bonus %", Fraction(gold->goblinGoldMultiplier - 1));
    r.Value(0, "Goblin effective minutes", Fixed(gold->GetGoblinEffectiveGoldMinutes(), 2) + " min");
}

template <class T>
void FillFromInstance(engine::Ref<T>& ref) {
    if (!ref.get() && T::Instance && T::Instance->IsAlive()) ref = T::Instance;
}

}  // namespace

void TotalStatsPanel::Awake() {
    FillReferences();
    isVisible = panelRoot.get() && panelRoot->activeSelf();
    if (engine::Label* label = statsText.get()) {
        label->wordWrap = true;
        label->overflow = engine::TextOverflow::Overflow;
    }
}

void TotalStatsPanel::Start() {
    BindButtons();
    SetPanelActive(isVisible);
}

void TotalStatsPanel::BindButtons() {
    buttonSubs_.Clear();
    if (engine::Button* b = toggleButton.get()) buttonSubs_ += b->onClick.Subscribe([this] { TogglePanel(); });
    if (engine::Button* b = closeButton.get()) buttonSubs_ += b->onClick.Subscribe([this] { HidePanel(); });
    if (engine::Button* b = backgroundButton.get()) buttonSubs_ += b->onClick.Subscribe([this] { HidePanel(); });
}

void TotalStatsPanel::SetPanelActive(bool active) {
    isVisible = active;
    if (engine::GameObject* root = panelRoot.get()) root->SetActive(active);
    if (active) Refresh();
}

void TotalStatsPanel::FillReferences() {
    FillFromInstance(skillTreeManager);
    FillFromInstance(legendaryCodexManager);
    FillFromInstance(soulArmoryManager);
    FillFromInstance(goldManager);
    FillFromInstance(eternalStatsManager);
    FillFromInstance(prestigeManager);
    FillFromInstance(upgradeManager);
    FillFromInstance(playerStats);
}

TotalStatsPanel::SoulPowerChanceBreakdown TotalStatsPanel::GetSoulPowerChanceBreakdown(
    const LifeStatSnapshot& life) const {
    SoulPowerChanceBreakdown b;
    b.BaseChance = BaseSoulPowerChance;
    if (const SkillTreeManager* tree = skillTreeManager.get())
        b.SkillTreeChance =
            std::max(0.0f, HauntingVelliskChancePerPoint *
                               static_cast<float>(std::max(0, tree->GetSkillPoints(HauntingVelliskSkillName))));
    FlaskBuff* buff = FlaskBuff::Instance && FlaskBuff::Instance->IsAlive() ? FlaskBuff::Instance : nullptr;
    b.FlaskMultiplier = buff ? std::max(0.0f, buff->SoulChanceMultiplier()) : 1.0f;
    b.SoulParagonChance = std::max(0.0f, EternalStat(eternalStatsManager.get(), SoulParticleChanceStatId));
    float cards = 0, armor = 0;
    if (const SoulArmoryManager* armory = soulArmoryManager.get()) {
        cards = std::max(0.0f, armory->GetEquippedSoulPowerChanceSum());
        armor = std::max(0.0f, armory->GetEquippedArmorSoulPowerChanceSum());
    }
    b.CardsAndPetsChance = cards + std::max(0.0f, std::max(0.0f, life.SoulPowerChancePercent) - armor);
    b.TotalChance = FlaskManager::CalculateEffectiveSoulParticleChance(BaseSoulPowerChance, 1.0f, std::nullopt);
    return b;
}

std::string TotalStatsPanel::BuildReport() {
    FillReferences();
    std::optional<ArcherStatSnapshot> archerStats;
    std::optional<LifeStatSnapshot> lifeStats;
    const ArcherStatReport* archerReport = archer ? archer.get() : ArcherStatReport::Current();
    const CastleStatReport* castleReport = lifeManager ? lifeManager.get() : CastleStatReport::Current();
    if (archerReport) archerStats = archerReport->GetStatSnapshot(false);
    if (castleReport) lifeStats = castleReport->GetStatSnapshot(false);
    const ArcherStatSnapshot* a = archerStats ? &*archerStats : nullptr;
    const LifeStatSnapshot* l = lifeStats ? &*lifeStats : nullptr;
    std::optional<EquippedCardStatTotals> cardTotals;
    if (const SoulArmoryManager* armory = soulArmoryManager.get()) cardTotals = armory->GetEquippedCardTotals();
    const EquippedCardStatTotals* cards = cardTotals ? &*cardTotals : nullptr;
    const SoulPowerChanceBreakdown soul = l ? GetSoulPowerChanceBreakdown(*l) : SoulPowerChanceBreakdown{};

    Report r;
    WriteOverview(r, a, l);
    WriteAffixes(r, cards);
    r.Line();
    WriteOffensive(r, a, eternalStatsManager.get());
    r.Line();
    WriteDefensive(r, l, soul);
    r.Line();
    WriteEquipment(r, playerStats.get());
    r.Line();
    WriteCards(r, cards);
    r.Line();
    WriteUpgrades(r, upgradeManager.get());
    r.Line();
    float treeSoul = 0;
    if (const SkillTreeManager* tree = skillTreeManager.get())
        treeSoul = std::max(0.0f, HauntingVelliskChancePerPoint *
                                      static_cast<float>(std::max(0, tree->GetSkillPoints(HauntingVelliskSkillName))));
    WriteSkillTree(r, skillTreeManager.get(), treeSoul);
    r.Line();
    WriteEternal(r, eternalStatsManager.get(), prestigeManager.get());
    r.Line();
    WriteEconomy(r, legendaryCodexManager.get(), a, goldManager.get());
    return std::move(r.text());
}

void TotalStatsPanel::Refresh() {
    engine::Label* label = statsText.get();
    if (!label) return;
    label->SetText(BuildReport());
    // Fit the label to the report once, then freeze it: an open page costs nothing per frame.
    if (auto* fitter = label->gameObject()->GetComponent<engine::ContentSizeFitter>()) {
        fitter->SetEnabled(true);
        engine::UiLayout::ForceRebuildLayoutImmediate(label->gameObject()->GetComponent<engine::RectTransform>());
        fitter->SetEnabled(false);
    }
}
