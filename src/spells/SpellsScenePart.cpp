// The spells in the game scene: the manager (kept across scene loads) with the catalogue
// and the draw tables of spells.json, and the spell screen on the bottom bar's spells tab
// with the combat row's slots.
#include <optional>

#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/PingSignal.h"
#include "armory/LevelManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/Slider.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/Toggle.h"
#include "progression/SkillTreeManager.h"
#include "spells/AutoCastManager.h"
#include "spells/SpellArmoryManager.h"
#include "spells/SpellCatalog.h"
#include "spells/SpellManagerBody.h"
#include "spells/SpellScreen.h"
#include "spells/SpellUIManager.h"

namespace {

// Read once per process: the catalogue's assets outlive every scene load with the manager.
std::optional<SpellCatalog::Catalogue> loaded;
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SpellsScenePart.Reset",
                              [] { loaded.reset(); });

// Loads on first use, so whichever scene part asks first pays for the read and later calls get the
// same object. The reference points into `loaded` and ends with the next reset.
const SpellCatalog::Catalogue& Catalogue() {
    if (!loaded) loaded = SpellCatalog::Read(MyGame::DataFile("spells.json"));
    return *loaded;
}

// The Has check makes repeated calls harmless: the two generated tones are registered under the
// name once. It has to run before the Get of the same name below.
void RegisterDrawSound() {
    if (engine::AudioClips::Has("SpellDrawSound")) return;
    engine::AudioClips::RegisterGenerated("SpellDrawSound", {{engine::Waveform::Triangle, 520, 880, 0, 0.12f, 0.35f},
                                                             {engine::Waveform::Sine, 1040, 1320, 0.05f, 0.12f, 0.2f}});
}

// Builds the manager only when none is running. On a later scene load the early return keeps the
// existing one, with its tuning and sound as they were first set.
MyGame::ScenePart spells("TD", 23, "Spells", [](engine::Scene&) {
    if (SpellManagerBody::Running()) return;  // the one from an earlier load lives on
    const SpellCatalog::Catalogue& catalogue = Catalogue();
    auto* go = engine::GameObject::Create("SpellManager");
    // The object stays inactive until tuning and draw sound are in place, so whatever starts on
    // activation finds both already set.
    go->SetActive(false);
    auto* manager = go->AddComponent<SpellManagerBody>();
    SpellTuning tuning;
    tuning.spells = catalogue.spells;
    tuning.spawnConfigurations = catalogue.spawnConfigurations;
    tuning.checkInterval = catalogue.checkInterval;
    tuning.checkAreaSize = {catalogue.checkAreaWidth, catalogue.checkAreaHeight};
    manager->SetTuning(tuning);
    RegisterDrawSound();
    manager->drawShow.SetSound(engine::AudioClips::Get("SpellDrawSound"));
    go->SetActive(true);
});

