#pragma once
// The scene objects the flask works with, as the scene hands them over: the bottle's
// button (the tap target, which the flask locks while a draw deals or souls count up),
// the bottom bar's inventory button (where a kept card flies) and the soul bank. The
// buttons are checked references: one that went reads as none. Owned by the flask;
// included only by the flask's own sources (and their tests).
//
//   links.SetTapTarget(button);            // the flask's scene part
//   links.SetTapInteractable(false);       // nothing without a tap target
//   if (SoulBank* bank = links.Bank()) bank->Add(1);
#include "engine/core/Object.h"

namespace engine {
class Button;
class RectTransform;
class Transform;
}  // namespace engine
class SoulBank;

class FlaskSceneLinks {
public:
    // --- the tap target ---
    engine::Button* TapTarget() const;
    void SetTapTarget(engine::Button* button);
    // Nothing without a tap target.
    void SetTapInteractable(bool interactable);
    // Where the souls tooltip points: the tap target, else `fallback`.
    engine::Transform* TooltipAnchor(engine::Transform& fallback) const;

    // --- where a kept card flies ---
    engine::RectTransform* InventoryButton() const;
    void SetInventoryButton(engine::RectTransform* button);

    // --- the soul bank (none until the flask wakes in a scene that has one) ---
    SoulBank* Bank() const { return bank_; }
    void SetBank(SoulBank* bank) { bank_ = bank; }

private:
    engine::Ref<engine::Button> tap_;
    engine::Ref<engine::RectTransform> inventory_;
    SoulBank* bank_ = nullptr;
};
