#pragma once
// A portal enemy is drawn as a ring on a child object. Its own sprite stays
// hidden, because the enemy's animator keeps setting the body's frames; the ring
// takes the body's sorting and fade every frame, so it draws and dies in its place.
#include <string>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/math/Color.h"

namespace engine {
class GameObject;
class SpriteRenderer;
}  // namespace engine

class PortalRingLook : public engine::Behaviour<PortalRingLook> {
public:
    static constexpr const char* ChildName = "PortalRing";

    // Hides the template's body sprite and gives it a ring child drawn with the
    // named sprite; a second call only re-tints the ring. None without a body sprite.
    static engine::SpriteRenderer* Attach(engine::GameObject* portalTemplate, const std::string& spriteName);

    void LateUpdate() override;

private:
    engine::Ref<engine::SpriteRenderer> body_;
    engine::Ref<engine::SpriteRenderer> ring_;
};
