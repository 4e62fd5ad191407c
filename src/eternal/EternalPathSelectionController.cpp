/*
 * Lets the player choose one modifier from a set of offer cards on a fading overlay. A show
 * request needs a pending choice in the service and may play a dialogue line first; the cards are
 * then copied from a template once and bound again to the current offers at each refresh. The
 * first click on a card selects and enlarges it, and a second click on the same card confirms it,
 * fades the overlay out and hands the modifier's id to the caller's callback. Two flags, for a
 * running fade and for a confirmation, hold back input throughout.
 */
#include "eternal/EternalPathSelectionController.h"

#include <string>

#include "app/audio/DualVolumeControl.h"
#include "app/data/TextTrim.h"
#include "app/ui/CharacterDialoguePanel.h"
#include "engine/anim/Tweens.h"
#include "engine/anim/UiTweens.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "eternal/EternalPathCardClickForwarder.h"
#include "eternal/EternalRunModifierIconLibrary.h"
#include "eternal/EternalRunModifierService.h"

using engine::GameObject;
using Service = EternalRunModifierService;

namespace {

// The search is case-sensitive, so both the text and the part must already be in lower case.
bool Has(const std::string& lowered, std::string_view part) { return lowered.find(part) != std::string::npos; }
// The second spelling is accepted too, so objects named that way still bind.
bool IsRerollName(const std::string& lowered) { return Has(lowered, "reroll") || Has(lowered, "reroill"); }

// Lists the root's own component first, then those of its descendants, inactive ones included.
// Callers often take the first match, so this order decides which part wins. The root is skipped
// in the loop so that it can't appear twice.
template <class T>
std::vector<T*> InSubtree(GameObject* root) {
    std::vector<T*> found;
    if (!root) return found;
    if (T* own = root->GetComponent<T>()) found.push_back(own);
    for (T* t : root->GetComponentsInChildren<T>(true))
        if (t->gameObject() != root) found.push_back(t);
    return found;
}

float SquaredLength(engine::Vector3 v) { return v.x * v.x + v.y * v.y + v.z * v.z; }

}  // namespace

// --- the run loop's face ---------------------------------------------------------------------

bool EternalPathSelectionController::ShowSelectionWithIntro(Callback callback) {
    // False means there is nothing to choose. True means only that the request was handled: the
    // overlay may still be waiting for a dialogue line to end.
    if (!Service::IsSelectionPending()) return false;
    if (!IsOpen()) {
        // Another line is on screen: nothing opens now, the run loop asks again later.
        if (CharacterDialoguePanel::IsOpen()) return true;
        // The callback is copied into the handler and not moved, because the direct call at the
        // end still needs it when the line can't be shown.
        const bool shown = CharacterDialoguePanel::ShowArcherLine(
            std::string(CharacterDialoguePanel::ArcherEternalPathLine), [callback] {
                if (!ShowSelection(callback))
                    engine::Log::Error("[Eternal Path] Selection intro finished, but the selection UI could not be shown.");
            });
        if (shown) return true;
    }
    return ShowSelection(std::move(callback));
}

bool EternalPathSelectionController::ShowSelection(Callback callback) {
    EternalPathSelectionController* c = EnsureInstance();
    return c && c->ShowInternal(std::move(callback));
}

bool EternalPathSelectionController::IsOpen() {
    const EternalPathSelectionController* c = instance_;
    // The overlay object stays active until a fade-out completes, so a selection that is fading in
    // or out still counts as open.
    const GameObject* overlay = c && c->overlayGroup ? c->overlayGroup->gameObject() : nullptr;
    return overlay && overlay->activeInHierarchy();
}

void EternalPathSelectionController::HideIfOpen() {
    // Closes without a choice: there is nothing to run afterwards, and the caller's callback is
    // dropped uncalled.
    if (instance_) instance_->HideInternal({});
}

EternalPathSelectionController* EternalPathSelectionController::EnsureInstance() {
    // The scene's controller claims itself when it wakes.
    if (instance_) return instance_;
    engine::Log::Error("[Eternal Path] No EternalPathSelectionController found in scene. Add it to a UI object.");
    return nullptr;
}

// --- lifecycle -------------------------------------------------------------------------------

