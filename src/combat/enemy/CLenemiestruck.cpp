/*
 * Start schedules the destruction of its own object after LifetimeSeconds.
 */
#include "combat/enemy/CLenemiestruck.h"

#include "engine/core/GameObject.h"

void CLenemiestruck::Start() { engine::Destroy(gameObject(), LifetimeSeconds); }
