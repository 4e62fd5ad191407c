#include "engine/core/World.h"

#include <algorithm>
#include <exception>

#include "engine/core/Engine.h"
#include "engine/core/GameObject.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"

namespace engine {

World& World::Get() {
    static World world;
    return world;
}

World::World() {
    templates_.name_ = "Templates";
    templates_.kind_ = Scene::Kind::Templates;
    templates_.handle_ = 1;
    templates_.loaded_ = true;
    persistent_.name_ = "DontDestroyOnLoad";
    persistent_.kind_ = Scene::Kind::Persistent;
    persistent_.handle_ = 2;
    persistent_.loaded_ = true;
}

// --- store ---------------------------------------------------------------------

GameObject* World::NewObject(std::string name, Scene* scene) {
    auto g = std::unique_ptr<GameObject>(new GameObject(std::move(name)));
    GameObject* raw = g.get();
    raw->storeIndex_ = objects_.size();
    objects_.push_back(std::move(g));
    raw->scene_ = scene;
    if (scene) scene->roots_.push_back(raw);
    return raw;
}

Scene* World::TargetSceneForNewObjects() {
    if (building_) return building_;
    if (!active_) {
        // Objects made before any scene loads (tests, early boot) get a scene of their own.
        active_ = NewScene("Untitled", -1);
        active_->loaded_ = true;
    }
    return active_;
}

Scene* World::NewScene(std::string name, int buildIndex) {
    auto s = std::make_unique<Scene>();
    s->name_ = std::move(name);
    s->buildIndex_ = buildIndex;
    s->handle_ = nextSceneHandle_++;
    s->loaded_ = true;
    Scene* raw = s.get();
    scenes_.push_back(std::move(s));
    return raw;
}

void World::UnloadScene(Scene* s) {
    // An OnDisable may hand an object back to the scene's root while the scene goes (a trail
    // let go by its effect): go round until no root is left, or it outlives its scene.
    for (int pass = 0; pass < 8 && !s->roots_.empty(); ++pass) {
        const size_t base = heldObjects_.size();
        for (GameObject* g : s->roots_) heldObjects_.push_back({g, g->LifeTokenPtr()});
        const size_t end = heldObjects_.size();
        for (size_t i = base; i < end; ++i)
            if (heldObjects_[i].token->alive) DestroyNow(heldObjects_[i].object);
        heldObjects_.resize(base);
    }
    if (!s->roots_.empty()) {
        Log::Error("UnloadScene: objects keep coming back to the scene's root; they are left without a scene");
        for (GameObject* g : s->roots_) g->ForEachInSubtree([](GameObject* o) { o->scene_ = nullptr; });
        s->roots_.clear();
    }
    s->loaded_ = false;
    if (active_ == s) active_ = nullptr;
    std::erase_if(scenes_, [s](const std::unique_ptr<Scene>& p) { return p.get() == s; });
}

void World::CopyActiveSelf(const GameObject* from, GameObject* to) {
    to->activeSelf_ = from->activeSelf_;
    to->RefreshChainActive();
}

// The copy's lists are sized from its template at once rather than grown entry by entry.
void World::ReserveDetached(GameObject* g, size_t components, size_t children) {
    g->components_.reserve(components);
    g->transform_.children_.reserve(children);
}

void World::AttachDetached(GameObject* g, std::unique_ptr<Component> c) {
    c->gameObject_ = g;
    c->awoken_ = c->started_ = c->onEnableCalled_ = false;
    Component* raw = c.get();
    g->components_.push_back(std::move(c));
    g->Attached(raw);
}

void World::LinkDetachedChild(GameObject* parent, GameObject* child) {
    child->transform_.parent_ = parent;
    parent->transform_.children_.push_back(child);
    child->RefreshChainActive();
}

void World::PlaceDetachedRoot(GameObject* root, Transform* parent, Scene* scene) {
    if (parent) {
        root->transform_.parent_ = parent->gameObject();
        parent->children_.push_back(root);
    } else if (scene) {
        scene->roots_.push_back(root);
    }
    root->ForEachInSubtree([scene](GameObject* g) { g->scene_ = scene; });
    root->RefreshChainActive();
    ++Transform::hierarchyVersion_;
}

void World::MoveRootToScene(GameObject* root, Scene* scene) {
    if (root->scene_ == scene) return;
    if (root->scene_) root->scene_->roots_.Remove(root);
    scene->roots_.push_back(root);
    root->ForEachInSubtree([scene](GameObject* g) { g->scene_ = scene; });
}

// --- lifecycle -------------------------------------------------------------------

namespace {
// The bound form of World::Call.
inline __attribute__((always_inline)) void CallBound(void (*bound)(Component*), Component* c, const char* what) {
    try {
        bound(c);
    } catch (const std::exception& ex) {
        Log::Error(std::string("Exception in ") + c->TypeName() + "." + what + ": " + ex.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + c->TypeName() + "." + what);
    }
}
}  // namespace

void World::Call(Component* c, void (Component::*method)(), const char* what) {
    try {
        (c->*method)();
    } catch (const std::exception& e) {
        Log::Error(std::string("Exception in ") + c->TypeName() + "." + what + ": " + e.what());
    } catch (...) {
        Log::Error(std::string("Exception in ") + c->TypeName() + "." + what);
    }
}

void World::OnHierarchyActivated(GameObject* g) {
    if (!g->activeInHierarchy()) return;
    // Index loop: Awake may add components.
    for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->destroyed_) continue;
        if (!g->activeInHierarchy()) return;
        if (!c->awoken_) {
            c->awoken_ = true;
            Call(c, &Component::Awake, "Awake");
        }
        if (c->enabled_ && !c->onEnableCalled_ && !c->destroyed_ && g->activeInHierarchy()) EnableComponent(c);
    }
    // Awake may destroy children at once: hold their tokens, not bare pointers.
    const size_t base = HoldChildren(g), end = heldObjects_.size();
    for (size_t i = base; i < end; ++i) {
        GameObject* child = heldObjects_[i].object;
        if (!heldObjects_[i].token->alive || child->transform_.parent_ != g) continue;
        if (child->activeSelf_) OnHierarchyActivated(child);
    }
    heldObjects_.resize(base);
}