void EternalPathSelectionController::Awake() {
    // The first controller to wake keeps the role. A later one removes its whole game object, not
    // just this component, and returns before it binds or hides anything.
    if (instance_ && instance_ != this) {
        engine::Destroy(gameObject());
        return;
    }
    instance_ = this;
    AutoBindIfMissing();
    // A fade time of zero or less is replaced by the default, while a delay of zero is valid and
    // only negative delays are raised to it.
    if (fadeInDuration <= 0) fadeInDuration = DefaultFadeInDuration;
    if (fadeOutDuration <= 0) fadeOutDuration = DefaultFadeOutDuration;
    if (fadeInDelay < 0) fadeInDelay = 0;
    EnsureConfigured();
    // Has to follow the binding, because hiding needs the overlay group that AutoBindIfMissing may
    // have just found.
    HideInternalImmediate();
}

void EternalPathSelectionController::OnDestroy() {
    // A duplicate destroyed in Awake also arrives here and must not clear the surviving
    // controller's claim.
    if (instance_ == this) instance_ = nullptr;
    KillFade();
}

void EternalPathSelectionController::KillFade() {
    // The member is emptied before the kill, so anything that runs during the kill already sees no
    // fade in progress.
    engine::Tween fade = overlayFadeTween_;
    overlayFadeTween_ = {};
    fade.Kill();
}

// --- showing and hiding ----------------------------------------------------------------------

bool EternalPathSelectionController::ShowInternal(Callback callback) {
    // EnsureConfigured succeeds only with an overlay group, which is why the group is used below
    // without a null check.
    if (!Service::IsSelectionPending() || !EnsureConfigured()) return false;
    onSelected_ = std::move(callback);
    engine::PanelGroup* group = overlayGroup.get();
    // An overlay already on screen keeps its cards and selection; only the callback is replaced,
    // and no second fade starts.
    if (group->gameObject()->activeInHierarchy()) {
        ApplyInputState();
        return true;
    }
    ResetSelectionState();
    RefreshOffers();
    KillFade();
    isTransitioning_ = true;
    group->gameObject()->SetActive(true);
    group->alpha = 0;
    group->interactable = false;
    // Raycasts are blocked from the start of the fade, although the cards can't be used yet, so
    // taps don't fall through to what lies below.
    group->blocksRaycasts = true;
    ApplyInputState();
    // The completion handler may run after the controller is gone, so it holds a reference it can
    // test and not a bare this.
    engine::Ref<EternalPathSelectionController> self(this);
    overlayFadeTween_ = engine::Tweens::Fade(*group, 1.0f, fadeInDuration)
                            .SetEase(fadeInEase)
                            .SetDelay(fadeInDelay)
                            .SetUpdate(true)
                            .OnComplete([self] {
                                if (!self) return;
                                self->overlayFadeTween_ = {};
                                self->isTransitioning_ = false;
                                self->ApplyInputState();
                            });
    return true;
}

void EternalPathSelectionController::HideInternal(std::function<void()> onHidden) {
    engine::PanelGroup* group = overlayGroup.get();
    // With nothing on screen there is no fade to wait for: the state is cleared and onHidden runs
    // before this method returns.
    if (!group || !group->gameObject()->activeInHierarchy()) {
        ResetSelectionState();
        onSelected_ = nullptr;
        isTransitioning_ = isConfirmingSelection_ = false;
        if (onHidden) onHidden();
        return;
    }
    KillFade();
    isTransitioning_ = true;
    ApplyInputState();
    group->blocksRaycasts = true;
    group->interactable = false;
    engine::Ref<EternalPathSelectionController> self(this);
    overlayFadeTween_ = engine::Tweens::Fade(*group, 0.0f, fadeOutDuration)
                            .SetEase(fadeOutEase)
                            .SetUpdate(true)
                            .OnComplete([self, onHidden] {
                                if (!self) return;
                                self->overlayFadeTween_ = {};
                                if (engine::PanelGroup* g = self->overlayGroup.get()) {
                                    g->interactable = false;
                                    g->blocksRaycasts = false;
                                    g->gameObject()->SetActive(false);
                                }
                                self->ResetSelectionState();
                                self->onSelected_ = nullptr;
                                self->isTransitioning_ = self->isConfirmingSelection_ = false;
                                // Runs last, when the overlay is inactive and the state is
                                // cleared. The handler may then ask for a new selection; if
                                // onSelected_ were cleared after it, the callback of that new
                                // selection would be lost.
                                if (onHidden) onHidden();
                            });
}

