#pragma once
// What the two save-conflict dialogs build alike (the boot's cloud-save gate and the
// options' account panel): their buttons, and the device and cloud cards side by side
// with the overwrite arrow, the selected card's outline, the overwrite marks and the
// cards' own taps. Each dialog keeps its pieces in its own fields; Cards views them.
//
//   using P = CloudSaveDialogParts;
//   P::Cards cards{cardsRoot, deviceCard, cloudCard, overwriteArrow};
//   P::CreateCards(cards, &dialog->transform());
//   P::ConfigureCards(cards, preview);
//   P::ShowOverwrite(cards, CloudSaveConflictChoice::UseLocal);  // the cloud card is crossed out
//   okButton = P::CreateButton(&dialog->transform(), "OkButton", "OK", {0, 36});
#include <optional>
#include <string>

#include "app/save/CloudSaveAccountRecords.h"
#include "app/ui/CloudSaveConflictVisuals.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

namespace engine {
class Button;
class GameObject;
class Transform;
}  // namespace engine

class CloudSaveDialogParts {
public:
    // A bare rect under parent, on the default layer: what the dialogs' pieces hang from.
    static engine::GameObject* CreateNode(engine::Transform* parent, const std::string& name);

    // --- buttons ---------------------------------------------------------------------
    // 250 x 72, anchored at the bottom centre of its parent at position, with a bold white
    // label that shrinks to fit.
    static engine::Button* CreateButton(engine::Transform* parent, const std::string& name, const std::string& text,
                                        engine::Vector2 position);
    // The same looks on a button built elsewhere (a scene's); its place is left alone.
    static void StyleButton(engine::Button* button);

    // --- the two cards -----------------------------------------------------------------
    struct Cards {
        engine::Ref<engine::GameObject>& root;
        CloudSaveVisualCard& device;
        CloudSaveVisualCard& cloud;
        engine::Ref<engine::GameObject>& arrow;
    };
    // "SaveCards" under parent with "DeviceSaveCard", "CloudSaveCard" and the hidden
    // "OverwriteArrow", laid out.
    static void CreateCards(const Cards& cards, engine::Transform* parent);
    // The cards' band across the middle of the dialog, device on the left; the arrow between.
    static void LayOutCards(const Cards& cards);
    // Both sides from the comparison; without one, both dimmed and empty.
    static void ConfigureCards(const Cards& cards, const CloudSaveAccountPreview* preview);
    // Crosses out the side that keeping `kept` overwrites and points the arrow at it;
    // none clears both marks and hides the arrow.
    static void ShowOverwrite(const Cards& cards, std::optional<CloudSaveConflictChoice> kept);
    static void MarkSelected(const Cards& cards, bool device, bool cloud);
    // The card's own button over its background, made on first use: tappable or not.
    // The caller subscribes to it.
    static engine::Button* CardButton(CloudSaveVisualCard& card, bool clickable);
};
