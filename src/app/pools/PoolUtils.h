#pragma once
// Spawning by a template's own pool description, with the plain-copy fallback,
// and despawn-or-destroy for code that may meet an object without a live pool.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/core/GameObject.h"
#include "engine/core/Object.h"
#include "engine/math/Vector.h"

class PoolManager;

// One life of an object, from being switched on to being switched off. A pooled
// copy begins a new life each time it is handed out, so a timer kept from an
// earlier life must not act on a later one: it keeps a PoolLife and asks get(),
// which answers null once that life is over.
struct PoolLife {
    engine::Ref<engine::GameObject> object;
    uint32_t generation = 0;

    PoolLife() = default;
    explicit PoolLife(engine::GameObject* g) : object(g), generation(g ? g->lifeGeneration() : 0) {}
    engine::GameObject* get() const {
        engine::GameObject* g = object.get();
        return g && g->lifeGeneration() == generation ? g : nullptr;
    }
    explicit operator bool() const { return get() != nullptr; }
};

class PoolUtils {
public:
    static void EnsurePoolExists(PoolManager* manager, std::string_view tag, engine::GameObject* prefab, int prewarm,
                                 bool expandable);
    static engine::GameObject* Spawn(engine::GameObject* prefab, engine::Vector3 position, float rotationZ,
                                     engine::Transform* parent = nullptr, int minPrewarm = 0,
                                     std::optional<bool> expandable = std::nullopt,
                                     bool allowInstantiateFallback = true);
    static engine::GameObject* SpawnUI(engine::GameObject* prefab, engine::Transform* parent, bool worldPositionStays,
                                       int minPrewarm = 0, std::optional<bool> expandable = std::nullopt);
    static bool TryDespawn(engine::GameObject* object);
    static void DespawnOrDestroy(engine::GameObject* object);
    // After that many seconds of game time; at once for 0 or less. Only the life the
    // object is in now: returned early, or taken from its pool again, it is left alone.
    static void DespawnOrDestroy(engine::GameObject* object, float delaySeconds);
    // The generation of the object's current life (0 for none).
    static uint32_t GenerationOf(const engine::GameObject* object) { return object ? object->lifeGeneration() : 0; }

    static bool IsEnsured(std::string_view tag);
    static void ResetStatics();

private:
    // Tags this front-end has created a pool for, kept for the whole run.
    static inline std::set<std::string, std::less<>> ensuredPoolTags;
};
