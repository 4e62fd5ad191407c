#pragma once
// The eternal stats bought with eternal souls, as the normal run reads them: the definitions
// (data/eternalStats.json), the bought levels (one global key, so both slots share them), the
// purchases and the full-refund reset through the prestige manager, the once-only refunds of
// stats taken out of the game, and the rows of the event panel's stat tab.
//
// Every value the game reads is also a row of the stat ledger (SourceKind::EternalStats,
// one row per stat), which the ledger silences while the eternal slot is current; the
// field reads the rows, never this manager. The manager's living marks the kind up: a
// few rules (an enemy's dodge) act only with the eternal stats in the game.
#include <functional>
#include <map>
#include <string>
#include <string_view>
#include <unordered_map>
#include <utility>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/data/BigDouble.h"
#include "eternal/EternalStats.h"

namespace engine {
class Button;
class GameObject;
class Label;
}

class EternalStatsManager : public SingletonBehaviour<EternalStatsManager> {
public:
    // Looks ids up without building a text.
    struct IdHash {
        using is_transparent = void;
        size_t operator()(std::string_view id) const noexcept { return std::hash<std::string_view>{}(id); }
    };
    using ValueMap = std::unordered_map<std::string, float, IdHash, std::equal_to<>>;

    // Value of a stat at its bought level; 0 in the eternal slot and for unknown ids.
    float GetStatValue(std::string_view statId) const;
    // A stat's value at its bought level (the stat purchases); its ledger row follows.
    void SetStatValue(std::string_view statId, float value);
    void ClearStatValues();
    const ValueMap& StatValues() const { return statValues_; }

    engine::Event<std::string> OnStatLeveledUp;

    static constexpr const char* EternalStatsSaveKey = "EternalStatsLevels_v1";
    // A stat taken out of the game and how its levels were priced, for the refund.
    struct RetiredStatCostConfig {
        std::string_view StatId;
        double BaseCost = 1;
        float CostExponent = 1;
        bool UsesMultiplicativeGrowth = false;
        float CostGrowthBase = 2;
    };

    std::vector<EternalStats> allAvailableStats;
    std::map<std::string, int, std::less<>> statLevels;
    // The rows' template and their parent, bound again at every scene load.
    engine::Ref<engine::GameObject> statUIPrefab, statsContainer;

    int GetStatLevel(std::string_view statID) const;
    const EternalStats* GetStatByID(std::string_view statID) const;
    static bool IsRetiredStatId(std::string_view statID);
    // As many of the next `desiredAmount` levels as the souls held pay for: (levels, cost).
    std::pair<int, engine::BigDouble> GetAffordable(const EternalStats& stat, int desiredAmount) const;
    // The whole pack or nothing.
    bool TryPurchaseLevels(const EternalStats& stat, int desiredAmount);
    bool TryPurchaseLevel(const EternalStats& stat) { return TryPurchaseLevels(stat, 1); }
    static engine::BigDouble CalculateTotalCostForNextLevels(const EternalStats& stat, int fromLevel, int count);
    engine::BigDouble CalculateTotalRefund();
    // Every level back to 0 (each raises OnStatLeveledUp); answers the souls they cost. Pays nothing.
    engine::BigDouble ResetAllStatsAndGetRefund();
    int GetTotalStatLevels();
    void SaveStats();
    void LoadStats();
    // The designer list without empty or retired entries, then data/eternalStats.json's.
    void MergeResourceStats();
    void EnsureStatLevelEntries();
    void GenerateStatUI();
    // The tab's own x1/x10/x100/x1000 button, cycling the shared bulk amount.
    void BindAmountButton(engine::Button* button, engine::Label* label);
    // "999", "1.23K", "56.8K", "1000K", "2.50M"; scientific from 10^123.
    static std::string FormatBigNumber(const engine::BigDouble& value);
    // A retired group's refund, once per slot key; false while it cannot be paid yet.
    bool TryApplyRetiredStatRefundMigration(std::string_view migrationKey,
                                            const std::vector<RetiredStatCostConfig>& configs);
    engine::BigDouble CalculateRetiredStatRefund(const std::vector<RetiredStatCostConfig>& configs) const;
    static engine::BigDouble CalculateRetiredStatCostForLevels(const RetiredStatCostConfig& config, int level);
    static const std::vector<std::pair<std::string_view, std::vector<RetiredStatCostConfig>>>& RetiredStatGroups();
    // The definitions of data/eternalStats.json (or of the text given, tests).
    static std::vector<EternalStats> LoadDefinitions(std::string_view text = {});

    void Awake() override;
    void Start() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    void StateRow(std::string_view statId, float value) const;
    // Every defined stat's value at its level, as the ledger's rows.
    void ApplyLevelsToValues();
    engine::Routine RetryRetiredRefund(size_t group);
    engine::Subscription amountClick_, amountChanged_;

    ValueMap statValues_;
};
