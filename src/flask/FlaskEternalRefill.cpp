/*
 * Runs the timer that pays charges to the eternal slot and draws the countdown over it. All timing
 * rests on one optional due time: Tick starts it when missing, pays the host once it has passed,
 * moves it on, and drops it when the bank is full. Changes made through SetDue and Clear also go
 * to the store, so that Load can pick the timer up again. UpdateOverlay only reads the due time,
 * and touches the scene objects just where something differs from what they show.
 */
#include "flask/FlaskEternalRefill.h"

#include <algorithm>
#include <charconv>
#include <cmath>

#include <fmt/format.h>

#include "app/save/PPAdapter.h"
#include "engine/core/GameObject.h"
#include "engine/math/Mathf.h"
#include "engine/ui/Image.h"
#include "engine/ui/Label.h"
#include "engine/ui/RectTransform.h"
#include "flask/FlaskSaveKeys.h"
#include "flask/FlaskTuning.h"

using engine::DateTime;
using engine::TimeSpan;

TimeSpan FlaskEternalRefill::Interval(const FlaskTuning& tuning) {
    // Both floors keep the result at one minute or more, so Tick can divide by it.
    const double ticks = std::max(1.0f, tuning.eternalHourlyRefillMinutes) * static_cast<double>(TimeSpan::TicksPerMinute);
    const auto rounded = static_cast<int64_t>(engine::Mathf::RoundHalfToEven(ticks));
    return TimeSpan::FromTicks(std::max<int64_t>(rounded, TimeSpan::TicksPerMinute));
}

std::string FlaskEternalRefill::FormatRemainingCountdown(TimeSpan remaining) {
    // A time already past shows as 00:00. Fractions of a second are cut off, so 59.9 seconds gives
    // 00:59, and hours do not wrap at a day: 30 hours gives 30:00:00.
    const int64_t ticks = std::max<int64_t>(0, remaining.Ticks());
    const int64_t totalSeconds = ticks / TimeSpan::TicksPerSecond;
    const int64_t hours = totalSeconds / 3600, minutes = totalSeconds / 60 % 60, seconds = totalSeconds % 60;
    if (hours < 1) return fmt::format("{:02}:{:02}", totalSeconds / 60, seconds);
    return fmt::format("{:02}:{:02}:{:02}", hours, minutes, seconds);
}

void FlaskEternalRefill::Save() const {
    if (due_) FlaskSaveKeys::EternalRefillEndTicks.Set(due_->TicksText());
    else FlaskSaveKeys::EternalRefillEndTicks.Delete();
    MyGame::PPAdapter::Save();
}

void FlaskEternalRefill::SetDue(std::optional<DateTime> due) {
    due_ = due;
    Save();
}

void FlaskEternalRefill::Ensure(const FlaskTuning& tuning, DateTime now) {
    if (!due_) SetDue(now + Interval(tuning));
}

void FlaskEternalRefill::Clear() {
    // Tick comes here on every pass with a full bank, and leaving early spares a save each time.
    // The key is checked too, so a stored time goes even when none is held in memory.
    if (!due_ && !FlaskSaveKeys::EternalRefillEndTicks.Has()) return;
    due_.reset();
    Save();
}

void FlaskEternalRefill::ForgetForPrestige() {
    FlaskSaveKeys::EternalRefillEndTicks.Delete();
    due_.reset();
}

void FlaskEternalRefill::Load() {
    due_.reset();
    if (!FlaskSaveKeys::EternalRefillEndTicks.Has()) return;
    const std::string text(FlaskSaveKeys::EternalRefillEndTicks.Get());
    int64_t ticks = 0;
    const auto* end = text.data() + text.size();
    const auto [ptr, ec] = std::from_chars(text.data(), end, ticks);
    std::optional<DateTime> due;
    // The whole text must be one number: 123x stops the parse before the end and is dropped, as is
    // a value too large for 64 bits.
    if (ec == std::errc() && ptr == end && ticks > 0) due = DateTime::FromTicks(ticks, engine::DateTimeKind::Utc);
    if (!due) {
        FlaskSaveKeys::EternalRefillEndTicks.Delete();
        MyGame::PPAdapter::Save();
        return;
    }
    due_ = due;
}

