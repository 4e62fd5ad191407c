/*
 * Implements the object tree that scenes are built from: transforms, component lists, activation,
 * and copying or destroying whole subtrees. World coordinates are computed by walking up the
 * parents on demand, while the active state of the parent chain is stored per object and pushed
 * down when a switch or a parent changes. Transform writes go through Watched and Touch, which
 * tell the layout watcher and stamp world-space caches. Cloning first builds the whole copy
 * outside any scene, then remaps references through CloneMap, places the root and only then
 * activates it. Waking, disabling and destruction are handed to World.
 */
#include "engine/core/GameObject.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <cxxabi.h>
#include <typeindex>
#include <unordered_map>

#include "engine/core/CloneCheck.h"
#include "engine/core/Log.h"
#include "engine/core/Routine.h"
#include "engine/core/Time.h"
#include "engine/core/World.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// Ids start at 1 and rise by one for each Object built, copies included.
int nextInstanceId = 1;

// Turns v counterclockwise about z and passes z through: (1, 0) by 90 degrees gives (0, 1), up to
// rounding. An angle of exactly zero returns v untouched, which skips the trigonometry for
// unrotated objects.
Vector3 Rotate(Vector3 v, float degrees) {
    if (degrees == 0.0f) return v;
    float r = degrees * Mathf::Deg2Rad;
    float c = std::cos(r), s = std::sin(r);
    return {v.x * c - v.y * s, v.x * s + v.y * c, v.z};
}

// Stands in for division by a scale: an axis scaled to zero has no inverse, so it yields 0 instead
// of infinity or NaN that would spread into positions.
float SafeDiv(float a, float b) { return b == 0.0f ? 0.0f : a / b; }

}  // namespace

// --- Object ------------------------------------------------------------------

Object::Object() : id_(nextInstanceId++), token_(std::make_shared<LifeToken>()) {}
// A copy takes the name but gets its own id and its own life token. Sharing the token would make
// the copy read as dead once the original is destroyed.
Object::Object(const Object& other) : id_(nextInstanceId++), name_(other.name_), token_(std::make_shared<LifeToken>()) {}
// The token is held by shared_ptr, so it can outlive the object and still tell its other holders
// that the object is gone.
Object::~Object() { token_->alive = false; }

// --- Component -----------------------------------------------------------------

Component::Component(const Component& other)
    : Object(other), enabled_(other.enabled_), triggerLayers_(other.triggerLayers_) {}
// The routine registry is only asked to forget this owner when routines were recorded here, so
// plain components die without that call.
Component::~Component() {
    if (!routines_.empty()) Routines::ForgetOwner(this);
}

// Gives each component class a small dense number, handed out in the order classes are first asked
// for: 0, then 1, and so on. The numbers depend on that order, so they hold for one run only and
// must not be stored.
int Component::SlotOfType(const std::type_info& type) {
    // Every component asks once: a front keyed by the type_info's address spares hashing
    // and comparing the class's name each time (a second address for one class only costs
    // a second entry with the same slot).
    static std::unordered_map<const std::type_info*, int> byAddress;
    if (auto known = byAddress.find(&type); known != byAddress.end()) return known->second;
    static std::unordered_map<std::type_index, int> slots;
    // The size is read before the insertion, so a new class gets the count of classes known so
    // far. For a known class try_emplace changes nothing and returns the existing slot.
    auto [it, added] = slots.try_emplace(std::type_index(type), static_cast<int>(slots.size()));
    byAddress.emplace(&type, it->second);
    return it->second;
}

// The flag is recorded even when the component is unattached, destroyed or on an inactive object,
// but World is told only when the change takes effect now. A component that was never awoken goes
// through ComponentAdded, the path a freshly attached one takes, instead of a plain enable.
void Component::SetEnabled(bool value) {
    if (enabled_ == value) return;
    enabled_ = value;
    if (!gameObject_ || destroyed_ || !gameObject_->activeInHierarchy()) return;
    if (value) {
        if (!awoken_) {
            World::Get().ComponentAdded(this);
            return;
        }
        World::Get().EnableComponent(this);
    } else {
        World::Get().DisableComponent(this);
    }
}