void EternalPathSelectionController::HideInternalImmediate() {
    // Ends in the same cleared state as HideInternal, but without a fade and without calling
    // anyone back.
    KillFade();
    ResetSelectionState();
    onSelected_ = nullptr;
    isTransitioning_ = isConfirmingSelection_ = false;
    if (engine::PanelGroup* group = overlayGroup.get()) {
        group->alpha = 0;
        group->interactable = false;
        group->blocksRaycasts = false;
        group->gameObject()->SetActive(false);
    }
}

void EternalPathSelectionController::ApplyInputState() {
    engine::PanelGroup* group = overlayGroup.get();
    // Input is worked out afresh from the overlay and the two flags, so calling this again does no
    // harm. Code that changes a flag while the overlay stays up has to call it, or the buttons
    // keep their old state.
    const bool enabled = group && group->gameObject()->activeInHierarchy() && !isTransitioning_ && !isConfirmingSelection_;
    if (group) group->interactable = enabled;
    for (CardView& card : cardViews_) {
        if (card.Button) card.Button->interactable = enabled;
        // A reroll button also needs a free reroll left in its own slot. At 0 it goes dead while
        // the card's main button still works.
        if (card.RerollButton)
            card.RerollButton->interactable = enabled && Service::GetFreeRerollsRemainingForOfferSlot(card.Index) > 0;
    }
}

// --- the cards -------------------------------------------------------------------------------

void EternalPathSelectionController::RefreshOffers() {
    // Selection goes first, since the cards may be about to show other modifiers: a card picked
    // under the old offer must not be confirmed by one click under the new one.
    ResetSelectionState();
    const std::vector<const EternalRunModifierDefinition*> defs = Service::GetCurrentOfferDefinitions();
    EnsureCardViewCount(OfferSlotCount);
    for (int slot = 0; slot < OfferSlotCount; ++slot) {
        // A short list or a null entry is filled with the None definition. With two definitions,
        // slot 2 shows None.
        const EternalRunModifierDefinition* def =
            slot < static_cast<int>(defs.size()) && defs[slot] ? defs[slot] : &Service::GetDefinition(EternalRunModifierId::None);
        // There can be fewer views than slots when the template could not be copied or bound.
        if (slot < static_cast<int>(cardViews_.size())) BindCard(cardViews_[slot], *def);
    }
    ApplyOfferLayout();
    if (titleLabel) titleLabel->SetText(HeaderTitle);
    if (subtitleLabel) {
        subtitleLabel->SetText("");
        subtitleLabel->gameObject()->SetActive(false);
    }
    for (CardView& card : cardViews_) {
        const int remaining = Service::GetFreeRerollsRemainingForOfferSlot(card.Index);
        if (engine::Button* reroll = card.RerollButton.get()) {
            // This runs at every show and every reroll, so the earlier handler is removed first.
            // Otherwise one click would spend several rerolls after a few refreshes.
            reroll->onClick.Clear();
            const int index = card.Index;
            engine::Ref<EternalPathSelectionController> self(this);
            card.rerollClick = reroll->onClick.Subscribe([self, index] {
                if (self) self->HandleCardRerollClicked(index);
            });
            // Looks at the count alone. Both callers go on to ApplyInputState, which adds the fade
            // and confirmation checks.
            reroll->interactable = remaining > 0;
        }
        if (card.RerollCountText) card.RerollCountText->SetText(std::to_string(remaining));
    }
}

void EternalPathSelectionController::BindCard(CardView& card, const EternalRunModifierDefinition& definition) {
    if (card.TitleText) card.TitleText->SetText(definition.DisplayName);
    if (card.DescriptionText) {
        card.DescriptionText->richText = true;
        card.DescriptionText->SetText(definition.Description);
    }
    // This is the id that a confirming click sends to the service, so it must change together with
    // the texts.
    card.ModifierId = definition.Id;
    ApplyModifierIcon(card.IconImage.get(), definition.Id);
    if (engine::Button* button = card.Button.get()) {
        button->onClick.Clear();
        // The handler keeps the slot index and looks the view up when clicked, so it holds no
        // pointer into cardViews_.
        const int index = card.Index;
        engine::Ref<EternalPathSelectionController> self(this);
        card.cardClick = button->onClick.Subscribe([self, index] {
            if (!self) return;
            for (CardView& c : self->cardViews_)
                if (c.Index == index) self->HandleCardClicked(&c);
        });
    }
    ApplyCardSelectionVisuals(card, false, true);
}

