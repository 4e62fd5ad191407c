/*
 * Keeps the badge in step with the run along two paths that both end in Refresh: the slot and
 * modifier events, and a poll in Update four times a second. Refresh decides whether the badge
 * shows, then places it and fills in the icon. Hiding deactivates the badge's object, which also
 * stops its poll, so a hidden badge comes back through the events, which walk the shared registry.
 * Each badge enters that registry in Awake and leaves it in OnDestroy. AutoBindOrBuild may run
 * repeatedly: it looks for an existing part before it adds one.
 */
#include "eternal/EternalWaveModifierView.h"

#include <algorithm>

#include "app/data/TextTrim.h"
#include "app/save/SaveSlotManager.h"
#include "app/ui/TooltipSystem.h"
#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/core/Time.h"
#include "engine/render/Sprite.h"
#include "engine/ui/Button.h"
#include "engine/ui/ContentSizeFitter.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutGroup.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "eternal/EternalRunModifierIconLibrary.h"
#include "eternal/EternalRunModifierService.h"
#include "eternal/EternalWaveSession.h"

using engine::GameObject;
using Service = EternalRunModifierService;

namespace {

// Every badge alive, hidden ones too: a hidden badge gets no frame of its own.
std::vector<EternalWaveModifierView*>& Registry() {
    // The pointers don't own the badges, so a destroyed badge has to take itself out.
    static std::vector<EternalWaveModifierView*> list;
    return list;
}

// Held apart from any badge, so the handlers keep working when a single badge is destroyed.
engine::SubscriptionSet& HookSubscriptions() {
    static engine::SubscriptionSet subs;
    return subs;
}

engine::ResetHook resetHook("EternalWaveModifierView", [] { EternalWaveModifierView::ResetStatics(); });

// Returns the first match, ignoring case, or null. skipRoot matters for images: the badge's own
// object carries the invisible hit area Image, which must not be taken for the icon.
template <class T>
T* FirstNamed(GameObject* root, std::string_view name, bool skipRoot) {
    for (T* t : root->GetComponentsInChildren<T>(true)) {
        if (skipRoot && t->gameObject() == root) continue;
        if (MyGame::text::EqualsIgnoreCase(t->gameObject()->name(), name)) return t;
    }
    return nullptr;
}

}  // namespace

// --- the scene's badge -----------------------------------------------------------------------

void EternalWaveModifierView::Bootstrap() {
    InstallHooks();
    EnsureSceneInstance();
}

// The flag keeps a second Bootstrap from subscribing again, which would run every refresh twice
// per event. The handlers ignore the event's value because Refresh reads the current state itself.
void EternalWaveModifierView::InstallHooks() {
    if (hooksInstalled) return;
    hooksInstalled = true;
    engine::SubscriptionSet& subs = HookSubscriptions();
    subs += SaveSlotManager::SlotChanged().Subscribe([](SaveSlot) { RefreshVisibleInstances(); });
    subs += Service::ModifierSelected().Subscribe([](EternalRunModifierId) { RefreshVisibleInstances(); });
}

// Prefers the badge registered first and searches the scene by name only when there is none.
// Returns null when no object has that name, so callers must allow for a scene without a badge.
EternalWaveModifierView* EternalWaveModifierView::EnsureSceneInstance() {
    EternalWaveModifierView* view = Registry().empty() ? nullptr : Registry().front();
    if (!view) {
        GameObject* object = GameObject::Find(PanelName);
        if (!object) return nullptr;
        view = object->GetComponent<EternalWaveModifierView>();
        if (!view) view = object->AddComponent<EternalWaveModifierView>();
    }
    view->AutoBindOrBuild();
    view->Refresh();
    return view;
}

void EternalWaveModifierView::RefreshVisibleInstances() {
    // Runs first so that a badge not yet in the registry gets its component before the walk.
    EnsureSceneInstance();
    // A refresh may hide a badge; walk a copy.
    const std::vector<EternalWaveModifierView*> views = Registry();
    for (EternalWaveModifierView* view : views) {
        view->AutoBindOrBuild();
        view->Refresh();
    }
}

