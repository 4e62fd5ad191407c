#include "rewards/SandglassManager.h"

#include <algorithm>
#include <cmath>
#include <memory>

#include "app/save/PPAdapter.h"
#include "app/save/SaveSlotManager.h"
#include "app/time/TrustedTime.h"
#include "cards/Card.h"
#include "cards/Item.h"
#include "cards/SoulArmoryManager.h"
#include "engine/data/WallClock.h"
#include "state/RunView.h"

using MyGame::PPAdapter;

// --- slot guards and the day -----------------------------------------------------------------

bool SandglassManager::CanWriteActiveSaveSlot(std::string_view) const {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return false;
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

bool SandglassManager::EnsureActiveSaveSlotLoadedForWrite(std::string_view) {
    if (SaveSlotManager::AreWritesSuppressed() || SaveSlotManager::IsSlotTransitioning()) return false;
    if (loadedSaveSlot == SaveSlotManager::CurrentSlot()) return true;
    ReloadFromActiveSaveSlot();
    return loadedSaveSlot == SaveSlotManager::CurrentSlot();
}

void SandglassManager::ReloadFromActiveSaveSlot() {
    loadedSaveSlot = SaveSlotManager::CurrentSlot();
    DespawnActiveSandglasses();
    LoadSandglassData();
    SpawnAllSavedSandglasses();
    LoadDropState();
    RefreshDropDayState();
}

engine::DateTime SandglassManager::GetCurrentUtc() {
    engine::DateTime now;
    if (TrustedTime::TryGetSecureUtc(now, warnedMissingSecureTime, "SandglassManager", false)) return now;
    if (TrustedTime::TryGetUtcNow(now, false)) return now;
    return engine::WallClock::UtcNow();
}

engine::DateTime SandglassManager::NextReset(engine::DateTime stamp) const {
    const engine::DateTime boundary = stamp.Date() + engine::TimeSpan::FromHours(resetHourUtc) +
                                      engine::TimeSpan::FromMinutes(resetMinuteUtc);
    return stamp < boundary ? boundary : boundary + engine::TimeSpan::FromDays(1);
}

void SandglassManager::LoadDropState() {
    dropAttemptsToday = std::max(0, PPAdapter::GetInt(DropAttemptsPrefKey, 0));
    artifactDropsToday = std::max(0, PPAdapter::GetInt(DropCountPrefKey, 0));
    lastDropResetUtc = engine::DateTime::MinValue;
    const std::string text = PPAdapter::GetString(DropLastResetUtcPrefKey, "");
    if (text.find_first_not_of(" \t\r\n") == std::string::npos) return;
    if (auto parsed = engine::DateTime::ParseRoundTrip(text)) lastDropResetUtc = parsed->ToUniversalTime();
}

void SandglassManager::SaveDropState() {
    if (!CanWriteActiveSaveSlot("SaveDropState")) return;
    PPAdapter::SetInt(DropAttemptsPrefKey, std::max(0, dropAttemptsToday));
    PPAdapter::SetInt(DropCountPrefKey, std::max(0, artifactDropsToday));
    if (lastDropResetUtc != engine::DateTime::MinValue)
        PPAdapter::SetString(DropLastResetUtcPrefKey,
                             lastDropResetUtc.SpecifyKind(engine::DateTimeKind::Utc).ToRoundTripString());
    PPAdapter::Save();
}

void SandglassManager::RefreshDropDayState() {
    const engine::DateTime now = GetCurrentUtc();
    if (lastDropResetUtc != engine::DateTime::MinValue) {
        if (now < NextReset(lastDropResetUtc)) return;
        dropAttemptsToday = 0;
        artifactDropsToday = 0;
    }
    lastDropResetUtc = now;
    SaveDropState();
}

// --- what the armory holds -------------------------------------------------------------------

// The armory owns the counts; these forward so a missing armory reads as empty.
int SandglassManager::GetArtifactCardCountInInventory(const SoulArmoryManager* armory) {
    return armory ? armory->GetArtifactCardCountInInventory() : 0;
}

float SandglassManager::GetArtifactDropSaturationWeight(const SoulArmoryManager* armory, float premiumShare) {
    return armory ? armory->GetArtifactDropSaturationWeight(premiumShare) : 0;
}

bool SandglassManager::CanHoldAdditionalArtifactCard(const SoulArmoryManager* armory) const {
    if (artifactInventorySoftCap < 1) return true;
    return armory && GetArtifactCardCountInInventory(armory) < artifactInventorySoftCap;
}

// --- grants ------------------------------------------------------------------------------------

int SandglassManager::GetEffectiveDailyOverflowCap(int dailyCap) const {
    if (maxArtifactDropsPerDay < 1) return std::max(0, maxArtifactDropsPerDayWithOverflow);
    if (maxArtifactDropsPerDayWithOverflow > 0) return std::max(dailyCap, maxArtifactDropsPerDayWithOverflow);
    return dailyCap;
}

int SandglassManager::GetGrantableArtifactCardRewardAmountInternal(int requested) const {
    int n = std::min(std::max(1, requested), std::max(1, maxArtifactCardsPerRewardGrant));
    const int daily = std::max(0, maxArtifactDropsPerDay);
    if (maxArtifactDropsPerDay >= 1 && artifactDropsToday >= daily) return 0;
    const int cap = GetEffectiveDailyOverflowCap(daily);
    if (cap != 0) {
        const int remaining = cap - artifactDropsToday;
        if (remaining < 1) return 0;
        n = std::min(n, remaining);
    }
    if (artifactInventorySoftCap < 1) return n;
    const SoulArmoryManager* armory = SoulArmoryManager::Instance;
    if (!armory) return 0;
    return std::min(n, std::max(0, artifactInventorySoftCap - GetArtifactCardCountInInventory(armory)));
}

int SandglassManager::GetGrantableArtifactCardRewardAmount(int requestedCards) {
    if (!EnsureActiveSaveSlotLoadedForWrite("GetGrantableArtifactCardRewardAmount")) return 0;
    RefreshDropDayState();
    return GetGrantableArtifactCardRewardAmountInternal(requestedCards);
}

bool SandglassManager::CanGrantArtifactCardRewardDirect(int cardCount) {
    return GetGrantableArtifactCardRewardAmount(cardCount) > 0;
}

bool SandglassManager::TryGrantArtifactCardRewardDirect(int cardCount, int& grantedAmount) {
    grantedAmount = 0;
    if (!EnsureActiveSaveSlotLoadedForWrite("TryGrantArtifactCardRewardDirect")) return false;
    RefreshDropDayState();
    if (!SoulArmoryManager::Instance) return false;
    const int n = GetGrantableArtifactCardRewardAmountInternal(cardCount);
    if (n <= 0) return false;
    for (int i = 0; i < n; ++i) GrantArtifactCardToInventory();
    artifactDropsToday += n;
    SaveDropState();
    grantedAmount = n;
    return true;
}

std::shared_ptr<Item> SandglassManager::CreateArtifactRewardItem() const {
    auto card = std::make_shared<Item>(0, 0, 0.0f, 0.0f, 0.0f, artifactCardRarity, engine::BigDouble(0), CardType::Artifact, 1);
    card->name = artifactCardName.find_first_not_of(" \t\r\n") == std::string::npos ? "Artifact Card" : artifactCardName;
    card->isArtifactCard = true;
    card->isPremiumArtifact = false;
    card->soulPower = engine::BigDouble(0);
    card->artifactEffectType = artifactEffectType;
    card->artifactEffectValue = std::clamp(artifactEffectValue, 0.0f, 100.0f);
    card->statToUpgradeNext = StatType::None;
    card->statToUpgradeNextVariant = 0;
    const RunView* run = RunView::Current();
    card->dropWorldClvl = Card::ComputeClvlFromWorldNumber(run ? run->WorldNumber() : 0);
    return card;
}

bool SandglassManager::GrantArtifactCardToInventory() {
    SoulArmoryManager* armory = SoulArmoryManager::Instance;
    if (!armory || !CanHoldAdditionalArtifactCard(armory)) return false;
    armory->AddItemToInventory(CreateArtifactRewardItem(), true);
    armory->SaveAllCardLoadouts();
    return true;
}

// --- the drop chance -----------------------------------------------------------------------------

float SandglassManager::GetDailyCurveChanceForAttempt(int i) const {
    const float first = std::clamp(firstDropChance, 0.0f, 1.0f);
    const float floor = std::clamp(floorDropChance, 0.0f, 1.0f);
    const int last = dailyCurveSteps < 2 ? 0 : dailyCurveSteps - 1;
    if (i < 1) return first;
    if (i > last) return keepFloorAfterCurve ? floor : 0.0f;
    if (i == last) return floor;
    return std::clamp(first - chanceStepDown * static_cast<float>(i), floor, 1.0f);
}

float SandglassManager::GetChanceForAttempt(int attempt) const {
    if (GetGrantableArtifactCardRewardAmountInternal(1) <= 0) return 0;
    const float k = GetDailyCurveChanceForAttempt(attempt);
    if (k <= 0) return 0;
    const float w = GetArtifactDropSaturationWeight(SoulArmoryManager::Instance, premiumArtifactSaturationWeightMultiplier);
    float f = w > 0 ? std::pow(std::clamp(heldArtifactChanceMultiplierPerWeight, 0.0f, 1.0f), w) : 1.0f;
    f = std::clamp(f, 0.0f, 1.0f);
    float chance = k * f;
    const float minimum = std::min(minimumSaturatedDropChance, 1.0f);
    if (chance > 0 && minimumSaturatedDropChance >= 0 && minimum > 0) chance = std::max(chance, std::min(minimum, k));
    return std::clamp(chance, 0.0f, 1.0f);
}

// --- life cycle ------------------------------------------------------------------------------------

void SandglassManager::ResetForPrestige() {
    if (SaveSlotManager::CurrentSlot() != SaveSlot::Eternal) return;
    loadedSaveSlot = SaveSlot::Eternal;
    DespawnActiveSandglasses();
    sandglassDataList.clear();
    keptSandglassEntries.clear();
    PPAdapter::DeleteKey(PREF_SANDGLASS_DATA);
    PPAdapter::Save();
}

void SandglassManager::Awake() {
    if (!ClaimInstance()) {
        duplicate_ = true;
        return;
    }
    if (!gameObject()->transform().parent()) engine::DontDestroyOnLoad(gameObject());
    slotChanged_ = SaveSlotManager::SlotChanged().Subscribe([this](SaveSlot) { ReloadFromActiveSaveSlot(); });
    ReloadFromActiveSaveSlot();
}

void SandglassManager::OnDestroy() {
    if (duplicate_) return;
    slotChanged_ = {};
    ReleaseInstance();
}
