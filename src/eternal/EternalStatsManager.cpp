/*
 * Keeps the bought level of each eternal stat, sells and resets levels, and turns levels into
 * values for the game. Awake merges the definitions, loads the levels and states the values in the
 * stat ledger; Start then settles the refunds of retired stats and builds the rows. A purchase
 * spends the souls first, then updates level, value and save, and raises the event last. Levels,
 * values and ledger rows describe the same state, so a level change has to be followed by
 * SetStatValue. Only the claimed instance writes to the ledger.
 */
#include "eternal/EternalStatsManager.h"

#include <algorithm>
#include <climits>
#include <cmath>
#include <cstdio>

#include <nlohmann/json.hpp>

#include "app/audio/DualVolumeControl.h"
#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "eternal/EternalJson.h"
#include "engine/ui/Button.h"
#include "engine/ui/Label.h"
#include "eternal/EternalStatUI.h"
#include "eternal/PrestigeManager.h"
#include "state/RunView.h"
#include "state/StatLedger.h"

namespace {

// The ids the game reads, with the ledger's stat for each; others stay on the screen only.
struct IdStat {
    std::string_view id;
    Stat stat;
};
constexpr IdStat kReadStats[] = {
    {"accuracy", Stat::Accuracy},
    {"soul_bloom", Stat::SoulBloom},
    {"soul_particle_chance", Stat::SoulParticleChance},
    {"eternal_soul_power_income", Stat::SoulPowerIncome},
    {"burn_spread_chance", Stat::BurnSpreadChance},
    {"burn_spread_damage", Stat::BurnSpreadDamage},
    {"chain_lightning_chance", Stat::ChainLightningChance},
    {"chain_lightning_damage", Stat::ChainLightningDamage},
    {"chain_lightning_extra_chains", Stat::ChainLightningChains},
    {"boomerang_extra_bounces", Stat::BoomerangBounces},
    {"boomerang_momentum", Stat::BoomerangMomentum},
    {"black_hole_radius", Stat::BlackHoleRadius},
    {"black_hole_pulse_damage", Stat::BlackHolePulseDamage},
    {"piercing_arrow_armor_pen", Stat::PiercingArrowArmorPen},
    {"spell_cooldown_reduction", Stat::SpellCooldownReduction},
    {"attack_speed_buff_bonus", Stat::AttackSpeedBuffBonus},
    {"split_arrow_chance", Stat::SplitArrowChance},
    {"split_volley", Stat::SplitVolley},
};

// Null means the stat has no ledger row; its level and value are still kept.
const IdStat* FindRead(std::string_view id) {
    for (const IdStat& r : kReadStats)
        if (r.id == id) return &r;
    return nullptr;
}

}  // namespace

// --- definitions and levels --------------------------------------------------------------

std::vector<EternalStats> EternalStatsManager::LoadDefinitions(std::string_view text) { return EternalStats::LoadAll(text); }

// Entries already in the list win over loaded ones with the same id. Since the check runs against
// the growing list, a repeated id in the data also keeps its first record only.
void EternalStatsManager::MergeResourceStats() {
    std::erase_if(allAvailableStats, [](const EternalStats& s) { return s.statID.empty() || IsRetiredStatId(s.statID); });
    for (EternalStats& loaded : LoadDefinitions()) {
        if (IsRetiredStatId(loaded.statID)) continue;
        const bool known = std::any_of(allAvailableStats.begin(), allAvailableStats.end(),
                                       [&](const EternalStats& s) { return s.statID == loaded.statID; });
        if (!known) allAvailableStats.push_back(std::move(loaded));
    }
}

void EternalStatsManager::LoadStats() {
    statLevels.clear();
    const std::string text = MyGame::PPAdapter::GetString(EternalStatsSaveKey, "");
    if (!text.empty()) {
        // With exceptions turned off, broken text gives a discarded value, which is not an object
        // and so ends in the warning below.
        const nlohmann::json parsed = nlohmann::json::parse(text, nullptr, false);
        if (parsed.is_object()) {
            for (const auto& [id, level] : parsed.items()) {
                // Starts at 0 for each id, so a level that cannot be read does not take over the
                // previous one.
                int32_t stored = 0;
                EternalJson::Read(parsed, id, stored);
                // Ids without a definition are stored too. The retired-stat refund depends on
                // this, as those ids are no longer among the definitions.
                statLevels[id] = stored;
            }
        } else {
            engine::Log::Warning("[EternalStats] the saved levels do not read; every level starts at 0");
        }
    }
    // Runs after the load because it only adds missing ids at 0; the values are then computed from
    // the complete levels.
    EnsureStatLevelEntries();
    ApplyLevelsToValues();
}

