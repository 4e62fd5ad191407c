/*
 * Weighs the saved eternal flag against the slot in use when the run wakes, and writes a
 * correction back at once; with neither flag nor live session, the state stays as it was.
 */
#include "run/EternalBoost.h"

#include "app/save/PPAdapter.h"
#include "state/RunSaves.h"

void EternalBoost::LoadOnWake(const Host& host) {
    using MyGame::PPAdapter;
    const bool saved = RunSaves::IsPrestigeBoostActive.Get();
    if (saved && host.NormalSlotActive()) {
        RunSaves::IsPrestigeBoostActive.Set(false);
        RunSaves::PrestigePausedByRevive.Set(false);
        PPAdapter::Save();
        active_ = false;
    } else if (saved) {
        active_ = host.EternalSlotActive();
    } else if (host.EternalSlotActive() && host.HasLiveEternalSession()) {
        active_ = true;
        RunSaves::IsPrestigeBoostActive.Set(true);
        PPAdapter::Save();
    }
}
