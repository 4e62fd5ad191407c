// The boot scene: a camera, the loading overlay with its bar and percentage,
// and the start-up object that loads the game scene behind it.
#include "app/boot/BootUi.h"
#include "app/boot/Bootstrapper.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"

namespace {

template <class T>
T* FindFirstInActiveScene() {
    engine::Scene* active = engine::SceneManager::GetActiveScene();
    return active ? engine::FindObjectOfType<T>(true, active) : nullptr;
}

void CreateCamera() {
    auto* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetLocalPosition({0, 0, -10});
    go->AddComponent<engine::Camera>();
}

MyGame::ScenePart bootCamera("Boot", 0, "Camera", [](engine::Scene&) { CreateCamera(); });

MyGame::ScenePart bootOverlay("Boot", 30, "LoadingOverlay", [](engine::Scene&) {
    // Sorted below the reconnect overlay, which must cover even the boot.
    auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingCanvas", 30000, true);
    auto* root = &canvas->gameObject()->transform();
    MyGame::BootUi::CreateLabel(root, "Title", "Vellisk", 120, true, {0, 260}, {900, 160});
    MyGame::BootUi::CreateLabel(root, "Subtitle", "Hold the wall", 44, false, {0, 150}, {900, 70});
    // Above the cloud-save gate's panel (centred 300 below the middle), so the load stays
    // in sight while the gate asks.
    MyGame::BootUi::CreateLoadingBar(root, "LoadingBar", {0, 60}, {720, 44});
    MyGame::BootUi::CreateLabel(root, "ProgressLabel", "0%", 44, true, {0, 0}, {400, 70});
});

// After the overlay: the start-up object finds its bar, label and canvas when it wakes.
MyGame::ScenePart bootstrapper("Boot", 31, "Bootstrapper", [](engine::Scene&) {
    // Scene searches belong here; the start-up object asks them for its bar and canvas.
    Bootstrapper::findSceneSlider = &FindFirstInActiveScene<engine::Slider>;
    Bootstrapper::findSceneCanvas = &FindFirstInActiveScene<engine::Canvas>;
    auto* go = engine::GameObject::Create("Bootstrapper");
    auto* boot = go->AddComponent<Bootstrapper>();
    MyGame::DataFile data("boot.json");
    using Table = MyGame::TuningTable<Bootstrapper>;
    static const Table table{
        Table::Field("nextSceneName", &Bootstrapper::nextSceneName),
        Table::Field("enableCloudSaveGate", &Bootstrapper::enableCloudSaveGate),
        Table::Field("cloudConnectTimeoutSeconds", &Bootstrapper::cloudConnectTimeoutSeconds, 0.0f, 600.0f),
        Table::Field("minimumVisibleSeconds", &Bootstrapper::minimumVisibleSeconds, 0.0f, 60.0f),
        Table::Field("progressLerpSpeed", &Bootstrapper::progressLerpSpeed, 0.0f, 1000.0f),
        Table::Field("settleFramesBeforeFade", &Bootstrapper::settleFramesBeforeFade, 0, 600),
        Table::Field("holdAtFullProgressSeconds", &Bootstrapper::holdAtFullProgressSeconds, 0.0f, 60.0f),
        Table::Field("fadeOutDuration", &Bootstrapper::fadeOutDuration, 0.0f, 60.0f),
        Table::Field("checkForStoreUpdateOnBoot", &Bootstrapper::checkForStoreUpdateOnBoot),
    };
    MyGame::ApplyTuning(data, table, *boot, "bootstrapper.");
});

}  // namespace
