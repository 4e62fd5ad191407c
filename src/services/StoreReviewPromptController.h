#pragma once
// The one-time store rating prompt: 2 s of real time after the player's first orb equip
// (a later equip restarts the wait; the legendary codex is closed) a small panel asks for
// a rating with "Rate" and "No thanks". Once shown it never shows again, across save slots
// and restarts ("StoreReviewPrompt_" keys are global). "Rate" opens the store page from
// data/services.json "storePageUrl"; with none set it only records the choice.
// The panel is built in code on its own overlay canvas, kept across loads (Instance).
#include <functional>
#include <string>

#include "app/boot/SingletonBehaviour.h"
#include "app/save/SaveTable.h"
#include "engine/core/Event.h"
#include "engine/core/Routine.h"

namespace engine {
class Button;
class Label;
class PanelGroup;
}  // namespace engine

class StoreReviewPromptController : public SingletonBehaviour<StoreReviewPromptController> {
public:
    static constexpr MyGame::SaveKey<int> AskedAfterOrbEquip{"StoreReviewPrompt_AskedAfterOrbEquip", 0,
                                                             MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> RateClicked{"StoreReviewPrompt_RateClicked", 0, MyGame::SaveScope::Global};
    static constexpr MyGame::SaveKey<int> Dismissed{"StoreReviewPrompt_Dismissed", 0, MyGame::SaveScope::Global};
    static constexpr const char* ResourcePath = "StoreReviewPrompt";

    engine::Ref<engine::PanelGroup> canvasGroup;
    engine::Ref<engine::Label> titleText, bodyText, rateButtonText, noThanksButtonText;
    engine::Ref<engine::Button> rateButton, noThanksButton;

    std::string title = "Enjoying Vellisk?";
    std::string body =
        "I'm a solo dev building Glimmerholt with every update. If the game has earned it, a quick rating would "
        "really help me keep going.";
    std::string rateLabel = "Rate";
    std::string noThanksLabel = "No thanks";
    std::string androidStoreUrl;
    float showDelaySeconds = 2;

    // Closes the legendary codex (the flask's scene part fills it in).
    static inline std::function<void()> hideCodexPanel;

    // The only entry from outside: a successful orb equip.
    static void NotifyOrbEquippedByPlayer();
    static bool CanAskForReview();
    // The live controller, else one found in the scene, else the panel built anew.
    static StoreReviewPromptController* EnsureInstance();

    void QueueShow();
    void ShowPrompt();
    void OnRateClicked();
    void OnNoThanksClicked();
    void HideImmediate();
    bool IsVisible() const { return visible_; }
    bool IsWaiting() const { return static_cast<bool>(showRoutine_); }

    void Awake() override;
    void OnDestroy() override;

private:
    engine::Routine ShowAfterDelay();
    void SetVisible(bool visible);
    void CloseCodex();

    engine::RoutineHandle showRoutine_;
    engine::Subscription rateClick_, noThanksClick_;
    bool visible_ = false;
};
