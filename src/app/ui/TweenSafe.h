#pragma once
// Kills tweens without caring whether their target still lives: every screen
// that tears itself down mid-animation goes through here.
#include <string_view>

#include "engine/anim/Tween.h"
#include "engine/core/Object.h"

class TweenSafe {
public:
    // Every tween of a target; nothing for a missing or destroyed one.
    template <class T>
    static void Kill(const engine::Ref<T>& target, bool complete = false) {
        if (T* live = target.get()) engine::Tween::Kill(live, complete);
    }
    // A live object (callers holding a raw pointer know it lives).
    static void Kill(const engine::Object* target, bool complete = false);
    // Every tween with that id; nothing for an empty id.
    static void Kill(std::string_view id, bool complete = false);
    // One tween; nothing when it already finished or was killed.
    static void Kill(const engine::TweenHandle& tween, bool complete = false);
};
