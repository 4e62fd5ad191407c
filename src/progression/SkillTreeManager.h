#pragma once
// The essence skill tree of the current save slot: the node catalogue, the unlocked nodes
// and their levels, skill points, the purchase rule, the by-name look-ups other rooms use,
// the resets, the effect push and the save.
//
// The tree is rebuilt from zero after every change (RecalculateAllSkillEffects) and pushed
// into the stat ledger (state/ArcherStats.h, state/CastleStats.h), into the run through RunRequests and into the
// not-yet-built rooms through Hooks. Only the normal slot is stored ("save_save_skilltree_v2", mirrored in the
// file "skillTreeSave.json"); the eternal slot starts empty with two free nodes each load.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "progression/PassiveSkill.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine
class EssenceText;
class GoldManager;
class SkillButton;
class SkillTreeUI;

class SkillTreeManager : public SingletonBehaviour<SkillTreeManager> {
public:
    // The store keeps names that already start with "save_", so the record's name
    // "save_skilltree_v2" goes in behind the store's own prefix. Earlier builds stored it
    // under the bare name; the first read moves it.
    static constexpr MyGame::SaveKey<std::string_view> SaveKey{"save_save_skilltree_v2", "", MyGame::SaveScope::Slot,
                                                               "save_skilltree_v2"};
    static constexpr std::string_view SaveFileName = "skillTreeSave.json";
    static constexpr int StartingPoints = 10;
    static constexpr float AutoCastBaseCooldown = 5.0f;

    // Receivers that live in rooms not built yet, or above this floor. Each is filled by its
    // owner's scene part; an empty one is skipped.
    struct ReceiverHooks {
        // offline earnings
        std::function<void()> resetMaxOfflineTime;
        std::function<void(float)> increaseMaxOfflineTime;
        // spells and auto-cast
        std::function<void()> updateAutoCastStatus;
        std::function<int()> baseChainLightningAmount;       // set only while a spell manager exists
        std::function<int()> totalChainLightningExtraChains;
        // flask buffs
        std::function<void(float)> setFlaskBuffDurationBonus;
    };
    static inline ReceiverHooks Hooks;

    // Raised at the end of every recalculation and once more after every purchase.
    engine::Event<> OnSkillTreeUpdated;

    // --- catalogue and state ---
    std::vector<PassiveSkill*> allSkills;
    std::vector<UnlockedSkill> unlockedSkills;
    // Stored unlocked entries that do not read or name a node the tree lacks, as stored (JSON text):
    // every save writes them back after the live ones.
    std::vector<std::string> keptUnlockedEntries;
    int availablePoints = StartingPoints;
    std::string skillTreeVersion = "v1.0";
    std::string saveFilePath;
    int columnCount = 5;
    bool isEditMode = false;
    std::vector<engine::Ref<SkillButton>> skillButtons;
    std::string enemyHastePacifySkillName = "Haste & Pacify";
    float enemySpeedPerPoint = 0.01f;
    float enemyDamageDownPerPoint = 0.005f;

    // --- effect totals, read by other rooms between recalculations ---
    float chainLightningTriggerProbability = 0.1f;  // until the first recalculation
    bool isAutoCastUnlocked = true;
    float autoCastCooldown = AutoCastBaseCooldown;
    float burnChance = 0.0f;
    float totalBossDamageBonusFromSkillTree = 0.0f;
    int thornsCooldownReductionSeconds = 0;
    bool hasThornsPassive = false;
    float totalBossDamageReductionFromSkillTree = 0.0f;
    bool isManualTargetingUnlocked = true;
    float flaskBuffDurationBonus = 0.0f;
    int targetHopDepth = 0;
    float markedTargetASBonus = 0.0f;
    int fireTrapAdditionalCharges = 0;
    int boomerangAdditionalBounces = 0;
    int chainLightningAdditionalChains = 0;

    // --- wired references ---
    engine::Ref<EssenceText> essenceText;
    engine::Ref<GoldManager> goldManager;
    engine::Ref<SkillTreeUI> skillTreeUI;

    // --- guide pointer to the first node ---
    engine::Ref<engine::GameObject> unlockTargetingPointerPrefab;
    std::string unlockTargetingPointerSkillName = "Unlock Targeting";
    std::string unlockTargetingPointerSeenKey = "HasSeenUnlockTargetingSkillPointer";
    engine::Vector2 unlockTargetingPointerOffset{0, 90};
    int unlockTargetingPointerDirection = 1;  // GuidePointer direction: Down
    // Without a template of its own the tree borrows the bottom bar's hand.
    engine::Ref<engine::GameObject> unlockTargetingPointerInstance;
    bool resetUnlockTargetingPointerSeenOnStart = false;  // developer switch

