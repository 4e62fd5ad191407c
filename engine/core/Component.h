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
#include <climits>
#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <type_traits>
#include <typeinfo>
#include <vector>

#include "engine/core/BlockPool.h"
#include "engine/core/Object.h"

namespace engine {

class GameObject;
class Transform;
class Collider2D;
class CloneMap;
class Routine;
struct RoutineState;
namespace detail {
struct RoutineBook;
}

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
    inline Transform& transform() const;
    bool enabled() const { return enabled_; }
    void SetEnabled(bool value);
    inline bool isActiveAndEnabled() const;
    bool HasAwoken() const { return awoken_; }
    bool HasStarted() const { return started_; }
    // True from the moment the destroy runs (when the life token flips).
    bool IsDestroyed() const { return destroyed_; }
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
    void Invoke(std::string_view name, float seconds, std::function<void()> fn, bool realtime = false);
    void CancelInvoke(std::string_view name);
    void CancelInvoke();
    bool IsInvoking(std::string_view name) const;

    // Layers whose colliders this component's trigger calls (enter, stay, exit)
    // are about: contacts with colliders on other layers are not delivered to it.
    // Everything by default; a handler that ignores whole layers says so here and
    // the physics step skips those calls before touching the object.
    void SetTriggerLayers(int mask);
    int triggerLayers() const { return triggerLayers_; }

    // Lower values run first; the default is 0.
    virtual int ExecutionOrder() const { return 0; }
    // The copy used by Instantiate; nullptr when the class cannot be copied.
    virtual std::unique_ptr<Component> Clone() const { return nullptr; }
    // After a tree is cloned: remap references that pointed into the template.
    virtual void OnCloned(const CloneMap&) {}
    // Readable class name for logs.
    std::string TypeName() const;
    // A small number naming the concrete class (for per-type caches).
    int TypeSlot() const {
        if (typeSlot_ < 0) typeSlot_ = SlotOfType(typeid(*this));
        return typeSlot_;
    }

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
    // A dynamic body's solid collider began touching another solid collider (no push
    // follows: the physics here only reports it). Both sides hear it, after the triggers.
    virtual void OnCollisionEnter2D(Collider2D*) {}
    // Animation events call named methods; return true when the name was handled.
    virtual bool OnAnimationEvent(std::string_view /*method*/, std::string_view /*argument*/) { return false; }

    // Which of FixedUpdate / Update / LateUpdate / the trigger calls the class
    // overrides: only those components join the per-phase lists or hear contacts.
    // kTriggerPhase is any of the contact calls (triggers and collision enter); the
    // finer bits say which.
    static constexpr unsigned kFixedUpdatePhase = 1, kUpdatePhase = 2, kLateUpdatePhase = 4, kTriggerPhase = 8;
    static constexpr unsigned kTriggerEnterPhase = 16, kTriggerStayPhase = 32, kTriggerExitPhase = 64;
    static constexpr unsigned kCollisionEnterPhase = 128;
    static constexpr unsigned kAllPhases = 255;
    unsigned Phases() const {
        if (!phasesKnown_) {
            phases_ = static_cast<unsigned char>(UpdatePhases());
            phasesKnown_ = true;
        }
        return phases_;
    }

private:
    friend class GameObject;
    friend class World;
    friend class Routines;
    friend struct detail::RoutineBook;
    static int SlotOfType(const std::type_info& type);
    // Phases this class takes part in; conservative (all) unless the class says.
    virtual unsigned UpdatePhases() const { return kAllPhases; }
    // Of kUpdatePhase / kLateUpdatePhase, those whose call only changes what is
    // drawn: a headless step passes such components by without calling them.
    virtual unsigned ShownOnlyPhases() const { return 0; }
    // Kinds that keep a registry of their enabled members join or leave it here.
    virtual void SetRegistered(bool /*joined*/) {}

    GameObject* gameObject_ = nullptr;
    bool enabled_ = true;
    bool awoken_ = false;
    bool started_ = false;
    bool onEnableCalled_ = false;
    bool destroyed_ = false;
    bool pendingDestroy_ = false;
    mutable bool phasesKnown_ = false;
    mutable unsigned char phases_ = kAllPhases;
    mutable int typeSlot_ = -1;
    int order_ = 0;
    int triggerLayers_ = -1;
    uint64_t enableSeq_ = 0;
    size_t enabledSlot_ = 0;  // its place in the world's list of enabled components
    // Its live routines in start order, so stopping them needs no lookup (the
    // scheduler owns the states). Pool storage, given back when the last one ends.
    std::vector<RoutineState*, blockpool::Allocator<RoutineState*>> routines_;
};

