#pragma once
// One pooled trail riding on a field object (a meteor, an arrow): borrowed from its pool,
// or copied when the pool gives none, and let go to fade where the owner left it.
#include <string>

#include "engine/core/GameObject.h"
#include "engine/math/Vector.h"

class TrailPoolHelper;

namespace spellfx {

class FieldTrail {
public:
    // The pool is the template's own tag, else fallbackTag; its size the template's prewarm
    // but at least minWithId, or sizeWithoutId when the template names no pool.
    void Attach(engine::Transform& owner, engine::GameObject* templ, const std::string& fallbackTag, int minWithId,
                int sizeWithoutId, engine::Vector3 localOffset);
    // Let go to fade: through its helper back to its pool, or destroyed after the delay.
    // detachNow takes it off the owner at once, so it stays visible while the owner goes
    // back to its pool; never from the owner's OnDisable, where the hierarchy may be
    // switching off around it (the helper detaches it on the next frame then).
    void Release(float delay, bool detachNow);

    engine::GameObject* instance() const { return instance_.get(); }
    bool IsAttachedTo(const engine::Transform& owner) const;
    const std::string& tag() const { return tag_; }

private:
    engine::Ref<engine::GameObject> instance_;
    engine::Ref<TrailPoolHelper> helper_;
    std::string tag_;
};

// Where field objects live: the run's world, else the shaking world, else none.
engine::Transform* FieldWorldParent();

}  // namespace spellfx
