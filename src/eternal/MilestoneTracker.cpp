/*
 * Shows how far the player has come along a sorted list of world milestones. RebuildMilestoneList
 * clones one entry per milestone, so milestones and spawnedEntries_ share their indices from then
 * on. UpdateProgress takes a new world number, passes each entry its new state, refreshes the
 * counter and bar, and picks the entry to scroll to. Each entry then fades its own colours in
 * Update, while the pulse and the scroll run as routines over several frames.
 */
#include "eternal/MilestoneTracker.h"

#include <algorithm>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/ScrollView.h"

namespace {
engine::Color Toward(engine::Color from, engine::Color to, float t) {
    return {from.r + (to.r - from.r) * t, from.g + (to.g - from.g) * t, from.b + (to.b - from.b) * t,
            from.a + (to.a - from.a) * t};
}
}  // namespace

// --- one entry ---------------------------------------------------------------------------

void MilestoneEntry::OnCloned(const engine::CloneMap& map) {
    // The copy's references are mapped to its own children; left alone, they would still name the
    // template's parts and every entry would recolour those.
    dotImage = map.Map(dotImage);
    connectingLine = map.Map(connectingLine);
    iconImage = map.Map(iconImage);
    milestoneText = map.Map(milestoneText);
}

void MilestoneEntry::Awake() {
    if (dotImage) originalDotScale_ = dotImage->transform().localScale();
}

// Fast at first, then slowing: 0 gives 0, 0.5 gives 0.875 and 1 gives 1. The input is not clamped
// here, so callers clamp it first.
float MilestoneEntry::EaseOutCubic(float t) { return 1 - (1 - t) * (1 - t) * (1 - t); }

void MilestoneEntry::Initialize(const MilestoneData& data, bool isUnlocked, bool isLast) {
    isLastEntry_ = isLast;
    if (engine::Label* text = milestoneText.get()) text->SetText(data.milestoneText);
    if (engine::Image* icon = iconImage.get()) {
        icon->gameObject()->SetActive(!data.icon.empty());
        icon->spriteName = data.icon;
    }
    if (engine::Image* line = connectingLine.get()) line->gameObject()->SetActive(!isLast);
    isUnlocked_ = isUnlocked;
    const engine::Color color = data.HasCustomColor() ? data.customUnlockedColor : unlockedColor;
    // Without animation the colours land at once and no pulse starts, so milestones reached
    // earlier appear already lit. The pointer to the local colour is fine because SetState copies
    // the value before it returns.
    SetState(isUnlocked, &color, false);
}

void MilestoneEntry::SetState(bool isUnlocked, const engine::Color* color, bool animate) {
    const bool wasUnlocked = isUnlocked_;
    isUnlocked_ = isUnlocked;
    // A custom colour counts only for an unlocked entry; a locked one takes lockedColor whatever
    // was passed in.
    targetDot_ = targetLine_ = isUnlocked ? (color ? *color : unlockedColor) : lockedColor;
    targetText_ = isUnlocked ? unlockedTextColor : lockedTextColor;
    if (!animate) {
        transitionProgress_ = 1;
        ApplyColors(targetDot_, targetLine_, targetText_);
        return;
    }
    transitionProgress_ = 0;
    // Only the step from locked to unlocked pulses. Repeating the same state, as Refresh does,
    // restarts the fade but not the pulse.
    if (isUnlocked && !wasUnlocked && dotImage && gameObject()->activeInHierarchy()) StartRoutine(PulseAnimation());
}

void MilestoneEntry::ApplyColors(engine::Color dot, engine::Color line, engine::Color text) {
    if (dotImage) dotImage->color = dot;
    if (connectingLine && !isLastEntry_) connectingLine->color = line;
    if (milestoneText) milestoneText->color = text;
    // The icon has no colour of its own and follows the text's. A milestone without an icon had
    // its object switched off in Initialize and is skipped.
    if (iconImage && iconImage->gameObject()->activeSelf()) iconImage->color = text;
}