size_t World::HoldChildren(GameObject* g) {
    const size_t base = heldObjects_.size();
    for (GameObject* child : g->transform_.children_) heldObjects_.push_back({child, child->LifeTokenPtr()});
    return base;
}

namespace {
// The objects whose switch-off walk is under way, innermost last: a hook may switch off an
// object above one of them, and that walk must still go into the one half done.
std::vector<const GameObject*> switchingOff;

bool SwitchingOff(const GameObject* g) {
    return std::find(switchingOff.begin(), switchingOff.end(), g) != switchingOff.end();
}
}  // namespace

void World::OnHierarchyDeactivated(GameObject* g) {
    switchingOff.push_back(g);
    for (size_t i = 0; i < g->components_.size(); ++i) {
        Component* c = g->components_[i].get();
        if (c->onEnableCalled_) DisableComponent(c);
    }
    // A child's OnDisable may move an object under a child already walked: walk again while the
    // hierarchy changes under the walk (switching off twice does nothing). A child switched off
    // itself was switched off whole then, and nothing below it can come on since: it is passed
    // by, unless its own walk is still under way.
    for (int pass = 0; pass < 4; ++pass) {
        const uint64_t version = Transform::hierarchyVersion_;
        const size_t base = HoldChildren(g), end = heldObjects_.size();
        for (size_t i = base; i < end; ++i) {
            GameObject* child = heldObjects_[i].object;
            if (heldObjects_[i].token->alive && child->transform_.parent_ == g &&
                (child->activeSelf_ || SwitchingOff(child)))
                OnHierarchyDeactivated(child);
        }
        heldObjects_.resize(base);
        if (version == Transform::hierarchyVersion_) break;
    }
    switchingOff.pop_back();
}

void World::ComponentAdded(Component* c) {
    if (!c->awoken_) {
        c->awoken_ = true;
        Call(c, &Component::Awake, "Awake");
    }
    if (c->enabled_ && !c->onEnableCalled_ && !c->destroyed_ && c->gameObject_->activeInHierarchy()) EnableComponent(c);
}

namespace {
bool ReachesFixed(Component* c);
bool ReachesUpdate(Component* c);
bool ReachesLate(Component* c);
}  // namespace

