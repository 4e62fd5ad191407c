/*
 * Builds the milestone road from the prestige manager's features and pet slots, or from a manual
 * list if those yield nothing. RebuildList gathers and sorts the data, then clones one item per
 * milestone from the template; UpdateProgress later changes only the lock states. Item i belongs
 * to milestone i, and both progress updates and icon taps depend on that match. A tap opens the
 * milestone's target, waits a frame, then flies a highlight from the icon to it.
 */
#include "eternal/EternalWaveMilestoneList.h"

#include <algorithm>
#include <cmath>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Button.h"
#include "engine/ui/Canvas.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "engine/ui/UiLayout.h"
#include "eternal/EternalWaveMilestoneItem.h"
#include "eternal/PrestigeManager.h"

namespace {

// A rectangle's centre and size in the space of `space` (a canvas's root).
void CentreIn(const engine::RectTransform* rect, const engine::Transform& space, engine::Vector2& centre,
              engine::Vector2& size) {
    // Corners 0 and 2 lie diagonally opposite, so they are enough for centre and size. Going
    // through world space lets rectangles under different parents be compared in one space; fabs
    // keeps the size positive if an axis is mirrored.
    engine::Vector3 corners[4];
    rect->GetWorldCorners(corners);
    const engine::Vector3 a = space.InverseTransformPoint(corners[0]);
    const engine::Vector3 c = space.InverseTransformPoint(corners[2]);
    centre = {(a.x + c.x) * 0.5f, (a.y + c.y) * 0.5f};
    size = {std::fabs(c.x - a.x), std::fabs(c.y - a.y)};
}

// Takes the first label whose text is more than whitespace and falls back on the object's name. No
// button gives an empty string, which the caller replaces with a fixed title.
std::string ButtonTitle(engine::Button* button) {
    if (!button) return {};
    for (auto* label : button->gameObject()->GetComponentsInChildren<engine::Label>(false)) {
        const std::string& text = label->text();
        if (text.find_first_not_of(" \t\r\n") != std::string::npos) return text;
    }
    return button->gameObject()->name();
}

void EnsureParentsActive(engine::GameObject* object) {
    // Walks from the object up to the root, since one inactive ancestor is enough to hide it. A
    // null object ends the loop at once.
    for (engine::Transform* t = object ? &object->transform() : nullptr; t; t = t->parent())
        if (!t->gameObject()->activeSelf()) t->gameObject()->SetActive(true);
}

}  // namespace

void EternalWaveMilestoneList::Awake() {
    if (autoLinkPrestigeManager && !prestigeManager && PrestigeManager::Instance) prestigeManager = PrestigeManager::Instance;
    // The template is only a pattern for copies and must not show up as an entry itself.
    if (itemTemplate) itemTemplate->gameObject()->SetActive(false);
}

void EternalWaveMilestoneList::Start() { RebuildList(); }

PrestigeManager* EternalWaveMilestoneList::Manager() const {
    if (PrestigeManager* m = prestigeManager.get()) return m;
    // The static pointer may still be set when its object is no longer alive, hence the extra
    // check before it is handed out.
    return PrestigeManager::Instance && PrestigeManager::Instance->IsAlive() ? PrestigeManager::Instance : nullptr;
}

int EternalWaveMilestoneList::GetCurrentWorldNumber() const {
    // A manager that reports 0 still counts as world 1. Without a manager the number comes from
    // the saved value, with 1 as its default.
    if (const PrestigeManager* m = Manager()) return std::max(1, m->MaxPrestigeReachedWorld());
    return MyGame::PPAdapter::GetInt("EternalWaveWorld", 1);
}

void EternalWaveMilestoneList::SyncFromPrestigeManager(PrestigeManager* manager) {
    if (manager) prestigeManager = manager;
    RebuildList();
    if (PrestigeManager* m = Manager()) UpdateProgress(m->MaxPrestigeReachedWorld());
}

void EternalWaveMilestoneList::EnsureDefaults() {
    // A list that already has entries is left alone. The defaults are stored in that same list, so
    // they are added just once.
    if (!manualMilestones.empty()) return;
    // The designers' road as they wrote it.
    const std::pair<const char*, int> defaults[] = {{"Starte Eternal Wave Event", 1}, {"Boss bei Welt 5", 5},
                                                    {"Boss bei Welt 10", 10},         {"Boss bei Welt 20", 20},
                                                    {"Boss bei Welt 30", 30},         {"Boss bei Welt 50", 50}};
    for (const auto& [title, world] : defaults) {
        MilestoneDefinition d;
        d.name = title;
        d.requiredWorld = world;
        d.customRequirementLabel = PrestigeManager::BuildEternalWaveRequirementLabel(world, false);
        manualMilestones.push_back(std::move(d));
    }
}