void FlaskEternalRefill::Tick(Host& host, const FlaskTuning& tuning, DateTime now) {
    // A full bank keeps no timer, so a fresh interval starts at the first call that finds room
    // again.
    if (host.RefillBankFull()) {
        Clear();
        return;
    }
    Ensure(tuning, now);
    const DateTime due = *due_;
    if (now < due) return;
    const TimeSpan interval = Interval(tuning);
    const int64_t late = std::max<int64_t>(0, (now - due).Ticks());
    // k counts the whole intervals missed after the due time itself. With a 60 minute interval,
    // due at 10:00 and now 12:30, k is 2: three steps are paid and the next is due at 13:00. The
    // cap holds one call to 10000 steps.
    const int64_t k = std::min<int64_t>(9999, late / interval.Ticks());
    host.GrantRefillCharges(static_cast<int>((k + 1) * std::max(1, tuning.eternalRefillChargesPerTick)));
    if (host.RefillBankFull()) {
        Clear();
        return;
    }
    // Missed steps are paid at once and the timer keeps its phase.
    DateTime next = due + TimeSpan::FromTicks(interval.Ticks() * (k + 1));
    // After a capped k the next step can still lie in the past; the timer then restarts from now
    // and gives up its phase.
    if (!(next > now)) next = now + interval;
    SetDue(next);
}

bool FlaskEternalRefill::TryGetTimeUntilFull(const FlaskTuning& tuning, int missingSouls, int soulsPerCharge,
                                             TimeSpan& time, DateTime now) const {
    time = TimeSpan::Zero;
    if (missingSouls <= 0 || !tuning.eternalHourlyRefillEnabled || soulsPerCharge <= 0) return false;
    // Both divisions round up. 250 missing souls at 100 per charge need 3 charges, which at 2
    // charges per step take 2 steps; with 20 minutes left on the timer and a 60 minute interval
    // the answer is 80 minutes.
    const int charges = (missingSouls + soulsPerCharge - 1) / soulsPerCharge;
    const int per = std::max(1, tuning.eternalRefillChargesPerTick);
    const int steps = (charges + per - 1) / per;
    if (steps <= 0) return false;
    const TimeSpan interval = Interval(tuning);
    const TimeSpan first = due_ ? TimeSpan::FromTicks(std::max<int64_t>(0, (*due_ - now).Ticks())) : interval;
    time = TimeSpan::FromTicks(first.Ticks() + interval.Ticks() * (steps - 1));
    // Also false when the single step needed is already due.
    return time.Ticks() > 0;
}

// --- the countdown ----------------------------------------------------------------------

void FlaskEternalRefill::BindOverlay(engine::GameObject* panel, engine::Label* countdown) {
    overlayPanel_ = panel;
    countdownText_ = countdown;
}

void FlaskEternalRefill::HideOverlay() {
    if (overlayPanel_) overlayPanel_->SetActive(false);
}

void FlaskEternalRefill::HideOverlayIfShown() {
    if (overlayPanel_ && overlayPanel_->activeSelf()) overlayPanel_->SetActive(false);
}

void FlaskEternalRefill::UpdateOverlay(const FlaskTuning& tuning, DateTime now, bool visible) {
    if (!overlayPanel_ && !countdownText_) return;
    if (overlayPanel_ && overlayPanel_->activeSelf() != visible) overlayPanel_->SetActive(visible);
    if (!visible) {
        wasOverlayVisible_ = false;
        return;
    }
    if (countdownText_) {
        if (tuning.applyEternalRefillOverlayStyle && !styleApplied_) {
            if (overlayPanel_)
                if (auto* image = overlayPanel_->GetComponent<engine::Image>()) image->color = tuning.eternalRefillOverlayColor;
            countdownText_->color = tuning.eternalRefillCountdownColor;
            styleApplied_ = true;
        }
        const std::string text = due_ ? tuning.eternalRefillCountdownPrefix + FormatRemainingCountdown(*due_ - now)
                                      : tuning.eternalRefillReadyText;
        if (countdownText_->text() != text) countdownText_->SetText(text);
        // Coming back from hidden forces a new size even if the text is the one last measured.
        ResizeOverlayToText(tuning, !wasOverlayVisible_);
    }
    wasOverlayVisible_ = true;
}

void FlaskEternalRefill::ResizeOverlayToText(const FlaskTuning& tuning, bool force) {
    engine::Label* label = countdownText_.get();
    if (!label) return;
    if (!force && label->text() == lastOverlayText_) return;
    label->wordWrap = false;
    // Sizes are rounded up to whole units so the text is not cut by a fraction; the panel adds its
    // padding to them and keeps its tuned minimum.
    const float w = std::max(1.0f, std::ceil(label->preferredWidth()));
    const float h = std::max(1.0f, std::ceil(label->preferredHeight()));
    if (auto* rect = label->rectTransform()) rect->sizeDelta = {w, h};
    if (overlayPanel_)
        if (auto* rect = engine::RectTransform::Of(overlayPanel_.get()))
            rect->sizeDelta = {std::max(tuning.eternalRefillOverlayMinSize.x, w + tuning.eternalRefillOverlayHorizontalPadding),
                               std::max(tuning.eternalRefillOverlayMinSize.y, h + tuning.eternalRefillOverlayVerticalPadding)};
    lastOverlayText_ = label->text();
}