void EternalPathSelectionController::ApplyModifierIcon(engine::Image* image, EternalRunModifierId id) {
    if (!image) return;
    const std::shared_ptr<engine::Sprite> sprite = EternalRunModifierIconLibrary::GetIcon(id);
    image->spriteName = sprite ? sprite->name() : std::string();
    image->color = engine::Color::White();
    image->preserveAspect = true;
    image->raycastTarget = false;
    // Without a sprite the image is disabled, so no blank square stands in the icon's place.
    image->SetEnabled(static_cast<bool>(sprite));
}

void EternalPathSelectionController::HandleCardClicked(CardView* card) {
    if (isConfirmingSelection_ || isTransitioning_ || !card) return;
    // Clicking card 0 and then card 1 only moves the selection; a second click on card 1 goes on
    // to confirm it.
    if (card != selectedCardView_) {
        SelectCard(card);
        return;
    }
    // Raised before the service is asked, so a further click can't start a second confirmation. If
    // the service refuses, the flag is lowered and the card stays selected for another try.
    isConfirmingSelection_ = true;
    if (!Service::TrySelectModifier(card->ModifierId)) {
        isConfirmingSelection_ = false;
        ApplyInputState();
        return;
    }
    ApplyInputState();
    // The callback and id are copied because they are used after the fade, by which time
    // HideInternal has cleared onSelected_.
    Callback callback = onSelected_;
    const EternalRunModifierId id = card->ModifierId;
    HideInternal([callback, id] {
        if (callback) callback(id);
    });
}

void EternalPathSelectionController::HandleCardRerollClicked(int cardIndex) {
    // The service decides whether a reroll is left, and a refusal changes nothing. A granted one
    // rebinds every card and drops the current selection, even if that was on another card.
    if (!Service::TryUseFreeRerollForOfferSlot(cardIndex)) return;
    if (DualVolumeControl* sound = DualVolumeControl::Instance) sound->PlayInventorySelectionSound();
    RefreshOffers();
    ApplyInputState();
}

void EternalPathSelectionController::SelectCard(CardView* card) {
    // Only the card losing the selection shrinks back. A null argument just clears the selection.
    if (selectedCardView_ && selectedCardView_ != card) ApplyCardSelectionVisuals(*selectedCardView_, false, false);
    selectedCardView_ = card;
    if (card) ApplyCardSelectionVisuals(*card, true, false);
}

void EternalPathSelectionController::ResetSelectionState() {
    selectedCardView_ = nullptr;
    isConfirmingSelection_ = false;
    // Every card snaps back without animation, so no scaling from the last selection carries on
    // into the next use.
    for (CardView& card : cardViews_) ApplyCardSelectionVisuals(card, false, true);
}

void EternalPathSelectionController::ApplyCardSelectionVisuals(CardView& card, bool selected, bool instant) {
    card.IsSelected = selected;
    // The select text stays hidden in both states; growth alone marks the selected card.
    if (card.SelectText) card.SelectText->gameObject()->SetActive(false);
    GameObject* target = card.Root.get();
    if (!target) return;
    engine::Transform& t = target->transform();
    // A base scale of practically zero (length under 0.00001) counts as unset. It is read from the
    // object, and if that is zero too it becomes 1, so the card can't vanish.
    if (SquaredLength(card.BaseScale) < 1e-10f) {
        card.BaseScale = t.localScale();
        if (SquaredLength(card.BaseScale) < 1e-10f) card.BaseScale = {1, 1, 1};
    }
    const float factor = selected ? selectionScaleFactor : 1.0f;
    // Measured from the base scale and not the current one, so repeated selections don't add up: a
    // base of 0.8 and a factor of 1.1 give 0.88 each time.
    const engine::Vector3 goal{card.BaseScale.x * factor, card.BaseScale.y * factor, card.BaseScale.z * factor};
    // A scale animation still running from the previous click would fight with the new goal.
    engine::Tween::Kill(target);
    ApplyRerollVisualCompensation(card, selected, instant);
    if (instant) {
        t.SetLocalScale(goal);
        return;
    }
    engine::Tweens::Scale(t, goal, selected ? selectionScaleInDuration : selectionScaleOutDuration)
        .SetEase(engine::Ease::OutBack)
        .SetUpdate(true);
}