void World::EnableComponent(Component* c) {
    if (c->onEnableCalled_) return;
    c->onEnableCalled_ = true;
    c->order_ = c->ExecutionOrder();
    c->enableSeq_ = ++enableSeq_;
    const unsigned phases = c->Phases();
    c->enabledSlot_ = enabledComponents_.size();
    enabledComponents_.push_back(c);
    // Component's own empty phases are called nowhere (leaving a list never joined finds
    // nothing to do).
    if ((phases & Component::kFixedUpdatePhase) && ReachesFixed(c))
        Join(lists_[kFixedList], c, false, &Component::FixedUpdate);
    const unsigned shownOnly = phases & c->ShownOnlyPhases();
    if ((phases & Component::kUpdatePhase) && ReachesUpdate(c))
        Join(lists_[kUpdateList], c, shownOnly & Component::kUpdatePhase, &Component::Update);
    if ((phases & Component::kLateUpdatePhase) && ReachesLate(c))
        Join(lists_[kLateList], c, shownOnly & Component::kLateUpdatePhase, &Component::LateUpdate);
    c->SetRegistered(true);
    if (!c->started_) pendingStart_.push_back(c);
    Call(c, &Component::OnEnable, "OnEnable");
}

void World::DisableComponent(Component* c) {
    if (!c->onEnableCalled_) return;
    c->onEnableCalled_ = false;
    // Only the lists it joined (its phases are fixed by its class).
    const unsigned phases = c->Phases();
    Component* last = enabledComponents_.back();
    enabledComponents_[c->enabledSlot_] = last;
    last->enabledSlot_ = c->enabledSlot_;
    enabledComponents_.pop_back();
    if (phases & Component::kFixedUpdatePhase) Leave(lists_[kFixedList], c);
    if (phases & Component::kUpdatePhase) Leave(lists_[kUpdateList], c);
    if (phases & Component::kLateUpdatePhase) Leave(lists_[kLateList], c);
    c->SetRegistered(false);
    Routines::StopAll(c);
    Call(c, &Component::OnDisable, "OnDisable");
}

void World::InsertInOrder(UpdateList& list, const UpdateEntry& e) {
    // The newest of its order: after every entry of the same order.
    std::vector<UpdateEntry>& items = e.shownOnly ? list.shown.items : list.called.items;
    auto at = std::upper_bound(items.begin(), items.end(), e.order,
                               [](int order, const UpdateEntry& x) { return order < x.order; });
    items.insert(at, e);
}

namespace {
// g++ can name the function a virtual call would reach for an object (its bound
// member function extension); elsewhere the walk keeps the virtual call.
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wpmf-conversions"
void (*Bind(Component* c, void (Component::*method)()))(Component*) {
    return method ? (void (*)(Component*))(c->*method) : nullptr;
}
// Whether a member's class reaches past Component's own empty phase: a class whose phases
// are not known (one derived from a Behaviour without its own) is counted in every list,
// though most such classes do nothing in some.
bool ReachesFixed(Component* c) {
    return Bind(c, &Component::FixedUpdate) != (void (*)(Component*))(&Component::FixedUpdate);
}
bool ReachesUpdate(Component* c) { return Bind(c, &Component::Update) != (void (*)(Component*))(&Component::Update); }
bool ReachesLate(Component* c) {
    return Bind(c, &Component::LateUpdate) != (void (*)(Component*))(&Component::LateUpdate);
}
#pragma GCC diagnostic pop
#else
void (*Bind(Component*, void (Component::*)()))(Component*) { return nullptr; }
bool ReachesFixed(Component*) { return true; }
bool ReachesUpdate(Component*) { return true; }
bool ReachesLate(Component*) { return true; }
#endif
}  // namespace

void World::Join(UpdateList& list, Component* c, bool shownOnly, void (Component::*method)()) {
    UpdateEntry e;
    e.method = Bind(c, method);
    e.ready = c->started_ && e.method ? c : nullptr;
    e.c = c;
    e.seq = c->enableSeq_;
    e.order = c->order_;
    e.shownOnly = shownOnly;
    if (list.walking > 0) {
        list.waiting.push_back(e);
        return;
    }
    InsertInOrder(list, e);
}

void World::Leave(UpdateList& list, Component* c) {
    if (LeaveLane(list.called, c, list.walking > 0) || LeaveLane(list.shown, c, list.walking > 0)) return;
    if (!list.waiting.empty()) std::erase_if(list.waiting, [c](const UpdateEntry& e) { return e.c == c; });
}

