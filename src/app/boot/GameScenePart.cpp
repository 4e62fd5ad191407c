// The game scene's frame: a camera, the main canvas other subsystems place
// their interface under, and the in-scene loading screen on top.
#include "app/boot/BootUi.h"
#include "app/boot/LoadingScreen.h"
#include "app/boot/SceneParts.h"
#include "app/data/DataFile.h"
#include "app/data/TuningTable.h"
#include "engine/core/Camera.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Slider.h"

namespace {

// The second argument is the part's place in the scene: parts run in rising order, so the camera
// (0) comes before the main canvas (1) and the loading screen (95).
MyGame::ScenePart gameCamera("TD", 0, "Camera", [](engine::Scene&) {
    auto* go = engine::GameObject::Create("Main Camera");
    go->SetTag("MainCamera");
    go->transform().SetLocalPosition({0, 0, -10});
    go->AddComponent<engine::Camera>();
});

MyGame::ScenePart mainCanvas("TD", 1, "MainCanvas", [](engine::Scene&) {
    auto* canvas = MyGame::BootUi::CreateOverlayCanvas("MainCanvas", 0, false);
    canvas->gameObject()->SetTag("MainCanvas");
});

MyGame::ScenePart loadingScreen("TD", 95, "LoadingScreen", [](engine::Scene&) {
    auto* canvas = MyGame::BootUi::CreateOverlayCanvas("LoadingScreen", 30000, true);
    auto* root = &canvas->gameObject()->transform();
    MyGame::BootUi::CreateLabel(root, "Title", "Loading...", 72, true, {0, 120}, {900, 110});
    auto* bar = MyGame::BootUi::CreateLoadingBar(root, "LoadingBar", {0, -40}, {720, 44});
    auto* screen = canvas->gameObject()->AddComponent<LoadingScreen>();
    // Without this link the screen still runs and raises its start event, but Show has no bar to
    // move.
    screen->loadingSlider = bar;
    MyGame::DataFile data("boot.json");
    using Table = MyGame::TuningTable<LoadingScreen>;
    // Built once, on the first load of the scene, and used again on later loads. The two times
    // carry limits, 0 to 600 and 0 to 60 seconds.
    static const Table table{
        Table::Field("autoRunOnStart", &LoadingScreen::autoRunOnStart),
        Table::Field("autoRunSceneName", &LoadingScreen::autoRunSceneName),
        Table::Field("loadingDuration", &LoadingScreen::loadingDuration, 0.0f, 600.0f),
        Table::Field("delayAfterLoading", &LoadingScreen::delayAfterLoading, 0.0f, 60.0f),
    };
    // Applied to the new component after its defaults are in place, under the "loadingScreen."
    // prefix of boot.json.
    MyGame::ApplyTuning(data, table, *screen, "loadingScreen.");
});

}  // namespace
