#pragma once
// Scene objects: a transform hierarchy with owned components.
#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <unordered_map>
#include <vector>

#include "engine/core/Component.h"
#include "engine/core/Object.h"
#include "engine/core/ObjectList.h"
#include "engine/core/Scene.h"
#include "engine/math/Vector.h"

namespace engine {

class Collider2D;
class GameObject;
class Physics2D;
struct PhysicsWorld;
class Scene;
namespace detail {
class CloneCheck;
}

// Position, rotation (degrees, z is the 2D angle) and scale relative to the
// parent, and the hierarchy itself.
class Transform {
public:
    GameObject* gameObject() const { return owner_; }

    Vector3 localPosition() const { return localPosition_; }
    void SetLocalPosition(Vector3 p) {
        Watched(!(p == localPosition_));
        localPosition_ = p;
        Touch();
    }
    Vector3 localEulerAngles() const { return localEuler_; }
    void SetLocalEulerAngles(Vector3 e) {
        Watched(!(e == localEuler_));
        localEuler_ = e;
        Touch();
    }
    float localRotationZ() const { return localEuler_.z; }
    void SetLocalRotationZ(float degrees) {
        Watched(degrees != localEuler_.z);
        localEuler_.z = degrees;
        Touch();
    }
    Vector3 localScale() const { return localScale_; }
    void SetLocalScale(Vector3 s) {
        Watched(!(s == localScale_));
        localScale_ = s;
        Touch();
    }

    Vector3 position() const;
    void SetPosition(Vector3 world);
    float rotationZ() const;
    void SetRotationZ(float worldDegrees);
    Vector3 lossyScale() const;
    void Translate(Vector3 delta) { SetPosition(position() + delta); }
    Vector3 right() const;
    Vector3 up() const;

    Vector3 TransformPoint(Vector3 local) const;
    Vector3 InverseTransformPoint(Vector3 world) const;
    Vector3 TransformDirection(Vector3 local) const;

    Transform* parent() const;
    void SetParent(Transform* parent, bool worldPositionStays = true);
    Transform* root();
    int childCount() const { return static_cast<int>(children_.size()); }
    Transform* GetChild(int index) const;
    // Direct child by name, or a path "a/b/c" of direct children.
    Transform* Find(std::string_view path) const;
    // Depth-first search of the whole subtree (excluding this one).
    Transform* FindDeep(std::string_view name) const;
    int GetSiblingIndex() const;
    void SetSiblingIndex(int index);
    void SetAsFirstSibling() { SetSiblingIndex(0); }
    void SetAsLastSibling();
    bool IsChildOf(const Transform* other) const;
    void DetachChildren();
    // Bumped on any change of the hierarchy (layout caches use it).
    static uint64_t HierarchyVersion() { return hierarchyVersion_; }
    // Moves whenever this transform or any parent is moved, turned, scaled or
    // reparented, and only then: world-space caches (collider shapes) compare it.
    uint64_t WorldChangeStamp() const;
    // A watched transform reports its moves, turns, scalings, reparenting and
    // sibling moves (and its object's parent losing it) to one watcher: the UI
    // layout watches widgets' transforms so it lays out only what changed.
    static void SetChangeWatcher(void (*watcher)(GameObject*)) { watcher_ = watcher; }
    void SetWatched(bool on) { watched_ = on; }

private:
    friend class GameObject;
    friend class World;
    friend class Physics2D;
    friend struct PhysicsWorld;
    static ObjectList& SiblingList(GameObject* parent, Scene* scene);
    GameObject* owner_ = nullptr;
    GameObject* parent_ = nullptr;
    ObjectList children_;
    Vector3 localPosition_{};
    Vector3 localEuler_{};
    Vector3 localScale_{1, 1, 1};
    // Each change takes the next value of one counter, so the largest stamp up
    // the parent chain is new after any change anywhere on it. A transform with a
    // collider on it or below also lists itself for the physics world at its first
    // change since the world's last sync, so that the sync reads again only the
    // colliders under what changed; any other transform's write pays one byte's test.
    void Touch() {
        changeStamp_ = ++changeCounter_;
        if ((physics_ & (kPhysicsWatched | kPhysicsListed)) == kPhysicsWatched) {
            physics_ |= kPhysicsListed;
            physicsSlot_ = static_cast<uint32_t>(physicsMoved_.size());
            physicsMoved_.push_back(owner_);
        }
    }
    void Watched(bool changed) const {
        if (watched_ && changed && watcher_) watcher_(owner_);
    }
    bool watched_ = false;
    // kPhysicsWatched: a collider was registered on this object or below it once (kept
    // so, as a pool brings its copies back); its parent has it too, and kPhysicsBelow
    // (a child has it). kPhysicsListed: in physicsMoved_ at physicsSlot_ since the last
    // sync; kPhysicsReparented: its chain of parents changed since then, so the body
    // its colliders move with may have too.
    static constexpr uint8_t kPhysicsWatched = 1, kPhysicsListed = 2, kPhysicsReparented = 4, kPhysicsBelow = 8;
    uint8_t physics_ = 0;
    uint32_t physicsSlot_ = 0;
    void ListForPhysics(uint8_t why);
    // Sets kPhysicsWatched here, and on the parents up from `parent` that lack it.
    void WatchForPhysics();
    static void WatchAbove(Transform* parent);
    static inline std::vector<GameObject*> physicsMoved_;
    static inline void (*watcher_)(GameObject*) = nullptr;
    uint64_t changeStamp_ = 0;
    static inline uint64_t changeCounter_ = 0;
    static inline uint64_t hierarchyVersion_ = 0;
};

class GameObject final : public Object {
public:
    // A new active object in the scene being built, else the active scene.
    static GameObject* Create(std::string name = "GameObject", Transform* parent = nullptr);
    // An object outside every scene that never runs: a template for Instantiate.
    static GameObject* CreateTemplate(std::string name);

