/*
 * Shows one milestone and switches it between a locked and an unlocked look. Setup fills in text,
 * icon and click handler and ends in SetUnlocked, which either applies the final look at once or
 * starts AnimateUnlock to fade towards it. Both ways finish in ApplyState, which reads the
 * last-item and custom-icon flags, so Setup must store those before it sets the lock state.
 * Missing icon parts are created on demand, while the other visual references are optional and
 * skipped when empty.
 */
#include "eternal/EternalWaveMilestoneItem.h"

#include <algorithm>

#include "app/data/TextTrim.h"
#include "engine/core/GameObject.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/LayoutElement.h"
#include "engine/ui/PanelGroup.h"
#include "engine/ui/RectTransform.h"
#include "eternal/PrestigeManager.h"

namespace {

// Searches depth first: a child's whole subtree is looked through before its next sibling, and the
// first match wins. The parent's own name is not tested, and null means no descendant has the
// name.
engine::GameObject* FindChildRecursive(engine::Transform& parent, std::string_view name) {
    for (int i = 0; i < parent.childCount(); ++i) {
        engine::Transform* child = parent.GetChild(i);
        if (child->gameObject()->name() == name) return child->gameObject();
        if (engine::GameObject* found = FindChildRecursive(*child, name)) return found;
    }
    return nullptr;
}

}  // namespace

// A copy must drive its own dot, line and icon. Each reference goes through the clone map so that
// it does not keep pointing at the template's parts; a new reference field needs a line here too.
void EternalWaveMilestoneItem::OnCloned(const engine::CloneMap& map) {
    dotImage = map.Map(dotImage);
    lineImage = map.Map(lineImage);
    iconImage = map.Map(iconImage);
    labelText = map.Map(labelText);
    canvasGroup = map.Map(canvasGroup);
    iconButton = map.Map(iconButton);
    lockIconObject = map.Map(lockIconObject);
}

// The click callback captures this, so the subscription has to end with the item.
void EternalWaveMilestoneItem::OnDestroy() { iconClick_.Reset(); }

std::string EternalWaveMilestoneItem::BuildRequirementLabel(int world, const std::string& customLabel) {
    // A label of blanks only trims to nothing and so falls through to the generated text.
    const std::string custom = MyGame::text::Trimmed(customLabel);
    if (!custom.empty()) return custom;
    if (world < 2) return "Unlocked automatically";
    const std::string stage = PrestigeManager::FormatWorldStage(world);
    if (!stage.empty() && stage != "Not Reached") return "Unlocked at " + stage;
    // Ten stages make one world. For 25, 24 / 10 + 1 gives World 3 and 24 % 10 + 1 gives Stage 5.
    // Subtracting one first keeps 10 at World 1, Stage 10 instead of moving it into World 2.
    return "Unlocked at World " + std::to_string((world - 1) / 10 + 1) + ", Stage " + std::to_string((world - 1) % 10 + 1);
}

engine::RectTransform* EternalWaveMilestoneItem::IconRectTransform() const {
    return iconImage ? iconImage->rectTransform() : nullptr;
}

void EternalWaveMilestoneItem::EnsureIconImage() {
    if (!iconImage) {
        engine::Image* image = engine::GameObject::Create("Icon", &transform())->AddComponent<engine::Image>();
        image->gameObject()->AddComponent<engine::LayoutElement>();
        iconImage = image;
    }
    iconImage->preserveAspect = true;
    // The floor of 1 keeps a zero or negative iconSize from producing an empty or inverted
    // rectangle.
    const float size = std::max(1.0f, iconSize);
    iconImage->rectTransform()->sizeDelta = {size, size};
    if (auto* layout = iconImage->gameObject()->GetComponent<engine::LayoutElement>()) {
        // Minimum and preferred size are set alike so that a parent layout group neither squeezes
        // the icon nor asks for another size.
        layout->minWidth = layout->preferredWidth = size;
        layout->minHeight = layout->preferredHeight = size;
    }
}

void EternalWaveMilestoneItem::EnsureLockIconObject() {
    if (!lockIconObject) lockIconObject = FindChildRecursive(transform(), LockIconObjectName);
    // Inactive children are included because the lock may be hidden at this point. With raycasts
    // off, its graphics do not catch taps meant for the icon beneath.
    if (engine::GameObject* lock = lockIconObject.get())
        for (auto* graphic : lock->GetComponentsInChildren<engine::Graphic>(true)) graphic->raycastTarget = false;
}

void EternalWaveMilestoneItem::Setup(const std::string& name, int requiredWorld, bool unlocked, bool isLast,
                                     const std::string& icon, const std::string& requirementLabel,
                                     std::function<void()> onIconClicked) {
    EnsureIconImage();
    EnsureLockIconObject();
    milestoneName_ = name;
    requiredWorld_ = requiredWorld;
    isLastItem_ = isLast;
    requirementLabel_ = BuildRequirementLabel(requiredWorld, requirementLabel);
    if (engine::Label* label = labelText.get()) {
        std::string text = name;
        if (!requirementLabel_.empty()) {
            std::string line = RequirementFormat;
            // The 3 is the length of the placeholder, so RequirementFormat must go on containing
            // it: find would otherwise return npos and replace would throw.
            line.replace(line.find("{0}"), 3, requirementLabel_);
            text += "\n" + line;
        }
        label->SetText(text);
    }
    hasCustomIcon_ = !icon.empty();
    iconImage->spriteName = hasCustomIcon_ ? icon : FallbackIconSprite;
    // White leaves a picture of its own untinted. The fallback sprite starts in the locked colour
    // and is recoloured by ApplyState.
    iconImage->color = hasCustomIcon_ ? engine::Color::White() : lockedColor;
    iconImage->gameObject()->SetActive(true);
    iconClickHandler_ = std::move(onIconClicked);
    ConfigureIconClickTarget();
    if (engine::Image* line = lineImage.get()) line->gameObject()->SetActive(!isLast);
    // An entry that is already unlocked when the list is built appears in its final look, without
    // the unlock animation.
    SetUnlocked(unlocked, false);
}

