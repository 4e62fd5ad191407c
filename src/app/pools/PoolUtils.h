#pragma once
// Spawning by a template's own pool description, with the plain-copy fallback,
// and despawn-or-destroy for code that may meet an object without a live pool.
#include <optional>
#include <set>
#include <string>
#include <string_view>

#include "engine/math/Vector.h"

namespace engine {
class GameObject;
class Transform;
}  // namespace engine
class PoolManager;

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
    // After that many seconds of game time; at once for 0 or less.
    static void DespawnOrDestroy(engine::GameObject* object, float delaySeconds);

    static bool IsEnsured(std::string_view tag);
    static void ResetStatics();

private:
    // Tags this front-end has created a pool for, kept for the whole run.
    static inline std::set<std::string, std::less<>> ensuredPoolTags;
};