// Unlike the manager, the screen is built anew on each load, then tied to the manager that may
// have come from an earlier scene. Without a running manager, a bar or its spell panel content,
// nothing is built or bound.
MyGame::ScenePart spellScreen("TD", 72, "SpellScreen", [](engine::Scene&) {
    SpellManagerBody* manager = SpellManagerBody::Running();
    if (!manager) return;
    const SpellCatalog::Catalogue& catalogue = Catalogue();
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    engine::RectTransform* frame = bar ? bar->MainPanelContent(bar->spellArmoryPanelIndex) : nullptr;
    if (!frame) return;
    SpellScreen::Views views = SpellScreen::Build(&frame->transform(), manager, catalogue);
    bar->SetMainPanel(bar->spellArmoryPanelIndex, views.root);
    bar->armorySpellPanel = views.armorySlotRow;

    // The combat row under the field shows the same slots.
    if (engine::GameObject* row = bar->spellPanel.get()) {
        views.combatSlots =
            SpellScreen::BuildSlotRow(&row->transform(), manager, 84, false, catalogue.slotRequiredWorlds, &views.combatSlotHolders);
        for (SpellUIManager* slot : views.combatSlots) {
            // The bar's callback holds a Ref instead of the raw pointer and tests it, so a slot
            // that no longer exists counts as not unlocked.
            engine::Ref<SpellUIManager> ref = slot;
            bar->slotUIs.push_back({slot->gameObject(), [ref] {
                                        const SpellUIManager* s = ref.get();
                                        return s && s->IsSlotUnlocked();
                                    }});
        }
    }
    // The hooks ask for the running manager at each call instead of capturing this one; with none
    // running the answer is false.
    bar->hooks.isSelectingSpellForSlot = [] { return SpellManagerBody::Running() && SpellManagerBody::Running()->IsSelectingSpellForSlot(); };
    bar->hooks.isSelectingSlot = [] { return SpellManagerBody::Running() && SpellManagerBody::Running()->IsSelectingSlot(); };
    // Switches all the slots found under the given row together: true makes them equip targets in
    // the armory, false makes them cast in combat. A null row is ignored.
    bar->hooks.setSlotInteractionMode = [](engine::GameObject* row, bool armoryEquip) {
        if (!row) return;
        for (SpellUIManager* s : row->GetComponentsInChildren<SpellUIManager>(true)) {
            s->SetInteractionMode(armoryEquip ? SpellUIManager::SlotInteractionMode::ArmoryEquip
                                              : SpellUIManager::SlotInteractionMode::CombatCast);
        }
    };
    engine::Ref<ButtonHighlightManager> barRef = bar;
    // The manager can outlive this scene, so the subscription is kept in the armory's
    // sceneBindings and the callback reaches the bar through a Ref, doing nothing once the bar is
    // gone.
    views.armory->sceneBindings += manager->EquipSelectionChanged().Subscribe([barRef] {
        if (auto* b = barRef.get()) b->RefreshArmorySelectionHint();
    });
    views.armory->shardsLabel = views.shardsText;

    // The spells tab's ping: something to upgrade or equip.
    if (bar->spellArmoryPanelIndex < static_cast<int>(bar->mainToggles.size()))
        if (engine::Toggle* tab = bar->mainToggles[static_cast<size_t>(bar->spellArmoryPanelIndex)].get()) {
            // Reached only when the toggle list is long enough for the panel index and that entry
            // is set; otherwise no ping is built here.
            views.armory->spellArmoryPingFx = PingSignal::Build(&tab->transform(), 30);
        }

    // UpdateUI comes after the three assignments so that it works on this scene's labels and
    // slider, not on those of an earlier one.
    if (LevelManager* levels = LevelManager::Instance) {
        levels->spellLevelText = views.levelText;
        levels->spellProgressText = views.levelProgressText;
        levels->spellLevelSlider = views.levelSlider;
        levels->UpdateUI();
    }

    // One list for both rows, armory slots first and combat slots after them: with 3 and 3,
    // entries 0 to 2 are the armory's and 3 to 5 the combat row's.
    std::vector<SpellUIManager*> slotViews = views.armorySlots;
    slotViews.insert(slotViews.end(), views.combatSlots.begin(), views.combatSlots.end());
    manager->screen.SetSlotViews(slotViews);
    // The manager gets this scene's slot views first and is bound only then, so the binding does
    // not run with the views of a previous scene.
    manager->BindScene();
    // The auto-cast control goes beside the combat row, under the row's parent, so a missing row
    // or one without a parent gets none.
    if (engine::GameObject* row = bar->spellPanel.get(); row && row->transform().parent()) {
        AutoCastManager* autoCast = SpellScreen::BuildAutoCast(row->transform().parent(), manager, views.combatSlots);
        autoCast->skillTreeManager = SkillTreeManager::Instance;
        autoCast->bossSpawnAutoCastDelay = catalogue.bossSpawnAutoCastDelay;
        // The game's one auto-cast toggle is bound directly: no scan of the world on the refresh timer.
        engine::Ref<AutoCastManager> ref = autoCast;
        // The hook is static and outlasts the scene. Each load overwrites it, and the Ref turns a
        // call after the control is destroyed into a no-op.
        SkillTreeManager::Hooks.updateAutoCastStatus = [ref] {
            if (AutoCastManager* a = ref.get()) a->UpdateAutoCastStatus();
        };
        // Run once by hand after the skill tree and the boss delay are set, so the first status
        // does not wait for the hook to fire.
        autoCast->UpdateAutoCastStatus();
    }
});

}  // namespace