void EternalWaveMilestoneList::SyncDataSource() {
    activeMilestones_.clear();
    if (PrestigeManager* m = Manager()) {
        for (const UnlockableFeature& f : m->unlockableFeatures) {
            MilestoneDefinition d;
            // The title comes from the description, then from the button's own text, then from a
            // fixed phrase, so an entry is not left nameless.
            d.name = !f.description.empty() ? f.description : ButtonTitle(f.featureButton.get());
            if (d.name.empty()) d.name = "Unlockable Feature";
            d.requiredWorld = std::max(0, f.requiredMaxWorld);
            d.icon = !f.milestoneIcon.empty() ? f.milestoneIcon : std::string();
            // With no milestone icon set, the entry borrows the sprite of the button it unlocks.
            // If that is missing too, the icon stays empty and the item shows its fallback.
            if (d.icon.empty() && f.featureButton)
                if (auto* image = f.featureButton->gameObject()->GetComponent<engine::Image>()) d.icon = image->spriteName;
            d.customRequirementLabel = PrestigeManager::BuildEternalWaveRequirementLabel(d.requiredWorld, false);
            d.targetButton = f.featureButton;
            // The resolver is an optional hook, and -1 stands for "not an orb slot".
            d.targetSlotIndex = resolveOrbSlotIndex && f.featureButton ? resolveOrbSlotIndex(f.featureButton.get()) : -1;
            // Slot 0 is valid, hence >= 0. The orb slot is tested first because such an entry has
            // a button as well and would otherwise be treated as a plain one.
            d.targetKind = d.targetSlotIndex >= 0 ? MilestoneTargetKind::OrbSlot
                           : f.featureButton       ? MilestoneTargetKind::Button
                                                   : MilestoneTargetKind::None;
            activeMilestones_.push_back(std::move(d));
        }
        for (const UnlockablePetSlot& p : m->unlockablePetSlots) {
            MilestoneDefinition d;
            // Slot indexes count from zero but are shown from one: index 2 becomes "Pet Slot 3". A
            // negative index is shown as 1, in line with the clamp to 0 below.
            d.name = !p.description.empty() ? p.description : "Pet Slot " + std::to_string(p.slotIndex < 0 ? 1 : p.slotIndex + 1);
            d.requiredWorld = std::max(0, p.requiredMaxWorld);
            d.icon = p.milestoneIcon;
            d.customRequirementLabel = PrestigeManager::BuildEternalWaveRequirementLabel(d.requiredWorld, false);
            d.targetSlotIndex = std::max(0, p.slotIndex);
            d.targetKind = MilestoneTargetKind::PetSlot;
            activeMilestones_.push_back(std::move(d));
        }
    }
    // Reached when there is no manager or when it lists neither features nor pet slots. The manual
    // list is never mixed with the manager's entries.
    if (activeMilestones_.empty()) {
        EnsureDefaults();
        for (const MilestoneDefinition& manual : manualMilestones) {
            // Works on a copy, so the clamped world and generated label do not end up in the
            // manual list.
            MilestoneDefinition d = manual;
            d.requiredWorld = std::max(1, manual.requiredWorld);
            if (manual.customRequirementLabel.find_first_not_of(" \t\r\n") == std::string::npos)
                d.customRequirementLabel = PrestigeManager::BuildEternalWaveRequirementLabel(manual.requiredWorld, false);
            activeMilestones_.push_back(std::move(d));
        }
    }
    // A stable sort keeps entries with the same world in the order they were gathered, features
    // before pet slots. It has to run before the items are built, because they are matched by
    // index.
    std::stable_sort(activeMilestones_.begin(), activeMilestones_.end(),
                     [](const MilestoneDefinition& a, const MilestoneDefinition& b) { return a.requiredWorld < b.requiredWorld; });
}

