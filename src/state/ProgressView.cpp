/*
 * Answers from the live run or holder when there is one, else from the saved keys or the default
 * world; a startup hook drops the holder pointer.
 */
#include "state/ProgressView.h"

#include <algorithm>

#include "engine/core/Startup.h"
#include "state/RunSaves.h"
#include "state/RunView.h"

namespace {

// A holder outlives nothing: a fresh world starts without one.
struct ProgressViewReset : ProgressView {
    // SetCurrent is protected, so the reset reaches it through a derived type that is never
    // instantiated.
    static void Clear() { SetCurrent(nullptr); }
};
engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "ProgressView.Reset",
                              [] { ProgressViewReset::Clear(); });

}  // namespace

int ProgressView::WorldNumber() {
    return RunView::Current() ? RunView::Current()->WorldNumber() : RunSaves::SavedWorldNumber();
}

int ProgressView::PrestigeUnlockWorld() {
    // A holder that answers 0 or less counts as world 1.
    return current_ ? std::max(1, current_->PrestigeUnlockWorldNumber()) : DefaultPrestigeUnlockWorld;
}

bool ProgressView::PrestigeUnlocked() {
    // The stored flag wins over the world: once set, a run back at world 1 still counts as
    // unlocked.
    if (RunSaves::PrestigeSystemUnlocked.Get()) return true;
    return WorldNumber() >= PrestigeUnlockWorld();
}

bool ProgressView::PetSummoningOpen() {
    if (PrestigeUnlocked()) return true;
    return std::max(WorldNumber(), 1) >= PrestigeUnlockWorld();
}
