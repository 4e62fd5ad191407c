// The pets in the game scene: the manager over the catalogue of pets.json, the eternal
// wave's pet slot milestones, and the pet screen on the bar's summon frame.
#include <optional>

#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "app/ui/ButtonHighlightManager.h"
#include "app/ui/ConfirmationPanel.h"
#include "app/ui/PingSignal.h"
#include "armory/LevelManager.h"
#include "engine/audio/AudioClip.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"
#include "eternal/PrestigeManager.h"
#include "pets/PetCatalog.h"
#include "pets/PetManagerBody.h"
#include "pets/PetScreen.h"
#include "pets/PetDetailPanel.h"
#include "pets/PetScreenController.h"
#include "pets/PetSlotView.h"
#include "pets/PetStatRollPanel.h"
#include "rewards/MilestoneManager.h"
#include "spells/SpellManager.h"

namespace {

// Read once per process: the definitions are shared by every load of the scene.
std::optional<PetCatalog::Catalogue> loaded;
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PetsScenePart.Reset", [] { loaded.reset(); });

// The summon sound and the rising tones of a rare reveal: a soft two-step chirp.
std::shared_ptr<engine::AudioClip> DrawSound() {
    if (!engine::AudioClips::Has("PetDrawSound"))
        engine::AudioClips::RegisterGenerated("PetDrawSound", {{engine::Waveform::Sine, 600, 980, 0, 0.1f, 0.3f},
                                                               {engine::Waveform::Triangle, 1180, 1400, 0.06f, 0.1f, 0.18f}});
    return engine::AudioClips::Get("PetDrawSound");
}

MyGame::ScenePart pets("TD", 28, "Pets", [](engine::Scene&) {
    if (!loaded) {
        const MyGame::DataFile passives{std::string(PetCatalog::PassivesFileName)};
        loaded = PetCatalog::Read(MyGame::DataFile(std::string(PetCatalog::FileName)), &passives);
    }
    if (PrestigeManager* prestige = PrestigeManager::Instance; prestige && prestige->unlockablePetSlots.empty())
        prestige->unlockablePetSlots = loaded->slotUnlocks;
    auto* go = engine::GameObject::Create("PetManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<PetManagerBody>();
    PetTuning tuning;
    PetCatalog::Apply(tuning, *loaded);
    manager->SetTuning(tuning);
    manager->links.SetLevels(LevelManager::Instance);
    manager->links.SetSpells(SpellManager::Instance);
    manager->show.SetSound(DrawSound());
    // The milestone track counts every summon.
    manager->SetSummonCredit([](int n) {
        if (MilestoneManager::Instance) MilestoneManager::Instance->NotifyPetSpawned(n);
    });
    go->SetActive(true);
    // The eternal wave's best world opens equipment slots, in whichever manager is running.
    PrestigeManager::unlockPetSlot = [](int slot) { return PetManager::Instance && PetManagerBody::Running()->UnlockSlot(slot); };
    PrestigeManager::savePetSlots = [] {
        if (PetManager::Instance) PetManager::Instance->SaveInventory();
    };
    // Slots the best eternal world reached has earned (the world after the best one
    // defeated, as the eternal wave itself opens them).
    if (PrestigeManager* prestige = PrestigeManager::Instance)
        prestige->ApplyPetSlotUnlocks(prestige->MaxPrestigeReachedWorld());
});

// The pet screen's tunables ("screen" in pets.json); the code carries the same defaults.
void ApplyScreenData(PetScreenController& screen, const MyGame::DataFile& data) {
    screen.previewHeightRatio = data.Get("screen.previewHeightRatio", screen.previewHeightRatio, 0.0f, 1.0f);
    screen.previewToggleDuration = data.Get("screen.previewToggleDuration", screen.previewToggleDuration, 0.0f, 5.0f);
    for (const engine::Ref<PetSlotView>& ref : screen.slotViews) {
        PetSlotView* v = ref.get();
        if (!v) continue;
        using Table = MyGame::TuningTable<PetSlotView>;
        static const Table table{
            Table::Field("slotLockedTooltipDuration", &PetSlotView::lockedTooltipDuration, 0.1f, 30.0f),
            Table::Field("slotPulseFadeDuration", &PetSlotView::pulseFadeDuration, 0.05f, 10.0f),
            Table::Field("slotPulsePause", &PetSlotView::pulsePause, 0.0f, 30.0f),
            Table::Field("slotPulseMinAlpha", &PetSlotView::pulseMinAlpha, 0.0f, 1.0f),
            Table::Field("slotPulseMaxAlpha", &PetSlotView::pulseMaxAlpha, 0.0f, 1.0f),
        };
        MyGame::ApplyTuning(data, table, *v, "screen.");
    }
    PetDetailPanel* detail = screen.DetailPanel();
    PetStatRollPanel* roll = detail ? detail->statRollPanel.get() : nullptr;
    if (!roll) return;
    // The shell's dialog of the panel's resource name confirms an awakening.
    for (ConfirmationPanel* dialog : engine::FindObjectsOfType<ConfirmationPanel>(true))
        if (dialog->gameObject()->name() == roll->UnlockConfirmationPanelPath()) roll->unlockConfirmationPanel = dialog;
    using Table = MyGame::TuningTable<PetStatRollPanel>;
    static const Table table{
        Table::Field("upgradeFailureTooltipDuration", &PetStatRollPanel::upgradeFailureTooltipDuration, 0.1f, 30.0f),
        Table::Field("unlockConfirmationTitle", &PetStatRollPanel::unlockConfirmationTitle),
        Table::Field("unlockConfirmationMessageTemplate", &PetStatRollPanel::unlockConfirmationMessageTemplate),
        Table::Field("notEnoughAwakeningSoulsTooltipText", &PetStatRollPanel::notEnoughAwakeningSoulsTooltipText),
    };
    MyGame::ApplyTuning(data, table, *roll, "screen.");
    if (engine::Button* b = roll->rollButton.get())
        if (auto* hold = b->gameObject()->GetComponent<PetStatRollButton>()) {
            using Table = MyGame::TuningTable<PetStatRollButton>;
            static const Table table{
                Table::Field("upgradeHoldFadeInTime", &PetStatRollButton::fadeInTime, 0.0f, 10.0f),
                Table::Field("upgradeHoldStartInterval", &PetStatRollButton::startInterval, 0.01f, 10.0f),
                Table::Field("upgradeHoldEndInterval", &PetStatRollButton::endInterval, 0.01f, 10.0f),
                Table::Field("upgradeHoldInitialDelay", &PetStatRollButton::initialDelay, 0.0f, 10.0f),
            };
            MyGame::ApplyTuning(data, table, *hold, "screen.");
        }
}

// After the bar (12) and the frame's shard label (25); the collection panel draws over the
// field's own canvases.
MyGame::ScenePart petScreen("TD", 73, "PetScreen", [](engine::Scene&) {
    PetManagerBody* manager = PetManagerBody::Running();
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    constexpr int kSummonIndex = 5;
    engine::RectTransform* frame = bar ? bar->MainPanelContent(kSummonIndex) : nullptr;
    if (!manager || !frame || !loaded) return;
    engine::Canvas* overlay = MyGame::BootUi::CreateOverlayCanvas("PetCollection", 1000, false);
    std::vector<std::pair<int, int>> buttons;
    for (const PetCatalog::DrawButtonData& b : loaded->drawButtons) buttons.emplace_back(b.pets, b.cost);
    PetScreen* screen = PetScreen::Build(frame, &overlay->transform(), manager, buttons);
    if (PetScreenController* c = screen->controller.get()) ApplyScreenData(*c, MyGame::DataFile(std::string(PetCatalog::FileName)));
    manager->summoningLock.SetPanel(screen->summonPanel.get());
    // A finished draw's results, one line each, on the frame.
    manager->SetDrawResultsView([ref = engine::Ref<PetScreen>(screen)](PetManager& m,
                                                                        const std::vector<PetManager::DrawReward>& results) {
        PetScreen* view = ref.get();
        if (!view || view->manager != &m) return;
        std::vector<std::string> lines;
        for (const PetManager::DrawReward& r : results) {
            if (r.Kind == PetManager::DrawRewardKind::Pet && r.Pet) {
                const bool isNew = r.Instance && r.Instance->isNewlyAcquired;
                lines.push_back(r.Pet->petName + (isNew ? " (NEW)" : ""));
            } else if (r.Kind == PetManager::DrawRewardKind::BondingStones) {
                lines.push_back("+" + std::to_string(r.BondingStoneAmount) + " Bonding Stones");
            } else if (r.Kind == PetManager::DrawRewardKind::AwakeningStones) {
                lines.push_back("+" + std::to_string(r.AwakeningStoneAmount) + " Awakening Stones");
            }
        }
        view->ShowResults(lines);
    });
    bar->SetMainPanel(kSummonIndex, screen->gameObject());
});

// The HUD pet button down the right edge, under the other HUD buttons: it shows once the
// first pet is owned and opens the pets on the summon frame; its marker says a slot is free
// or pets can fuse. After the summon frame's tabs (206).
MyGame::ScenePart petButton("TD", 207, "PetButton", [](engine::Scene&) {
    PetManagerBody* manager = PetManagerBody::Running();
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    // The shell keeps a place for it; without one it goes under the speed button.
    engine::GameObject* ownPlace = engine::GameObject::Find("HudPlace_Pets");
    engine::GameObject* lastPlace = ownPlace ? ownPlace : engine::GameObject::Find("HudPlace_Speed");
    if (!manager || !bar || !lastPlace || !lastPlace->transform().parent()) return;
    PetScreen::RegisterSprites();
    // In its own place it is the place's child, so it steps aside with the place under a tall
    // screen as the other HUD buttons do.
    auto* container = engine::GameObject::Create("PetButtonContainer", ownPlace ? &ownPlace->transform()
                                                                                : lastPlace->transform().parent())
                          ->AddComponent<engine::RectTransform>();
    if (ownPlace) {
        container->StretchToParent();
    } else {
        auto* place = engine::RectTransform::Of(lastPlace);
        container->anchorMin = container->anchorMax = place->anchorMin;
        container->sizeDelta = place->sizeDelta;
        container->anchoredPosition = place->anchoredPosition + engine::Vector2{0, -100.0f};
    }
    engine::Button* button = engine::UiFactory::CreateButton("PetButton", &container->transform(), "");
    engine::RectTransform::Of(button->gameObject())->StretchToParent();
    if (auto* face = button->gameObject()->GetComponent<engine::Image>()) {
        face->spriteName = "rounded_box";
        face->color = engine::Color{0.36f, 0.22f, 0.62f, 1};
    }
    if (auto* label = button->gameObject()->GetComponentInChildren<engine::Label>(true)) {
        label->SetText("Pets");
        label->fontSize = 22;
        label->bold = true;
        label->rectTransform()->StretchToParent({0, 0}, {0, -54});
    }
    auto* paw = engine::UiFactory::CreateNode("Icon", &button->transform());
    paw->anchorMin = paw->anchorMax = paw->pivot = {0.5f, 1};
    paw->anchoredPosition = {0, -6};
    paw->sizeDelta = {50, 50};
    auto* pawImage = paw->gameObject()->AddComponent<engine::Image>();
    pawImage->spriteName = "BondingStoneSymbol";
    pawImage->raycastTarget = false;
    engine::GameObject* ping =
        PingSignal::Build(&container->transform(), 30, {4, 4}, engine::Color{0.95f, 0.25f, 0.25f, 1}, "PingSignalPetButton");
    // Through the bar: the summon frame's pets tab opens under the pet screen, so closing the
    // screen lands on the pets.
    engine::Ref<ButtonHighlightManager> barRef = bar;
    auto* frameScreen = engine::FindObjectOfType<PetScreen>(true);
    engine::Ref<PetScreenController> screenRef = frameScreen ? frameScreen->controller.get() : nullptr;
    manager->sceneBindings += button->onClick.Subscribe([barRef, screenRef] {
        ButtonHighlightManager* b = barRef.get();
        PetScreenController* screen = screenRef.get();
        if (!b || !screen) return;
        if (screen->IsPanelActive()) {
            screen->HidePanel();
            return;
        }
        constexpr int kSummonIndex = 5;
        if (!b->IsMainPanelOpen(kSummonIndex)) b->OnMainToggleClicked(kSummonIndex);
        if (engine::GameObject* petsTab = engine::GameObject::Find("SummonTabPets"))
            if (auto* tab = petsTab->GetComponent<engine::Button>()) tab->onClick.Raise();
        screen->ShowPanel();
    });
    container->gameObject()->SetActive(false);
    manager->summoningLock.SetButton(container->gameObject(), ping);
    manager->UpdatePetButtonContainerUnlockState();
});

}  // namespace