const std::vector<EternalWaveModifierView*>& EternalWaveModifierView::Instances() { return Registry(); }

// The flag has to fall together with the subscriptions: left true, the next InstallHooks would
// return early and no event would reach a badge. The badges themselves are not destroyed here.
void EternalWaveModifierView::ResetStatics() {
    HookSubscriptions().Clear();
    hooksInstalled = false;
    Registry().clear();
}

// --- lifecycle -------------------------------------------------------------------------------

void EternalWaveModifierView::Awake() {
    // Registers before Refresh, because Refresh may deactivate the object at once and only the
    // registry can reach it after that.
    Registry().push_back(this);
    AutoBindOrBuild();
    Refresh();
}

// Zero is never later than the current time, so the first Update after showing refreshes without
// waiting.
void EternalWaveModifierView::OnEnable() { nextRefreshTime_ = 0; }

// Unscaled time keeps the poll going while the game is paused. A refresh at 10.00 s sets the next
// to 10.25 s, and frames before that return early. The poll is what notices a session running out,
// since no event for that is subscribed here.
void EternalWaveModifierView::Update() {
    const float now = engine::Time::unscaledTime();
    if (now < nextRefreshTime_) return;
    nextRefreshTime_ = now + 0.25f;
    Refresh();
}

void EternalWaveModifierView::OnDestroy() {
    auto& list = Registry();
    list.erase(std::remove(list.begin(), list.end(), this), list.end());
}

// --- binding ---------------------------------------------------------------------------------

engine::Image* EternalWaveModifierView::FindImageByName(std::string_view name) const {
    return FirstNamed<engine::Image>(gameObject(), name, true);
}

engine::Label* EternalWaveModifierView::FindTextByName(std::string_view name) const {
    return FirstNamed<engine::Label>(gameObject(), name, false);
}

// Looks one level down only, unlike the searches above, so an object of the same name deeper in
// the badge is left alone.
GameObject* EternalWaveModifierView::FindDirectChild(std::string_view name) const {
    for (int i = 0; i < transform().childCount(); ++i) {
        GameObject* child = transform().GetChild(i)->gameObject();
        if (MyGame::text::EqualsIgnoreCase(child->name(), name)) return child;
    }
    return nullptr;
}

GameObject* EternalWaveModifierView::CreateUiObject(const std::string& objectName, engine::Transform* parent) const {
    GameObject* object = GameObject::Create(objectName);
    object->AddComponent<engine::RectTransform>();
    object->SetLayer(gameObject()->layer());
    object->transform().SetParent(parent, false);
    return object;
}

void EternalWaveModifierView::CreateIconImage() {
    GameObject* icon = CreateUiObject("ModifierIcon", &transform());
    auto* rect = icon->GetComponent<engine::RectTransform>();
    rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
    rect->anchoredPosition = {0, 0};
    rect->sizeDelta = {iconSize, iconSize};
    auto* image = icon->AddComponent<engine::Image>();
    image->color = engine::Color::White();
    image->preserveAspect = true;
    // The icon takes no taps itself; they land on the larger hit area behind it.
    image->raycastTarget = false;
    iconImage = image;
}

// References already set win over the name search. The icon is built when none is found, while the
// two labels are optional and stay null. The icon must be settled before EnsureCompactLayout,
// which makes it the button's target graphic.
void EternalWaveModifierView::AutoBindOrBuild() {
    GameObject* self = gameObject();
    if (!canvasGroup) {
        canvasGroup = self->GetComponent<engine::PanelGroup>();
        if (!canvasGroup) canvasGroup = self->AddComponent<engine::PanelGroup>();
    }
    if (!iconImage) iconImage = FindImageByName("ModifierIcon");
    if (!iconImage) iconImage = FindImageByName("Icon");
    // The first name that matches wins: once titleText is set, the remaining names are skipped.
    for (std::string_view name : {"ModifierTitle", "Title", "Name"})
        if (!titleText) titleText = FindTextByName(name);
    for (std::string_view name : {"ModifierDescription", "Description", "Desc"})
        if (!descriptionText) descriptionText = FindTextByName(name);
    if (!iconImage) CreateIconImage();
    EnsureCompactLayout();
    HideInlineText();
}

