#pragma once
// What the eternal wave's manager asks of the run loop when it moves the player between
// the save slots: reset the spawner for a fresh eternal run, hand the way home over to
// the run (it ends its fight and reloads), show the run's "time is up" text, and let a run
// modifier multiply the burn on the field. The run loop implements it; the eternal rules
// never include the run.
class EternalRunRequests {
public:
    static EternalRunRequests* Current() { return current_; }

    virtual ~EternalRunRequests() = default;
    // Stops every flow of the run and makes the spawner write nothing until the reload.
    virtual void PrepareForPrestigeReset() = 0;
    // The new run's position on the spawner itself: live eternal run from world 1, wave 1,
    // no extra boss time, auto-continue on.
    virtual void StartPrestigeRunFromWorldOne() = 0;
    // Leaves the eternal slot through the run (its own save, flags off, normal slot, reload).
    virtual void ReturnToNormalRun() = 0;
    virtual void ShowEternalTimeoutFeedback() = 0;
    // Every living enemy of the run with burn stacks gets them multiplied (capped at the
    // int range); the others are left alone.
    virtual void MultiplyBurnStacksOfActiveEnemies(int multiplier) { (void)multiplier; }

protected:
    static void SetCurrent(EternalRunRequests* run) { current_ = run; }

private:
    static inline EternalRunRequests* current_ = nullptr;
};
