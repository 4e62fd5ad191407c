#include "app/pools/PoolManager.h"

#include <algorithm>
#include <cctype>

#include "app/data/TextTrim.h"
#include "app/pools/PooledId.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"
#include "engine/ui/RectTransform.h"

using engine::GameObject;
using engine::Ref;
using engine::Transform;

namespace {
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PoolManager.Reset", [] {
    PoolManager::IsShuttingDown = false;
});

// The engine's per-class cast table: a failed cross-cast walks the class tree,
// and every spawn and despawn asks each component.
PoolManager::IPoolable* AsPoolable(engine::Component* c) { return engine::ComponentCast<PoolManager::IPoolable>(c); }

PoolManager::IPoolable* FirstPoolable(GameObject* object) {
    for (auto& c : object->components())
        if (auto* p = AsPoolable(c.get())) return p;
    return nullptr;
}

// Depth first, inactive children included, without building a list.
void NotifyTree(GameObject* object) {
    for (auto& c : object->components())
        if (auto* p = AsPoolable(c.get())) p->OnSpawnedFromPool();
    Transform& t = object->transform();
    for (int i = 0; i < t.childCount(); ++i)
        if (Transform* child = t.GetChild(i)) NotifyTree(child->gameObject());
}
}  // namespace

bool PoolManager::IsBlankTag(std::string_view tag) {
    return MyGame::text::IsBlank(tag);
}

// --- queue ---------------------------------------------------------------------

void PoolManager::Queue::DropFront() {
    items.erase(items.begin() + static_cast<std::ptrdiff_t>(head));
    if (head >= items.size()) head = 0;
}

void PoolManager::Queue::PushBack(Ref<GameObject> item) {
    // The back of the ring is the slot just before the front.
    items.insert(items.begin() + static_cast<std::ptrdiff_t>(head), std::move(item));
    head = items.size() == 1 ? 0 : head + 1;
}

// --- lifecycle -------------------------------------------------------------------

void PoolManager::Awake() {
    IsShuttingDown = false;
    if (!ClaimInstance()) return;
    _isPrimaryInstance = true;
    InitialisePools();
}

void PoolManager::OnDestroy() {
    if (Instance != this) return;
    Instance = nullptr;
    if (_isPrimaryInstance) IsShuttingDown = true;
}

void PoolManager::OnApplicationQuit() { IsShuttingDown = true; }

void PoolManager::InitialisePools() {
    _isInitializing = true;
    struct Clear {
        bool& flag;
        ~Clear() { flag = false; }
    } clear{_isInitializing};
    const std::vector<Pool> configured = pools;
    for (const Pool& p : configured) {
        GameObject* prefab = p.prefab.get();
        if (!prefab || IsBlankTag(p.tag) || poolDictionary.count(p.tag) != 0) continue;
        Queue& q = poolDictionary[p.tag];
        q.items.reserve(static_cast<size_t>(std::max(p.size, 0)));
        for (int i = 0; i < p.size; ++i) MakeCopy(prefab, q);
    }
}

// --- configuration ---------------------------------------------------------------

const PoolManager::Pool* PoolManager::ConfigurationOf(std::string_view tag) const {
    for (const Pool& p : pools)
        if (p.tag == tag) return &p;
    return nullptr;
}

void PoolManager::RecordConfiguration(std::string_view tag, GameObject* prefab, int size, bool expandable) {
    for (Pool& p : pools) {
        if (p.tag != tag) continue;
        p.prefab = prefab;
        p.expandable = expandable;
        p.size = std::max(p.size, size);
        return;
    }
    pools.push_back(Pool{std::string(tag), prefab, size, expandable});
}

void PoolManager::EnsurePool(std::string_view tag, GameObject* prefab, int size, bool expandable) {
    if (IsBlankTag(tag) || !prefab) return;
    if (!QueueOf(tag)) {
        Queue& q = poolDictionary[std::string(tag)];
        q.items.reserve(static_cast<size_t>(std::max(size, 0)));
        for (int i = 0; i < size; ++i) MakeCopy(prefab, q);
    }
    if (!_isInitializing) RecordConfiguration(tag, prefab, size, expandable);
}

