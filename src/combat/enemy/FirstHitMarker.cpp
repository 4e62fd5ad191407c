/*
 * Hands its own object to Destroy once, with a delay of LifetimeSeconds, so no timer is kept here.
 */
#include "combat/enemy/FirstHitMarker.h"

#include "engine/core/GameObject.h"

void FirstHitMarker::Start() { engine::Destroy(gameObject(), LifetimeSeconds); }
