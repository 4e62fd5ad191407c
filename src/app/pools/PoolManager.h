#pragma once
// Tag-keyed pools of scene objects for everything that comes and goes during
// play. A copy is free exactly when it is inactive and a direct child of the
// manager's object; handing out and taking back only flip those two things.
//
// Only SpawnUI, SpawnUnderParent and Despawn call IPoolable; the other paths
// leave resetting to the copy's own OnEnable/OnDisable.
#include <array>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/core/Routine.h"
#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine

class PoolManager : public SingletonBehaviour<PoolManager> {
public:
    // Reset hooks of pooled components, called in this order over a copy's life.
    class IPoolable {
    public:
        virtual ~IPoolable() = default;
        virtual void OnSpawnedFromPool() = 0;
        virtual void OnDespawnedToPool() = 0;
    };

    struct Pool {
        std::string tag;
        engine::Ref<engine::GameObject> prefab;
        int size = 0;
        bool expandable = false;
    };

    // Set while the manager is torn down: despawns leave objects alone then.
    static inline bool IsShuttingDown = false;

    // Configurations; filled before the manager wakes, extended at run time.
    std::vector<Pool> pools;

    void EnsurePool(std::string_view tag, engine::GameObject* prefab, int size, bool expandable);
    // Fills the pool over frames, at most `instantiateBudgetPerFrame` copies a frame.
    // Run it on the caller's component: caller->StartRoutine(manager->EnsurePoolRoutine(...)).
    engine::Routine EnsurePoolRoutine(std::string tag, engine::GameObject* prefab, int size, bool expandable,
                                      int instantiateBudgetPerFrame);
    bool HasPool(std::string_view tag) const;
    // True when a spawn of the tag cannot come back empty: the pool exists and grows
    // whenever no copy is free. A caller may then leave out a copy nobody would see.
    bool NeverRunsDry(std::string_view tag) const;

    engine::GameObject* SpawnFromPool(std::string_view tag, engine::Vector3 position, float rotationZ);
    engine::GameObject* BorrowFromPool(std::string_view tag);
    void ReturnToPool(engine::GameObject* object);
    engine::GameObject* SpawnUI(std::string_view tag, engine::Transform* parent, bool worldPositionStays);
    template <class T>
    T* SpawnUI(std::string_view tag, engine::Transform* parent, bool worldPositionStays) {
        engine::GameObject* g = SpawnUI(tag, parent, worldPositionStays);
        return g ? g->template GetComponent<T>() : nullptr;
    }
    engine::GameObject* SpawnUnderParent(std::string_view tag, engine::Transform* parent, engine::Vector3 localPosition,
                                         std::optional<float> localRotationZ = std::nullopt);
    // Spawns by the template's own PooledId, creating its pool on first use.
    engine::GameObject* SpawnLike(engine::GameObject* prefab, engine::Transform* parent, engine::Vector3 localPosition,
                                  std::optional<float> localRotationZ = std::nullopt);
    void Despawn(engine::GameObject* object);
    void DespawnChildren(engine::Transform* parent);

    // OnSpawnedFromPool on every IPoolable of the object and its children, inactive ones too.
    static void NotifySpawned(engine::GameObject* object);

    // Copies the tag's queue holds, free and in use (tests, diagnostics).
    int CountOf(std::string_view tag) const;
    int FreeCountOf(std::string_view tag) const;

    // Empty or white space: no pool can have it.
    static bool IsBlankTag(std::string_view tag);

    PoolManager() = default;
    // A copy takes the configurations only; its pools are made when it wakes.
    PoolManager(const PoolManager& other) : SingletonBehaviour(other), pools(other.pools) {}

    void Awake() override;
    void OnDestroy() override;
    void OnApplicationQuit() override;

private:
    // FIFO of every copy made for a tag, as a ring: rotating the front to the
    // back moves an index, so a search never allocates.
    struct Queue {
        std::vector<engine::Ref<engine::GameObject>> items;
        size_t head = 0;
        size_t size() const { return items.size(); }
        engine::Ref<engine::GameObject>& front() { return items[head]; }
        void Rotate() { head = items.empty() ? 0 : (head + 1) % items.size(); }
        void DropFront();
        void PushBack(engine::Ref<engine::GameObject> item);
    };

    static engine::Routine FillPoolSteps(engine::Ref<PoolManager> self, std::string tag,
                                         engine::Ref<engine::GameObject> prefab, int size, bool expandable, int budget);
    void InitialisePools();
    void RecordConfiguration(std::string_view tag, engine::GameObject* prefab, int size, bool expandable);
    const Pool* ConfigurationOf(std::string_view tag) const;
    engine::GameObject* MakeCopy(engine::GameObject* prefab, Queue& queue);
    engine::GameObject* FindFree(std::string_view tag);
    bool IsFree(const engine::GameObject* copy) const;
    // The tag's queue, or none.
    Queue* QueueOf(std::string_view tag) const;

    std::map<std::string, Queue, std::less<>> poolDictionary;
    // The last tags found, by their keys in the dictionary (whose entries are never
    // taken out, so both stay good): a spawn asks for the same few tags again and
    // again, and the tree's search compares strings at every level.
    struct Found {
        const std::string* key = nullptr;
        Queue* queue = nullptr;
    };
    mutable std::array<Found, 4> recent_{};
    mutable size_t recentNext_ = 0;
    bool _isPrimaryInstance = false;
    bool _isInitializing = false;
};
