// The eternal wave's objects in the game scene: the stats holder, the mode's manager, the
// session's designer settings (data/eternal.json) and the HUD's event button.
#include <algorithm>

#include "app/boot/SceneParts.h"
#include "app/ui/ConfirmationPanel.h"
#include "armory/ArmorManager.h"
#include "armory/BowManager.h"
#include "armory/LevelManager.h"
#include "cards/SoulArmoryManager.h"
#include "economy/CurrencyManager.h"
#include "economy/DragonEssenceManager.h"
#include "economy/EssenceText.h"
#include "economy/GoldManager.h"
#include "economy/RewardedAdsButton.h"
#include "flask/FlaskBuff.h"
#include "flask/FlaskManager.h"
#include "flask/SoulBank.h"
#include "pets/PetManager.h"
#include "progression/SkillTreeManager.h"
#include "progression/UpgradeManager.h"
#include "rewards/EventManager.h"
#include "rewards/LootBoxManager.h"
#include "rewards/RewardPanelUi.h"
#include "rewards/SandglassManager.h"
#include "rewards/offline/OfflineEarningsManager.h"
#include "rewards/ranks/RankManager.h"
#include "spells/SpellManager.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/GameObject.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalStatsManager.h"
#include "eternal/EternalWaveSettings.h"
#include "eternal/PrestigeManager.h"

namespace {
// Every gold reward takes the run modifiers' share: wired before the gold holder is built.
MyGame::ScenePart eternalGoldShare("TD", 19, "EternalGoldShare", [](engine::Scene&) {
    // This stores the function itself, not its result, so the multiplier is worked out at each
    // call and follows the modifier chosen by then.
    GoldManager::goldRewardMultiplier = &EternalRunModifierService::GetGoldRewardMultiplier;
});

MyGame::ScenePart eternalStats("TD", 24, "EternalStats", [](engine::Scene&) {
    engine::GameObject::Create("EternalStatsManager")->AddComponent<EternalStatsManager>();
});
}  // namespace

namespace {
MyGame::ScenePart prestige("TD", 24, "Prestige", [](engine::Scene&) {
    // Creates the manager only when none is alive, so a later load keeps the one instance and its
    // state. Without the clear, features added by an earlier scene would stay listed beside the
    // new ones.
    if (!PrestigeManager::Instance) engine::GameObject::Create("PrestigeManager")->AddComponent<PrestigeManager>();
    // The kept manager gathers this scene's unlockable features afresh (the screens add theirs).
    else PrestigeManager::Instance->unlockableFeatures.clear();
});
}  // namespace

namespace {
MyGame::ScenePart settings("TD", 24, "EternalWaveSettings", [](engine::Scene&) {
    const MyGame::DataFile data("eternal.json");
    engine::GameObject* holder = engine::GameObject::Create("EternalWaveSettings");
    // Inactive while the fields are set: the settings reach the session when it wakes.
    holder->SetActive(false);
    auto* s = holder->AddComponent<EternalWaveSettings>();
    using Table = MyGame::TuningTable<EternalWaveSettings>;
    // Static, so the table is built once and reused at later loads. Attempts are bounded to 1 to
    // 100000, and the duration, in hours, to one minute (1/60) up to one week (24 * 7 = 168). The
    // editor switch is a bool and takes no bounds.
    static const Table table{
        Table::Field("attemptsPerDay", &EternalWaveSettings::attemptsPerDay, 1, 100000),
        Table::Field("durationHours", &EternalWaveSettings::sessionDurationHours, 1.0 / 60.0, 24.0 * 7.0),
        Table::Field("disableScheduleInEditor", &EternalWaveSettings::disableScheduleInEditor),
    };
    MyGame::ApplyTuning(data, table, *s, "session.");
    // Must stay after ApplyTuning: waking the holder earlier would hand the session the built-in
    // defaults instead of the values from the data file.
    holder->SetActive(true);
});
}  // namespace

