#pragma once
// The eternal run's "Choose your Path" overlay: the three offered run modifiers as cards. A
// tap selects a card (it grows), a second tap on it confirms; each card has one free reroll.
// The offers, rerolls and the choice itself belong to EternalRunModifierService; this only
// shows them.
//
//   EternalPathSelectionController::ShowSelectionWithIntro([](EternalRunModifierId id) { StartRun(); });
//
// The archer first says "Choose your path."; the overlay fades in when the line is dismissed.
// One controller per game scene (the one that woke first), bound from its own subtree by names:
// a canvas group, a rectangle named "…cards…", the slots "CardSpawnTopSlot",
// "CardSpawnBottomLeftSlot", "CardSpawnBottomRightSlot", and a title label.
#include <functional>
#include <string>
#include <vector>

#include "engine/anim/Ease.h"
#include "engine/anim/Tween.h"
#include "engine/core/Component.h"
#include "engine/core/Event.h"
#include "engine/math/Vector.h"
#include "eternal/EternalRunModifierId.h"

namespace engine {
class Button;
class GameObject;
class Image;
class Label;
class PanelGroup;
class RectTransform;
}  // namespace engine
struct EternalRunModifierDefinition;

class EternalPathSelectionController : public engine::Behaviour<EternalPathSelectionController> {
public:
    using Callback = std::function<void(EternalRunModifierId)>;
    static constexpr int OfferSlotCount = 3;
    static constexpr const char* HeaderTitle = "Choose your Path";
    static constexpr float DefaultFadeInDuration = 0.12f;
    static constexpr float DefaultFadeOutDuration = 0.1f;

    struct CardView {
        int Index = 0;
        engine::Ref<engine::RectTransform> RootRect;
        engine::Ref<engine::GameObject> Root;
        engine::Ref<engine::Button> Button;
        engine::Ref<engine::Button> RerollButton;
        engine::Ref<engine::RectTransform> RerollRect;
        engine::Ref<engine::Image> IconImage;
        engine::Ref<engine::Label> TitleText;
        engine::Ref<engine::Label> DescriptionText;
        engine::Ref<engine::Label> SelectText;
        engine::Ref<engine::Label> RerollCountText;
        EternalRunModifierId ModifierId = EternalRunModifierId::None;
        engine::Vector3 BaseScale{};
        engine::Vector3 RerollBaseScale{1, 1, 1};
        engine::Vector2 RerollBaseAnchoredPosition{};
        bool IsSelected = false;
        engine::Subscription cardClick, rerollClick;
    };

    // --- designer fields ---
    engine::Ref<engine::PanelGroup> overlayGroup;
    engine::Ref<engine::RectTransform> cardsRow;
    engine::Ref<engine::Label> titleLabel;
    engine::Ref<engine::Label> subtitleLabel;
    engine::Ref<engine::GameObject> eternalPathCardPrefab;
    bool useThreeCardPortraitLayout = true;
    float portraitCardScale = 1.0f;
    engine::Ref<engine::RectTransform> portraitTopSlot, portraitBottomLeftSlot, portraitBottomRightSlot;
    engine::Vector2 portraitTopSlotOffset{0, 56};
    engine::Vector2 portraitBottomLeftSlotOffset{-24, -8};
    engine::Vector2 portraitBottomRightSlotOffset{24, -8};
    float fadeInDuration = DefaultFadeInDuration;
    float fadeOutDuration = DefaultFadeOutDuration;
    float fadeInDelay = 0;
    engine::Ease fadeInEase = engine::Ease::OutQuad;
    engine::Ease fadeOutEase = engine::Ease::InQuad;
    float selectionScaleFactor = 1.1f;
    float selectionScaleInDuration = 0.42f;
    float selectionScaleOutDuration = 0.2f;

    // --- the run loop's face ---
    // False when no choice is pending. While the dialogue panel shows another line, nothing
    // opens and the answer is true (the run loop asks again later).
    static bool ShowSelectionWithIntro(Callback callback);
    static bool ShowSelection(Callback callback);
    static bool IsOpen();
    static void HideIfOpen();
    static EternalPathSelectionController* EnsureInstance();
    static EternalPathSelectionController* Instance() { return instance_; }

    bool ShowInternal(Callback callback);
    void HideInternal(std::function<void()> onHidden);
    void HideInternalImmediate();
    void RefreshOffers();
    void HandleCardClicked(CardView* card);
    void HandleCardRerollClicked(int cardIndex);
    bool EnsureConfigured();
    void AutoBindIfMissing();

    const std::vector<CardView>& cardViews() const { return cardViews_; }
    const CardView* selectedCard() const { return selectedCardView_; }
    bool isTransitioning() const { return isTransitioning_; }
    bool isConfirmingSelection() const { return isConfirmingSelection_; }

    // Binds a card made from the template: false when a required part is missing.
    static bool TryBindPrefabCard(engine::GameObject* root, CardView& card);
    static void ApplyModifierIcon(engine::Image* image, EternalRunModifierId id);

    void Awake() override;
    void OnDestroy() override;
    static void ResetStatics() { instance_ = nullptr; }

private:
    void BindCard(CardView& card, const EternalRunModifierDefinition& definition);
    void ApplyOfferLayout();
    void ApplyCardSelectionVisuals(CardView& card, bool selected, bool instant);
    void ApplyRerollVisualCompensation(CardView& card, bool selected, bool instant);
    void SelectCard(CardView* card);
    void ApplyInputState();
    void ResetSelectionState();
    void EnsureCardViewCount(int count);
    bool CreateCardView(engine::RectTransform* parent, int index);
    void KillFade();

    static inline EternalPathSelectionController* instance_ = nullptr;
    std::vector<CardView> cardViews_;
    Callback onSelected_;
    CardView* selectedCardView_ = nullptr;
    bool isConfirmingSelection_ = false;
    bool isTransitioning_ = false;
    engine::Tween overlayFadeTween_;
};