    // --- purchase and look-ups ---
    bool CanUnlockOrUpgrade(const PassiveSkill* skill) const;
    bool UnlockOrUpgradeSkill(PassiveSkill* skill);
    int GetSkillPoints(std::string_view skillName) const;
    // The goblin gold factor before the gold holder's cap: 1 without a tree or the node.
    // GoldManager::goblinGoldFactor, filled by the "SkillTree" scene part.
    static float GoblinGoldFactor();
    PassiveSkill* FindSkillByName(std::string_view targetName) const;
    bool IsSkillUnlocked(const PassiveSkill* skill) const;
    // The level of the node's first entry, 0 when it has none.
    int GetSkillLevel(const PassiveSkill* skill) const;
    void EnsureSkillUnlockedAtLevel(PassiveSkill* skill, int level);
    void ApplyEternalSkillOverrides();
    void ResetSkillTree();
    int CalculateResetRefundEssences() const;
    void ResetForPrestige();
    float GetTotalMaxOfflineTimeBonusHours() const;
    void EnsureSkillRegistry();

    float BossDamageBonus() const { return totalBossDamageBonusFromSkillTree; }
    bool IsManualTargetingUnlocked() const { return isManualTargetingUnlocked; }
    float FlaskBuffDurationBonus() const { return flaskBuffDurationBonus; }
    int TargetHopDepth() const { return targetHopDepth; }
    float MarkedTargetASBonus() const { return markedTargetASBonus; }
    int FireTrapAdditionalCharges() const { return fireTrapAdditionalCharges; }
    int BoomerangAdditionalBounces() const { return boomerangAdditionalBounces; }
    int ChainLightningAdditionalChains() const { return chainLightningAdditionalChains; }
    int ColumnCount() const { return columnCount; }

    // --- effect push ---
    void RecalculateAllSkillEffects();
    double ApplySkillEffects(const PassiveSkill* skill, float& crit, float& fireRate, double& health,
                             float& armorReduction, float& armorPenetration, float& abilityHaste, float& accuracy,
                             int& flatArmor);
    void ApplyEnemyHasteAndPacify();
    static float CalculateAutoCastCooldownSeconds(int level, float reductionPerLevel);

    // --- save ---
    void SaveSkillTree();
    void LoadSkillTree();
    bool ClampUnlockedSkillLevelsToCurrentMax(bool refundExcess);

    // --- tree view ---
    void RefreshRuntimeSkillTree();
    void ToggleEditMode();
    void UpdateSkillOrderFromUI();
    void RegisterSkillButton(SkillButton* button);
    void RefreshAllSkillButtons();
    void NotifySkillPreviewOpened(const PassiveSkill* skill);

    // --- guide pointer ---
    void UpdateUnlockTargetingGuidePointer();
    bool ShouldShowUnlockTargetingGuidePointer();
    bool TryGetUnlockTargetingPointerAnchor(engine::RectTransform*& anchor, PassiveSkill*& skill) const;
    void TryShowUnlockTargetingGuidePointer();
    void HideUnlockTargetingGuidePointer();
    void InitializeUnlockTargetingPointerState();
    void SetUnlockTargetingPointerSeen();
    bool MatchesUnlockTargetingPointerSkill(const PassiveSkill* skill) const;
    engine::GameObject* ResolveUnlockTargetingPointerPrefab() const;
    bool IsUnlockTargetingPointerSeen() const { return unlockTargetingPointerSeen; }

    // True once the first load after the scene load has run.
    bool HasLoaded() const { return hasLoaded_; }

    void Awake() override;
    void OnEnable() override;
    void Start() override;
    void Update() override;
    void OnDisable() override;
    void OnDestroy() override;

private:
    engine::Routine StartupRoutine();
    engine::Routine ReloadAfterCloudSnapshot();
    EssenceText* Essence() const;
    UnlockedSkill* FindEntry(const PassiveSkill* skill);
    const UnlockedSkill* FindEntry(const PassiveSkill* skill) const;

    bool unlockTargetingPointerStateInitialized = false;
    bool unlockTargetingPointerSeen = false;
    bool hasLoaded_ = false;
    engine::Subscription essenceSub_;
    engine::Subscription goldSub_;  // the goblin gold follows the tree
    engine::Subscription cloudSub_;
};
