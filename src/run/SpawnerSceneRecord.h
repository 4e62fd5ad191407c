#pragma once
// The scene objects the spawner drives (SpawnerSceneRefs): handed over whole by the run's
// scene parts, read whole by the spawner and the modules it hosts. The run fills two gaps
// itself: the castle the scene left out is the running one as the run starts, and the
// overflow portal's area, when the scene handed none, is the one found by name. Included
// only by the spawner's own sources (and their tests).
#include "run/SpawnerSceneRefs.h"

class SpawnerSceneRecord {
public:
    const SpawnerSceneRefs& Get() const { return refs_; }
    void Replace(const SpawnerSceneRefs& refs) { refs_ = refs; }
    // No castle handed over (or it is gone): the running one, if any.
    void FallBackToCastle(LifeManager* running);
    void RememberOverflowPortalSpawnPanel(engine::Collider2D* area);
    // Only tests edit the record in place (a fixture that swaps one object).
    SpawnerSceneRefs& EditInPlaceForTests() { return refs_; }

private:
    SpawnerSceneRefs refs_;
};
