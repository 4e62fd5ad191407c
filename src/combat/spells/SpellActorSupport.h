#pragma once
// Small helpers the spells' field actors share: who an enemy is, where to aim at it,
// the ballistic throw, the way back to a pool.
#include <optional>
#include <vector>

#include "engine/math/Vector.h"

namespace engine {
class Animator;
class GameObject;
class ParticleSystem;
class Transform;
class Collider2D;
}  // namespace engine
class EnemyMovement;

namespace spellfx {

// The enemy component on the object itself, or on the object or its parents.
EnemyMovement* EnemyOn(const engine::GameObject* object);
EnemyMovement* EnemyInParents(const engine::GameObject* object);
EnemyMovement* EnemyInParents(const engine::Transform* t);
bool Targetable(const EnemyMovement* enemy);
bool Alive(const EnemyMovement* enemy);

// Layer mask of the enemies ("Enemy"), every layer when the layer is not named.
int EnemyMask();

// The centre of the object's own 2D collider bounds (children's too when asked), else its position.
engine::Vector3 ColliderCentre(const engine::Transform& t, bool searchChildren = false);
engine::Collider2D* OwnCollider(const engine::GameObject* object);

// A throw that lands on `delta` from the thrower under gravity g (units/s², positive):
// the launch angle, raised to 75 degrees when the aim lies above that line (steep75);
// without gravity or a solution, a straight throw at fallbackSpeed.
engine::Vector2 BallisticVelocity(engine::Vector2 delta, float launchAngleDegrees, float g, float fallbackSpeed,
                                  bool steep75);
// |world gravity y × scale|.
float GravityFor(float gravityScale);

// A crater's look: its particles and its animator's current state start over when it is
// set off (each only when asked), and the particles stop and clear when it ends.
void PlayCraterLook(const std::vector<engine::ParticleSystem*>& particles, engine::Animator* animator,
                    bool controlParticles, bool controlAnimator);
void StopCraterParticles(const std::vector<engine::ParticleSystem*>& particles);

// Back to the pool manager, or destroyed without one.
void ReturnToPoolOrDestroy(engine::GameObject* object);

}  // namespace spellfx
