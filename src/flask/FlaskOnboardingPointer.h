#pragma once
// The flask's own onboarding hand: points at the flask while a charge is ready on a
// first-time player's level 1 (only where the tuning still asks for the older pointer),
// taken and given back through the guide pointers' priority gate. Owned by the flask;
// included only by the flask's own sources (and their tests). The template and anchor
// may be missing; the hand then never shows.
#include "engine/core/Object.h"

namespace engine {
class GameObject;
class RectTransform;
}  // namespace engine

class FlaskOnboardingPointer {
public:
    void Bind(engine::GameObject* pointerTemplate, engine::RectTransform* anchor);
    bool IsActive() const;
    // Shows the hand while wanted, else takes it away (`enabled` is the tuning's switch).
    void Want(bool wanted, bool enabled);
    void Remove();
    // Each frame: a hand hidden or outranked goes; a wanted one comes back.
    void Sync(bool enabled);

private:
    void Show(bool enabled);

    engine::Ref<engine::GameObject> template_;
    engine::Ref<engine::RectTransform> anchor_;
    engine::Ref<engine::GameObject> instance_;
    bool wanted_ = false;
};
