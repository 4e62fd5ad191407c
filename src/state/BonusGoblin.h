#pragma once
// The bonus goblin as the field's helpers see it: where it is, whether it can still be
// caught, and catching it (which pays as a tap does). The run's goblins join the list
// while they are switched on, so a pet can hunt one without a scan of the scene and
// without reaching up into the run.
//
//   for (BonusGoblin* g : BonusGoblin::Live())         // in the order they came on
//       if (g->IsTargetable()) ...g->GoblinObject()->transform().position()...
//   engine::Ref<engine::GameObject> held = g->GoblinObject();
//   if (BonusGoblin* still = BonusGoblin::On(held.get())) still->KillGoblin();
#include <vector>

namespace engine {
class GameObject;
}

class BonusGoblin {
public:
    virtual ~BonusGoblin();
    virtual engine::GameObject* GoblinObject() = 0;
    // Alive, switched on and not yet caught.
    virtual bool IsTargetable() const = 0;
    // Once only; a caught or switched-off goblin ignores it.
    virtual void KillGoblin() = 0;

    static const std::vector<BonusGoblin*>& Live();
    // The goblin on that object while it is on the field; none otherwise (a held object
    // may have gone back to its pool or been destroyed).
    static BonusGoblin* On(const engine::GameObject* object);

protected:
    void JoinField();
    void LeaveField();
};
