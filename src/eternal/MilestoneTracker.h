#pragma once
// The eternal wave's milestone tracker above the road: a column of milestones, each reached
// once the eternal world ("EternalWaveWorld", the best eternal world reached) is at or above
// its own, with a "2/5 Milestones" counter, a fill bar, colour fades, a pulse on a newly
// reached dot and a scroll to the last reached entry.
#include <string>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Routine.h"
#include "engine/math/Color.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Image;
class Label;
class ScrollView;
}  // namespace engine

struct MilestoneData {
    int requiredWorldNumber = 1;
    std::string milestoneText;
    std::string icon;
    engine::Color customUnlockedColor{0, 0, 0, 0};  // used when its alpha is above 0.01
    bool IsUnlocked(int world) const { return world >= requiredWorldNumber; }
    bool HasCustomColor() const { return customUnlockedColor.a > 0.01f; }
};

class MilestoneEntry : public engine::Behaviour<MilestoneEntry> {
public:
    engine::Ref<engine::Image> dotImage, connectingLine, iconImage;
    engine::Ref<engine::Label> milestoneText;
    engine::Color lockedColor{0.3f, 0.3f, 0.3f, 1};
    engine::Color unlockedColor{0.2f, 0.9f, 0.4f, 1};
    engine::Color lockedTextColor{0.5f, 0.5f, 0.5f, 1};
    engine::Color unlockedTextColor{1, 1, 1, 1};
    float transitionDuration = 0.3f;
    float pulseScale = 1.2f;

    void Initialize(const MilestoneData& data, bool isUnlocked, bool isLast);
    void SetState(bool isUnlocked, const engine::Color* color, bool animate);
    void ApplyColors(engine::Color dot, engine::Color line, engine::Color text);
    static float EaseOutCubic(float t);
    bool IsUnlocked() const { return isUnlocked_; }

    void OnCloned(const engine::CloneMap& map) override;
    void Awake() override;
    void Update() override;

private:
    engine::Routine PulseAnimation();
    bool isUnlocked_ = false, isLastEntry_ = false;
    engine::Color targetDot_, targetLine_, targetText_;
    float transitionProgress_ = 1;
    engine::Vector3 originalDotScale_{1, 1, 1};
};

class MilestoneTracker : public engine::Behaviour<MilestoneTracker> {
public:
    std::vector<MilestoneData> milestones;
    engine::Ref<engine::GameObject> milestoneContainer;
    engine::Ref<MilestoneEntry> milestoneEntryPrefab;
    engine::Ref<engine::ScrollView> scrollRect;
    bool autoScrollToProgress = true;
    engine::Ref<engine::Label> progressText;
    engine::Ref<engine::Image> progressFill;

    void RebuildMilestoneList();
    void UpdateProgress(int world);
    void UpdateProgressDisplay(int world);
    void ScrollToEntry(int index);
    void Refresh();
    const MilestoneData* GetNextMilestone() const;
    int GetWorldsUntilNextMilestone() const;
    virtual int GetCurrentWorldNumber() const;
    const std::vector<engine::Ref<MilestoneEntry>>& Entries() const { return spawnedEntries_; }
    // Where the last scroll is heading (1 the top, 0 the bottom), -1 before any.
    float ScrollTarget() const { return scrollTarget_; }

    void Start() override;

private:
    engine::Routine SmoothScrollTo(float position);
    std::vector<engine::Ref<MilestoneEntry>> spawnedEntries_;
    int lastKnownWorldNumber_ = -1;
    float scrollTarget_ = -1;
    engine::RoutineHandle scrollRoutine_;
};
