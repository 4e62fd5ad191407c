#pragma once
// The eternal slot's refill: the due time of the next charge (kept in the store, one
// step every tuned minutes of trusted time) and the countdown shown over the flask while
// no charge is ready. Owned by the flask, which hands it the tuning and itself as Host on
// each call; included only by the flask's own sources (and their tests).
//
//   refill.Tick(host, tuning, now);                 // pays due steps, keeps the phase
//   refill.UpdateOverlay(tuning, now, noCharge);    // the countdown or "Ready"
#include <optional>
#include <string>

#include "engine/core/Object.h"
#include "engine/data/DateTime.h"

namespace engine {
class GameObject;
class Label;
}  // namespace engine

struct FlaskTuning;

class FlaskEternalRefill {
public:
    class Host {
    public:
        virtual bool RefillBankFull() const = 0;
        // Fills up to `charges` charges (never past the bank's bound) and redraws the gauge.
        virtual void GrantRefillCharges(int charges) = 0;

    protected:
        ~Host() = default;
    };

    // The tuned minutes a step takes, never under a minute.
    static engine::TimeSpan Interval(const FlaskTuning& tuning);
    // "19:05", "01:02:03".
    static std::string FormatRemainingCountdown(engine::TimeSpan remaining);

    const std::optional<engine::DateTime>& Due() const { return due_; }
    // Sets the due time and stores it (none deletes the stored one).
    void SetDue(std::optional<engine::DateTime> due);
    // From the store; a stored value that is not a positive tick count is dropped.
    void Load();
    void Ensure(const FlaskTuning& tuning, engine::DateTime now);
    void Clear();
    // A prestige: the stored due time goes, with no save of its own.
    void ForgetForPrestige();
    // Pays every step that fell due (the bank's guards are the host's).
    void Tick(Host& host, const FlaskTuning& tuning, engine::DateTime now);
    // False when nothing is missing or the refill is off.
    bool TryGetTimeUntilFull(const FlaskTuning& tuning, int missingSouls, int soulsPerCharge, engine::TimeSpan& time,
                             engine::DateTime now) const;

    // --- the countdown over the flask (scene objects; either may be missing) ---
    void BindOverlay(engine::GameObject* panel, engine::Label* countdown);
    engine::GameObject* OverlayPanel() const { return overlayPanel_.get(); }
    engine::Label* CountdownText() const { return countdownText_.get(); }
    void HideOverlay();
    void HideOverlayIfShown();
    // Shown only when `visible`; sized to its text.
    void UpdateOverlay(const FlaskTuning& tuning, engine::DateTime now, bool visible);

private:
    void Save() const;
    void ResizeOverlayToText(const FlaskTuning& tuning, bool force);

    std::optional<engine::DateTime> due_;
    engine::Ref<engine::GameObject> overlayPanel_;
    engine::Ref<engine::Label> countdownText_;
    std::string lastOverlayText_;
    bool wasOverlayVisible_ = false, styleApplied_ = false;
};