void MilestoneEntry::Update() {
    if (transitionProgress_ >= 1) return;
    // The floor on the duration avoids a division by zero: with transitionDuration at 0 the fade
    // completes on the first frame that has any delta time.
    transitionProgress_ = std::clamp(transitionProgress_ + engine::Time::deltaTime() / std::max(1e-4f, transitionDuration), 0.0f, 1.0f);
    // At the end the factor is exactly 1, so the last step lands on the target colour with nothing
    // left over.
    const float e = transitionProgress_ >= 1 ? 1 : EaseOutCubic(transitionProgress_);
    // Each frame starts from the colour reached the frame before.
    if (dotImage) dotImage->color = Toward(dotImage->color, targetDot_, e);
    if (connectingLine && !isLastEntry_) connectingLine->color = Toward(connectingLine->color, targetLine_, e);
    if (milestoneText) milestoneText->color = Toward(milestoneText->color, targetText_, e);
    if (iconImage && iconImage->gameObject()->activeSelf()) iconImage->color = Toward(iconImage->color, targetText_, e);
}

engine::Routine MilestoneEntry::PulseAnimation() {
    for (int half = 0; half < 2; ++half)
        for (float t = 0; t < 0.15f; t += engine::Time::deltaTime()) {
            // Each half lasts 0.15 s. With pulseScale 1.2, halfway up gives 1 + 0.2 * 0.875 =
            // 1.175 and halfway down gives 1.2 - 0.175 = 1.025.
            const float e = EaseOutCubic(std::clamp(t / 0.15f, 0.0f, 1.0f));
            const float k = half == 0 ? 1 + (pulseScale - 1) * e : pulseScale - (pulseScale - 1) * e;
            if (dotImage) dotImage->transform().SetLocalScale(originalDotScale_ * k);
            co_await engine::NextFrame{};
        }
    // The loop stops before the curve reaches its end, so the exact original scale is put back
    // here.
    if (dotImage) dotImage->transform().SetLocalScale(originalDotScale_);
}

// --- the tracker ---------------------------------------------------------------------------

int MilestoneTracker::GetCurrentWorldNumber() const { return MyGame::PPAdapter::GetInt("EternalWaveWorld", 1); }

void MilestoneTracker::Start() {
    RebuildMilestoneList();
    UpdateProgress(GetCurrentWorldNumber());
}

void MilestoneTracker::RebuildMilestoneList() {
    for (auto& e : spawnedEntries_)
        if (e) engine::Destroy(e->gameObject());
    spawnedEntries_.clear();
    if (!milestoneEntryPrefab || !milestoneContainer) {
        engine::Log::Warning("MilestoneTracker: the entry template or container reference is missing.");
        return;
    }
    // Sorts the public list itself, since UpdateProgress and GetNextMilestone both rely on
    // ascending order. Milestones with equal worlds keep the order they were given in.
    std::stable_sort(milestones.begin(), milestones.end(),
                     [](const MilestoneData& a, const MilestoneData& b) { return a.requiredWorldNumber < b.requiredWorldNumber; });
    const int world = GetCurrentWorldNumber();
    for (size_t i = 0; i < milestones.size(); ++i) {
        engine::GameObject* copy = engine::Instantiate(milestoneEntryPrefab->gameObject(), &milestoneContainer->transform());
        copy->SetActive(true);
        auto* entry = copy->GetComponent<MilestoneEntry>();
        entry->Initialize(milestones[i], milestones[i].IsUnlocked(world), i + 1 == milestones.size());
        spawnedEntries_.emplace_back(entry);
    }
    UpdateProgressDisplay(world);
}

