#pragma once
// Behaviour attached to a GameObject, with the usual lifecycle calls.
//
// Lifecycle: Awake (first time the object is active), OnEnable, Start (once,
// in the next pending-Start phase, before the first Update), FixedUpdate,
// Update, LateUpdate, OnDisable, OnDestroy. Activation is synchronous: Awake
// and OnEnable run inside SetActive(true), AddComponent and Instantiate.
//
// Concrete components derive from Behaviour<Self> (or Cloneable<Self, Base>)
// so templates can be copied by Instantiate.
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
class CloneMap;
class Routine;
struct RoutineState;

class RoutineHandle {
public:
    RoutineHandle() = default;
    explicit RoutineHandle(std::weak_ptr<RoutineState> s) : state_(std::move(s)) {}
    bool Running() const;
    explicit operator bool() const { return Running(); }
    void reset() { state_.reset(); }
    const std::weak_ptr<RoutineState>& state() const { return state_; }

private:
    std::weak_ptr<RoutineState> state_;
};

class Component : public Object {
public:
    Component() = default;
    Component(const Component& other);
    ~Component() override;

    GameObject* gameObject() const { return gameObject_; }
    Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    bool isActiveAndEnabled() const;
    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }
    const std::string& tag() const;
    bool CompareTag(std::string_view tag) const;

    template <class T>
    T* GetComponent() const;
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const;
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const;

    // Routines owned by this component; they end when it is disabled or destroyed.
    RoutineHandle StartRoutine(Routine routine);
    void StopRoutine(RoutineHandle& handle);
    void StopAllRoutines();
    // Named delayed calls on game time (or real time); cancelled with the routines.
    void Invoke(std::string name, float seconds, std::function<void()> fn, bool realtime = false);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // Lower values run first; the default is 0.
    virtual int ExecutionOrder() const { return 0; }
    // The copy used by Instantiate; nullptr when the class cannot be copied.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // After a tree is cloned: remap references that pointed into the template.
    virtual void OnCloned(const CloneMap&) {}
    // Readable class name for logs.
    std::string TypeName() const;

    virtual void Awake() {}
    virtual void OnEnable() {}
    virtual void Start() {}
    virtual void FixedUpdate() {}
    virtual void Update() {}
    virtual void LateUpdate() {}
    virtual void OnDisable() {}
    virtual void OnDestroy() {}
    virtual void OnApplicationPause(bool) {}
    virtual void OnApplicationFocus(bool) {}
    virtual void OnApplicationQuit() {}
    // Trigger contacts, delivered after the physics step.
    virtual void OnTriggerEnter2D(Collider2D*) {}
    virtual void OnTriggerStay2D(Collider2D*) {}
    virtual void OnTriggerExit2D(Collider2D*) {}
    // Animation events call named methods; return true when the name was handled.
    virtual bool OnAnimationEvent(std::string_view /*method*/, std::string_view /*argument*/) { return false; }

private:
    friend class GameObject;
    friend class World;
    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    int updateSlot_ = -1;
    int order_ = 0;
    uint64_t enableSeq_ = 0;
};

// Copyable behaviour: gives Instantiate a copy of the concrete class.
template <class Self, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        return std::make_unique<Self>(static_cast<const Self&>(*this));
    }
};

template <class Self>
using Behaviour = Cloneable<Self, Component>;

}  // namespace engine