void EternalWaveMilestoneList::RebuildList() {
    SyncDataSource();
    // The template is spared even if it is among the spawned items, since the next rebuild needs
    // it for cloning.
    for (auto& item : spawnedItems_)
        if (item && item.get() != itemTemplate.get()) engine::Destroy(item->gameObject());
    spawnedItems_.clear();
    // Checked only after the old items are gone, so a missing reference leaves an empty list
    // rather than entries that no longer match the data.
    if (!itemTemplate || !contentContainer) {
        engine::Log::Warning("EternalWaveMilestoneList: Missing template or container.");
        return;
    }
    const int world = GetCurrentWorldNumber();
    const size_t n = activeMilestones_.size();
    for (size_t i = 0; i < n; ++i) {
        const MilestoneDefinition& d = activeMilestones_[i];
        engine::GameObject* copy = engine::Instantiate(itemTemplate->gameObject(), &contentContainer->transform());
        // The template is kept inactive, so its copy has to be switched on.
        copy->SetActive(true);
        auto* item = copy->GetComponent<EternalWaveMilestoneItem>();
        item->Configure(lockedColor, unlockedColor, lockedAlpha);
        std::function<void()> onClick;
        if (enableIconNavigation) {
            engine::Ref<EternalWaveMilestoneItem> entry(item);
            const size_t index = i;
            // The callback keeps an index, not a reference, because a rebuild refills the vector.
            // The bounds check covers a list that has become shorter, and the Ref covers an item
            // destroyed in the meantime.
            onClick = [this, index, entry] {
                if (index < activeMilestones_.size()) HandleMilestoneIconClicked(activeMilestones_[index], entry.get());
            };
        }
        item->Setup(d.name, d.requiredWorld, world >= d.requiredWorld, i + 1 == n, d.icon, d.customRequirementLabel,
                    std::move(onClick));
        spawnedItems_.emplace_back(item);
    }
    // Remembering the world used here lets UpdateProgress return early when it is called with the
    // same number.
    cachedWorldNumber_ = world;
    itemTemplate->gameObject()->SetActive(false);
}

void EternalWaveMilestoneList::Refresh() {
    // Forgets the old number first. Should the rebuild stop early for lack of a template or
    // container, a later UpdateProgress is then not skipped for a world it had seen before.
    cachedWorldNumber_ = -1;
    RebuildList();
}

void EternalWaveMilestoneList::UpdateProgress(int world) {
    if (world == cachedWorldNumber_) return;
    cachedWorldNumber_ = world;
    // Going from world 9 to 10 plays the unlock on an entry that needs 10, while entries already
    // open just have their look applied again. An item without a matching milestone is locked.
    for (size_t i = 0; i < spawnedItems_.size(); ++i)
        if (EternalWaveMilestoneItem* item = spawnedItems_[i].get())
            item->SetUnlocked(i < activeMilestones_.size() && world >= activeMilestones_[i].requiredWorld, true);
}

// Opens whatever the milestone unlocks and returns the rectangle to highlight. Null means there is
// nothing to point at, for instance because a hook is not set or the button is gone.
engine::RectTransform* EternalWaveMilestoneList::ResolveAndOpenTarget(const MilestoneDefinition& d) {
    switch (d.targetKind) {
        case MilestoneTargetKind::OrbSlot:
            if (openOrbSlot && d.targetButton) return openOrbSlot(d.targetButton.get());
            return nullptr;
        case MilestoneTargetKind::PetSlot:
            return openPetSlot ? openPetSlot(d.targetSlotIndex) : nullptr;
        case MilestoneTargetKind::Button: {
            engine::Button* button = d.targetButton.get();
            if (!button) return nullptr;
            // The parents are switched on first so that the button can be seen. Its click is
            // raised only if it is interactable, but a disabled button is still returned and
            // highlighted.
            EnsureParentsActive(button->gameObject());
            if (button->interactable) button->onClick.Raise();
            // Opening a panel can move things, so the layout is brought up to date before the
            // rectangle is used.
            engine::UiLayout::Run();
            return button->gameObject()->GetComponent<engine::RectTransform>();
        }
        case MilestoneTargetKind::None:
            break;
    }
    return nullptr;
}

void EternalWaveMilestoneList::HandleMilestoneIconClicked(const MilestoneDefinition& definition,
                                                          EternalWaveMilestoneItem* entry) {
    engine::RectTransform* target = ResolveAndOpenTarget(definition);
    if (!target) return;
    StartRoutine(AnimateFocusNextFrame(entry ? entry->IconRectTransform() : nullptr, target));
}

engine::GameObject* EternalWaveMilestoneList::FocusIndicator() const {
    return focusIndicator_ ? focusIndicator_->gameObject() : nullptr;
}

