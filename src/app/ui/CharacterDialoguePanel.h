#pragma once
// One spoken line of the archer in a box with his portrait, over a dimmed
// screen; a tap anywhere closes it and then calls the caller back.
//
//   CharacterDialoguePanel::ShowArcherLine(CharacterDialoguePanel::ArcherSummonSoulsLine,
//                                          [this] { OnLineRead(); });
//
// It builds its own overlay (sorting order 32700) the first time it is needed
// and runs on unscaled time, so it works while the game is paused.
// A line asked for while another is open, opening or closing is DROPPED,
// callback and all: ShowArcherLine still answers true. Callers that must
// know use IsOpen() first.
#include <functional>
#include <memory>
#include <string>
#include <string_view>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Routine.h"
#include "engine/math/Rect.h"
#include "engine/render/Sprite.h"

namespace engine {
class Button;
class Image;
class Label;
class PanelGroup;
class RectTransform;
}  // namespace engine

class CharacterDialoguePanel : public SingletonBehaviour<CharacterDialoguePanel> {
public:
    using Callback = std::function<void()>;

    static constexpr std::string_view ArcherEternalPathLine = "Choose your path.";
    static constexpr std::string_view ArcherSummonSoulsLine = "Use souls to summon cards.";
    static constexpr std::string_view RuntimeObjectName = "CharacterDialoguePanel";
    static constexpr std::string_view ArcherPortraitResourcePath = "UI/Dialogue/ArcherPortrait";
    // The image the portrait slot shows (registered when a portrait is made).
    static constexpr std::string_view PortraitSpriteName = "CharacterDialoguePortrait";
    static constexpr float FadeDuration = 0.14f;
    static constexpr float HiddenScale = 0.96f;
    static constexpr float VisibleScale = 1.0f;

    static bool IsOpen();
    // False only when no panel could be had.
    static bool ShowArcherLine(std::string line, Callback dismissedCallback);
    static CharacterDialoguePanel* EnsureInstance();
    // The archer's portrait, made once; nullptr without a resource (tried again next time).
    static std::shared_ptr<engine::Sprite> GetArcherPortrait();
    // The part of an image the portrait shows: a square crop of a large
    // painting, the top-left cell of a 4 x 4 sheet, else the whole image.
    static engine::Rect PortraitSourceRect(engine::Rect source);

    bool Show(std::string line, std::shared_ptr<engine::Sprite> portrait, Callback dismissedCallback);
    void HandleDismissPressed();

    engine::Ref<engine::PanelGroup> canvasGroup;
    engine::Ref<engine::RectTransform> panelRect;
    engine::Ref<engine::Image> portraitImage;
    engine::Ref<engine::Label> dialogueText;
    engine::Ref<engine::Label> continueGlyph;
    engine::Ref<engine::Button> dismissButton;

    bool isOpen() const { return isOpen_; }
    bool canDismiss() const { return canDismiss_; }

    void Awake() override;
    void OnDestroy() override;

    static void ResetStatics();

private:
    void BuildInterface();
    void BeginTransition(bool showing);
    engine::Routine Transition(bool showing);

    static inline std::shared_ptr<engine::Sprite> cachedArcherPortrait;

    engine::RoutineHandle transitionRoutine_;
    Callback onDismissed_;
    bool isOpen_ = false;
    bool canDismiss_ = false;
    engine::SubscriptionSet clicks_;
};