void EternalWaveMilestoneItem::ConfigureIconClickTarget() {
    // Ends the previous subscription first, so running Setup again on the same item does not make
    // one tap fire twice.
    iconClick_.Reset();
    engine::Image* icon = iconImage.get();
    if (!icon) return;
    // Without a handler the icon stops catching raycasts, and a button it already has is disabled
    // below. A button is added only when there is something to call.
    icon->raycastTarget = static_cast<bool>(iconClickHandler_);
    if (!iconButton) iconButton = icon->gameObject()->GetComponent<engine::Button>();
    if (!iconClickHandler_) {
        if (engine::Button* button = iconButton.get()) button->interactable = false;
        return;
    }
    if (!iconButton) iconButton = icon->gameObject()->AddComponent<engine::Button>();
    iconButton->SetTargetGraphic(icon);
    iconButton->interactable = true;
    iconClick_ = iconButton->onClick.Subscribe([this] {
        if (iconClickHandler_) iconClickHandler_();
    });
}

// Only stores the values; nothing on screen changes until the next ApplyState. Call it before
// Setup, as the list does.
void EternalWaveMilestoneItem::Configure(engine::Color locked, engine::Color unlocked, float alpha) {
    lockedColor = locked;
    unlockedColor = unlocked;
    lockedAlpha = alpha;
}

void EternalWaveMilestoneItem::SetUnlocked(bool unlocked, bool animate) {
    // The old state is read before it is overwritten, because only a change from locked to
    // unlocked may animate. Repeating the call with true jumps to the final look.
    const bool wasUnlocked = isUnlocked_;
    isUnlocked_ = unlocked;
    if (engine::GameObject* lock = lockIconObject.get()) lock->SetActive(!unlocked);
    // A fade still running would go on writing colours over the state chosen below.
    StopRoutine(unlockRoutine_);
    if (!unlocked) ApplyState(lockedColor, lockedAlpha);
    else if (!wasUnlocked && animate && gameObject()->activeInHierarchy()) unlockRoutine_ = StartRoutine(AnimateUnlock(unlockedColor, 1));
    else ApplyState(unlockedColor, 1);
}

void EternalWaveMilestoneItem::ApplyState(engine::Color color, float alpha) {
    if (engine::Image* dot = dotImage.get()) dot->color = color;
    if (engine::Image* line = lineImage.get(); line && !isLastItem_) line->color = color;
    // An icon with its own picture keeps its colours; only the fallback sprite shows the lock
    // state by tint.
    if (engine::Image* icon = iconImage.get(); icon && icon->gameObject()->activeSelf() && !hasCustomIcon_) icon->color = color;
    if (engine::PanelGroup* group = canvasGroup.get()) group->alpha = alpha;
}

engine::Routine EternalWaveMilestoneItem::AnimateUnlock(engine::Color target, float alpha) {
    // The fade starts from the colours now on screen, so it does not jump if they differ from
    // lockedColor.
    const engine::Color dotStart = dotImage ? dotImage->color : lockedColor;
    const engine::Color lineStart = lineImage ? lineImage->color : lockedColor;
    const engine::Color iconStart = iconImage && !hasCustomIcon_ ? iconImage->color : engine::Color::White();
    const float alphaStart = canvasGroup ? canvasGroup->alpha : lockedAlpha;
    const engine::Vector3 scale = transform().localScale();
    constexpr float kDuration = 0.3f;
    for (float elapsed = 0; elapsed < kDuration;) {
        const float t = std::clamp(elapsed / kDuration, 0.0f, 1.0f);
        // Cubic ease-out: fast at first, then settling. Halfway, at t = 0.5, e is already 1 -
        // 0.125 = 0.875.
        const float e = std::clamp(1 - (1 - t) * (1 - t) * (1 - t), 0.0f, 1.0f);
        if (dotImage) dotImage->color = engine::Color::LerpUnclamped(dotStart, target, e);
        if (lineImage && !isLastItem_) lineImage->color = engine::Color::LerpUnclamped(lineStart, target, e);
        if (iconImage && !hasCustomIcon_) iconImage->color = engine::Color::LerpUnclamped(iconStart, target, e);
        if (canvasGroup) canvasGroup->alpha = alphaStart + (alpha - alphaStart) * e;
        // Rises from 0 to 1 at half time and falls back, so the item swells by up to 10 percent.
        // At t = 0.25 grow is 0.5 and the scale factor 1.05.
        const float grow = t < 0.5f ? t * 2 : (1 - t) * 2;
        transform().SetLocalScale(scale * (1 + 0.1f * grow));
        co_await engine::NextFrame{};
        elapsed += engine::Time::deltaTime();
    }
    // The loop ends without having drawn e = 1, so the exact target look and the original scale
    // are set here.
    ApplyState(target, alpha);
    transform().SetLocalScale(scale);
}