const std::string& Component::tag() const { return gameObject_->tag(); }
bool Component::CompareTag(std::string_view t) const { return gameObject_ && gameObject_->CompareTag(t); }

RoutineHandle Component::StartRoutine(Routine routine) { return Routines::Start(this, std::move(routine)); }
// Also clears the caller's handle, so Running() on it answers false afterwards. Stop must come
// first, since it needs the handle's content.
void Component::StopRoutine(RoutineHandle& handle) {
    Routines::Stop(handle);
    handle.reset();
}
void Component::StopAllRoutines() { Routines::StopAll(this); }
void Component::Invoke(std::string_view name, float seconds, std::function<void()> fn, bool realtime) {
    Routines::StartInvoke(this, name, seconds, std::move(fn), realtime);
}
void Component::CancelInvoke(std::string_view name) { Routines::CancelInvoke(this, name); }
void Component::CancelInvoke() { Routines::CancelInvoke(this, {}); }
bool Component::IsInvoking(std::string_view name) const { return Routines::IsInvoking(this, name); }

// Returns the runtime class name without its namespaces, so engine::Door reads as Door. If
// demangling fails, the raw name from type_info is used instead.
std::string Component::TypeName() const {
    int status = 0;
    const char* mangled = typeid(*this).name();
    char* demangled = abi::__cxa_demangle(mangled, nullptr, nullptr, &status);
    std::string out = status == 0 && demangled ? demangled : mangled;
    // The demangler allocates its result with malloc, so it must be released with free, and only
    // after the text was copied into out. Freeing null after a failure does nothing.
    std::free(demangled);
    auto pos = out.rfind("::");
    return pos == std::string::npos ? out : out.substr(pos + 2);
}

// The handle holds only a weak reference: a routine whose state has been released counts as not
// running, the same as one marked done.
bool RoutineHandle::Running() const {
    auto s = state_.lock();
    return s && !s->done;
}

// --- Transform -----------------------------------------------------------------

Transform* Transform::parent() const { return parent_ ? &parent_->transform_ : nullptr; }

// Applies scale, then rotation, then translation, and hands the result to the parent, which does
// the same up to the root. With position (10, 0), rotation 90 and scale 2, the point (1, 0)
// becomes (2, 0), then (0, 2), then (10, 2).
Vector3 Transform::TransformPoint(Vector3 v) const {
    Vector3 q = localPosition_ + Rotate(Vector3::Scale(localScale_, v), localEuler_.z);
    return parent_ ? parent_->transform_.TransformPoint(q) : q;
}

// Undoes TransformPoint in the opposite order: the parents first, then translation, rotation and
// scale. In the same example (10, 2) becomes (0, 2), then (2, 0), then (1, 0). An axis with zero
// scale comes back as 0, so there the round trip loses the coordinate.
Vector3 Transform::InverseTransformPoint(Vector3 w) const {
    Vector3 q = parent_ ? parent_->transform_.InverseTransformPoint(w) : w;
    Vector3 d = Rotate(q - localPosition_, -localEuler_.z);
    return {SafeDiv(d.x, localScale_.x), SafeDiv(d.y, localScale_.y), SafeDiv(d.z, localScale_.z)};
}

// Directions are only turned: neither position nor scale of the chain affects them, so the length
// is kept.
Vector3 Transform::TransformDirection(Vector3 local) const { return Rotate(local, rotationZ()); }

// The object's own rotation and scale play no part here; its local position is a point in the
// parent's space.
Vector3 Transform::position() const {
    return parent_ ? parent_->transform_.TransformPoint(localPosition_) : localPosition_;
}

void Transform::SetPosition(Vector3 world) {
    const Vector3 local = parent_ ? parent_->transform_.InverseTransformPoint(world) : world;
    // Watched runs before the write, so a watcher reading the transform during the call still sees
    // the old position. It is called only for a real difference, while Touch below stamps every
    // write.
    Watched(!(local == localPosition_));
    localPosition_ = local;
    Touch();
}

// Adds up the angles along the chain without wrapping: a parent at 350 and a child at 20 give 370.
// Compare such angles with that in mind.
float Transform::rotationZ() const { return parent_ ? parent_->transform_.rotationZ() + localEuler_.z : localEuler_.z; }

