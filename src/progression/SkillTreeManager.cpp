/*
 * Keeps the list of unlocked nodes and their levels, sells upgrades for essence and points,
 * answers look-ups and resets the tree. Awake fills the node list, and the start routine waits for
 * the cloud snapshot before it loads the save; a later snapshot loads it again one frame on. A
 * purchase or reset changes unlockedSkills and availablePoints first, then recalculates the
 * effects, saves and refreshes the buttons, so that what is pushed and stored is the new state. A
 * node without an entry in unlockedSkills counts as level 0.
 */
#include "progression/SkillTreeManager.h"
#include "app/data/TextTrim.h"
#include "state/RunRequests.h"

#include <algorithm>
#include <cctype>

#include "app/audio/DualVolumeControl.h"
#include "app/save/SaveSlotManager.h"
#include "economy/EssenceText.h"
#include "economy/GoldManager.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/data/Files.h"
#include "progression/SkillTreeCatalog.h"
#include "services/CloudPrefsBridge.h"

namespace {
// Hooks is static and outlives a single manager, so callbacks put in it stay until something
// clears them. This empties them all in one assignment.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SkillTreeManager.Reset", [] {
    SkillTreeManager::Hooks = {};
});

using MyGame::text::IsBlank;

bool InEternalSlot() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

}  // namespace

// The "Goblins Greed" node raises goblin gold by its effect value per point (the gold caps it).
float SkillTreeManager::GoblinGoldFactor() {
    const SkillTreeManager* tree = SkillTreeManager::Instance;
    if (!tree) return 1.0f;
    const PassiveSkill* node = nullptr;
    for (const PassiveSkill* s : tree->allSkills)
        if (s && s->skillName == "Goblins Greed") {
            node = s;
            break;
        }
    // A missing node, a node without this effect and a value of zero or less all leave the factor
    // at 1.
    const SkillEffect* effect = node ? node->FindEffect(EffectType::IncreaseGoblinGoldReward) : nullptr;
    if (!effect || effect->value <= 0) return 1.0f;
    // Linear in the level: a value of 0.1 at 3 points gives 1 + 0.1 * 3 = 1.3.
    return 1.0f + effect->value * static_cast<float>(tree->GetSkillPoints("Goblins Greed"));
}

// --- lifecycle -------------------------------------------------------------------------

void SkillTreeManager::Awake() {
    // When the claim fails nothing below runs, so this object makes no gold subscription and fills
    // no node list.
    if (!ClaimInstance()) return;
    if (!goldManager) goldManager = GoldManager::Instance;
    // Each recalculation raises this event, so goblin gold follows purchases, resets and loads
    // without those methods calling the gold holder. The instance is looked up at call time
    // because it may appear later or be gone.
    goldSub_ = OnSkillTreeUpdated.Subscribe([] {
        if (GoldManager::Instance) GoldManager::Instance->UpdateGoblinGoldMultiplier();
    });
    if (GoldManager::Instance) GoldManager::Instance->UpdateGoblinGoldMultiplier();
    if (std::optional<std::string> path = engine::DataFolder::Path(SaveFileName)) saveFilePath = *path;
    // The nodes must be listed before the save is loaded: the load finds stored entries by
    // searching allSkills, and sets aside those it cannot match.
    EnsureSkillRegistry();
    isManualTargetingUnlocked = true;
}

void SkillTreeManager::OnEnable() {
    // Dropped first, so no subscription from an earlier enable remains when there is no bridge
    // now.
    cloudSub_.Reset();
    if (CloudPrefsBridge* bridge = CloudPrefsBridge::Instance)
        cloudSub_ = bridge->CloudSnapshotApplied().Subscribe([this] { StartRoutine(ReloadAfterCloudSnapshot()); });
}

void SkillTreeManager::Start() {
    if (Instance != this) return;
    StartRoutine(StartupRoutine());
}