bool World::LeaveLane(Lane& lane, Component* c, bool walking) {
    // A leaver leaves a hole that keeps its place in the order (erasing from the
    // middle of a long list moved every later entry); holes are swept once they
    // are a good share of the lane, or after a walk.
    auto at = std::lower_bound(lane.items.begin(), lane.items.end(), c, [](const UpdateEntry& e, const Component* k) {
        return e.order != k->order_ ? e.order < k->order_ : e.seq < k->enableSeq_;
    });
    if (at == lane.items.end() || at->c != c) return false;
    at->c = at->ready = nullptr;
    ++lane.holeCount;
    if (!walking && lane.holeCount > 64 && lane.holeCount * 4 > lane.items.size()) Compact(lane);
    return true;
}

void World::Compact(Lane& lane) {
    std::erase_if(lane.items, [](const UpdateEntry& e) { return e.c == nullptr; });
    lane.holeCount = 0;
}

void World::QueueDestroy(GameObject* g) {
    if (g->pendingDestroy_) return;
    g->pendingDestroy_ = true;
    destroyObjects_.push_back({g, g->LifeTokenPtr()});
}

void World::QueueDestroy(Component* c) {
    if (c->pendingDestroy_) return;
    c->pendingDestroy_ = true;
    destroyComponents_.push_back({c, c->LifeTokenPtr()});
}

void World::QueueDestroyAfter(GameObject* g, double gameTime) {
    delayedDestroys_.push_back({gameTime, g->LifeTokenPtr(), g});
}