void Transform::SetRotationZ(float worldDegrees) {
    // A wanted world angle of 90 under a parent standing at 30 is stored as 60.
    const float local = parent_ ? worldDegrees - parent_->transform_.rotationZ() : worldDegrees;
    Watched(local != localEuler_.z);
    localEuler_.z = local;
    Touch();
}

// Adds the reason even when the object is already listed, but appends it to the shared list only
// once. The slot is remembered so that the destructor can blank that very entry.
void Transform::ListForPhysics(uint8_t why) {
    physics_ |= why;
    if (physics_ & kPhysicsListed) return;
    physics_ |= kPhysicsListed;
    physicsSlot_ = static_cast<uint32_t>(physicsMoved_.size());
    physicsMoved_.push_back(owner_);
}

void Transform::WatchForPhysics() {
    // Its moves before were not listed: a collider registering now is read in full.
    if (physics_ & kPhysicsWatched) return;
    physics_ |= kPhysicsWatched;
    WatchAbove(parent());
}

// Marks the ancestors so that moving any of them is listed for the physics sync too. The walk can
// stop at the first ancestor already watched, because a watched transform's parents are watched as
// well; SetParent keeps that true by calling this for the new parent.
void Transform::WatchAbove(Transform* parent) {
    for (Transform* t = parent; t; t = t->parent()) {
        const bool had = t->physics_ & kPhysicsWatched;
        t->physics_ |= kPhysicsWatched | kPhysicsBelow;
        if (had) return;  // and so are the parents above it
    }
}

// Takes the largest stamp on the path to the root. With an own stamp of 7 and a parent's of 12 the
// answer is 12; if the grandparent then moves and takes 13, it becomes 13. A cache should test for
// a different value, not for a particular one.
uint64_t Transform::WorldChangeStamp() const {
    uint64_t stamp = changeStamp_;
    for (const GameObject* g = parent_; g; g = g->transform_.parent_) stamp = std::max(stamp, g->transform_.changeStamp_);
    return stamp;
}

// Multiplies scales axis by axis and ignores rotation, so under a turned parent with uneven scale
// it is an approximation. A parent of (2, 1, 1) and a child of (3, 1, 1) give (6, 1, 1).
Vector3 Transform::lossyScale() const {
    return parent_ ? Vector3::Scale(parent_->transform_.lossyScale(), localScale_) : localScale_;
}

Vector3 Transform::right() const { return Rotate({1, 0, 0}, rotationZ()); }
Vector3 Transform::up() const { return Rotate({0, 1, 0}, rotationZ()); }

Transform* Transform::root() {
    Transform* t = this;
    while (t->parent_) t = &t->parent_->transform_;
    return t;
}

Transform* Transform::GetChild(int index) const {
    if (index < 0 || index >= static_cast<int>(children_.size())) return nullptr;
    return &children_[index]->transform_;
}

// Follows the path one level at a time and takes the first child with each name, without
// backtracking: if two children are called "a" and only the second has a "b", the path "a/b" finds
// nothing. An empty path gives null, never this transform.
Transform* Transform::Find(std::string_view path) const {
    const Transform* cur = this;
    while (!path.empty()) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        const Transform* next = nullptr;
        for (auto* c : cur->children_)
            if (c->name() == part) {
                next = &c->transform_;
                break;
            }
        if (!next) return nullptr;
        cur = next;
        if (slash == std::string_view::npos) break;
        path.remove_prefix(slash + 1);
    }
    return cur == this ? nullptr : const_cast<Transform*>(cur);
}

// Goes all the way down one child before trying the next, so a match deep under the first child
// wins over a direct child that comes later.
Transform* Transform::FindDeep(std::string_view name) const {
    for (auto* c : children_) {
        if (c->name() == name) return &c->transform_;
        if (auto* t = c->transform_.FindDeep(name)) return t;
    }
    return nullptr;
}


// --- ObjectList ----------------------------------------------------------------------

void ObjectList::push_back(GameObject* g) {
    // Nobody read the list for a while: keep it about as long as its members.
    if (holes_ > 32 && holes_ * 2 > items_.size()) Close();
    // The place is recorded before the append, when the size equals the index the new entry will
    // get.
    g->siblingPlace_ = items_.size();
    items_.push_back(g);
}