// The reroll button keeps its size and place on screen while its card grows.
void EternalPathSelectionController::ApplyRerollVisualCompensation(CardView& card, bool selected, bool instant) {
    engine::RectTransform* rect = card.RerollRect.get();
    if (!rect) return;
    // The inverse of the card's growth. At a factor of 1.25, f is 0.8: an offset of 150 becomes
    // 120, and the enlarged card brings it back to 150. Factors below 1 are treated as 1, which
    // also rules out a division by zero.
    const float f = selected ? 1.0f / std::max(1.0f, selectionScaleFactor) : 1.0f;
    const engine::Vector3 scale{card.RerollBaseScale.x * f, card.RerollBaseScale.y * f, card.RerollBaseScale.z * f};
    const engine::Vector2 position{card.RerollBaseAnchoredPosition.x * f, card.RerollBaseAnchoredPosition.y * f};
    engine::Tween::Kill(rect->gameObject());
    engine::Tween::Kill(rect);
    if (instant) {
        rect->transform().SetLocalScale(scale);
        rect->anchoredPosition = position;
        return;
    }
    const float duration = selected ? selectionScaleInDuration : selectionScaleOutDuration;
    engine::Tweens::Scale(rect->transform(), scale, duration).SetEase(engine::Ease::OutBack).SetUpdate(true);
    engine::Tweens::AnchorPos(*rect, position, duration).SetEase(engine::Ease::OutBack).SetUpdate(true);
}

void EternalPathSelectionController::ApplyOfferLayout() {
    // All three slots are needed for the portrait layout; if one is missing, every card goes into
    // the row.
    const bool portrait = useThreeCardPortraitLayout && portraitTopSlot && portraitBottomLeftSlot && portraitBottomRightSlot;
    for (CardView& card : cardViews_) {
        engine::RectTransform* rect = card.RootRect.get();
        if (!card.Root || !rect) continue;
        auto* element = card.Root->GetComponent<engine::LayoutElement>();
        if (portrait) {
            if (!element) element = card.Root->AddComponent<engine::LayoutElement>();
            // Takes the card out of any layout group's control, so that the position set below
            // holds.
            element->ignoreLayout = true;
            // Index 0 goes to the top, 1 to the lower left, and any other index to the lower
            // right.
            engine::RectTransform* slot = card.Index == 0   ? portraitTopSlot.get()
                                          : card.Index == 1 ? portraitBottomLeftSlot.get()
                                                            : portraitBottomRightSlot.get();
            const engine::Vector2 offset = card.Index == 0   ? portraitTopSlotOffset
                                           : card.Index == 1 ? portraitBottomLeftSlotOffset
                                                             : portraitBottomRightSlotOffset;
            if (slot) {
                // Held by the slot: its place, turn and scale carry the card.
                rect->transform().SetParent(&slot->transform(), false);
                // With both anchors at the centre, the offset counts from the middle of the slot
                // and the card keeps its own size.
                rect->anchorMin = rect->anchorMax = {0.5f, 0.5f};
                rect->anchoredPosition = offset;
            }
            // The base scale has to be set before ApplyCardSelectionVisuals below, which derives
            // the card's final scale from it.
            card.BaseScale = {portraitCardScale, portraitCardScale, portraitCardScale};
        } else {
            // Undoes the portrait settings on a card that was in a slot before: the row's layout
            // may place it again.
            if (element) element->ignoreLayout = false;
            if (cardsRow && rect->transform().parent() != &cardsRow->transform())
                rect->transform().SetParent(&cardsRow->transform(), false);
            card.BaseScale = {1, 1, 1};
        }
        // Applied at once with the selection unchanged, so the new base scale shows without an
        // animation.
        ApplyCardSelectionVisuals(card, card.IsSelected, true);
    }
    if (cardsRow) engine::UiLayout::ForceRebuildLayoutImmediate(cardsRow.get());
}