engine::Routine PoolManager::EnsurePoolRoutine(std::string tag, GameObject* prefab, int size, bool expandable,
                                               int instantiateBudgetPerFrame) {
    return FillPoolSteps(Ref<PoolManager>(this), std::move(tag), Ref<GameObject>(prefab), size, expandable,
                         instantiateBudgetPerFrame);
}

engine::Routine PoolManager::FillPoolSteps(Ref<PoolManager> self, std::string tag, Ref<GameObject> prefab, int size,
                                           bool expandable, int budget) {
    if (!self || IsBlankTag(tag) || !prefab) co_return;
    const size_t target = static_cast<size_t>(std::max(size, 0));
    budget = std::max(budget, 1);
    if (self->poolDictionary.find(tag) == self->poolDictionary.end())
        self->poolDictionary[tag].items.reserve(target);
    int madeThisFrame = 0;
    for (;;) {
        // The manager or the template may go while we wait between frames.
        if (!self || !prefab) co_return;
        auto it = self->poolDictionary.find(tag);
        if (it == self->poolDictionary.end()) co_return;
        if (it->second.size() >= target) {
            if (!self->_isInitializing) self->RecordConfiguration(tag, prefab.get(), size, expandable);
            co_return;
        }
        self->MakeCopy(prefab.get(), it->second);
        if (++madeThisFrame >= budget) {
            madeThisFrame = 0;
            co_await engine::NextFrame{};
        }
    }
}

PoolManager::Queue* PoolManager::QueueOf(std::string_view tag) const {
    for (const Found& f : recent_)
        if (f.key && *f.key == tag) return f.queue;
    auto it = poolDictionary.find(tag);
    if (it == poolDictionary.end()) return nullptr;
    Found& f = recent_[recentNext_++ % recent_.size()];
    f.key = &it->first;
    // The queue is this manager's own: the const look-up only keeps where it is.
    f.queue = const_cast<Queue*>(&it->second);
    return f.queue;
}

bool PoolManager::HasPool(std::string_view tag) const { return QueueOf(tag) != nullptr; }

bool PoolManager::NeverRunsDry(std::string_view tag) const {
    if (!QueueOf(tag)) return false;
    const Pool* config = ConfigurationOf(tag);
    return config && config->expandable && config->prefab;
}

int PoolManager::CountOf(std::string_view tag) const {
    const Queue* q = QueueOf(tag);
    return q ? static_cast<int>(q->size()) : 0;
}

int PoolManager::FreeCountOf(std::string_view tag) const {
    const Queue* q = QueueOf(tag);
    if (!q) return 0;
    int n = 0;
    for (const auto& r : q->items) n += IsFree(r.get()) ? 1 : 0;
    return n;
}

// --- copies ----------------------------------------------------------------------

GameObject* PoolManager::MakeCopy(GameObject* prefab, Queue& queue) {
    // Made under the manager, then switched off: the copy's own set-up runs once, now.
    GameObject* copy = engine::Instantiate(prefab, &transform(), false);
    if (!copy) return nullptr;
    copy->SetActive(false);
    queue.PushBack(Ref<GameObject>(copy));
    return copy;
}

bool PoolManager::IsFree(const GameObject* copy) const {
    return copy && !copy->activeSelf() && copy->transform().parent() == &gameObject()->transform();
}

GameObject* PoolManager::FindFree(std::string_view tag) {
    Queue* found = QueueOf(tag);
    if (!found) return nullptr;
    Queue& q = *found;
    // The configuration is needed only to replace a lost copy or to grow, and most
    // searches find a free copy first. It is looked up at the first need, before any
    // copy is made, so it is what it was when the search began.
    const Pool* config = nullptr;
    GameObject* configPrefab = nullptr;
    bool configured = false;
    const auto configure = [&] {
        if (configured) return;
        configured = true;
        config = ConfigurationOf(tag);
        configPrefab = config ? config->prefab.get() : nullptr;
    };
    const size_t n = q.size();
    for (size_t i = 0; i < n && q.size() > 0; ++i) {
        GameObject* copy = q.front().get();
        if (!copy) {
            // Destroyed with a parent it was moved under: replace it when we can.
            configure();
            q.DropFront();
            // The fresh copy goes to the back and is not looked at again in this pass.
            if (configPrefab) MakeCopy(configPrefab, q);
            continue;
        }
        q.Rotate();
        if (IsFree(copy)) return copy;
    }
    configure();
    if (config && config->expandable && configPrefab) return MakeCopy(configPrefab, q);
    return nullptr;
}