// The stored place is only a hint: it is trusted when that entry really is g, otherwise the list
// is searched. Returns the size of the list when g is not in it.
size_t ObjectList::Find(const GameObject* g) const {
    const size_t at = g->siblingPlace_;
    if (at < items_.size() && items_[at] == g) return at;
    return static_cast<size_t>(std::find(items_.begin(), items_.end(), g) - items_.begin());
}

// Taking an entry from the middle leaves a null hole, so the places of the others stay right and
// nothing is shifted. Removing B from [A, B, C] leaves [A, null, C]; removing C then drops the
// hole as well and leaves [A]. The last entry is therefore never null.
bool ObjectList::Remove(GameObject* g) {
    const size_t at = Find(g);
    if (at == items_.size()) return false;
    if (at + 1 < items_.size()) {
        items_[at] = nullptr;
        ++holes_;
        return true;
    }
    items_.pop_back();
    while (!items_.empty() && !items_.back()) {
        items_.pop_back();
        --holes_;
    }
    return true;
}

void ObjectList::Insert(GameObject* g, size_t index) {
    // Holes go first, so that index counts real members and the renumbering below meets no null.
    if (holes_) Close();
    index = std::min(index, items_.size());
    items_.insert(items_.begin() + static_cast<std::ptrdiff_t>(index), g);
    for (size_t i = index; i < items_.size(); ++i) items_[i]->siblingPlace_ = i;
}

// Packs the members to the front in their old order and renumbers them: [A, null, C] becomes [A,
// C] with places 0 and 1. Writing while reading the same vector works because the write position
// never passes the read position.
void ObjectList::Close() const {
    size_t kept = 0;
    for (GameObject* g : items_)
        if (g) {
            g->siblingPlace_ = kept;
            items_[kept++] = g;
        }
    items_.resize(kept);
    holes_ = 0;
}

// Picks the list an object is kept in: its parent's children, or the scene's roots. An object with
// neither gets a shared empty list, cleared on each call so that nothing put there lasts.
ObjectList& Transform::SiblingList(GameObject* parent, Scene* scene) {
    static ObjectList none;
    none.clear();
    if (parent) return parent->transform_.children_;
    return scene ? scene->roots_ : none;
}

int Transform::GetSiblingIndex() const {
    const std::vector<GameObject*>* list = nullptr;
    if (parent_)
        list = &parent_->transform_.children_.items();
    else if (owner_->scene())
        list = &owner_->scene()->GetRootGameObjects();
    if (!list) return 0;
    auto it = std::find(list->begin(), list->end(), owner_);
    return it == list->end() ? 0 : static_cast<int>(it - list->begin());
}

// The object is taken out before it is put back, so index refers to the list without it. Negative
// values become 0 and Insert clamps large ones to the end, which SetAsLastSibling relies on.
void Transform::SetSiblingIndex(int index) {
    auto& list = SiblingList(parent_, owner_->scene());
    if (!list.Remove(owner_)) return;
    list.Insert(owner_, static_cast<size_t>(std::max(index, 0)));
    ++hierarchyVersion_;
    Watched(true);
}

void Transform::SetAsLastSibling() { SetSiblingIndex(1 << 30); }

// Counts a transform as a child of itself, which lets SetParent refuse both itself and its
// descendants with one test.
bool Transform::IsChildOf(const Transform* other) const {
    for (const Transform* t = this; t; t = t->parent()) {
        if (t == other) return true;
    }
    return false;
}

void Transform::DetachChildren() {
    // Works on a copy because each SetParent call removes an entry from children_.
    const std::vector<GameObject*> copy = children_.items();
    for (auto* c : copy) c->transform_.SetParent(nullptr, true);
}