void EternalPathSelectionController::EnsureCardViewCount(int count) {
    if (!EnsureConfigured()) return;
    // The views are kept by address (a selection, the click handlers): room for all at once.
    cardViews_.reserve(OfferSlotCount);
    // Views are only ever added, and later refreshes reuse them. A failed copy must end the loop,
    // because the size would not grow and it would never finish.
    while (static_cast<int>(cardViews_.size()) < std::min(count, OfferSlotCount))
        if (!CreateCardView(cardsRow.get(), static_cast<int>(cardViews_.size()))) break;
}

bool EternalPathSelectionController::CreateCardView(engine::RectTransform* parent, int index) {
    if (!eternalPathCardPrefab) {
        engine::Log::Error("[Eternal Path] No card template is assigned to EternalPathSelectionController.");
        return false;
    }
    GameObject* root = engine::Instantiate(eternalPathCardPrefab.get(), parent ? &parent->transform() : nullptr, false);
    if (!root) return false;
    // The copy comes from an inactive template, so it has to be switched on here.
    root->SetActive(true);
    CardView card;
    if (!TryBindPrefabCard(root, card)) {
        engine::Log::Error(
            "[Eternal Path] The card template lacks a required part (card button, two text labels, reroll button, "
            "reroll count text).");
        // A copy that can't be bound would otherwise remain in the row as a dead card.
        engine::Destroy(root);
        return false;
    }
    // Equals the view's position in cardViews_, and names its offer slot in the service as well.
    card.Index = index;
    cardViews_.push_back(std::move(card));
    return true;
}

bool EternalPathSelectionController::TryBindPrefabCard(GameObject* root, CardView& card) {
    if (!root) return false;
    auto* rootRect = root->GetComponent<engine::RectTransform>();
    if (rootRect) {
        // Clears whatever placement the copy brought along. The base scale recorded further down
        // is therefore 1 for a card with a rect.
        root->transform().SetLocalScale({1, 1, 1});
        root->transform().SetLocalRotationZ(0);
        rootRect->anchoredPosition = {0, 0};
    }
    engine::Button* cardButton = nullptr;
    engine::Button* rerollButton = nullptr;
    for (engine::Button* b : InSubtree<engine::Button>(root)) {
        const std::string name = MyGame::text::Lowered(b->gameObject()->name());
        // The reroll button is sought by part of its name, the card button by its whole name.
        if (!rerollButton && IsRerollName(name)) rerollButton = b;
        else if (!cardButton && name == "card") cardButton = b;
    }
    if (!cardButton)
        for (engine::Button* b : InSubtree<engine::Button>(root))
            if (b != rerollButton) {
                cardButton = b;
                break;
            }
    engine::Image* icon = nullptr;
    for (engine::Image* image : InSubtree<engine::Image>(root))
        if (MyGame::text::Lowered(image->gameObject()->name()) == "icon") {
            icon = image;
            break;
        }
    engine::Label *rerollCount = nullptr, *select = nullptr, *title = nullptr, *description = nullptr;
    const std::vector<engine::Label*> labels = InSubtree<engine::Label>(root);
    for (engine::Label* l : labels) {
        const std::string name = MyGame::text::Lowered(l->gameObject()->name());
        // The order of these tests matters. "RerollCountText" and "SelectText" both contain
        // "text", so they must be caught before the description test, which accepts that word.
        if (IsRerollName(name)) {
            if (!rerollCount) rerollCount = l;
        } else if (Has(name, "selecttext")) {
            if (!select) select = l;
        } else if (Has(name, "title") || Has(name, "name")) {
            if (!title) title = l;
        } else if (Has(name, "description") || Has(name, "desc") || (Has(name, "text") && !Has(name, "select"))) {
            if (!description) description = l;
        }
    }
    if (!title && !labels.empty()) title = labels.front();
    if (!description)
        for (engine::Label* l : labels)
            if (l != title && l != select && l != rerollCount) {
                description = l;
                break;
            }
    // The icon and the select text may be missing; all the other parts are required.
    if (!cardButton || !title || !description || !rerollButton || !rerollCount) return false;

    auto* forwarder = root->GetComponent<EternalPathCardClickForwarder>();
    // A button on a child doesn't cover the whole root, so a forwarder on the root passes clicks
    // on. With the button on the root itself, a forwarder brought by the template is switched off.
    if (cardButton->gameObject() != root) {
        if (!forwarder) forwarder = root->AddComponent<EternalPathCardClickForwarder>();
        forwarder->SetEnabled(true);
        forwarder->SetTarget(cardButton);
    } else if (forwarder) {
        forwarder->SetEnabled(false);
        forwarder->SetTarget(nullptr);
    }
    card.Root = root;
    card.RootRect = rootRect;
    card.Button = cardButton;
    card.RerollButton = rerollButton;
    card.RerollRect = rerollButton->gameObject()->GetComponent<engine::RectTransform>();
    card.IconImage = icon;
    card.TitleText = title;
    card.DescriptionText = description;
    card.SelectText = select;
    card.RerollCountText = rerollCount;
    card.BaseScale = root->transform().localScale();
    card.ModifierId = EternalRunModifierId::None;
    if (card.RerollRect) {
        // Taken from the fresh copy, before any selection has shrunk or moved the button. The
        // compensation always starts from these values.
        card.RerollBaseScale = card.RerollRect->transform().localScale();
        card.RerollBaseAnchoredPosition = card.RerollRect->anchoredPosition;
    }
    card.IsSelected = false;
    if (card.SelectText) card.SelectText->gameObject()->SetActive(false);
    return true;
}