// Layout groups and the size fitter are switched off first, since they could otherwise overwrite
// the fixed size set below.
void EternalWaveModifierView::EnsureCompactLayout() {
    GameObject* self = gameObject();
    for (engine::LayoutGroup* layout : self->GetComponents<engine::LayoutGroup>()) layout->SetEnabled(false);
    if (auto* fitter = self->GetComponent<engine::ContentSizeFitter>()) fitter->SetEnabled(false);
    if (auto* rect = self->GetComponent<engine::RectTransform>()) {
        rect->sizeDelta = compactSize;
        rect->pivot = {0.5f, 0.5f};
    }
    if (!hitAreaImage_) {
        hitAreaImage_ = self->GetComponent<engine::Image>();
        if (!hitAreaImage_) hitAreaImage_ = self->AddComponent<engine::Image>();
    }
    // Alpha 0 makes the image invisible while it still takes raycasts, so with the default sizes
    // the whole 54 by 54 square can be tapped, not just the 38 by 38 icon.
    hitAreaImage_->color = engine::Color{1, 1, 1, 0};
    hitAreaImage_->raycastTarget = true;
    hitAreaImage_->maskable = false;
    if (!button_) {
        button_ = self->GetComponent<engine::Button>();
        if (!button_) button_ = self->AddComponent<engine::Button>();
    }
    engine::Button* b = button_.get();
    // The press and highlight tints go to the icon; on the transparent hit area they would not be
    // seen.
    b->SetTargetGraphic(iconImage.get());
    b->transition = engine::SelectableTransition::ColorTint;
    b->colors.normalColor = {1, 1, 1, 1};
    b->colors.highlightedColor = {1, 0.94f, 0.7f, 1};
    b->colors.pressedColor = {0.78f, 0.66f, 0.44f, 1};
    b->colors.selectedColor = {1, 0.94f, 0.7f, 1};
    b->colors.disabledColor = {1, 1, 1, 0.35f};
    b->colors.fadeDuration = 0.08f;
    // Applied again here because the icon may have been found by name, with a layout of its own,
    // rather than built by CreateIconImage.
    if (engine::Image* icon = iconImage.get()) {
        if (auto* rect = icon->rectTransform()) {
            rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
            rect->anchoredPosition = {0, 0};
            rect->sizeDelta = {iconSize, iconSize};
        }
        icon->color = engine::Color::White();
        icon->preserveAspect = true;
        icon->raycastTarget = false;
    }
}

// The labels are hidden, yet Refresh still writes to them; the player reads the text in the
// tooltip.
void EternalWaveModifierView::HideInlineText() {
    if (titleText) titleText->gameObject()->SetActive(false);
    if (descriptionText) descriptionText->gameObject()->SetActive(false);
    if (GameObject* stack = FindDirectChild("ModifierTextStack")) stack->SetActive(false);
}

// --- showing ---------------------------------------------------------------------------------

void EternalWaveModifierView::Refresh() {
    // All three must hold: the eternal save slot, a session still running and a final choice. The
    // definition is read only after this test, so an unfinished choice never reaches the icon or
    // the labels.
    const bool show = SaveSlotManager::CurrentSlot() == SaveSlot::Eternal && EternalWaveSession::HasActiveSession() &&
                      Service::HasFinalizedSelection();
    if (!show) {
        SetVisible(false);
        return;
    }
    const EternalRunModifierDefinition& def = Service::GetSelectedDefinition();
    SetVisible(true);
    TryPlaceBelowGold();
    if (engine::Image* icon = iconImage.get()) {
        const std::shared_ptr<engine::Sprite> sprite = EternalRunModifierIconLibrary::GetIcon(def.Id);
        // Without a sprite the name is cleared and the image disabled, so no blank white square
        // appears; the badge stays active and can still be tapped for its text.
        icon->spriteName = sprite ? sprite->name() : std::string();
        icon->color = engine::Color::White();
        icon->preserveAspect = true;
        icon->raycastTarget = false;
        icon->SetEnabled(static_cast<bool>(sprite));
    }
    if (titleText) {
        titleText->richText = true;
        titleText->SetText(def.DisplayName);
    }
    if (descriptionText) {
        descriptionText->richText = true;
        descriptionText->SetText(def.Description);
    }
}

