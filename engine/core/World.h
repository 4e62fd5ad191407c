#pragma once
// The set of live objects and the lifecycle machinery behind them.
// Game code uses GameObject/Component/SceneManager; this is their engine room.
#include <memory>
#include <vector>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Scene.h"

namespace engine {

class GameObject;
class Component;

class World {
public:
    static World& Get();

    // --- object store ---
    GameObject* NewObject(std::string name, Scene* scene);
    const std::vector<std::unique_ptr<GameObject>>& Objects() const { return objects_; }
    Scene* TemplatesScene() { return &templates_; }
    Scene* PersistentScene() { return &persistent_; }
    Scene* ActiveScene() { return active_; }
    Scene* BuildingScene() { return building_; }
    Scene* TargetSceneForNewObjects();
    std::vector<std::unique_ptr<Scene>>& Scenes() { return scenes_; }
    Scene* NewScene(std::string name, int buildIndex);
    void SetActiveScene(Scene* s) { active_ = s; }
    void SetBuildingScene(Scene* s) { building_ = s; }
    void UnloadScene(Scene* s);

    // Instantiate builds a detached tree first, then places and activates it.
    void CopyActiveSelf(const GameObject* from, GameObject* to);
    void ReserveDetached(GameObject* g, size_t components, size_t children);
    void AttachDetached(GameObject* g, std::unique_ptr<Component> c);
    void LinkDetachedChild(GameObject* parent, GameObject* child);
    void PlaceDetachedRoot(GameObject* root, Transform* parent, Scene* scene);
    void MoveRootToScene(GameObject* root, Scene* scene);

    // --- lifecycle ---
    void OnHierarchyActivated(GameObject* root);    // subtree became active
    void OnHierarchyDeactivated(GameObject* root);  // subtree became inactive
    void ComponentAdded(Component* c);
    void EnableComponent(Component* c);
    void DisableComponent(Component* c);
    void QueueDestroy(GameObject* g);
    void QueueDestroy(Component* c);
    void QueueDestroyAfter(GameObject* g, double gameTime);
    void DestroyNow(GameObject* g);
    void DestroyNow(Component* c);

    // --- frame phases ---
    void RunPendingStarts();
    void RunFixedUpdate();
    void RunUpdate();
    void RunLateUpdate();
    void ProcessDestroys();
    void BroadcastApplicationPause(bool paused);
    void BroadcastApplicationFocus(bool focused);
    void BroadcastApplicationQuit();

    // Destroys everything, including persistent objects and templates.
    void Clear();
    size_t LiveComponentCount() const;

private:
    World();
    // Enabled components in call order: by ExecutionOrder, then by when they were
    // enabled. New members go in at their place; while a list is being walked
    // they wait beside it and leavers leave a hole, so a walk never shifts.
    using BoundMethod = void (*)(Component*);
    struct UpdateEntry {
        // The member once seen started with its override bound: the walk calls
        // method(ready) and looks at nothing else. Null before that, and for a hole.
        Component* ready = nullptr;
        // The member's own override of the list's phase, found once when it joins: the
        // walk then calls it without reading the member's virtual table.
        BoundMethod method = nullptr;
        Component* c = nullptr;  // null: a hole left by a leaver
        uint64_t seq = 0;
        int order = 0;
        bool shownOnly = false;  // a headless step skips it
    };
    // Members of one kind in call order; a leaver leaves a hole.
    struct Lane {
        std::vector<UpdateEntry> items;
        size_t holeCount = 0;
    };
    // The shown-only members have a lane of their own, so a headless walk never
    // visits them; a drawn walk merges the two lanes by call order.
    struct UpdateList {
        Lane called;
        Lane shown;
        std::vector<UpdateEntry> waiting;
        int walking = 0;
    };
    enum ListId { kFixedList, kUpdateList, kLateList, kListCount };
    static void InsertInOrder(UpdateList& list, const UpdateEntry& e);
    void Join(UpdateList& list, Component* c, bool shownOnly = false, void (Component::*method)() = nullptr);
    void Leave(UpdateList& list, Component* c);
    static bool LeaveLane(Lane& lane, Component* c, bool walking);
    static void Compact(Lane& lane);
    // Kept scratch for the walks below (they nest, so each works above its base).
    struct HeldObject {
        GameObject* object;
        std::shared_ptr<LifeToken> token;
    };
    size_t HoldChildren(GameObject* g);
    // Calls fn on every enabled, started component in call order (by ExecutionOrder,
    // then by when it was enabled), as they stood when the broadcast began: one that
    // leaves meanwhile is passed by, one that joins waits for the next broadcast.
    template <class Fn>
    void Broadcast(Fn&& fn);
    void Call(Component* c, void (Component::*method)(), const char* what);
    void RunList(UpdateList& list, void (Component::*method)(), const char* what, bool skipShownOnly);
    // An entry not ready yet: calls it when its member has started since (readying it
    // when its override is bound), passes a hole by.
    void VisitSlow(UpdateEntry& e, void (Component::*method)(), const char* what);
    void DestroyTree(GameObject* g);
    void FreeObject(GameObject* g);
    void CompactObjects();

