// The eternal run's pieces of the game scene: the practice dummy the preparation phase
// puts on the field, the revive panel, the field's "Return Home" button and the boost
// effect, with the designer values from data/eternal.json ("run").
#include <string>

#include "app/boot/BootUi.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "combat/castle/LifeManager.h"
#include "combat/enemy/EnemyCatalog.h"
#include "engine/core/GameObject.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "run/EnemySpawnerBody.h"
#include "run/PrestigeRevivePanel.h"
#include "run/RunUiParts.h"
#include "run/ReturnToNormalButton.h"

namespace {

using runui::kText;
// Opaque: the HUD's Return Home and the flask's openers under the box would ghost through it.
const engine::Color kPanel{0.1f, 0.08f, 0.16f, 1.0f};
const engine::Color kDim{0.0f, 0.0f, 0.0f, 0.6f};
const engine::Color kContinue{0.3f, 0.62f, 0.32f, 1.0f};
const engine::Color kHome{0.42f, 0.45f, 0.5f, 1.0f};
const engine::Color kEternal{0.62f, 0.45f, 0.95f, 1.0f};

engine::Button* MakeButton(engine::Transform* parent, const std::string& name, const std::string& caption,
                           engine::Color color, engine::Vector2 position, engine::Vector2 size, engine::Label*& label) {
    engine::Image* image = runui::MakeImage(parent, name, color, position, size, true);
    auto* button = image->gameObject()->AddComponent<engine::Button>();
    button->SetTargetGraphic(image);
    label = runui::MakeLabel(&image->transform(), "Label", caption, 44, {0, 0}, size);
    return button;
}

// Built inactive and woken once its references are set.
PrestigeRevivePanel* BuildRevivePanel(float fadeDuration) {
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("EternalReviveLayer", 320, false);
    auto* root = engine::GameObject::Create("PrestigeRevivePanel", &canvas->transform());
    root->SetActive(false);
    root->AddComponent<engine::RectTransform>()->StretchToParent();
    auto* dim = root->AddComponent<engine::Image>();
    dim->color = kDim;
    dim->raycastTarget = true;
    auto* panel = root->AddComponent<PrestigeRevivePanel>();
    panel->canvasGroup = root->AddComponent<engine::PanelGroup>();
    panel->fadeDuration = fadeDuration;
    engine::Image* box = runui::MakeImage(&root->transform(), "Box", kPanel, {0, 40}, {900, 620}, true);
    engine::Transform* b = &box->transform();
    panel->titleText = runui::MakeLabel(b, "Title", "", 52, {0, 200}, {840, 160});
    panel->bodyText = runui::MakeLabel(b, "Body", "", 44, {0, 60}, {840, 80});
    panel->progressText = runui::MakeLabel(b, "Progress", "", 36, {0, -10}, {840, 60});
    panel->unlocksHeaderText = runui::MakeLabel(b, "UnlocksHeader", "", 36, {0, -10}, {840, 60});
    panel->unlocksListText = runui::MakeLabel(b, "UnlocksList", "", 32, {0, -10}, {840, 60});
    engine::Label* reviveLabel = nullptr;
    engine::Label* homeLabel = nullptr;
    panel->reviveButton = MakeButton(b, "ReviveButton", "Continue", kContinue, {-200, -180}, {360, 120}, reviveLabel);
    panel->reviveLabel = reviveLabel;
    panel->continueButton = MakeButton(b, "ReturnHomeButton", "Return Home", kHome, {200, -180}, {360, 120}, homeLabel);
    panel->continueLabel = homeLabel;
    root->SetActive(true);
    return panel;
}

// The intro's practice kind and the revive panel's fade.
struct RunEternalLook {
    std::string introDummy = "practiceDummy";
    float revivePanelFadeDuration = 0.2f;
};

const MyGame::TuningTable<RunEternalLook>& RunEternalLookTable() {
    using Table = MyGame::TuningTable<RunEternalLook>;
    static const Table table{
        Table::Field("introDummy", &RunEternalLook::introDummy),
        Table::Field("revivePanelFadeDuration", &RunEternalLook::revivePanelFadeDuration, 0.0f, 5.0f),
    };
    return table;
}

// How many practice dummies stand at once, and how often the phase looks for fallen ones.
struct EternalIntroPace {
    int introConcurrentDummyCount = 2;
    float introPollInterval = 0;
};
const MyGame::TuningTable<EternalIntroPace>& EternalIntroPaceTable() {
    using Table = MyGame::TuningTable<EternalIntroPace>;
    static const Table table{
        Table::Field("introConcurrentDummyCount", &EternalIntroPace::introConcurrentDummyCount, 1, 20),
        Table::Field("introPollInterval", &EternalIntroPace::introPollInterval, 0.0f, 60.0f),
    };
    return table;
}

// The lines shown when an eternal run fails, and how long they stay.
const MyGame::TuningTable<SpawnerTuning>& EternalFailTextTable() {
    using Table = MyGame::TuningTable<SpawnerTuning>;
    static const Table table{
        Table::Field("deathFailText", &SpawnerTuning::eternalDeathFailText),
        Table::Field("timerFailText", &SpawnerTuning::eternalTimerFailText),
        Table::Field("failTextDuration", &SpawnerTuning::eternalFailTextDuration, 0.1f, 30.0f),
    };
    return table;
}

// The pause after the rush of an eternal boss wave.
struct EternalCleanupTiming {
    float bossCleanupVisualDelay = 0.3f;
};
const MyGame::TuningTable<EternalCleanupTiming>& EternalCleanupTimingTable() {
    using Table = MyGame::TuningTable<EternalCleanupTiming>;
    static const Table table{
        Table::Field("bossCleanupVisualDelay", &EternalCleanupTiming::bossCleanupVisualDelay, 0.0f, 10.0f),
    };
    return table;
}

MyGame::ScenePart runEternal("TD", 201, "RunEternal", [](engine::Scene&) {
    auto* spawner = EnemySpawnerBody::Of(EnemySpawner::Instance);
    if (!spawner) return;
    const MyGame::DataFile data("eternal.json");
    RunEternalLook look;
    MyGame::ApplyTuning(data, RunEternalLookTable(), look, "run.");
    spawner->intro.SetDummyTemplate(EnemyCatalog::GetTemplate(look.introDummy));
    EternalIntroPace pace{spawner->intro.ConcurrentDummyCount(), spawner->intro.PollInterval()};
    MyGame::ApplyTuning(data, EternalIntroPaceTable(), pace, "run.");
    spawner->intro.SetConcurrentDummyCount(pace.introConcurrentDummyCount);
    spawner->intro.SetPollInterval(pace.introPollInterval);
    SpawnerTuning tuning = spawner->Tuning();
    MyGame::ApplyTuning(data, EternalFailTextTable(), tuning, "run.");
    spawner->SetTuning(tuning);
    EternalCleanupTiming cleanupTiming{spawner->cleanup.VisualDelay()};
    MyGame::ApplyTuning(data, EternalCleanupTimingTable(), cleanupTiming, "run.");
    spawner->cleanup.SetVisualDelay(cleanupTiming.bossCleanupVisualDelay);
    spawner->revivePrompt.SetPanel(BuildRevivePanel(look.revivePanelFadeDuration));

    engine::GameObject* canvas = engine::GameObject::FindWithTag("MainCanvas");
    if (!canvas) return;
    engine::Transform* root = &canvas->transform();
    // The boost effect: a glowing title over the field while the eternal run is live.
    // It hangs from the top edge between the castle's bar and the boss timer, as they do, so
    // on no screen's shape does it slide under the boss display or the timer.
    engine::Label* glow = runui::MakeLabel(root, "PrestigeBoostEffect", "ETERNAL WAVE", 46, {0, -310}, {600, 70});
    auto* glowRect = engine::RectTransform::Of(glow->gameObject());
    glowRect->anchorMin = glowRect->anchorMax = {0.5f, 1.0f};
    glow->color = kEternal;
    SpawnerSceneRefs refs = spawner->SceneRefs();
    refs.prestigeBoostEffect = glow->gameObject();
    spawner->SetSceneRefs(refs);
    glow->gameObject()->SetActive(spawner->IsPrestigeBoost());

    engine::Label* label = nullptr;
    engine::Button* home = MakeButton(root, "ReturnToNormalButton", "Return Home", kHome, {-400, 110}, {240, 70}, label);
    label->fontSize = 32;
    home->gameObject()->SetActive(false);
    auto* returner = home->gameObject()->AddComponent<ReturnToNormalButton>();
    returner->button = home;
    returner->enemySpawner = spawner;
    home->gameObject()->SetActive(true);
});

}  // namespace