    ~GameObject() override;

    Transform& transform() { return transform_; }
    const Transform& transform() const { return transform_; }
    const std::string& tag() const { return tag_; }
    void SetTag(std::string tag) { tag_ = std::move(tag); }
    bool CompareTag(std::string_view tag) const { return tag_ == tag; }
    int layer() const { return layer_; }
    void SetLayer(int layer) {
        if (layer_ == layer) return;
        layer_ = layer;
        ++triggerRoutes_;
    }

    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const;
    void SetActive(bool value);
    // Bumped each time the object is switched on or off: a pooled copy's lives (from
    // hand-out to return) are told apart by it, so timers of an older life can tell.
    uint32_t lifeGeneration() const { return lifeGeneration_; }
    bool IsTemplate() const;
    Scene* scene() const { return scene_; }

    template <class T, class... Args>
    T* AddComponent(Args&&... args) {
        auto c = std::make_unique<T>(std::forward<Args>(args)...);
        T* raw = c.get();
        Attach(std::move(c));
        return raw;
    }
    template <class T>
    T* GetComponent() const {
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) return t;
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        return out;
    }
    template <class T>
    T* GetComponentInChildren(bool includeInactive = false) const {
        if (!includeInactive && !activeInHierarchy() && !IsTemplate()) return nullptr;
        if (auto* t = GetComponent<T>()) return t;
        for (auto* child : transform_.children_) {
            if (!includeInactive && !child->activeSelf_) continue;
            if (auto* t = child->GetComponentInChildren<T>(includeInactive)) return t;
        }
        return nullptr;
    }
    template <class T>
    std::vector<T*> GetComponentsInChildren(bool includeInactive = false) const {
        std::vector<T*> out;
        CollectInChildren<T>(out, includeInactive);
        return out;
    }
    template <class T>
    T* GetComponentInParent(bool includeInactive = false) const {
        for (const GameObject* g = this; g; g = g->transform_.parent_) {
            if (!includeInactive && !g->activeInHierarchy() && !g->IsTemplate()) continue;
            if (auto* t = g->GetComponent<T>()) return t;
        }
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }
    // The components whose class handles trigger calls, in component order, and
    // the union of their trigger phases (the physics step reads these).
    struct TriggerHandler {
        Component* component;
        unsigned phases;
        int layers;  // the component's trigger layers
    };
    const std::vector<TriggerHandler>& triggerHandlers() const { return triggerHandlers_; }
    unsigned triggerPhases() const { return triggerPhases_; }
    // Union of the trigger layers of the handlers that hear enters, stays or
    // exits (0: none do).
    int enterLayers() const { return enterLayers_; }
    int stayLayers() const { return stayLayers_; }
    int exitLayers() const { return exitLayers_; }
    // Bumped whenever any object's handlers, a handler's layers or an object's
    // layer change: the physics step trusts what it read at its sync until then.
    static uint64_t TriggerRoutesVersion() { return triggerRoutes_; }
    // Bumped whenever a component leaves the list (its memory may be gone).
    uint32_t componentRemovals() const { return componentRemovals_; }

    // Queries over loaded scenes (templates never match).
    static GameObject* Find(std::string_view name);  // active objects only
    static GameObject* FindWithTag(std::string_view tag);
    static std::vector<GameObject*> FindGameObjectsWithTag(std::string_view tag);

    void ForEachInSubtree(const std::function<void(GameObject*)>& fn);

private:
    friend class World;
    friend class Transform;
    friend class Component;
    friend class Physics2D;
    friend struct PhysicsWorld;
    friend class ObjectList;
    explicit GameObject(std::string name);
    void Attach(std::unique_ptr<Component> c);
    void Attached(Component* c);
    void Removing(Component* c);
    template <class T>
    void CollectInChildren(std::vector<T*>& out, bool includeInactive) const {
        if (!includeInactive && !activeInHierarchy() && !IsTemplate()) return;
        for (auto& c : components_)
            if (!c->destroyed_)
                if (auto* t = ComponentCast<T>(c.get())) out.push_back(t);
        for (auto* child : transform_.children_) child->CollectInChildren<T>(out, includeInactive);
    }