// With worldPositionStays the local values are recomputed so the object stays where it was;
// otherwise they are kept and it moves with the new parent. A parent inside the object's own
// subtree is refused, since it would close a loop that the walks up the chain never leave.
void Transform::SetParent(Transform* newParent, bool worldPositionStays) {
    GameObject* np = newParent ? newParent->owner_ : nullptr;
    if (np == parent_) return;
    if (newParent && newParent->IsChildOf(this)) {
        Log::Error("Transform.SetParent: cannot parent an object to its own child");
        return;
    }
    // World values and the active state must be read while the old parent is still linked.
    Vector3 wp = position();
    float wr = rotationZ();
    Vector3 ws = lossyScale();
    bool wasActive = owner_->activeInHierarchy();

    // Must run before parent_ changes, because the old parent or scene decides which list holds
    // the object.
    SiblingList(parent_, owner_->scene()).Remove(owner_);
    if (parent_) parent_->transform_.Watched(true);  // its children changed
    parent_ = np;
    Watched(true);
    if (physics_ & kPhysicsWatched) {
        // Listed here with its reason before Touch runs; Touch then finds the listed bit set and
        // does not append the object a second time.
        ListForPhysics(kPhysicsReparented);
        WatchAbove(np ? &np->transform_ : nullptr);
    }
    Touch();
    // Under a parent the object joins the parent's scene; made a root, it stays in its own.
    Scene* scene = np ? np->scene() : owner_->scene();
    if (np)
        np->transform_.children_.push_back(owner_);
    else if (scene)
        scene->roots_.push_back(owner_);
    // The subtree's scene, walked directly: no call through a function object for each
    // object of every reparented copy.
    const auto setScene = [scene](const auto& self, GameObject* g) -> void {
        g->scene_ = scene;
        for (GameObject* child : g->transform_.children_) self(self, child);
    };
    setScene(setScene, owner_);
    // Brings the stored flags of the subtree in line with the new parent before activeInHierarchy
    // is asked again below.
    owner_->RefreshChainActive();

    if (worldPositionStays) {
        SetPosition(wp);
        SetRotationZ(wr);
        Vector3 ps = np ? np->transform_.lossyScale() : Vector3::One();
        // Divides the old world scale by the new parent's: a world scale of 6 under a parent of 2
        // is stored as 3.
        localScale_ = {SafeDiv(ws.x, ps.x), SafeDiv(ws.y, ps.y), SafeDiv(ws.z, ps.z)};
    }
    ++hierarchyVersion_;

    bool nowActive = owner_->activeInHierarchy();
    if (!wasActive && nowActive) World::Get().OnHierarchyActivated(owner_);
    // Same as SetActive: moved out of a parent that is going off, the subtree may still be live.
    // One switched off itself was switched off whole then (a pooled copy handed back), and
    // nothing below an inactive object can come on since.
    if (!nowActive && (wasActive || owner_->activeSelf_)) World::Get().OnHierarchyDeactivated(owner_);
}

// --- GameObject ------------------------------------------------------------------

GameObject::GameObject(std::string name) {
    SetName(std::move(name));
    transform_.owner_ = this;
}

GameObject::~GameObject() {
    // Still listed for the physics world's next sync: the list must not name it.
    auto& moved = Transform::physicsMoved_;
    if ((transform_.physics_ & Transform::kPhysicsListed) && transform_.physicsSlot_ < moved.size() &&
        moved[transform_.physicsSlot_] == this)
        moved[transform_.physicsSlot_] = nullptr;
}

GameObject* GameObject::Create(std::string name, Transform* parent) {
    Scene* scene = parent ? parent->gameObject()->scene() : World::Get().TargetSceneForNewObjects();
    GameObject* g = World::Get().NewObject(std::move(name), scene);
    if (parent) g->transform_.SetParent(parent, false);
    return g;
}

GameObject* GameObject::CreateTemplate(std::string name) {
    return World::Get().NewObject(std::move(name), World::Get().TemplatesScene());
}

bool GameObject::IsTemplate() const { return scene_ && scene_->IsTemplates(); }

#ifndef NDEBUG
// Recomputes the chain from the parents and aborts when the stored flag differs. Code that changes
// activeSelf_ or parent_ must therefore call RefreshChainActive before anything asks for this
// state. Objects without a scene and templates are inactive whatever their flags say.
bool GameObject::activeInHierarchy() const {
    bool chain = true;
    for (const GameObject* g = this; g; g = g->transform_.parent_) chain = chain && g->activeSelf_;
    if (chain != chainActive_) {
        Log::Error("activeInHierarchy: the kept value of '" + name() + "' went stale");
        std::abort();
    }
    return chainActive_ && scene_ && !scene_->IsTemplates();
}
#endif