void EternalWaveModifierView::SetVisible(bool visible) {
    if (engine::PanelGroup* group = canvasGroup.get()) {
        group->alpha = visible ? 1.0f : 0.0f;
        group->interactable = visible;
        group->blocksRaycasts = visible;
    }
    if (button_) button_->interactable = visible;
    // Compared first so that the regular refresh leaves the active state alone when nothing
    // changed.
    if (gameObject()->activeSelf() != visible) gameObject()->SetActive(visible);
}

// The cached rectangle counts only while its object still bears goldAnchorName, so changing that
// field or renaming the counter leads to a new search. A failed search leaves the cache empty and
// is tried again on the next call.
engine::RectTransform* EternalWaveModifierView::ResolveGoldAnchorRect() {
    if (engine::RectTransform* cached = cachedGoldAnchor_.get())
        if (MyGame::text::EqualsIgnoreCase(cached->gameObject()->name(), goldAnchorName)) return cached;
    cachedGoldAnchor_ = {};
    if (GameObject* gold = GameObject::Find(goldAnchorName)) cachedGoldAnchor_ = gold->GetComponent<engine::RectTransform>();
    return cachedGoldAnchor_.get();
}

// Under the gold counter's bottom-left corner; the badge sits beside the counter in the HUD's
// row, so both are measured from the same anchors.
void EternalWaveModifierView::TryPlaceBelowGold() {
    if (!autoPlaceBelowGold) return;
    auto* rect = GetComponent<engine::RectTransform>();
    engine::Transform* parent = transform().parent();
    if (!rect || !parent || !parent->gameObject()->GetComponent<engine::RectTransform>()) return;
    engine::RectTransform* gold = ResolveGoldAnchorRect();
    // Anchored positions can be compared only between children of one parent; with any other
    // counter the badge stays where it is.
    if (!gold || gold->transform().parent() != parent) return;
    rect->anchorMin = gold->anchorMin;
    rect->anchorMax = gold->anchorMax;
    const engine::Vector2 size = gold->sizeDelta;
    // With the counter at (100, -40), pivot (0, 1) and size (200, 50), the corner is (100, -90).
    // The default offset (92, -30) then puts the badge at (192, -120), which is its centre because
    // its pivot is (0.5, 0.5).
    const engine::Vector2 corner{gold->anchoredPosition.x - gold->pivot.x * size.x,
                                 gold->anchoredPosition.y - gold->pivot.y * size.y};
    rect->anchoredPosition = corner + goldAnchorOffsetPixels;
}

// Does nothing without a tooltip system or a final choice. A blank description leaves the bold
// name alone, with no empty second line.
void EternalWaveModifierView::ShowTooltip() {
    TooltipSystem* tooltip = TooltipSystem::Instance;
    if (!tooltip || !Service::HasFinalizedSelection()) return;
    const EternalRunModifierDefinition& def = Service::GetSelectedDefinition();
    std::string text = "<b>" + def.DisplayName + "</b>";
    if (includeDescriptionInTooltip && !MyGame::text::IsBlank(def.Description)) text += "\n" + def.Description;
    engine::Transform* anchor = iconImage ? &iconImage->transform() : &transform();
    tooltip->Show(text, anchor, tooltipDuration, tooltipBackgroundColor, tooltipTextColor, 0.12f, tooltipOffset, true, 0);
}

// Taps arrive here through the click interface; the button has no click handler in this code and
// serves for the tint and the interactable state.
void EternalWaveModifierView::OnPointerClick(engine::PointerEventData&) { ShowTooltip(); }