namespace detail {

template <class F>
using MemberOf = F Component::*;

// True when Self (or a base between it and Component) declares its own Method.
// A declaration the check cannot see (not public) counts as an override.
#define VELLISK_OVERRIDES(Method, Signature)                                                         \
    template <class Self>                                                                            \
    constexpr bool Overrides##Method() {                                                             \
        if constexpr (requires { &Self::Method; })                                                   \
            return !std::is_same_v<decltype(&Self::Method), MemberOf<Signature>>;                  \
        else                                                                                         \
            return true;                                                                             \
    }
VELLISK_OVERRIDES(FixedUpdate, void())
VELLISK_OVERRIDES(Update, void())
VELLISK_OVERRIDES(LateUpdate, void())
VELLISK_OVERRIDES(OnTriggerEnter2D, void(Collider2D*))
VELLISK_OVERRIDES(OnTriggerStay2D, void(Collider2D*))
VELLISK_OVERRIDES(OnTriggerExit2D, void(Collider2D*))
VELLISK_OVERRIDES(OnCollisionEnter2D, void(Collider2D*))
#undef VELLISK_OVERRIDES

template <class Self>
constexpr unsigned PhasesOf() {
    const unsigned triggers = (OverridesOnTriggerEnter2D<Self>() ? Component::kTriggerEnterPhase : 0u) |
                              (OverridesOnTriggerStay2D<Self>() ? Component::kTriggerStayPhase : 0u) |
                              (OverridesOnTriggerExit2D<Self>() ? Component::kTriggerExitPhase : 0u) |
                              (OverridesOnCollisionEnter2D<Self>() ? Component::kCollisionEnterPhase : 0u);
    return (OverridesFixedUpdate<Self>() ? Component::kFixedUpdatePhase : 0u) |
           (OverridesUpdate<Self>() ? Component::kUpdatePhase : 0u) |
           (OverridesLateUpdate<Self>() ? Component::kLateUpdatePhase : 0u) |
           (triggers ? triggers | Component::kTriggerPhase : 0u);
}

// Per target type: for each concrete class slot, the offset from its Component
// base to its T part, found once with dynamic_cast.
inline constexpr int kCastUnknown = INT32_MIN, kCastNone = INT32_MIN + 1;
template <class T>
inline std::vector<int> castOffsets;

}  // namespace detail

// dynamic_cast<T*>(c) for a component, answered from a per-type table after the
// first time a class is asked about T.
template <class T>
T* ComponentCast(Component* c) {
    if constexpr (std::is_same_v<T, Component>) {
        return c;
    } else {
        if (!c) return nullptr;
        auto& table = detail::castOffsets<T>;
        const size_t slot = static_cast<size_t>(c->TypeSlot());
        if (slot >= table.size()) table.resize(slot + 16, detail::kCastUnknown);
        int off = table[slot];
        if (off == detail::kCastUnknown) {
            T* t = dynamic_cast<T*>(c);
            off = t ? static_cast<int>(reinterpret_cast<char*>(t) - reinterpret_cast<char*>(c)) : detail::kCastNone;
            table[slot] = off;
        }
        return off == detail::kCastNone ? nullptr : reinterpret_cast<T*>(reinterpret_cast<char*>(c) + off);
    }
}

// Copyable behaviour: gives Instantiate a copy of the concrete class.
template <class Self, class Base = Component>
class Cloneable : public Base {
public:
    using Base::Base;
    std::unique_ptr<Component> Clone() const override {
        auto copy = std::make_unique<Self>(static_cast<const Self&>(*this));
#ifndef NDEBUG
        if (detail::cloneInProgress) detail::NoteCopiedComponent(copy.get(), sizeof(Self));
#endif
        return copy;
    }

private:
    // A class derived from Self without its own Cloneable may add phases Self lacks.
    unsigned UpdatePhases() const override {
        return typeid(*this) == typeid(Self) ? detail::PhasesOf<Self>() : Component::kAllPhases;
    }
};

template <class Self>
using Behaviour = Cloneable<Self, Component>;

}  // namespace engine

// transform() and isActiveAndEnabled() are inline over the object: their bodies sit there.
#include "engine/core/GameObject.h"