// The parent's flag must already be right when this runs, which is why the recursion updates an
// object before its children. A child switched off itself stops the walk there, as its flag was
// false before and stays false.
void GameObject::RefreshChainActive() {
    const GameObject* parent = transform_.parent_;
    const bool chain = activeSelf_ && (!parent || parent->chainActive_);
    if (chain == chainActive_) return;  // the subtree below still agrees
    chainActive_ = chain;
    for (GameObject* child : transform_.children_) child->RefreshChainActive();
}

void GameObject::SetActive(bool value) {
    if (activeSelf_ == value) return;
    // Read before the flag flips, so the call can tell a real switch-on from one hidden under an
    // inactive parent.
    bool was = activeInHierarchy();
    activeSelf_ = value;
    RefreshChainActive();
    ++lifeGeneration_;
    bool now = activeInHierarchy();
    if (!was && now) World::Get().OnHierarchyActivated(this);
    // Switched off while a parent is itself going off (from its OnDisable, say), `was` already reads
    // false but this subtree may still be live: deliver the switch-off anyway; it is idempotent.
    if (!value) World::Get().OnHierarchyDeactivated(this);
}

void GameObject::Attach(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set and the trigger handlers are recorded before World hears of the component,
    // so code run by ComponentAdded already finds both in place. On an inactive object that
    // announcement is left out.
    raw->gameObject_ = this;
    // Objects built in code usually carry a few components: room for them at the first
    // instead of growing one by one (copies are sized from their template).
    if (components_.capacity() == 0) components_.reserve(4);
    components_.push_back(std::move(c));
    Attached(raw);
    if (activeInHierarchy()) World::Get().ComponentAdded(raw);
}

void GameObject::Attached(Component* c) {
    const unsigned phases = c->Phases();
    if (!(phases & Component::kTriggerPhase)) return;
    triggerHandlers_.push_back({c, phases, c->triggerLayers_});
    RecountTriggerHandlers();
}

// Drops the handler entry along with the component, so the list read by the physics step does not
// keep a pointer to it.
void GameObject::Removing(Component* c) {
    ++componentRemovals_;
    if (!(c->Phases() & Component::kTriggerPhase)) return;
    std::erase_if(triggerHandlers_, [c](const TriggerHandler& h) { return h.component == c; });
    RecountTriggerHandlers();
}

// Rebuilds the unions from scratch, since a layer bit may be shared and cannot simply be cleared
// when one handler goes. A handler for enters on mask 1 and one for enters and stays on mask 2
// give enterLayers 3, stayLayers 2 and exitLayers 0.
void GameObject::RecountTriggerHandlers() {
    triggerPhases_ = 0;
    enterLayers_ = stayLayers_ = exitLayers_ = 0;
    for (const TriggerHandler& h : triggerHandlers_) {
        triggerPhases_ |= h.phases;
        if (h.phases & Component::kTriggerEnterPhase) enterLayers_ |= h.layers;
        if (h.phases & Component::kTriggerStayPhase) stayLayers_ |= h.layers;
        if (h.phases & Component::kTriggerExitPhase) exitLayers_ |= h.layers;
    }
    ++triggerRoutes_;
}

// Before the component is attached only the field changes, and Attached copies it later.
// Afterwards the copy held in the handler entry must be updated too, or the unions would be
// rebuilt from the old mask.
void Component::SetTriggerLayers(int mask) {
    if (triggerLayers_ == mask) return;
    triggerLayers_ = mask;
    if (!gameObject_) return;
    for (auto& h : gameObject_->triggerHandlers_)
        if (h.component == this) h.layers = mask;
    gameObject_->RecountTriggerHandlers();
}

// Visits parents before their children.
void GameObject::ForEachInSubtree(const std::function<void(GameObject*)>& fn) {
    fn(this);
    // Walked in place (reparenting moves objects between scenes often): fn must
    // not change the hierarchy.
    for (size_t i = 0; i < transform_.children_.size(); ++i) transform_.children_[i]->ForEachInSubtree(fn);
}