// --- hand out and take back --------------------------------------------------------

GameObject* PoolManager::SpawnFromPool(std::string_view tag, engine::Vector3 position, float rotationZ) {
    GameObject* copy = FindFree(tag);
    if (!copy) return nullptr;
    copy->transform().SetPosition(position);
    copy->transform().SetRotationZ(rotationZ);
    copy->SetActive(true);
    return copy;
}

GameObject* PoolManager::BorrowFromPool(std::string_view tag) { return FindFree(tag); }

void PoolManager::ReturnToPool(GameObject* object) {
    if (!object) return;
    object->SetActive(false);
    object->transform().SetParent(&transform(), true);
}

GameObject* PoolManager::SpawnUI(std::string_view tag, Transform* parent, bool worldPositionStays) {
    GameObject* copy = BorrowFromPool(tag);
    if (!copy) return nullptr;
    engine::RectTransform* rect = engine::RectTransform::Of(copy);
    if (!rect) rect = copy->AddComponent<engine::RectTransform>();
    Transform& t = copy->transform();
    // Layout folds any move of a widget's transform away from where it last
    // wrote it into anchoredPosition. Under a box, keep x and y as layout left
    // them so the zero below is where the widget really ends up; outside one
    // no layout places it, so it sits at the parent's origin.
    const engine::Vector3 laidOut = t.localPosition();
    t.SetParent(parent, worldPositionStays);
    t.SetLocalScale({1, 1, 1});
    rect->anchoredPosition = {0, 0};
    if (parent && engine::RectTransform::Of(parent->gameObject()))
        t.SetLocalPosition({laidOut.x, laidOut.y, 0});
    else
        t.SetLocalPosition({0, 0, 0});
    t.SetLocalEulerAngles({0, 0, 0});
    copy->SetActive(true);
    NotifySpawned(copy);
    return copy;
}

GameObject* PoolManager::SpawnUnderParent(std::string_view tag, Transform* parent, engine::Vector3 localPosition,
                                          std::optional<float> localRotationZ) {
    GameObject* copy = BorrowFromPool(tag);
    if (!copy) return nullptr;
    Transform& t = copy->transform();
    t.SetParent(parent, false);
    // A widget is placed by its anchored position. Moving its transform would only be
    // folded in by the next layout pass, measured from where its last life stood, and
    // undo the place the caller gives it meanwhile.
    if (auto* rect = engine::RectTransform::Of(copy)) rect->anchoredPosition = {localPosition.x, localPosition.y};
    else t.SetLocalPosition(localPosition);
    t.SetLocalEulerAngles({0, 0, localRotationZ.value_or(0.0f)});
    copy->SetActive(true);
    if (IPoolable* p = FirstPoolable(copy)) p->OnSpawnedFromPool();
    return copy;
}

GameObject* PoolManager::SpawnLike(GameObject* prefab, Transform* parent, engine::Vector3 localPosition,
                                   std::optional<float> localRotationZ) {
    if (!prefab) return nullptr;
    const PooledId* id = prefab->GetComponent<PooledId>();
    if (!id || IsBlankTag(id->tag)) return nullptr;
    EnsurePool(id->tag, prefab, id->prewarm, id->expandable);
    return SpawnUnderParent(id->tag, parent, localPosition, localRotationZ);
}

void PoolManager::Despawn(GameObject* object) {
    if (!object || IsShuttingDown) return;
    if (IPoolable* p = FirstPoolable(object)) p->OnDespawnedToPool();
    object->SetActive(false);
    object->transform().SetParent(&transform(), false);
}

void PoolManager::DespawnChildren(Transform* parent) {
    if (!parent) return;
    for (int i = parent->childCount() - 1; i >= 0; --i)
        if (Transform* child = parent->GetChild(i)) Despawn(child->gameObject());
}

void PoolManager::NotifySpawned(GameObject* object) {
    if (object) NotifyTree(object);
}
