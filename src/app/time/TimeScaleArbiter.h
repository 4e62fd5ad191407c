#pragma once
// The one writer of the engine's time scale.
//
// The game-speed factor (FastForward) and the pauses (the connection guard's
// block, a panel that stops the field) used to write the scale themselves, so a
// pause that ended wrote back 1 or a stale value and the chosen speed was lost.
// Now each pause holds the scale at 0 under its own name, and when the last hold
// is released the scale is the game-speed factor again.
//
//   TimeScaleArbiter::SetGameSpeed(2.0f);           // FastForward only
//   TimeScaleArbiter::Hold("EternalWavePanel");     // stop the field
//   TimeScaleArbiter::Release("EternalWavePanel");  // back to 2
#include <string>
#include <string_view>
#include <vector>

class TimeScaleArbiter {
public:
    // The factor that runs while nothing holds the scale; at least 0 (FastForward keeps it >= 0.05).
    static void SetGameSpeed(float factor);
    static float GameSpeed() { return gameSpeed_; }

    // A named pause; holding twice under one name is one hold.
    static void Hold(std::string_view holder);
    static void Release(std::string_view holder);
    static bool IsHeld() { return !holders_.empty(); }
    static bool IsHeldBy(std::string_view holder);

    // Writes the scale again: 0 while held, else the game speed. Undoes a stray direct write.
    static void Apply();
    static float Applied() { return IsHeld() ? 0.0f : gameSpeed_; }

    static void Reset();

private:
    static inline float gameSpeed_ = 1.0f;
    static inline std::vector<std::string> holders_;
};