// Scans all of World's objects and returns the first match in storage order, so the cost grows
// with their number; keep the result instead of asking every frame. Entries may be null, hence the
// test before use.
GameObject* GameObject::Find(std::string_view name) {
    for (auto& g : World::Get().Objects())
        if (g && g->IsAlive() && g->name() == name && g->activeInHierarchy()) return g.get();
    return nullptr;
}

GameObject* GameObject::FindWithTag(std::string_view tag) {
    for (auto& g : World::Get().Objects())
        if (g && g->IsAlive() && g->tag_ == tag && g->activeInHierarchy()) return g.get();
    return nullptr;
}

std::vector<GameObject*> GameObject::FindGameObjectsWithTag(std::string_view tag) {
    std::vector<GameObject*> out;
    for (auto& g : World::Get().Objects())
        if (g && g->IsAlive() && g->tag_ == tag && g->activeInHierarchy()) out.push_back(g.get());
    return out;
}

// --- Instantiate / Destroy -----------------------------------------------------------

namespace {

// Mixes the address by multiplication and uses the upper half of the product, because the low bits
// of aligned addresses are mostly equal. The mask is the table size minus one, which requires a
// power of two.
size_t SlotOf(const Object* original, size_t mask) {
    auto h = static_cast<uint64_t>(reinterpret_cast<uintptr_t>(original)) * 0x9E3779B97F4A7C15ull;
    return static_cast<size_t>(h >> 32) & mask;
}

}  // namespace

void CloneMap::Add(const Object* original, Object* copy) {
    if (!original) return;  // nothing maps from null: Map hands null back as it is
    // Keeps at least a quarter of the slots free: a table of 64 takes 48 entries and doubles when
    // the 49th comes. Both probing loops end only because a free slot exists. An empty table also
    // grows here, before its mask is computed.
    if ((used_ + 1) * 4 > slots_.size() * 3) Grow();
    const size_t mask = slots_.size() - 1;
    size_t i = SlotOf(original, mask);
    while (slots_[i].original && slots_[i].original != original) i = (i + 1) & mask;
    if (!slots_[i].original) {
        slots_[i].original = original;
        ++used_;
    }
    // Adding the same original again replaces its copy without raising the count.
    slots_[i].copy = copy;
}

// Probes from the home slot until the key or a free slot turns up. The key must not be null, since
// null marks free slots; Map filters it out. The result points into the table, so a later Add that
// grows it leaves the pointer dangling.
Object* const* CloneMap::Find(const Object* original) const {
    if (slots_.empty()) return nullptr;
    const size_t mask = slots_.size() - 1;
    for (size_t i = SlotOf(original, mask);; i = (i + 1) & mask) {
        if (slots_[i].original == original) return &slots_[i].copy;
        if (!slots_[i].original) return nullptr;
    }
}

// Entries are placed anew because their home slots depend on the table size. Keys are unique
// already, so the search looks only for a free slot.
void CloneMap::Grow() {
    std::vector<Entry> old = std::move(slots_);
    slots_.assign(old.empty() ? 64 : old.size() * 2, Entry{});
    const size_t mask = slots_.size() - 1;
    for (const Entry& e : old) {
        if (!e.original) continue;
        size_t i = SlotOf(e.original, mask);
        while (slots_[i].original) i = (i + 1) & mask;
        slots_[i] = e;
    }
}

