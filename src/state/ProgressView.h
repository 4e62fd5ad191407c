#pragma once
// What the rules read of each other's progress: whether the eternal wave has opened and
// the world it opens at, the best eternal world, whether pet summoning is open, and the
// world they measure against when no run is up. The eternal wave's manager
// (PrestigeManager) implements it, as the run loop implements RunView; the readers ask
// here instead of including the manager.
//
//   if (ProgressView::PrestigeUnlocked()) ...                    // holder or not
//   if (const ProgressView* p = ProgressView::Current())          // only with a holder
//       locked = p->MaxPrestigeReachedWorld() < required;
//
// The static facts answer with or without a holder: without one they read the stored
// facts against the default opening world, as the holder's own statics do.
class ProgressView {
public:
    static constexpr int DefaultPrestigeUnlockWorld = 30;

    // The live holder, or none (a field without the eternal wave's manager).
    static ProgressView* Current() { return current_; }

    // The live run's world, else the saved one (at least 1).
    static int WorldNumber();
    // The holder's opening world (at least 1), DefaultPrestigeUnlockWorld without one.
    static int PrestigeUnlockWorld();
    // The stored unlock flag, else the world against the opening world; stores nothing.
    static bool PrestigeUnlocked();
    // Pet summoning opens with the eternal wave: at its world, or once it was unlocked.
    static bool PetSummoningOpen();

    virtual ~ProgressView() = default;
    // The best eternal world defeated (stored, 0 before any).
    virtual int BestEternalWorldDefeated() const = 0;
    // The best eternal world reached: the best defeated + 1, at least 1.
    virtual int MaxPrestigeReachedWorld() const = 0;

protected:
    // The holder claims itself when it wakes and lets go when destroyed.
    static void SetCurrent(ProgressView* holder) { current_ = holder; }
    static void ReleaseCurrent(const ProgressView* holder) {
        if (current_ == holder) current_ = nullptr;
    }
    // The holder's own opening world; the statics keep it at 1 or more.
    virtual int PrestigeUnlockWorldNumber() const = 0;

private:
    static inline ProgressView* current_ = nullptr;
};
