#include "eternal/PrestigeManager.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "eternal/EternalStatsManager.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

double PrestigeManager::GetSoulPowerMultiplier() {
    const EternalStatsManager* stats = EternalStatsManager::Instance;
    return 1.0 + (stats ? static_cast<double>(stats->GetStatValue("eternal_soul_power_income")) : 0.0);
}

int PrestigeManager::GetPrestigeButtonUnlockWorldNumberStatic() {
    PrestigeManager* live = Instance && Instance->IsAlive() ? Instance : nullptr;
    if (!live) return DefaultUnlockWorldNumber;
    return std::max(1, live->prestigeButtonUnlockWorldNumber);
}

bool PrestigeManager::IsPrestigeUnlockedStatic() {
    if (RunSaves::PrestigeSystemUnlocked.Get()) return true;
    const int world = RunView::Current() ? RunView::Current()->WorldNumber() : RunSaves::SavedWorldNumber();
    return world >= GetPrestigeButtonUnlockWorldNumberStatic();
}

std::string PrestigeManager::BuildEternalWaveRequirementLabel(int requiredWorld, bool multiline) {
    if (requiredWorld < 2) return "Unlocked automatically";
    const int stage = (requiredWorld - 2) / 10 + 1;
    const int wave = (requiredWorld - 2) % 10 + 1;
    return std::string(multiline ? "Complete Eternal\nWave " : "Complete Eternal Wave ") + std::to_string(stage) + "-" +
           std::to_string(wave);
}

void PrestigeManager::ApplyPetSlotUnlocks(int reachedWorld) {
    if (!unlockPetSlot) return;
    bool any = false;
    for (const UnlockablePetSlot& entry : unlockablePetSlots)
        if (entry.requiredMaxWorld <= reachedWorld && unlockPetSlot(entry.slotIndex)) any = true;
    if (any && savePetSlots) savePetSlots();
}

int PrestigeManager::MaxPrestigeReachedWorld() const {
    if (hasMaxWorld_ && maxWorldStamp_ == MyGame::PPAdapter::GlobalReadStamp()) return maxWorld_;
    maxWorld_ = std::max(1, MyGame::PPAdapter::GetInt("MaxPrestigeWorld", 0) + 1);
    // Taken after the read: its first time may store the key index.
    maxWorldStamp_ = MyGame::PPAdapter::GlobalReadStamp();
    hasMaxWorld_ = true;
    return maxWorld_;
}

void PrestigeManager::ApplyFeatureUnlocks() {
    const int reached = MaxPrestigeReachedWorld();
    for (const UnlockableFeature& f : unlockableFeatures) {
        const bool open = reached >= f.requiredMaxWorld;
        if (f.featureButton) f.featureButton->interactable = open;
        for (const auto& b : f.additionalButtons)
            if (b) b->interactable = open;
    }
}