namespace {

// Copies src and its subtree, parents first, recording each pair in map and each new component in
// created. The copies have no scene yet, so they are inactive and can be filled in without waking.
// Dead components are skipped, and one that cannot be cloned is left out with a warning.
GameObject* CloneTree(const GameObject* src, CloneMap& map, std::vector<Component*>& created,
                      detail::CloneCheck& check) {
    GameObject* copy = World::Get().NewObject(src->name(), nullptr);
    map.Add(src, copy);
    copy->SetTag(src->tag());
    copy->SetLayer(src->layer());
    copy->transform().SetLocalPosition(src->transform().localPosition());
    copy->transform().SetLocalEulerAngles(src->transform().localEulerAngles());
    copy->transform().SetLocalScale(src->transform().localScale());
    World::Get().CopyActiveSelf(src, copy);
    World::Get().ReserveDetached(copy, src->components().size(), static_cast<size_t>(src->transform().childCount()));
    for (auto& c : src->components()) {
        if (!c->IsAlive()) continue;
        check.BeginCopy(c.get());
        auto clone = c->Clone();
        check.EndCopy(clone.get());
        if (!clone) {
            Log::Warning("Instantiate: component " + c->TypeName() + " of '" + src->name() + "' cannot be copied");
            continue;
        }
        map.Add(c.get(), clone.get());
        created.push_back(clone.get());
        World::Get().AttachDetached(copy, std::move(clone));
    }
    for (int i = 0; i < src->transform().childCount(); ++i) {
        GameObject* child = CloneTree(src->transform().GetChild(i)->gameObject(), map, created, check);
        World::Get().LinkDetachedChild(copy, child);
    }
    return copy;
}

GameObject* InstantiateImpl(const GameObject* original, Transform* parent, bool worldPositionStays,
                            const Vector3* position, const float* rotationZ) {
    if (!original || !original->IsAlive()) {
        Log::Error("Instantiate: the object to copy is missing");
        return nullptr;
    }
    CloneMap map;
    std::vector<Component*> created;
    GameObject* copy = nullptr;
    {
        detail::CloneCheck check(original);
        copy = CloneTree(original, map, created, check);
        copy->SetName(original->name() + "(Clone)");
        // Runs only after the whole tree is copied: a component on the root may refer to one on a
        // child, whose copy did not exist when the root's was made.
        for (auto* c : created) {
            check.BeginRemap(c);
            c->OnCloned(map);
            check.EndRemap();
        }
        check.Report(map);
    }

    Vector3 worldPos = original->transform().position();
    float worldRot = original->transform().rotationZ();
    Scene* scene = parent ? parent->gameObject()->scene() : World::Get().TargetSceneForNewObjects();
    // The root joins its parent and scene before any world position is set, because SetPosition
    // and SetRotationZ convert through the parent.
    World::Get().PlaceDetachedRoot(copy, parent, scene);
    if (parent && worldPositionStays) {
        copy->transform().SetPosition(worldPos);
        copy->transform().SetRotationZ(worldRot);
    }
    // An explicit position or angle is in world space and is applied last, so it overrides the
    // inherited one.
    if (position) copy->transform().SetPosition(*position);
    if (rotationZ) copy->transform().SetRotationZ(*rotationZ);
    // Activation comes last, so components wake with references remapped and the transform final.
    if (copy->activeInHierarchy()) World::Get().OnHierarchyActivated(copy);
    return copy;
}

}  // namespace

GameObject* Instantiate(const GameObject* original, Transform* parent, bool worldPositionStays) {
    return InstantiateImpl(original, parent, worldPositionStays, nullptr, nullptr);
}

GameObject* Instantiate(const GameObject* original, Vector3 position, float rotationZ, Transform* parent) {
    return InstantiateImpl(original, parent, false, &position, &rotationZ);
}

// Null and already dead objects are ignored, so destroying something twice does no harm.
void Destroy(GameObject* object) {
    if (object && object->IsAlive()) World::Get().QueueDestroy(object);
}
void Destroy(Component* component) {
    if (component && component->IsAlive()) World::Get().QueueDestroy(component);
}
void Destroy(GameObject* object, float delaySeconds) {
    // The delay is turned into an absolute point on the game clock at the time of the call.
    if (object && object->IsAlive()) World::Get().QueueDestroyAfter(object, Time::timeAsDouble() + delaySeconds);
}
void DestroyImmediate(GameObject* object) {
    if (object && object->IsAlive()) World::Get().DestroyNow(object);
}
void DestroyImmediate(Component* component) {
    if (component && component->IsAlive()) World::Get().DestroyNow(component);
}

// Moves the whole tree that the object belongs to: for a nested object its root goes, with
// everything under it, and a warning is logged.
void DontDestroyOnLoad(GameObject* object) {
    if (!object || !object->IsAlive()) return;
    GameObject* root = object->transform().root()->gameObject();
    if (root != object) Log::Warning("DontDestroyOnLoad only works for root objects; keeping its root '" + root->name() + "'");
    World::Get().MoveRootToScene(root, World::Get().PersistentScene());
}

}  // namespace engine
