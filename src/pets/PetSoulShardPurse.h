#pragma once
// The soul shards summons are paid in (older saves called them summoning scrolls): the
// currency manager's balance when it runs, else the stored one, and the frame's label that
// shows it when one is handed. Owned by the pet manager; included only by the pets' own
// sources (and their tests).
//
//   purse.MigrateLegacyScrolls();          // once: older scrolls become soul shards
//   if (!purse.TrySpend(cost)) return false;
#include "engine/core/Object.h"

namespace engine {
class Label;
}

class PetSoulShardPurse {
public:
    void SetLabel(engine::Label* label);
    // Never below 0.
    static int Balance();
    // Older saves' summoning scrolls become soul shards, once.
    void MigrateLegacyScrolls();
    // Nothing for an amount below 1.
    void Add(int amount);
    // True when paid (an amount below 1 is paid at once); false when short (nothing changes).
    bool TrySpend(int amount);
    void ShowOnLabel(int amount);

private:
    engine::Ref<engine::Label> label_;
};
