/*
 * Builds the panel for a failed save load and keeps at most one of them up. ShowIfNeeded reads the
 * store's recovery note and assembles the canvas. Awake and OnDestroy keep Instance in step with
 * the living component, and the button leads to Dismiss, which ends both the note and the panel.
 */
#include "app/save/SaveRecoveryNotice.h"

#include <filesystem>

#include "app/boot/BootUi.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiFactory.h"

namespace {
constexpr int kSortingOrder = 5000;  // over every game panel

// Instance is static and could otherwise keep a pointer from an earlier run in the same process,
// which ShowIfNeeded would then return.
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "SaveRecoveryNotice.Reset",
                              [] { SaveRecoveryNotice::Instance = nullptr; });
}  // namespace

std::string SaveRecoveryNotice::Message(const engine::PrefStore::Recovery& recovery) {
    std::string text = "Your saved progress could not be read, so the game started fresh.";
    // Only the file name is shown, not the folders: "data/old/prefs.1" would appear as "prefs.1".
    // Without a backup path the text stops after its first sentence.
    if (!recovery.backupPath.empty())
        text += "\nThe old save was kept as \"" + std::filesystem::path(recovery.backupPath).filename().string() +
                "\" in the data folder.";
    return text;
}

SaveRecoveryNotice* SaveRecoveryNotice::ShowIfNeeded() {
    const auto& recovery = engine::PrefStore::Default().LastRecovery();
    // With a panel already up, a second call gives back that one. With no recovery note, the
    // result is null unless a panel still stands.
    if (!recovery || Instance) return Instance;
    engine::Canvas* canvas = MyGame::BootUi::CreateOverlayCanvas("SaveRecoveryNotice", kSortingOrder, false);
    engine::Transform* root = &canvas->transform();
    // A dim full-screen layer that takes every touch until the player has read it.
    auto* shade = engine::UiFactory::CreateImage("Shade", root, engine::Color{0, 0, 0, 0.6f});
    shade->rectTransform()->StretchToParent();
    shade->raycastTarget = true;
    auto* panel = engine::UiFactory::CreateImage("Panel", root, MyGame::BootUi::Backdrop);
    panel->rectTransform()->sizeDelta = {900, 560};
    auto* label = MyGame::BootUi::CreateLabel(&panel->transform(), "Message", Message(*recovery), 40, false, {0, 70},
                                              {820, 340});
    label->wordWrap = true;
    engine::Button* ok = engine::UiFactory::CreateButton("OK", &panel->transform(), "OK");
    auto* okRect = ok->gameObject()->GetComponent<engine::RectTransform>();
    okRect->sizeDelta = {320, 110};
    okRect->anchoredPosition = {0, -190};

    // The component sits on the canvas object itself, so destroying its own object in Dismiss
    // takes the shade and panel along.
    auto* notice = canvas->gameObject()->AddComponent<SaveRecoveryNotice>();
    notice->okButton = ok;
    notice->messageLabel = label;
    notice->okSub_ = ok->onClick.Subscribe([notice] { notice->Dismiss(); });
    return notice;
}

void SaveRecoveryNotice::Dismiss() {
    // The note is cleared only here. A scene that ends before OK is pressed leaves it in place,
    // and the next ShowIfNeeded builds the panel again.
    engine::PrefStore::Default().ClearRecovery();
    engine::Destroy(gameObject());
}

void SaveRecoveryNotice::Awake() { Instance = this; }

void SaveRecoveryNotice::OnDestroy() {
    // Leaves the pointer alone when another notice has already taken it over.
    if (Instance == this) Instance = nullptr;
}
