#pragma once
// Pull a board's list down at its top to refresh it: a drag that starts at the top shows
// "Pull to refresh…", past the threshold "Release to refresh…", and on release the board
// refreshes and the indicator hides a moment later. It watches its scroll view each frame,
// so the list's own dragging is untouched.
#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"

namespace engine {
class Label;
class ScrollView;
}  // namespace engine

class LeaderboardPullToRefresh : public engine::Behaviour<LeaderboardPullToRefresh> {
public:
    engine::Ref<engine::ScrollView> scrollView;
    engine::Ref<engine::Label> indicatorLabel;
    float pullThreshold = 80;
    float hideDelaySeconds = 1.2f;

    bool armed() const { return armed_; }
    void Update() override;
    void OnCloned(const engine::CloneMap& map) override;

private:
    engine::Routine HideLater();
    void Show(const char* text);
    bool wasDragging_ = false;
    bool startedAtTop_ = false;
    bool armed_ = false;
    engine::RoutineHandle hide_;
};