// Writes the whole map, including zero levels and ids without a definition, so the latter survive
// a load and save.
void EternalStatsManager::SaveStats() {
    nlohmann::json object = nlohmann::json::object();
    for (const auto& [id, level] : statLevels) object[id] = level;
    MyGame::PPAdapter::SetString(EternalStatsSaveKey, object.dump());
    MyGame::PPAdapter::Save();
}

void EternalStatsManager::EnsureStatLevelEntries() {
    std::erase_if(allAvailableStats, [](const EternalStats& s) { return s.statID.empty(); });
    for (const EternalStats& s : allAvailableStats) statLevels.try_emplace(s.statID, 0);
}

void EternalStatsManager::ApplyLevelsToValues() {
    for (const EternalStats& s : allAvailableStats) SetStatValue(s.statID, s.GetValueForLevel(GetStatLevel(s.statID)));
}

int EternalStatsManager::GetStatLevel(std::string_view statID) const {
    auto it = statLevels.find(statID);
    return it == statLevels.end() ? 0 : it->second;
}

// The pointer leads into allAvailableStats and is good only until that list changes. Retired ids
// answer null even if the list still holds them.
const EternalStats* EternalStatsManager::GetStatByID(std::string_view statID) const {
    if (IsRetiredStatId(statID)) return nullptr;
    for (const EternalStats& s : allAvailableStats)
        if (s.statID == statID) return &s;
    return nullptr;
}

// These are the same ids that RetiredStatGroups prices. An id missing here would stay purchasable
// after its refund.
bool EternalStatsManager::IsRetiredStatId(std::string_view statID) {
    for (std::string_view retired :
         {"eternal_soul_gain", "eternal_boss_chance", "boss_damage", "non_boss_damage", "increase_mimic_chance"})
        if (statID == retired) return true;
    return false;
}

// --- purchases ---------------------------------------------------------------------------

std::pair<int, engine::BigDouble> EternalStatsManager::GetAffordable(const EternalStats& stat, int desiredAmount) const {
    const int level = GetStatLevel(stat.statID);
    // An uncapped stat gets INT_MAX as room, so the desired amount alone sets the limit.
    const int room = stat.HasLevelCap() ? std::max(0, stat.maxLevel - level) : INT_MAX;
    const int n = std::min(desiredAmount, room);
    if (n < 1) return {0, engine::BigDouble::Zero};
    const PrestigeManager* prestige = PrestigeManager::Instance;
    engine::BigDouble total = engine::BigDouble::Zero;
    int levels = 0;
    for (int i = 1; i <= n; ++i) {
        // The souls held are tested against the running total, not the single level. With the
        // default curve the next levels from 0 cost 1, 2 and 3, so 5 souls pay for totals 1 and 3
        // but not 6, and the answer is two levels for 3. Without a prestige manager it is zero
        // levels.
        const engine::BigDouble candidate = total + stat.GetCostForLevel(level + i);
        if (!prestige || !prestige->CanAfford(candidate)) break;
        total = candidate;
        ++levels;
    }
    return {levels, total};
}

bool EternalStatsManager::TryPurchaseLevels(const EternalStats& stat, int desiredAmount) {
    if (desiredAmount <= 0) return false;
    const int level = GetStatLevel(stat.statID);
    // Refuses a pack that would pass the cap instead of trimming it: at level 8 of 10, asking for
    // 5 buys nothing.
    if (stat.HasLevelCap() && std::max(0, stat.maxLevel - level) < desiredAmount) return false;
    const auto [n, cost] = GetAffordable(stat, desiredAmount);
    if (n < desiredAmount) return false;
    PrestigeManager* prestige = PrestigeManager::Instance;
    // Nothing has changed up to here, so a refused payment leaves level, value and save as they
    // were.
    if (!prestige || !prestige->SpendEternalSouls(cost)) return false;
    statLevels[stat.statID] = level + desiredAmount;
    SetStatValue(stat.statID, stat.GetValueForLevel(level + desiredAmount));
    SaveStats();
    // Raised after the level, value and save are updated, so handlers such as the row's redraw
    // read the new level.
    OnStatLeveledUp.Raise(stat.statID);
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayUpgradeTick();
    return true;
}