    std::vector<std::unique_ptr<GameObject>> objects_;
    std::vector<std::unique_ptr<Scene>> scenes_;
    Scene templates_;
    Scene persistent_;
    Scene* active_ = nullptr;
    Scene* building_ = nullptr;
    int nextSceneHandle_ = 3;

    UpdateList lists_[kListCount];
    // Every enabled component, in no order: each knows its place (Component::enabledSlot_),
    // so joining and leaving cost the same at any size; only the rare broadcasts sort them.
    std::vector<Component*> enabledComponents_;
    uint64_t enableSeq_ = 0;
    std::vector<Component*> pendingStart_;
    std::vector<Component*> startBatch_;
    std::vector<std::shared_ptr<LifeToken>> startTokens_;
    int startDepth_ = 0;
    std::vector<HeldObject> heldObjects_;
    struct HeldComponent {
        Component* component;
        std::shared_ptr<LifeToken> token;
    };
    std::vector<HeldComponent> heldComponents_;
    // Queued with their tokens: a scene unload can free a queued object before the queue runs.
    std::vector<HeldObject> destroyObjects_;
    std::vector<HeldComponent> destroyComponents_;
    struct DelayedDestroy {
        double at;
        std::shared_ptr<LifeToken> token;
        GameObject* object;
    };
    std::vector<DelayedDestroy> delayedDestroys_;
    bool objectsDirty_ = false;
};

namespace detail {
// The live T components of the world's objects in world order (templates never), until
// `visit` answers false.
template <class T, class Visit>
void VisitObjectsOfType(bool includeInactive, const Scene* onlyScene, Visit&& visit) {
    for (auto& g : World::Get().Objects()) {
        if (!g || !g->IsAlive() || g->IsTemplate()) continue;
        if (onlyScene && g->scene() != onlyScene) continue;
        if (!includeInactive && !g->activeInHierarchy()) continue;
        for (auto& c : g->components()) {
            if (!c->IsAlive()) continue;
            if (auto* t = ComponentCast<T>(c.get()); t && !visit(t)) return;
        }
    }
}
}  // namespace detail

template <class T>
std::vector<T*> FindObjectsOfType(bool includeInactive, const Scene* onlyScene) {
    std::vector<T*> out;
    detail::VisitObjectsOfType<T>(includeInactive, onlyScene, [&out](T* t) {
        out.push_back(t);
        return true;
    });
    return out;
}

template <class T>
T* FindObjectOfType(bool includeInactive, const Scene* onlyScene) {
    T* found = nullptr;
    detail::VisitObjectsOfType<T>(includeInactive, onlyScene, [&found](T* t) {
        found = t;
        return false;
    });
    return found;
}

}  // namespace engine