engine::Routine EternalWaveMilestoneList::AnimateFocusNextFrame(engine::Ref<engine::RectTransform> source,
                                                                engine::Ref<engine::RectTransform> target) {
    // The frame's wait gives the opened panel time to appear. Source and target are held as Refs
    // because either may be destroyed meanwhile, and the target is tested again right after.
    co_await engine::NextFrame{};
    if (!target || !target->gameObject()->activeInHierarchy()) co_return;
    engine::UiLayout::Run();
    auto* canvas = target->GetComponentInParent<engine::Canvas>(true);
    if (!canvas) co_return;
    engine::Transform& space = canvas->transform();
    // The indicator's position is worked out in the space of the target's canvas, so it must be a
    // direct child of it. A target on another canvas therefore gets a new indicator.
    if (!focusIndicator_ || focusIndicator_->transform().parent() != &space) {
        if (focusIndicator_) engine::Destroy(focusIndicator_->gameObject());
        auto* image = engine::GameObject::Create("EternalWaveMilestoneFocus", &space)->AddComponent<engine::Image>();
        auto* rect = image->rectTransform();
        // With anchors and pivot all in the middle, anchoredPosition places the indicator's centre
        // relative to the canvas's centre, and sizeDelta is its full size.
        rect->anchorMin = rect->anchorMax = rect->pivot = {0.5f, 0.5f};
        image->spriteName = "UISprite";
        // The highlight lies over the target and must not swallow taps meant for it.
        image->raycastTarget = false;
        image->color = {0, 0, 0, 0};
        focusIndicator_ = image;
    }
    // Later siblings are drawn on top, so the highlight is not covered by a panel that has just
    // been opened.
    focusIndicator_->transform().SetAsLastSibling();
    engine::Vector2 from, fromSize, to, toSize;
    CentreIn(target.get(), space, to, toSize);
    // If the icon is hidden, for example because the target's page replaced the list, the
    // highlight starts on the target and does not fly.
    if (source && source->gameObject()->activeInHierarchy()) CentreIn(source.get(), space, from, fromSize);
    else {
        from = to;
        fromSize = toSize;
    }
    // A second tap starts the flight again from its icon.
    StopRoutine(focusRoutine_);
    focusRoutine_ = StartRoutine(PlayFocus(from, fromSize, to, toSize));
}

engine::Routine EternalWaveMilestoneList::PlayFocus(engine::Vector2 from, engine::Vector2 fromSize, engine::Vector2 to,
                                                    engine::Vector2 toSize) {
    engine::Image* image = focusIndicator_.get();
    if (!image) co_return;
    engine::RectTransform* rect = image->rectTransform();
    image->gameObject()->SetActive(true);
    // The lower limits keep the divisions by move and hold away from zero when a duration is set
    // to 0.
    const float move = std::max(0.05f, focusMoveDuration);
    const float hold = std::max(0.05f, focusHoldDuration);
    // Unscaled time: the highlight keeps its pace at any game speed.
    for (float t = 0; t < move + hold; t += engine::Time::unscaledDeltaTime()) {
        const float m = std::clamp(t / move, 0.0f, 1.0f);
        // Cosine ease-in-out: slow at both ends, with e = 0 at m = 0, about 0.15 at 0.25, 0.5 at
        // 0.5 and 1 at 1. During the hold m stays clamped at 1, so the frame rests on the target.
        const float e = -(std::cos(3.14159265f * m) - 1) / 2;
        rect->anchoredPosition = from + (to - from) * e;
        // The padding is added after blending, so the frame is larger than the rectangle by the
        // same amount all the way.
        rect->sizeDelta = fromSize + (toSize - fromSize) * e + focusPadding;
        // Fades in over the first 0.08 seconds, up to the alpha of focusColor.
        float alpha = focusColor.a * std::clamp(t / 0.08f, 0.0f, 1.0f);
        if (t > move) {
            const float h = (t - move) / hold;
            // Three full swings over the hold, dying away as h nears 1. The first peak, at h =
            // 1/12, is 0.18 * 11/12, or about 16.5 percent larger.
            const float punch = std::sin(h * 6 * 3.14159265f) * 0.18f * (1 - h);
            rect->transform().SetLocalScale({1 + punch, 1 + punch, 1});
            // Full strength for the first 35 percent of the hold, then a linear fade to nothing:
            // at h = 0.675 half the alpha is left.
            if (h > 0.35f) alpha *= std::clamp(1 - (h - 0.35f) / 0.65f, 0.0f, 1.0f);
        }
        image->color = {focusColor.r, focusColor.g, focusColor.b, alpha};
        co_await engine::NextFrame{};
    }
    // The indicator is reused for the next tap, so the scale left by the last swing is undone
    // before it is hidden.
    rect->transform().SetLocalScale({1, 1, 1});
    image->gameObject()->SetActive(false);
}