// Prices levels fromLevel + 1 to fromLevel + count and ignores the cap, which callers check. With
// the default curve, three levels from 0 cost 1 + 2 + 3 = 6. A long pack costs one curve
// evaluation per level.
engine::BigDouble EternalStatsManager::CalculateTotalCostForNextLevels(const EternalStats& stat, int fromLevel, int count) {
    if (count < 1) return engine::BigDouble::Zero;
    engine::BigDouble total = engine::BigDouble::Zero;
    for (int i = 1; i <= count; ++i) total = total + stat.GetCostForLevel(fromLevel + i);
    return engine::BigDouble::Floor(total);
}

// Counts defined stats only, at today's cost curve rather than the price once paid. No level is
// lowered.
engine::BigDouble EternalStatsManager::CalculateTotalRefund() {
    EnsureStatLevelEntries();
    engine::BigDouble total = engine::BigDouble::Zero;
    for (const EternalStats& s : allAvailableStats)
        if (const int level = GetStatLevel(s.statID); level > 0) total = total + CalculateTotalCostForNextLevels(s, 0, level);
    return engine::BigDouble::Floor(total);
}

engine::BigDouble EternalStatsManager::ResetAllStatsAndGetRefund() {
    EnsureStatLevelEntries();
    engine::BigDouble total = engine::BigDouble::Zero;
    for (const EternalStats& s : allAvailableStats) {
        const int level = GetStatLevel(s.statID);
        if (level < 1) continue;
        // The price has to be added before the level is cleared. The event below is raised while
        // later stats in the list still hold their old levels.
        total = total + CalculateTotalCostForNextLevels(s, 0, level);
        statLevels[s.statID] = 0;
        SetStatValue(s.statID, 0.0f);
        OnStatLeveledUp.Raise(s.statID);
    }
    // One save covers the whole reset, after the last stat is cleared.
    SaveStats();
    return engine::BigDouble::Floor(total);
}

// With no definitions at hand it sums the stored levels instead, which may include ids no longer
// defined. Negative levels count as 0.
int EternalStatsManager::GetTotalStatLevels() {
    EnsureStatLevelEntries();
    int total = 0;
    if (!allAvailableStats.empty()) {
        for (const EternalStats& s : allAvailableStats) total += std::max(0, GetStatLevel(s.statID));
    } else {
        for (const auto& [id, level] : statLevels) total += std::max(0, level);
    }
    return total;
}

// --- stats taken out of the game ----------------------------------------------------------

const std::vector<std::pair<std::string_view, std::vector<EternalStatsManager::RetiredStatCostConfig>>>&
EternalStatsManager::RetiredStatGroups() {
    // Each group pairs its once-only flag key with the old prices: id, base cost, exponent,
    // multiplicative growth or not, growth base. Changing a key would make its group count as not
    // yet refunded. The list is static, so references to it outlive a waiting routine.
    static const std::vector<std::pair<std::string_view, std::vector<RetiredStatCostConfig>>> groups = {
        {"EternalStatsRetiredSoulStatsRefunded_v1",
         {{"eternal_soul_gain", 1, 1.42f, false, 2}, {"eternal_boss_chance", 1, 1.05f, false, 2}}},
        {"EternalStatsRetiredGlobalDamageStatsRefunded_v1",
         {{"boss_damage", 1, 1.1f, false, 2}, {"non_boss_damage", 1, 1.1f, false, 2}}},
        {"EternalStatsRetiredMimicChanceRefunded_v1", {{"increase_mimic_chance", 1, 1.42f, false, 2}}},
    };
    return groups;
}

// Puts the old prices into a temporary stat so that the normal cost code prices them. For
// eternal_soul_gain at level 3 that is 1 + floor(2^1.42) + floor(3^1.42) = 1 + 2 + 4 = 7.
engine::BigDouble EternalStatsManager::CalculateRetiredStatCostForLevels(const RetiredStatCostConfig& config, int level) {
    EternalStats curve;
    curve.baseCost = engine::BigDouble(config.BaseCost);
    curve.costExponent = config.CostExponent;
    curve.costUsesMultiplicativeGrowth = config.UsesMultiplicativeGrowth;
    curve.costGrowthBase = config.CostGrowthBase;
    return CalculateTotalCostForNextLevels(curve, 0, level);
}

engine::BigDouble EternalStatsManager::CalculateRetiredStatRefund(const std::vector<RetiredStatCostConfig>& configs) const {
    engine::BigDouble total = engine::BigDouble::Zero;
    for (const RetiredStatCostConfig& c : configs)
        if (const int level = GetStatLevel(c.StatId); level > 0) total = total + CalculateRetiredStatCostForLevels(c, level);
    return engine::BigDouble::Floor(total);
}

