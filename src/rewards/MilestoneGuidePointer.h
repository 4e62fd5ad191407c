#pragma once
// The milestone track's guide pointer: whether it shows, which template, where it stands
// (first rule that resolves wins), the intro's three-card dialogue and the scroll hint (with
// its tap-to-scroll) for an event-portal entry below the summon list's visible part. Owns
// the hand it made and the pointer gate it took; the track is its Host, handed on each call,
// and runs its routines. Included only by the track's own sources (and their tests).
//
//   pointer.Bind(bar, bar->upgradePointerPrefab);   // the "Milestones" scene part
//   pointer.Update(host, forceRecreate);
//   pointer.Hide(host);
#include <cstddef>
#include <functional>

#include "app/ui/GuidePointer.h"
#include "engine/core/Event.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"
#include "rewards/MilestonePanel.h"

namespace engine {
class Button;
class GameObject;
class RectTransform;
class ScrollView;
class Transform;
}  // namespace engine
class ButtonHighlightManager;
struct MilestoneDefinition;
struct MilestoneState;
struct MilestoneTuning;

class MilestoneGuidePointer {
public:
    using PointDirection = GuidePointer::PointDirection;
    struct Placement {
        engine::RectTransform* anchor = nullptr;
        engine::Vector2 offset{};
        PointDirection direction = PointDirection::Up;
    };

    class Host {
    public:
        virtual const MilestoneTuning& PointerTuning() const = 0;
        // The current goal and its state; none when the track is empty or cleared.
        virtual const MilestoneDefinition* PointerGoal() const = 0;
        virtual const MilestoneState& PointerGoalState() const = 0;
        virtual int PointerGoalIndex() const = 0;
        virtual int PointerLoopNumber() const = 0;
        virtual bool PointerGoalIsIntro() const = 0;
        virtual bool PointerGoalIsFirstIntro() const = 0;
        virtual bool PointerGoalClaimAllowed() const = 0;
        virtual int PointerThreeCardsIndex() const = 0;
        // The walk-throughs' placements, asked before the goal's own.
        virtual bool TryGetSoulCardOnboardingPlacement(Placement& p) = 0;
        virtual bool TryGetFirstEquipPlacement(Placement& p) = 0;
        virtual const MilestonePanel::Views& PointerPanel() const = 0;
        // The track's life: the dialogue's answer comes back only while it lives.
        virtual engine::Ref<engine::Object> PointerLife() = 0;
        virtual engine::RoutineHandle StartPointerRoutine(engine::Routine routine) = 0;
        virtual void StopPointerRoutine(engine::RoutineHandle& handle) = 0;

    protected:
        ~Host() = default;
    };

    void Bind(ButtonHighlightManager* bar, engine::GameObject* guideTemplate);
    // The bar of main toggles (found once when the scene part gave none).
    ButtonHighlightManager* Bar() const;
    engine::GameObject* GuideTemplate() const { return guidePointerPrefab_.get(); }

    void Update(Host& host, bool forceRecreate);
    void Hide(Host& host);
    bool TryShowIntroSpawnThreeCardsDialogue(Host& host, std::function<void()> onContinue);
    bool IsIntroSpawnThreeCardsPointerDelayed(const Host& host) const;
    // A new goal: the dialogue's wait after it no longer holds.
    void ForgetThreeCardsDelay();
    void StopAutoScroll(Host& host);
    void OnOffscreenHintTapped(Host& host);

    // The hand on a main toggle, when that toggle shows.
    bool TogglePlacement(int index, engine::Vector2 offset, PointDirection direction, Placement& p) const;
    // The hand stands for that goal on that button (or inside it, or around it).
    bool StandsOn(const engine::Transform* button, int goalIndex) const;
    engine::GameObject* Shown() const { return activeInstance_.get(); }
    engine::GameObject* ShownTemplate() const { return activeTemplate_.get(); }
    bool ScrollHintActive() const { return scrollHintActive_; }

    static constexpr const char* IntroSpawnThreeCardsLine = "Use souls to summon cards.";

private:
    bool ShouldShow(Host& host);
    engine::GameObject* ChooseTemplate(const Host& host) const;
    bool ResolvePlacement(Host& host, Placement& p);
    bool TryGetScrollHintPlacement(Host& host, Placement& p);
    void ConfigureTap(Host& host);
    void ClearTap();
    engine::Routine AutoScroll(Host& host);

    mutable engine::Ref<ButtonHighlightManager> bar_;
    engine::Ref<engine::GameObject> guidePointerPrefab_;
    engine::Ref<engine::GameObject> activeInstance_;
    engine::Ref<engine::GameObject> activeTemplate_;
    int activeGoalIndex_ = -1;
    bool holdsGate_ = false;
    int threeCardsDialogueShownIndex_ = -1, threeCardsDialogueShownTimesClaimed_ = -1;
    int threeCardsDelayIndex_ = -1, threeCardsDelayTimesClaimed_ = -1;
    double threeCardsPointerReadyTime_ = -1;
    // The list a scroll hint scrolls; found from the goal's anchor while none is set.
    engine::Ref<engine::ScrollView> completeEventPortalScrollRect_;
    bool scrollHintActive_ = false;
    engine::Ref<engine::ScrollView> hintScroll_;
    engine::Ref<engine::RectTransform> hintTarget_;
    engine::Ref<engine::Button> tapButton_;
    engine::Ref<engine::GameObject> withoutButton_;
    size_t withoutButtonComponents_ = 0;
    engine::Subscription tapSub_, autoScrollCancelSub_;
    engine::RoutineHandle autoScroll_;
    bool autoScrollCancelled_ = false;
};