engine::Routine SkillTreeManager::StartupRoutine() {
    if (EssenceText* essence = Essence())
        essenceSub_ = essence->OnEssenceChanged.Subscribe([this] { RefreshAllSkillButtons(); });
    InitializeUnlockTargetingPointerState();
    // The load has to come after the snapshot. It can pay essence back and write the record, which
    // would then rest on data the cloud is about to replace. The task's result is not looked at:
    // the tree loads either way.
    engine::Task<bool> snapshot = CloudPrefsBridge::WhenSnapshotApplied();
    if (!snapshot.IsCompleted()) co_await snapshot;
    LoadSkillTree();
    UpdateUnlockTargetingGuidePointer();
}

engine::Routine SkillTreeManager::ReloadAfterCloudSnapshot() {
    // Waiting a frame keeps the load out of the event's own callback, so it does not depend on the
    // order in which subscribers are called.
    co_await engine::NextFrame{};
    LoadSkillTree();
    RefreshAllSkillButtons();
    UpdateUnlockTargetingGuidePointer();
}

void SkillTreeManager::Update() {
    // Its pointer is only drawn; the seen mark is set by the player's opening, not here.
    if (!engine::Engine::headlessStep()) UpdateUnlockTargetingGuidePointer();
}

void SkillTreeManager::OnDisable() {
    // OnEnable makes this subscription again. The essence and gold ones stay until OnDestroy, so a
    // disabled tree still follows them.
    cloudSub_.Reset();
    HideUnlockTargetingGuidePointer();
}

void SkillTreeManager::OnDestroy() {
    essenceSub_.Reset();
    goldSub_.Reset();
    cloudSub_.Reset();
    HideUnlockTargetingGuidePointer();
    ReleaseInstance();
}

EssenceText* SkillTreeManager::Essence() const {
    if (essenceText) return essenceText.get();
    return EssenceText::Instance;
}

// --- catalogue and look-ups -------------------------------------------------------------

void SkillTreeManager::EnsureSkillRegistry() {
    // Adds just the nodes not yet listed, at the end, so repeated calls make no duplicates and
    // keep an order restored from the save.
    for (PassiveSkill* node : SkillTreeCatalog::All())
        if (node && std::find(allSkills.begin(), allSkills.end(), node) == allSkills.end()) allSkills.push_back(node);
}

// The result points into the vector: adding to or clearing unlockedSkills can leave it dangling,
// so use it before such a change.
UnlockedSkill* SkillTreeManager::FindEntry(const PassiveSkill* skill) {
    for (UnlockedSkill& u : unlockedSkills)
        if (u.skill == skill) return &u;
    return nullptr;
}

const UnlockedSkill* SkillTreeManager::FindEntry(const PassiveSkill* skill) const {
    for (const UnlockedSkill& u : unlockedSkills)
        if (u.skill == skill) return &u;
    return nullptr;
}

int SkillTreeManager::GetSkillLevel(const PassiveSkill* skill) const {
    const UnlockedSkill* u = skill ? FindEntry(skill) : nullptr;
    return u ? u->level : 0;
}

bool SkillTreeManager::IsSkillUnlocked(const PassiveSkill* skill) const { return GetSkillLevel(skill) > 0; }

int SkillTreeManager::GetSkillPoints(std::string_view skillName) const {
    if (IsBlank(skillName)) return 0;
    // Compares the display name alone; unlike FindSkillByName, an asset name does not match here.
    for (const UnlockedSkill& u : unlockedSkills)
        if (u.skill && u.skill->skillName == skillName) return u.level;
    return 0;
}

PassiveSkill* SkillTreeManager::FindSkillByName(std::string_view targetName) const {
    if (IsBlank(targetName)) return nullptr;
    for (PassiveSkill* s : allSkills)
        if (s && (s->skillName == targetName || s->assetName == targetName)) return s;
    return nullptr;
}

float SkillTreeManager::GetTotalMaxOfflineTimeBonusHours() const {
    float total = 0;
    for (const UnlockedSkill& u : unlockedSkills) {
        if (!u.skill) continue;
        for (const SkillEffect& e : u.skill->effects)
            if (e.effectType == EffectType::IncreaseMaxOfflineTime) total += e.value * static_cast<float>(u.level);
    }
    return std::max(0.0f, total);
}

// --- purchase ---------------------------------------------------------------------------

