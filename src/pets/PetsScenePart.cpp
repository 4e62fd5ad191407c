// The pets in the game scene: the manager over the catalogue of pets.json, the eternal
// wave's pet slot milestones, and the pet screen on the bar's summon frame.
#include <optional>

#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/save/PPAdapter.h"
#include "app/ui/ButtonHighlightManager.h"
#include "armory/LevelManager.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/RectTransform.h"
#include "eternal/PrestigeManager.h"
#include "pets/PetCatalog.h"
#include "pets/PetManager.h"
#include "pets/PetScreen.h"
#include "spells/SpellManager.h"

namespace {

// Read once per process: the definitions are shared by every load of the scene.
std::optional<PetCatalog::Catalogue> loaded;
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PetsScenePart.Reset", [] { loaded.reset(); });

MyGame::ScenePart pets("TD", 28, "Pets", [](engine::Scene&) {
    if (!loaded) loaded = PetCatalog::Read(MyGame::DataFile(std::string(PetCatalog::FileName)));
    if (PrestigeManager* prestige = PrestigeManager::Instance; prestige && prestige->unlockablePetSlots.empty())
        prestige->unlockablePetSlots = loaded->slotUnlocks;
    auto* go = engine::GameObject::Create("PetManager");
    go->SetActive(false);
    auto* manager = go->AddComponent<PetManager>();
    PetCatalog::Apply(*manager, *loaded);
    manager->levelManager = LevelManager::Instance;
    manager->spellManager = SpellManager::Instance;
    go->SetActive(true);
    // Slots the best eternal wave reached has earned.
    if (PrestigeManager* prestige = PrestigeManager::Instance)
        prestige->ApplyPetSlotUnlocks(MyGame::PPAdapter::GetInt("MaxPrestigeWorld", 0));
});

// After the bar (12) and the frame's shard label (25); the collection panel draws over the
// field's own canvases.
MyGame::ScenePart petScreen("TD", 73, "PetScreen", [](engine::Scene&) {
    PetManager* manager = PetManager::Instance;
    auto* bar = engine::FindObjectOfType<ButtonHighlightManager>(true);
    constexpr int kSummonIndex = 5;
    engine::RectTransform* frame = bar ? bar->MainPanelContent(kSummonIndex) : nullptr;
    if (!manager || !frame || !loaded) return;
    engine::Canvas* overlay = MyGame::BootUi::CreateOverlayCanvas("PetCollection", 1000, false);
    std::vector<std::pair<int, int>> buttons;
    for (const PetCatalog::DrawButtonData& b : loaded->drawButtons) buttons.emplace_back(b.pets, b.cost);
    PetScreen* screen = PetScreen::Build(frame, &overlay->transform(), manager, buttons);
    bar->SetMainPanel(kSummonIndex, screen->gameObject());
});

}  // namespace