// --- binding ---------------------------------------------------------------------------------

void EternalPathSelectionController::AutoBindIfMissing() {
    // Only empty references are filled, so parts assigned by hand win and repeated calls are cheap
    // to reason about. The overlay comes first because the other parts are searched inside it.
    GameObject* root = overlayGroup ? overlayGroup->gameObject() : gameObject();
    if (!overlayGroup) {
        const auto groups = InSubtree<engine::PanelGroup>(gameObject());
        if (!groups.empty()) overlayGroup = groups.front();
        root = overlayGroup ? overlayGroup->gameObject() : gameObject();
    }
    for (engine::RectTransform* rect : InSubtree<engine::RectTransform>(root)) {
        const std::string& name = rect->gameObject()->name();
        const std::string lowered = MyGame::text::Lowered(name);
        // The first name containing "cards" wins, and the slot names contain it too, so the row
        // has to be met before them.
        if (!cardsRow && Has(lowered, "cards")) cardsRow = rect;
        if (!portraitTopSlot && lowered == "cardspawntopslot") portraitTopSlot = rect;
        if (!portraitBottomLeftSlot && lowered == "cardspawnbottomleftslot") portraitBottomLeftSlot = rect;
        if (!portraitBottomRightSlot && lowered == "cardspawnbottomrightslot") portraitBottomRightSlot = rect;
    }
    if (!titleLabel || !subtitleLabel) {
        for (engine::Label* l : InSubtree<engine::Label>(root)) {
            const std::string lowered = MyGame::text::Lowered(l->gameObject()->name());
            // "subtitle" contains "title", so the header test must rule it out or the subtitle
            // could be bound as the title.
            if (!titleLabel && Has(lowered, "title") && !Has(lowered, "subtitle") && !Has(lowered, "sub_title")) titleLabel = l;
            else if (!subtitleLabel && (Has(lowered, "subtitle") || Has(lowered, "sub_title"))) subtitleLabel = l;
        }
    }
}

bool EternalPathSelectionController::EnsureConfigured() {
    AutoBindIfMissing();
    // The slots and the subtitle are optional: without the slots the cards use the row. Awake,
    // each show and each refresh pass through here, so a part that appears later is still picked
    // up.
    const bool ok = overlayGroup && cardsRow && titleLabel && eternalPathCardPrefab;
    if (!ok)
        engine::Log::Error(
            "[Eternal Path] Missing UI references on EternalPathSelectionController. "
            "Check overlay/cardsRow/title/eternalPathCardPrefab.");
    // An old reroll frame without its own button lets taps through to the card.
    for (engine::Image* image : InSubtree<engine::Image>(overlayGroup ? overlayGroup->gameObject() : gameObject()))
        if (MyGame::text::EqualsIgnoreCase(image->gameObject()->name(), "RerollContainer") &&
            !image->GetComponent<engine::Button>())
            image->raycastTarget = false;
    return ok;
}