    Transform transform_;
    std::string tag_ = "Untagged";
    int layer_ = 0;
    bool activeSelf_ = true;
    bool pendingDestroy_ = false;
    Scene* scene_ = nullptr;
    size_t storeIndex_ = 0;
    size_t siblingPlace_ = 0;  // its place in its parent's children or its scene's roots (checked before use)
    std::vector<std::unique_ptr<Component>> components_;
    std::vector<TriggerHandler> triggerHandlers_;
    unsigned triggerPhases_ = 0;
    int enterLayers_ = 0, stayLayers_ = 0, exitLayers_ = 0;
    uint32_t componentRemovals_ = 0;
    uint32_t lifeGeneration_ = 0;
    // The physics world's colliders on this object, linked through the colliders.
    Collider2D* registeredColliders_ = nullptr;
    static inline uint64_t triggerRoutes_ = 0;
    void RecountTriggerHandlers();
    // Every object from here to the root is active itself: kept up to date on each
    // change of an activeSelf or a parent, so asking needs no walk up the parents.
    bool chainActive_ = true;
    void RefreshChainActive();
};

// Asked by nearly every component call on the frame's paths: kept inline. The debug build
// walks the parents to check the kept chain flag, so there it stays out of line.
inline Transform& Component::transform() const { return gameObject_->transform(); }
#ifdef NDEBUG
inline bool GameObject::activeInHierarchy() const { return chainActive_ && scene_ && !scene_->IsTemplates(); }
#endif
inline bool Component::isActiveAndEnabled() const {
    return enabled_ && !destroyed_ && gameObject_ && gameObject_->activeInHierarchy();
}

template <class T>
T* Component::GetComponent() const {
    return gameObject_ ? gameObject_->GetComponent<T>() : nullptr;
}
template <class T>
T* Component::GetComponentInChildren(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInChildren<T>(includeInactive) : nullptr;
}
template <class T>
T* Component::GetComponentInParent(bool includeInactive) const {
    return gameObject_ ? gameObject_->GetComponentInParent<T>(includeInactive) : nullptr;
}

// Maps template objects and components to their copies during Instantiate.
class CloneMap {
public:
    void Add(const Object* original, Object* copy);
    template <class T>
    Ref<T> Map(const Ref<T>& ref) const {
        T* p = ref.get();
        if (!p) return ref;
        Object* const* copy = Find(p);
        if (!copy) return ref;
        return Ref<T>(dynamic_cast<T*>(*copy));
    }
    template <class T>
    T* Map(T* p) const {
        if (!p) return p;
        Object* const* copy = Find(p);
        return copy ? dynamic_cast<T*>(*copy) : p;
    }
    // Says `ref` points at the original on purpose (a template that copies itself again),
    // so the debug clone check passes it by.
    void KeepOriginal(const detail::RefHold& ref) const {
#ifndef NDEBUG
        if (detail::cloneInProgress) detail::UnwatchRef(&ref);
#else
        (void)ref;
#endif
    }

private:
    friend class detail::CloneCheck;
    struct Entry {
        const Object* original = nullptr;  // null: a free slot
        Object* copy = nullptr;
    };
    // The copy of `original`, or null when it was not copied.
    Object* const* Find(const Object* original) const;
    void Grow();
    // Open addressing on the original's address: a copy adds an entry for each of its
    // objects and components (a pool's copies thousands) without a node allocation each.
    std::vector<Entry> slots_;
    size_t used_ = 0;
};

// Copies a template (or any object) with its components and children.
// The copy is named "<name>(Clone)" and activates at once when active.
GameObject* Instantiate(const GameObject* original, Transform* parent = nullptr, bool worldPositionStays = false);
GameObject* Instantiate(const GameObject* original, Vector3 position, float rotationZ, Transform* parent = nullptr);
template <class T>
T* Instantiate(const T* componentOfOriginal, Transform* parent = nullptr) {
    const GameObject* src = componentOfOriginal->gameObject();
    GameObject* copy = Instantiate(src, parent);
    if (!copy) return nullptr;
    // Same index among the components of the same object.
    size_t index = 0;
    for (auto& c : src->components()) {
        if (c.get() == componentOfOriginal) break;
        ++index;
    }
    return index < copy->components().size() ? dynamic_cast<T*>(copy->components()[index].get()) : nullptr;
}

// Deferred to the end of the frame; children go with their parent.
void Destroy(GameObject* object);
void Destroy(Component* component);
void Destroy(GameObject* object, float delaySeconds);
void DestroyImmediate(GameObject* object);
void DestroyImmediate(Component* component);
// Moves a root object into the persistent scene that survives scene loads.
void DontDestroyOnLoad(GameObject* object);

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive = false, const Scene* onlyScene = nullptr);
template <class T>
T* FindObjectOfType(bool includeInactive = false, const Scene* onlyScene = nullptr);

}  // namespace engine

#include "engine/core/World.h"