// Pays a group once, then drops its levels and sets its flag. True means the group is settled,
// also when there was nothing to pay.
bool EternalStatsManager::TryApplyRetiredStatRefundMigration(std::string_view migrationKey,
                                                            const std::vector<RetiredStatCostConfig>& configs) {
    auto removeIds = [&] {
        bool any = false;
        for (const RetiredStatCostConfig& c : configs)
            if (auto it = statLevels.find(c.StatId); it != statLevels.end()) {
                statLevels.erase(it);
                any = true;
            }
        return any;
    };
    // Already settled: leftover levels are removed without another payment, and the save is
    // written only if something was removed.
    if (MyGame::PPAdapter::GetInt(migrationKey, 0) == 1) {
        if (removeIds()) SaveStats();
        return true;
    }
    EnsureStatLevelEntries();
    const engine::BigDouble refund = CalculateRetiredStatRefund(configs);
    PrestigeManager* prestige = PrestigeManager::Instance;
    // Leaves before touching the levels or the flag, so a later try can still work out and pay the
    // same refund.
    if (refund > engine::BigDouble::Zero && !prestige) return false;
    // Past the int range the manager refuses a refund: it is paid up to that much instead.
    if (refund > engine::BigDouble::Zero) prestige->RefundEternalSouls(std::min(refund, engine::BigDouble(INT_MAX)));
    removeIds();
    // Set before SaveStats, whose closing PPAdapter::Save then comes after both the flag and the
    // reduced levels are written.
    MyGame::PPAdapter::SetInt(migrationKey, 1);
    SaveStats();
    return true;
}

// Takes an index, not a reference, and looks the group up in the static list. Tries once per frame
// until the group is settled.
engine::Routine EternalStatsManager::RetryRetiredRefund(size_t group) {
    const auto& [key, configs] = RetiredStatGroups()[group];
    while (!TryApplyRetiredStatRefundMigration(key, configs)) co_await engine::NextFrame{};
}

// --- the rows ------------------------------------------------------------------------------

void EternalStatsManager::GenerateStatUI() {
    engine::GameObject* container = statsContainer.get();
    if (!container) return;
    // Goes from last to first, so the remaining indexes hold even if a child leaves the list at
    // once.
    for (int i = container->transform().childCount() - 1; i >= 0; --i)
        engine::Destroy(container->transform().GetChild(i)->gameObject());
    engine::GameObject* templ = statUIPrefab.get();
    if (!templ) return;
    for (const EternalStats& s : allAvailableStats) {
        engine::GameObject* row = engine::Instantiate(templ, &container->transform());
        // Activated before Setup, which subscribes at once only on an active row. If enabling has
        // already subscribed the row without a manager, Setup clears that and starts again.
        row->SetActive(true);
        if (auto* ui = row->GetComponent<EternalStatUI>()) ui->Setup(s.statID, this);
    }
}

void EternalStatsManager::BindAmountButton(engine::Button* button, engine::Label* label) {
    // Both old bindings go first, so passing null for the button or the label simply unbinds it.
    amountClick_.Reset();
    amountChanged_.Reset();
    if (button) amountClick_ = button->onClick.Subscribe([] {
        // The hook is looked up at click time, so it may be filled in after the button is bound.
        if (EternalStatUI::cycleBulkAmount) EternalStatUI::cycleBulkAmount();
    });
    if (!label) return;
    // The handler holds a reference it can test on each change instead of a raw pointer, as the
    // label may be gone by then.
    engine::Ref<engine::Label> shown(label);
    label->SetText("x" + std::to_string(EternalStatUI::bulkAmount ? EternalStatUI::bulkAmount() : 1));
    if (EternalStatUI::subscribeBulkAmount)
        amountChanged_ = EternalStatUI::subscribeBulkAmount([shown](int amount) {
            if (shown) shown->SetText("x" + std::to_string(amount));
        });
}

