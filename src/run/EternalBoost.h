#pragma once
// Whether the run is an eternal-wave run ("IsPrestigeBoostActive", settled when the run
// wakes and then moved by the eternal flow) and whether that run is held for its revive
// panel after the castle fell. Included only by the run's own sources (and their tests).

class EternalBoost {
public:
    // What waking asks about the slots.
    class Host {
    public:
        virtual bool NormalSlotActive() const = 0;
        virtual bool EternalSlotActive() const = 0;
        virtual bool HasLiveEternalSession() const = 0;

    protected:
        ~Host() = default;
    };

    // The saved flag as the run wakes: one left in the normal slot belongs to an eternal run
    // that ended badly and is cleared; in the eternal slot it holds only there, and a live
    // session without it sets it again.
    void LoadOnWake(const Host& host);

    bool Active() const { return active_; }
    void SetActive(bool active) { active_ = active; }
    bool Suspended() const { return suspended_; }
    void SetSuspended(bool suspended) { suspended_ = suspended; }
    // An eternal run, or one held for its revive panel: a fall goes to the panel.
    bool InRun() const { return active_ || suspended_; }

private:
    bool active_ = false;
    bool suspended_ = false;
};
