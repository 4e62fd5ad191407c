#pragma once
// A scene object the game keeps one of, reached through T::Instance.
//
//   class GoldManager : public SingletonBehaviour<GoldManager> { ... };
//   void GoldManager::Awake() {
//       if (!ClaimInstance()) return;  // a second one destroyed its object
//       ...
//   }
//   void GoldManager::OnDestroy() { ReleaseInstance(); }
//
// The first live one claims Instance when it wakes; a later one destroys its own
// object while the first is alive. Instance is cleared by the start-up reset, so a
// test process can boot many fresh worlds.
//
// A class whose component is a private subclass (a face with its state behind it)
// derives from SingletonSlot<Face> instead; the subclass claims the face's Instance.
#include <string>
#include <typeinfo>

#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

template <class T>
class SingletonSlot {
public:
    static inline T* Instance = nullptr;

protected:
    // True when this one is (now) Instance.
    bool ClaimInstance() {
        (void)&resetHook_;  // instantiates the reset with the first claim
        T* self = static_cast<T*>(this);
        if (Instance && Instance != self && Instance->IsAlive()) {
            engine::Destroy(self->gameObject());
            return false;
        }
        Instance = self;
        return true;
    }
    // For objects a field may hold two of (a test's second castle): the first live
    // one is Instance, a later one lives on without it. True when this one is Instance.
    bool ClaimInstanceIfFree() {
        (void)&resetHook_;
        T* self = static_cast<T*>(this);
        if (!Instance || !Instance->IsAlive()) Instance = self;
        return Instance == self;
    }
    void ReleaseInstance() {
        if (Instance == static_cast<T*>(this)) Instance = nullptr;
    }

private:
    static inline engine::StartupHook resetHook_{engine::StartupPhase::SubsystemRegistration,
                                                 std::string("Instance.Reset.") + typeid(T).name(),
                                                 [] { Instance = nullptr; }};
};

template <class T, class Base = engine::Component>
class SingletonBehaviour : public engine::Cloneable<T, Base>, public SingletonSlot<T> {
protected:
    using engine::Cloneable<T, Base>::Cloneable;
};
