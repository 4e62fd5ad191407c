#pragma once
// The small green "+increase" written beside a stat value on the upgrade
// panel right after a purchase. It fades out over a short stretch of real
// time; its alpha is baked into the colour tag so every redraw animates it.
#include <string>
#include <string_view>

namespace UpgradeDeltaText {

inline constexpr float VisibleSeconds = 0.85f;
inline constexpr std::string_view ColorHex = "#77F58B";

// ColorHex followed by the alpha as two upper-case hex digits:
// ceil(clamp01((visibleUntil - now) / VisibleSeconds) * 255).
std::string Color(float visibleUntil, float now);

// value, then " <color=...><size=80%>+delta</size></color>" while the delta
// is visible (until later than now) and has a text.
std::string Append(std::string value, std::string_view deltaText, float visibleUntil, float now);

// A float increase with `decimals` places, trailing zeros and a trailing
// separator cut; an increase too small to show that way is written in
// scientific form ("1.235E-4"). Empty for an increase of 0 or less.
std::string FloatDelta(float delta, int decimals);

// Clears a shown increase whose time is up (delta 0, until -1). True when an
// increase was set at all, so the caller redraws while one shows and once after.
template <class Delta>
bool ExpireIfDue(Delta& delta, float& visibleUntil, float now) {
    if (!(visibleUntil > 0.0f)) return false;
    if (visibleUntil <= now) {
        delta = Delta(0);
        visibleUntil = -1;
    }
    return true;
}

}  // namespace UpgradeDeltaText