std::string EternalStatsManager::FormatBigNumber(const engine::BigDouble& value) {
    static constexpr const char* kSuffixes[] = {
        "K",   "M",   "B",   "T",   "Qa",   "Qi",   "Sx",   "Sp",   "Oc",   "No",  "Dc",  "Ud",  "Dd",  "Td",
        "Qad", "Qid", "Sxd", "Spd", "Od",   "Nd",   "Vg",   "Uv",   "Dv",   "Tv",  "Qav", "Qiv", "Sxv", "Spv",
        "Ov",  "Nv",  "Tg",  "Utg", "Dtg",  "Ttg",  "Qatg", "Qitg", "Sxtg", "Sptg", "Octg", "Nontg"};
    char text[64];
    // Takes zero and negative values as well, so the logarithm below only sees 1000 and up.
    if (value < engine::BigDouble(1000)) {
        std::snprintf(text, sizeof text, "%.0f", value.ToDouble());
        return text;
    }
    const double log = engine::BigDouble::Log10(value);
    const int k = static_cast<int>(std::floor(log / 3));
    // For 56800 the logarithm is about 4.75, so k is 1, the index is 0 and the scaled value 56.8
    // gives "56.8K". Rounding happens after the suffix is chosen, which is why 999999 reads
    // "1000K".
    const int index = k - 1;
    // There are 40 suffixes; the last serves k = 40, values from 10^120 to just under 10^123.
    if (index < 40) {
        const double scaled = (value / engine::BigDouble::Pow(engine::BigDouble(1000), k)).ToDouble();
        if (scaled < 10) std::snprintf(text, sizeof text, "%.2f%s", scaled, kSuffixes[index]);
        else if (scaled < 100) std::snprintf(text, sizeof text, "%.1f%s", scaled, kSuffixes[index]);
        else std::snprintf(text, sizeof text, "%.0f%s", scaled, kSuffixes[index]);
        return text;
    }
    const int exponent = static_cast<int>(std::floor(log));
    // The fraction of the logarithm gives the leading digits: 2.5 x 10^130 has a logarithm near
    // 130.398, and 10^0.398 is about 2.50, so it reads "2.50E+130".
    const double mantissa = std::pow(10.0, log - exponent);
    std::snprintf(text, sizeof text, "%.2fE+%d", mantissa, exponent);
    return text;
}

// --- values ----------------------------------------------------------------------------------

float EternalStatsManager::GetStatValue(std::string_view statId) const {
    // Only the answer is masked; statValues_ keeps its contents, so the values are back once the
    // eternal wave ends.
    if (RunView::IsEternalWaveActive()) return 0.0f;
    auto it = statValues_.find(statId);
    return it == statValues_.end() ? 0.0f : it->second;
}

// The lookup works on the view, so a string is built only for an id's first value. The ledger row
// is restated on each call, even if the value is unchanged.
void EternalStatsManager::SetStatValue(std::string_view statId, float value) {
    auto it = statValues_.find(statId);
    if (it == statValues_.end()) it = statValues_.emplace(std::string(statId), value).first;
    else it->second = value;
    StateRow(statId, value);
}

// The local values go in any case, but a duplicate must not wipe the ledger rows of the claimed
// instance.
void EternalStatsManager::ClearStatValues() {
    statValues_.clear();
    if (Instance == this) StatLedger::Game().ClearKind(SourceKind::EternalStats);
}

void EternalStatsManager::StateRow(std::string_view statId, float value) const {
    if (Instance != this) return;  // a duplicate on its way out grants nothing
    // An id outside kReadStats ends here without a row.
    if (const IdStat* r = FindRead(statId)) StatLedger::Game().Set(r->stat, SourceKind::EternalStats, value);
}

void EternalStatsManager::Awake() {
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
    // Definitions come before levels: LoadStats adds entries and computes values only for stats
    // already in the list.
    MergeResourceStats();
    LoadStats();
    StatLedger& ledger = StatLedger::Game();
    // Clears rows left under this kind, including those LoadStats has just stated, then states
    // them again from statValues_. The kind is marked up last, when its rows are complete.
    ledger.ClearKind(SourceKind::EternalStats);
    for (const auto& [id, value] : statValues_) StateRow(id, value);
    ledger.SetSourceUp(SourceKind::EternalStats, true);
}

void EternalStatsManager::Start() {
    if (Instance != this) return;
    const auto& groups = RetiredStatGroups();
    // A group that cannot be paid yet gets its own retry routine, so it holds up neither the other
    // groups nor the rows.
    for (size_t i = 0; i < groups.size(); ++i)
        if (!TryApplyRetiredStatRefundMigration(groups[i].first, groups[i].second)) StartRoutine(RetryRetiredRefund(i));
    GenerateStatUI();
}

void EternalStatsManager::OnApplicationQuit() {
    // A duplicate must not save, as its levels would overwrite the shared key.
    if (Instance == this) SaveStats();
}

void EternalStatsManager::OnDestroy() {
    amountClick_.Reset();
    amountChanged_.Reset();
    // Has to run before ReleaseInstance, while Instance can still tell the owner from a duplicate;
    // a duplicate leaves the owner's rows alone.
    if (Instance == this) {
        // The stats leave the game with their manager.
        StatLedger::Game().ClearKind(SourceKind::EternalStats);
        StatLedger::Game().SetSourceUp(SourceKind::EternalStats, false);
    }
    ReleaseInstance();
}