bool SkillTreeManager::CanUnlockOrUpgrade(const PassiveSkill* skill) const {
    if (!skill) return false;
    // Without an essence holder nothing can be paid for.
    EssenceText* essence = Essence();
    if (!essence || essence->essenceCount < skill->essenceCost) return false;
    // One prerequisite at its maximum level is enough. With A at 5 of 5 and B not unlocked the
    // check passes; with A at 4 of 5 it fails.
    if (!skill->prerequisites.empty()) {
        bool any = false;
        for (const PassiveSkill* p : skill->prerequisites) {
            const UnlockedSkill* u = p ? FindEntry(p) : nullptr;
            if (u && u->level >= p->maxLevel) {
                any = true;
                break;
            }
        }
        if (!any) return false;
    }
    if (const UnlockedSkill* own = FindEntry(skill); own && own->level >= skill->maxLevel) return false;
    return availablePoints >= skill->requiredPoints;
}

bool SkillTreeManager::UnlockOrUpgradeSkill(PassiveSkill* skill) {
    // This check also covers the payment below: it fails for a null skill and without an essence
    // holder, so Essence() can be used there untested.
    if (!CanUnlockOrUpgrade(skill)) return false;
    if (UnlockedSkill* u = FindEntry(skill)) ++u->level;
    else unlockedSkills.push_back({skill, 1});
    Essence()->DeductEssences(skill->essenceCost);
    availablePoints -= skill->requiredPoints;
    RecalculateAllSkillEffects();
    SaveSkillTree();
    RefreshAllSkillButtons();
    // The recalculation has already raised this once; this raise comes after the save and the
    // button refresh.
    OnSkillTreeUpdated.Raise();
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlaySkillTreeUpgradeSound();
    return true;
}

void SkillTreeManager::EnsureSkillUnlockedAtLevel(PassiveSkill* skill, int level) {
    if (!skill) return;
    // Levels are only ever raised here: an entry at 3 with a target of 1 stays at 3, and a
    // requested 0 counts as 1.
    int target = std::max(level, 1);
    if (UnlockedSkill* u = FindEntry(skill)) u->level = std::max(u->level, target);
    else unlockedSkills.push_back({skill, target});
}

void SkillTreeManager::ApplyEternalSkillOverrides() {
    if (!InEternalSlot()) return;
    EnsureSkillRegistry();
    if (PassiveSkill* targeting = FindSkillByName("Unlock Targeting")) EnsureSkillUnlockedAtLevel(targeting, 1);
    if (PassiveSkill* flow = FindSkillByName("Eternal Flow")) EnsureSkillUnlockedAtLevel(flow, std::max(flow->maxLevel, 1));
}

// --- resets -----------------------------------------------------------------------------

int SkillTreeManager::CalculateResetRefundEssences() const {
    // Every entry at cost x level, the eternal slot's free nodes as well.
    long long refund = 0;
    // A node costing 20 at level 3 adds 60. The sum is 64 bits wide so that large trees do not
    // overflow before the clamp to int.
    for (const UnlockedSkill& u : unlockedSkills)
        if (u.skill && u.level > 0) refund += static_cast<long long>(u.skill->essenceCost) * u.level;
    return static_cast<int>(std::clamp<long long>(refund, 0, INT32_MAX));
}

void SkillTreeManager::ResetSkillTree() {
    // Must be worked out before the list is cleared, or the refund would be 0.
    int refund = CalculateResetRefundEssences();
    if (EssenceText* essence = Essence()) essence->IncreaseValue(refund);
    if (RunRequests* run = RunRequests::Current()) run->ResetBossTimerVariables();
    unlockedSkills.clear();
    availablePoints = StartingPoints;
    RecalculateAllSkillEffects();
    SaveSkillTree();
    RefreshAllSkillButtons();
}

// Unlike ResetSkillTree, this gives no essence back.
void SkillTreeManager::ResetForPrestige() {
    unlockedSkills.clear();
    availablePoints = StartingPoints;
    RecalculateAllSkillEffects();
    SaveSkillTree();
    RefreshAllSkillButtons();
}