void MilestoneTracker::UpdateProgress(int world) {
    // Callers may pass the same world repeatedly at no cost. Refresh gets past this check by
    // setting the remembered world to -1.
    if (world == lastKnownWorldNumber_) return;
    lastKnownWorldNumber_ = world;
    int firstLocked = -1;
    // The list is public and may have changed size since the last rebuild, so only indices valid
    // in both are touched.
    const size_t n = std::min(milestones.size(), spawnedEntries_.size());
    for (size_t i = 0; i < n; ++i) {
        const MilestoneData& m = milestones[i];
        const bool unlocked = m.IsUnlocked(world);
        if (MilestoneEntry* entry = spawnedEntries_[i].get())
            entry->SetState(unlocked, m.HasCustomColor() ? &m.customUnlockedColor : nullptr, true);
        if (!unlocked && firstLocked < 0) firstLocked = static_cast<int>(i);
    }
    UpdateProgressDisplay(world);
    if (autoScrollToProgress && scrollRect && !spawnedEntries_.empty()) {
        const int last = static_cast<int>(spawnedEntries_.size()) - 1;
        // Aims at the last reached entry, the one before the first locked. First locked 3 scrolls
        // to 2; first locked 0 stays at 0; with none locked it goes to the last entry.
        ScrollToEntry(firstLocked < 0 ? last : std::max(0, firstLocked - 1));
    }
}

void MilestoneTracker::UpdateProgressDisplay(int world) {
    const int count = static_cast<int>(milestones.size());
    const int reached = static_cast<int>(std::count_if(milestones.begin(), milestones.end(),
                                                       [world](const MilestoneData& m) { return m.IsUnlocked(world); }));
    if (engine::Label* text = progressText.get())
        text->SetText(std::to_string(reached) + "/" + std::to_string(count) + " Milestones");
    if (engine::Image* fill = progressFill.get()) fill->fillAmount = count > 0 ? static_cast<float>(reached) / count : 0.0f;
}

void MilestoneTracker::ScrollToEntry(int index) {
    if (!scrollRect || index < 0 || index >= static_cast<int>(spawnedEntries_.size())) return;
    const int count = static_cast<int>(spawnedEntries_.size());
    // The first entry maps to 1 and the last to 0: index 1 of 5 gives 1 - 1/4 = 0.75. A single
    // entry divides by 1 and gives 1.
    scrollTarget_ = 1.0f - static_cast<float>(index) / static_cast<float>(std::max(1, count - 1));
    // The previous scroll must end first, or two routines would set the position in the same
    // frames. An inactive tracker jumps straight to the target instead.
    StopRoutine(scrollRoutine_);
    if (gameObject()->activeInHierarchy()) scrollRoutine_ = StartRoutine(SmoothScrollTo(scrollTarget_));
    else scrollRect->SetVerticalNormalizedPosition(scrollTarget_);
}

engine::Routine MilestoneTracker::SmoothScrollTo(float position) {
    engine::ScrollView* view = scrollRect.get();
    if (!view) co_return;
    const float start = view->normalizedPosition().y;
    for (float t = 0; t < 0.3f; t += engine::Time::deltaTime()) {
        view->SetVerticalNormalizedPosition(start + (position - start) * MilestoneEntry::EaseOutCubic(std::clamp(t / 0.3f, 0.0f, 1.0f)));
        co_await engine::NextFrame{};
    }
    view->SetVerticalNormalizedPosition(position);
}

void MilestoneTracker::Refresh() {
    lastKnownWorldNumber_ = -1;
    UpdateProgress(GetCurrentWorldNumber());
}

const MilestoneData* MilestoneTracker::GetNextMilestone() const {
    const int world = GetCurrentWorldNumber();
    // The first match is the nearest one once RebuildMilestoneList has sorted the list. The
    // returned pointer goes into milestones, so it must not be kept across a change to that list.
    for (const MilestoneData& m : milestones)
        if (m.requiredWorldNumber > world) return &m;
    return nullptr;
}

int MilestoneTracker::GetWorldsUntilNextMilestone() const {
    const MilestoneData* next = GetNextMilestone();
    return next ? next->requiredWorldNumber - GetCurrentWorldNumber() : 0;
}