void World::DestroyNow(Component* c) {
    if (c->destroyed_) return;
    DisableComponent(c);
    Routines::StopAll(c);
    if (c->awoken_) Call(c, &Component::OnDestroy, "OnDestroy");
    c->destroyed_ = true;
    c->MarkDead();
    std::erase(pendingStart_, c);  // never started: it is freed below
    GameObject* g = c->gameObject_;
    auto it = std::find_if(g->components_.begin(), g->components_.end(),
                           [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    if (it != g->components_.end()) {
        g->Removing(c);
        g->components_.erase(it);
    }
}

void World::DestroyTree(GameObject* g) {
    for (auto& c : g->components_) {
        if (c->destroyed_) continue;
        Routines::StopAll(c.get());
        if (c->awoken_) Call(c.get(), &Component::OnDestroy, "OnDestroy");
        c->destroyed_ = true;
        c->MarkDead();
        if (!c->started_) std::erase(pendingStart_, c.get());  // freed before its Start could run
    }
    const std::vector<GameObject*> children = g->transform_.children_.items();
    for (auto* child : children) DestroyTree(child);
}

void World::DestroyNow(GameObject* g) {
    if (!g->IsAlive()) return;
    if (g->activeInHierarchy()) OnHierarchyDeactivated(g);
    DestroyTree(g);
    // Unlink from the hierarchy, then free the subtree.
    if (g->transform_.parent_) {
        g->transform_.parent_->transform_.children_.Remove(g);
        g->transform_.parent_ = nullptr;
        g->RefreshChainActive();
    } else if (g->scene_) {
        g->scene_->roots_.Remove(g);
    }
    ++Transform::hierarchyVersion_;
    FreeObject(g);
}

void World::FreeObject(GameObject* g) {
    const std::vector<GameObject*> children = g->transform_.children_.items();
    for (auto* child : children) FreeObject(child);
    g->MarkDead();
    size_t idx = g->storeIndex_;
    if (idx < objects_.size() && objects_[idx].get() == g) {
        objects_[idx].reset();
        objectsDirty_ = true;
    }
}

void World::CompactObjects() {
    if (!objectsDirty_) return;
    std::erase_if(objects_, [](const std::unique_ptr<GameObject>& p) { return !p; });
    for (size_t i = 0; i < objects_.size(); ++i) objects_[i]->storeIndex_ = i;
    objectsDirty_ = false;
}

// --- frame phases ---------------------------------------------------------------------

void World::RunPendingStarts() {
    // The batch buffers are kept between frames; a Start that runs the starts
    // again (a scene load inside it) gets buffers of its own.
    std::vector<Component*> ownBatch;
    std::vector<std::shared_ptr<LifeToken>> ownTokens;
    const bool nested = startDepth_ > 0;
    std::vector<Component*>& batch = nested ? ownBatch : startBatch_;
    std::vector<std::shared_ptr<LifeToken>>& tokens = nested ? ownTokens : startTokens_;
    ++startDepth_;
    for (int pass = 0; pass < 16 && !pendingStart_.empty(); ++pass) {
        batch.clear();
        batch.swap(pendingStart_);
        // Later in the batch, a component may have been destroyed by an earlier Start.
        tokens.clear();
        for (auto* c : batch) tokens.push_back(c->LifeTokenPtr());
        for (size_t i = 0; i < batch.size(); ++i) {
            if (!tokens[i]->alive) continue;
            Component* c = batch[i];
            if (c->started_ || !c->isActiveAndEnabled()) continue;
            c->started_ = true;
            Call(c, &Component::Start, "Start");
        }
    }
    batch.clear();
    tokens.clear();
    --startDepth_;
}

template <class Fn>
void World::Broadcast(Fn&& fn) {
    // A copy in call order: handlers may enable, disable or destroy anything, or
    // broadcast again. Rare (pause, focus, quit), so it may allocate.
    struct Member {
        int order;
        uint64_t seq;
        Component* c;
        std::shared_ptr<LifeToken> token;
    };
    std::vector<Member> members;
    members.reserve(enabledComponents_.size());
    for (Component* c : enabledComponents_) members.push_back({c->order_, c->enableSeq_, c, c->LifeTokenPtr()});
    std::sort(members.begin(), members.end(),
              [](const Member& a, const Member& b) { return a.order != b.order ? a.order < b.order : a.seq < b.seq; });
    for (const Member& m : members) {
        if (!m.token->alive) continue;
        Component* c = m.c;
        // Left since, or left and came back (a newcomer to this broadcast).
        if (!c->onEnableCalled_ || c->enableSeq_ != m.seq) continue;
        if (!c->started_ || c->destroyed_) continue;
        fn(c);
    }
}

// Walks a phase list: members that join meanwhile wait beside it, leavers leave a
// hole; a member once seen started is called straight through its bound method
// without a visit to read its flags (members are never destroyed: they leave first).
// A call may clear the world: the lanes under a walk then stay allocated with every member a
// hole, so the walk runs on calling nobody.
void World::VisitSlow(UpdateEntry& e, void (Component::*method)(), const char* what) {
    Component* c = e.c;
    if (!c || !c->started_ || c->destroyed_) return;
    if (!e.method) {
        Call(c, method, what);
        return;
    }
    e.ready = c;
    CallBound(e.method, c, what);
}

void World::RunList(UpdateList& list, void (Component::*method)(), const char* what, bool skipShownOnly) {
    ++list.walking;
    const auto visit = [&](UpdateEntry& e) __attribute__((always_inline)) {
        if (Component* c = e.ready) CallBound(e.method, c, what);
        else VisitSlow(e, method, what);
    };
    std::vector<UpdateEntry>& called = list.called.items;
    std::vector<UpdateEntry>& shown = list.shown.items;
    const size_t n = called.size();
    const size_t m = skipShownOnly ? 0 : shown.size();
    if (m == 0) {
        // Nothing moves the lane while it is walked (joiners wait, leavers and a clear of the
        // world leave holes): the walk holds its entries.
        UpdateEntry* const items = called.data();
        for (size_t i = 0; i < n; ++i) visit(items[i]);
    } else {
        size_t i = 0, j = 0;
        for (;;) {
            const bool moreCalled = i < n && i < called.size();
            const bool moreShown = j < m && j < shown.size();
            if (moreCalled && moreShown) {
                const UpdateEntry& a = called[i];
                const UpdateEntry& b = shown[j];
                const bool first = a.order != b.order ? a.order < b.order : a.seq < b.seq;
                visit(first ? called[i++] : shown[j++]);
            } else if (moreCalled) {
                visit(called[i++]);
            } else if (moreShown) {
                visit(shown[j++]);
            } else {
                break;
            }
        }
    }
    if (--list.walking > 0) return;
    if (list.called.holeCount > 0) Compact(list.called);
    if (list.shown.holeCount > 0) Compact(list.shown);
    for (auto& e : list.waiting) InsertInOrder(list, e);
    list.waiting.clear();
}

void World::RunFixedUpdate() { RunList(lists_[kFixedList], &Component::FixedUpdate, "FixedUpdate", false); }

void World::RunUpdate() { RunList(lists_[kUpdateList], &Component::Update, "Update", Engine::headlessStep()); }

void World::RunLateUpdate() { RunList(lists_[kLateList], &Component::LateUpdate, "LateUpdate", Engine::headlessStep()); }

void World::ProcessDestroys() {
    if (!delayedDestroys_.empty()) {
        double now = Time::timeAsDouble();
        // QueueDestroy only appends to the destroy queue, so the list can be filtered in place.
        size_t kept = 0;
        for (size_t i = 0; i < delayedDestroys_.size(); ++i) {
            DelayedDestroy& d = delayedDestroys_[i];
            if (!d.token->alive) continue;
            if (d.at <= now)
                QueueDestroy(d.object);
            else if (kept != i)
                delayedDestroys_[kept++] = std::move(d);
            else
                ++kept;
        }
        delayedDestroys_.resize(kept);
    }
    // OnDestroy handlers may queue more: each pass takes the queues as they stand,
    // holding tokens above the base of the shared stacks (a nested run works above it).
    for (int pass = 0; pass < 16 && (!destroyObjects_.empty() || !destroyComponents_.empty()); ++pass) {
        const size_t cbase = heldComponents_.size();
        for (HeldComponent& c : destroyComponents_) heldComponents_.push_back(std::move(c));
        destroyComponents_.clear();
        for (size_t i = cbase, cend = heldComponents_.size(); i < cend; ++i)
            if (heldComponents_[i].token->alive) DestroyNow(heldComponents_[i].component);
        heldComponents_.resize(cbase);

        const size_t obase = heldObjects_.size();
        for (HeldObject& g : destroyObjects_) heldObjects_.push_back(std::move(g));
        destroyObjects_.clear();
        for (size_t i = obase, oend = heldObjects_.size(); i < oend; ++i)
            if (heldObjects_[i].token->alive) DestroyNow(heldObjects_[i].object);
        heldObjects_.resize(obase);
    }
    CompactObjects();
}

void World::BroadcastApplicationPause(bool paused) {
    Broadcast([paused](Component* c) { c->OnApplicationPause(paused); });
}

void World::BroadcastApplicationFocus(bool focused) {
    Broadcast([focused](Component* c) { c->OnApplicationFocus(focused); });
}

void World::BroadcastApplicationQuit() {
    Broadcast([this](Component* c) { Call(c, &Component::OnApplicationQuit, "OnApplicationQuit"); });
}

void World::Clear() {
    for (int pass = 0; pass < 4; ++pass) {
        std::vector<GameObject*> roots;
        for (auto& s : scenes_) roots.insert(roots.end(), s->roots_.begin(), s->roots_.end());
        roots.insert(roots.end(), persistent_.roots_.begin(), persistent_.roots_.end());
        roots.insert(roots.end(), templates_.roots_.begin(), templates_.roots_.end());
        for (auto& g : objects_)
            if (g && !g->scene_ && !g->transform_.parent_) roots.push_back(g.get());
        if (roots.empty()) break;
        std::vector<std::shared_ptr<LifeToken>> tokens;
        for (auto* g : roots) tokens.push_back(g->LifeTokenPtr());
        for (size_t i = 0; i < roots.size(); ++i)
            if (tokens[i]->alive) DestroyNow(roots[i]);
    }
    // Whatever is still switched on sits in the registries: take it out before it is freed.
    for (size_t i = 0; i < objects_.size(); ++i) {
        GameObject* g = objects_[i].get();
        if (!g) continue;
        const std::shared_ptr<LifeToken> alive = g->LifeTokenPtr();
        for (size_t k = 0; alive->alive && k < g->components_.size(); ++k)
            if (g->components_[k]->onEnableCalled_) DisableComponent(g->components_[k].get());
    }
    objects_.clear();
    scenes_.clear();
    persistent_.roots_.clear();
    templates_.roots_.clear();
    active_ = building_ = nullptr;
    for (auto& list : lists_) {
        if (list.walking == 0) {
            list = UpdateList{};
            continue;
        }
        // A walk under way holds the lanes: they stay, every member a hole, swept when it ends.
        for (Lane* lane : {&list.called, &list.shown}) {
            for (UpdateEntry& e : lane->items) e.c = e.ready = nullptr;
            lane->holeCount = lane->items.size();
        }
        list.waiting.clear();
    }
    enabledComponents_.clear();
    pendingStart_.clear();
    destroyObjects_.clear();
    destroyComponents_.clear();
    delayedDestroys_.clear();
    objectsDirty_ = false;
}

size_t World::LiveComponentCount() const {
    size_t n = 0;
    for (auto& g : objects_)
        if (g) n += g->components_.size();
    return n;
}

}  // namespace engine