// The shared dialog and the managers' parts of a slot move (the panel and the HUD's event
// button: EternalPanelScenePart.cpp).
// The manager outlives the scene: its scene references are bound again at every load.
namespace {
// The pets as they stood when capturePetSlots ran. The list lives outside the steps because one
// step fills it and a later one, storePetSlots, writes it.
std::vector<PetSlotStateData> capturedPetSlots;
// The eternal slot's own pets, filled as a side effect of eternalPetSlotsMeaningful and read by
// storePetSlots.
std::vector<PetSlotStateData> eternalPetSlots;

// Pairs a name with an action that resets one manager. The action looks up T::Instance when it
// runs, not when it is wired, so it reaches the manager alive at that moment and does nothing when
// there is none.
template <class T>
std::pair<std::string, std::function<void()>> Reset(const char* name) {
    return {name, [] {
                if (T* m = T::Instance) m->ResetForPrestige();
            }};
}

// Hands PrestigeManager the work on other managers as a set of callbacks. Assigning {} first drops
// whatever an earlier load had wired, so a step not filled below ends up empty rather than stale.
void FillSlotMoveSteps() {
    PrestigeManager::SlotMoveSteps& s = PrestigeManager::slotMoveSteps;
    s = {};
    s.persistFlaskBuffs = [] {
        if (FlaskBuff* buffs = FlaskBuff::Instance) buffs->ForcePersistCurrentState();
    };
    s.saveCardLoadouts = [] {
        if (SoulArmoryManager* armory = SoulArmoryManager::Instance) armory->SaveAllCardLoadouts();
    };
    // The old list is cleared even when there is no PetManager, so a capture from an earlier move
    // cannot be stored again.
    s.capturePetSlots = [] {
        capturedPetSlots.clear();
        if (PetManager* pets = PetManager::Instance) {
            pets->SaveInventory();
            capturedPetSlots = pets->CaptureSlotStateSnapshot();
        }
    };
    // Answers whether the eternal slot holds a pet set-up worth keeping, and leaves the loaded
    // list behind for storePetSlots. A failed load counts as no.
    s.eternalPetSlotsMeaningful = [] {
        eternalPetSlots.clear();
        PetManager* pets = PetManager::Instance;
        if (!pets || !pets->TryLoadSlotStateSnapshotForSlot(SaveSlot::Eternal, eternalPetSlots)) return false;
        // One slot is enough: a locked slot that names a pet gives true, while three locked slots
        // without names, or an empty list, give false.
        return std::any_of(eternalPetSlots.begin(), eternalPetSlots.end(), [](const PetSlotStateData& d) {
            return d.isUnlocked || !d.equippedPetName.empty();
        });
    };
    // True writes back the eternal slot's own pets, false carries over the captured ones. The step
    // that fills the chosen list must have run before, or an empty or outdated list is stored.
    s.storePetSlots = [](bool keepEternalOwn) {
        if (!PetManager::Instance) return;
        PetManager::SaveSlotStateSnapshotForActiveSlot(keepEternalOwn ? eternalPetSlots : capturedPetSlots);
    };
    s.stampOfflineTime = [] { OfflineEarningsManager::StampCurrentSlotForSwitch(); };
    s.stashNormalSoulTotal = [] { SoulBank::CaptureNormalTotalBeforeEternalWave(); };
    s.restoreNormalSoulTotal = [] { SoulBank::RestoreNormalTotalAfterEternalWave(); };
    s.addLegendariesToCodex = [] {
        if (SoulArmoryManager* armory = SoulArmoryManager::Instance) armory->AddAllLegendariesToCodex();
    };
    // The name is plain text beside the type argument, so the two must be kept in step by hand
    // when an entry is added or changed.
    s.managerResets = {Reset<SpellManager>("SpellManager"),   Reset<ArmorManager>("ArmorManager"),
                       Reset<BowManager>("BowManager"),       Reset<LevelManager>("LevelManager"),
                       Reset<UpgradeManager>("UpgradeManager"), Reset<SoulArmoryManager>("SoulArmoryManager"),
                       Reset<SkillTreeManager>("SkillTreeManager"), Reset<CurrencyManager>("CurrencyManager"),
                       Reset<GoldManager>("GoldManager"),     Reset<RankManager>("RankManager"),
                       Reset<EssenceText>("EssenceText"),     Reset<FlaskBuff>("FlaskBuff"),
                       Reset<RewardedAdsButton>("RewardedAdsButton"), Reset<FlaskManager>("FlaskManager")};
    // The bank is reset through ResetSouls, not ResetForPrestige, so it cannot go through the
    // Reset template and has a step of its own.
    s.resetSouls = [] {
        if (SoulBank* bank = SoulBank::Instance) bank->ResetSouls();
    };
    s.lateResets = {Reset<EventManager>("EventManager"), Reset<DragonEssenceManager>("DragonEssenceManager"),
                    Reset<LootBoxManager>("LootBoxManager"), Reset<SandglassManager>("SandglassManager")};
}

// Needs the manager made by the "Prestige" part. Without one it returns early and leaves the steps
// as they were.
MyGame::ScenePart prestigeWiring("TD", 216, "PrestigeWiring", [](engine::Scene&) {
    PrestigeManager* manager = PrestigeManager::Instance;
    if (!manager) return;
    FillSlotMoveSteps();
    manager->confirmationPanel = engine::FindObjectOfType<ConfirmationPanel>(true);
});
}  // namespace
