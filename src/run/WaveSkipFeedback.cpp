/*
 * Plays the feedback for a skipped wave: a particle burst, then a win streak line and a skip line,
 * one after the other. Play starts the burst, then looks for two labels near the wave banner,
 * taking assigned ones first, then remembered ones, then a child with the right name, and creating
 * them last. With both labels it lays them out and animates them in turn; otherwise two pooled
 * floating texts carry the same lines on similar timing. Resolving a label also sets the shared
 * feedback parent that attaching and reordering read, so it has to come first.
 */
#include "run/WaveSkipFeedback.h"

#include <algorithm>
#include <cctype>
#include <cmath>

#include "app/data/TextTrim.h"
#include "app/pools/PoolManager.h"
#include "economy/GoldGainText.h"
#include "engine/core/Camera.h"
#include "engine/core/Log.h"
#include "engine/core/Time.h"

namespace {

using MyGame::text::EndsWithIgnoringCase;
using MyGame::text::EqualsIgnoreCase;
using MyGame::text::IsBlank;
using MyGame::text::Trim;

std::string Upper(std::string_view s) {
    std::string out(s);
    // The cast matters: toupper is undefined for negative values, which a plain char above 127 can
    // give. Text is changed byte by byte.
    for (char& c : out) c = static_cast<char>(std::toupper(static_cast<unsigned char>(c)));
    return out;
}

// The one-argument composite format ("{0}", "{0,5}", "{0:x}", "{{" and "}}") with the
// empty text as its argument; false for anything the format rules refuse.
bool FormatWithEmptyArgument(std::string_view format, std::string& out) {
    out.clear();
    // "Wave {0}!" becomes "Wave !", "{{x}}" becomes "{x}", while "{1}", "{}" and a lone brace are
    // refused. On refusal, out may hold the part already copied, so callers must look at the
    // result first.
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return false;
        }
        if (c != '{') {
            out += c;
            continue;
        }
        if (i + 1 < format.size() && format[i + 1] == '{') {
            out += '{';
            ++i;
            continue;
        }
        const size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) return false;
        std::string_view item = format.substr(i + 1, close - i - 1);
        // Only the index before a comma or colon is read, and the item itself adds no text.
        const size_t end = item.find_first_of(",:");
        std::string_view index = Trim(item.substr(0, end));
        if (index.empty() || !std::all_of(index.begin(), index.end(), [](char d) { return d >= '0' && d <= '9'; }))
            return false;
        // Every digit must be zero, so "00" is accepted like "0".
        if (std::any_of(index.begin(), index.end(), [](char d) { return d != '0'; })) return false;  // only {0}
        // Jumps to the closing brace; the loop's own step then moves past it.
        i = close;
    }
    return true;
}

// The wave banner's box in the coordinates of one of its ancestors (rotation ignored).
bool BoundsIn(const engine::RectTransform* rect, const engine::RectTransform* ancestor, engine::Rect& out) {
    // Climbs from the banner to the ancestor, at each level scaling the box and then moving it by
    // the local position. A box at x -50 and 100 wide, with scale 2 and position 30, becomes x -70
    // and 200 wide.
    engine::Rect r = rect->rect();
    for (const engine::RectTransform* t = rect; t != ancestor; t = t->parentRect()) {
        // The top was reached without meeting the ancestor. out is written only on success.
        if (!t) return false;
        const engine::Vector3 s = t->transform().localScale();
        const engine::Vector2 at = t->localPositionInParent();
        r = engine::Rect(r.x * s.x + at.x, r.y * s.y + at.y, r.width * s.x, r.height * s.y);
    }
    out = r;
    return true;
}

void SetAlpha(engine::Label* label, engine::Color base, float alpha) {
    // The given alpha replaces the one in the base colour, so a half-transparent tuning colour
    // still reaches full opacity.
    base.a = std::clamp(alpha, 0.0f, 1.0f);
    label->color = base;
}

}  // namespace

// --- texts -------------------------------------------------------------------------------

std::string WaveSkipFeedback::BuildWaveSkipWinStreakText() const {
    std::string_view text = IsBlank(tuning_.waveSkipWinStreakText) ? std::string_view("WINSTREAK +1") : tuning_.waveSkipWinStreakText;
    // Without this line the spaced spelling would come out as "WIN STREAK +1". The comparison
    // ignores case and outer blanks.
    if (EqualsIgnoreCase(Trim(text), "Win Streak +1")) text = "WINSTREAK +1";
    return Upper(text);
}

std::string WaveSkipFeedback::BuildWaveSkipText() const {
    // The same default serves a blank format, a format the parser refuses and a result with
    // nothing left, so the line is not empty.
    std::string_view format = IsBlank(tuning_.waveSkipToWaveFormat) ? std::string_view("SKIPPING WAVE") : tuning_.waveSkipToWaveFormat;
    if (EqualsIgnoreCase(Trim(format), "Skipping to Wave {0}")) format = "SKIPPING WAVE";
    std::string filled;
    if (!FormatWithEmptyArgument(format, filled)) return "SKIPPING WAVE";
    // Filling "Jump to wave {0}" leaves a blank at the end, which the strip removes. A number
    // typed into the format itself is dropped as well when it follows "wave".
    const std::string stripped = StripWaveSkipTargetNumber(filled);
    return IsBlank(stripped) ? std::string("SKIPPING WAVE") : Upper(stripped);
}

// Removes a final number only when the word before it ends in "WAVE": "SKIPPING WAVE 12" becomes
// "SKIPPING WAVE", but "LEVEL 12" stays whole. Text made only of digits also stays, since nothing
// is left to end in "WAVE".
std::string WaveSkipFeedback::StripWaveSkipTargetNumber(std::string_view message) {
    if (IsBlank(message)) return {};
    const std::string_view trimmed = Trim(message);
    auto isDigit = [](char c) { return c >= '0' && c <= '9'; };
    if (!isDigit(trimmed.back())) return std::string(trimmed);
    std::string_view rest = trimmed;
    while (!rest.empty() && isDigit(rest.back())) rest.remove_suffix(1);
    while (!rest.empty() && MyGame::text::IsBlankChar(rest.back())) rest.remove_suffix(1);
    return EndsWithIgnoringCase(rest, "WAVE") ? std::string(rest) : std::string(trimmed);
}

// --- timings -----------------------------------------------------------------------------

float WaveSkipFeedback::GetScaledWaveSkipTime(float duration) const {
    // A speed of 2 halves a duration. The floor of 0.1 avoids division by zero and limits the
    // stretch to ten times; a negative duration counts as zero.
    return std::max(0.0f, duration) / std::max(0.1f, tuning_.waveSkipLabelPlaybackSpeed);
}

WaveSkipFeedback::Timings WaveSkipFeedback::GetWaveSkipLabelTimings() const {
    Timings t;
    // Pop and fade keep a minimum above zero because the animation divides by them. The hold may
    // be zero and is guarded where it is used.
    t.pop = std::max(0.05f, GetScaledWaveSkipTime(tuning_.waveSkipLabelPopDuration));
    t.hold = std::max(0.0f, GetScaledWaveSkipTime(tuning_.waveSkipLabelHoldDuration));
    t.fade = std::max(0.05f, GetScaledWaveSkipTime(tuning_.waveSkipLabelFadeOutDuration));
    const float minimum = std::max(0.08f, GetScaledWaveSkipTime(tuning_.waveSkipLabelAnimDuration));
    // Only the hold is stretched, so the pop and fade keep their pace. A total of 0.3 s against a
    // minimum of 0.5 s adds 0.2 s to the hold.
    if (t.Total() < minimum) t.hold += minimum - t.Total();
    return t;
}

// Fast at first, then slowing: 0.5 gives 1 - 0.125 = 0.875. Input outside 0 to 1 is clamped.
float WaveSkipFeedback::EaseOutCubic(float x) {
    const float u = 1.0f - std::clamp(x, 0.0f, 1.0f);
    return 1.0f - u * u * u;
}

// A sharper start than the cubic: 0.5 gives 1 - 0.03125, about 0.97.
float WaveSkipFeedback::EaseOutQuint(float x) {
    const float u = 1.0f - std::clamp(x, 0.0f, 1.0f);
    return 1.0f - u * u * u * u * u;
}

// Measures how much larger the banner appears in the labels' parent than in its own units. A
// banner 400 wide that covers 600 there gives 1.5. Whatever cannot be measured gives 1.
float WaveSkipFeedback::GetWaveSkipLabelVisualScale(const engine::Label* waveText, const engine::RectTransform* labelParent) {
    const engine::RectTransform* rect = waveText ? engine::RectTransform::Of(waveText->gameObject()) : nullptr;
    if (!rect || !labelParent) return 1.0f;
    const engine::Rect own = rect->rect();
    if (own.width == 0 || own.height == 0) return 1.0f;
    engine::Rect bounds;
    if (!BoundsIn(rect, labelParent, bounds)) return 1.0f;
    // The absolute value ignores mirroring. The clamp below keeps an extreme parent scale from
    // making the text unreadably small or huge.
    const float scale = std::fabs(bounds.width / own.width);
    if (!std::isfinite(scale)) return 1.0f;
    return std::clamp(scale, 0.75f, 3.0f);
}

// --- the routines ------------------------------------------------------------------------

engine::Routine WaveSkipFeedback::Play(engine::Ref<engine::Label> waveText, engine::Vector3 fallbackPosition) {
    // Not awaited, so the burst plays while the first line appears.
    PlayWinningStreakEffect(waveText.get(), fallbackPosition);
    engine::Label* winStreak = nullptr;
    engine::Label* skipping = nullptr;
    if (TryGetWaveSkipLabels(waveText.get(), winStreak, skipping)) {
        co_await ShowWaveSkipSequentialLabelAnimation(waveText, winStreak, skipping);
        co_return;
    }
    // No labels: two floating texts carry the same lines.
    TrySpawnWaveSkipFloatingText(waveText.get(), BuildWaveSkipWinStreakText());
    const float single = GetWaveSkipSingleLabelDuration();
    // The second text waits for the longer of the fixed step and the label timing with its gap.
    // With a step of 0.4 s, a label time of 0.5 s and a gap of 0.1 s, the wait is 0.6 s. The wait
    // happens even if no text could be spawned, which keeps the length of the routine the same.
    const float first = std::max(tuning_.waveSkipFloatingStepDelay, single + GetScaledWaveSkipTime(tuning_.waveSkipLabelSequenceGap));
    if (first > 0) co_await engine::WaitForSeconds(first);
    TrySpawnWaveSkipFloatingText(waveText.get(), BuildWaveSkipText());
    // No gap is added here because no third line follows.
    const float second = std::max(tuning_.waveSkipFloatingStepDelay, single);
    if (second > 0) co_await engine::WaitForSeconds(second);
}

engine::Routine WaveSkipFeedback::ShowWaveSkipSequentialLabelAnimation(engine::Ref<engine::Label> waveText,
                                                                       engine::Ref<engine::Label> winStreakLabel,
                                                                       engine::Ref<engine::Label> skippingWaveLabel) {
    // The labels are held as Refs because the routine lives over many frames, in which the scene
    // may destroy them.
    if (!waveText || !winStreakLabel || !skippingWaveLabel) co_return;
    engine::Ref<engine::RectTransform> winRect = engine::RectTransform::Of(winStreakLabel->gameObject());
    engine::Ref<engine::RectTransform> skipRect = engine::RectTransform::Of(skippingWaveLabel->gameObject());
    if (!winRect || !skipRect) co_return;

    // The result is not needed: when the layout cannot be worked out, the labels play from where
    // they already are.
    LayoutWaveSkipLabels(waveText.get(), winStreakLabel.get(), skippingWaveLabel.get());
    winStreakLabel->SetText(BuildWaveSkipWinStreakText());
    skippingWaveLabel->SetText(BuildWaveSkipText());
    const float scale = GetWaveSkipLabelVisualScale(waveText.get(), winRect->parentRect());
    // The labels hang under another parent than the banner, so its visible scale goes into the
    // font size instead. Scale 1.5, font 40 and multiplier 0.8 give 48; the result is at least 12.
    const float fontSize = std::max(12.0f, scale * waveText->fontSize * tuning_.waveSkipLabelFontSizeMultiplier);
    winStreakLabel->fontSize = fontSize;
    skippingWaveLabel->fontSize = fontSize;
    // Both are hidden first, so the second line does not show while the first plays.
    winStreakLabel->gameObject()->SetActive(false);
    skippingWaveLabel->gameObject()->SetActive(false);
    // Read after the layout, because each animation frame puts the label back to this position.
    const engine::Vector2 winBase = winRect->anchoredPosition;
    const engine::Vector2 skipBase = skipRect->anchoredPosition;

    co_await PlayWaveSkipSingleLabelAnimation(winStreakLabel, winRect, tuning_.waveSkipWinStreakLabelColor, winBase);
    const float gap = GetScaledWaveSkipTime(tuning_.waveSkipLabelSequenceGap);
    if (gap > 0) co_await engine::WaitForSeconds(gap);
    co_await PlayWaveSkipSingleLabelAnimation(skippingWaveLabel, skipRect, tuning_.waveSkipSkippingWaveLabelColor, skipBase);
    // Hides assigned and remembered labels alike, also when an animation ended early.
    HideWaveSkipLabels();
}

// Runs in three phases: a pop from the start scale past full size while fading in, a hold that
// settles to scale 1, and a fade that shrinks slightly to 0.96.
engine::Routine WaveSkipFeedback::PlayWaveSkipSingleLabelAnimation(engine::Ref<engine::Label> label,
                                                                   engine::Ref<engine::RectTransform> rect,
                                                                   engine::Color baseColor, engine::Vector2 basePosition) {
    if (!label || !rect) co_return;
    const Timings t = GetWaveSkipLabelTimings();
    const float total = t.Total();
    const float start = std::clamp(tuning_.waveSkipLabelStartScale, 0.05f, 1.0f);
    const float pop = std::max(1.0f, tuning_.waveSkipLabelPopScale);
    label->gameObject()->SetActive(true);
    for (float elapsed = 0; elapsed < total;) {
        float scale = 1.0f, alpha = 1.0f;
        if (elapsed < t.pop) {
            const float u = std::clamp(elapsed / t.pop, 0.0f, 1.0f);
            // With a start of 0.5 and a pop of 1.2, half of the pop time already gives 0.5 + 0.7 *
            // 0.969, about 1.18.
            scale = start + (pop - start) * EaseOutQuint(u);
            alpha = EaseOutCubic(u);
        } else if (elapsed < t.pop + t.hold) {
            const float v = t.hold > 0 ? std::clamp((elapsed - t.pop) / t.hold, 0.0f, 1.0f) : 1.0f;
            scale = pop + (1.0f - pop) * EaseOutCubic(v);
        } else {
            const float w = std::clamp((elapsed - t.pop - t.hold) / t.fade, 0.0f, 1.0f);
            scale = 1.0f - 0.04f * EaseOutCubic(w);
            alpha = 1.0f - EaseOutCubic(w);
        }
        SetWaveSkipLabelVisual(label.get(), baseColor, basePosition, alpha, scale);
        // The time is added before the wait, and the first frame is drawn at elapsed 0 with alpha
        // 0.
        elapsed += engine::Time::deltaTime();
        co_await engine::NextFrame{};
        // The label can be destroyed during the wait, so it is tested again before it is used.
        if (!label) co_return;
    }
    // The loop may stop before it draws the very end of the fade, so the final state is set
    // explicitly.
    SetWaveSkipLabelVisual(label.get(), baseColor, basePosition, 0.0f, 0.96f);
    label->gameObject()->SetActive(false);
}

void WaveSkipFeedback::SetWaveSkipLabelVisual(engine::Label* label, engine::Color baseColor, engine::Vector2 basePosition,
                                              float alpha, float scale) {
    if (!label) return;
    SetAlpha(label, baseColor, alpha);
    if (auto* rect = engine::RectTransform::Of(label->gameObject())) rect->anchoredPosition = basePosition;
    // Keeps the scale above zero, whatever the tuning gives.
    const float s = std::max(0.01f, scale);
    label->transform().SetLocalScale({s, s, 1.0f});
    label->transform().SetLocalRotationZ(0.0f);
}

// --- labels ------------------------------------------------------------------------------

engine::RectTransform* WaveSkipFeedback::ResolveWaveSkipFeedbackParent(engine::Label* waveText) {
    // Cleared first, so a banner without a parent does not leave the parent of an earlier call in
    // use.
    runtimeWaveSkipFeedbackParent_ = nullptr;
    if (!waveText) return nullptr;
    engine::RectTransform* parent = engine::RectTransform::Of(waveText->gameObject())
                                        ? engine::RectTransform::Of(waveText->gameObject())->parentRect()
                                        : nullptr;
    // The labels go one level above the banner's own parent when there is one, otherwise directly
    // beside the banner.
    if (parent)
        if (engine::RectTransform* above = parent->parentRect()) parent = above;
    runtimeWaveSkipFeedbackParent_ = parent;
    return parent;
}

bool WaveSkipFeedback::TryGetWaveSkipLabels(engine::Label* waveText, engine::Label*& winStreakLabel,
                                            engine::Label*& skippingWaveLabel) {
    winStreakLabel = ResolveWaveSkipLabel(waveText, scene_.waveSkipWinStreakLabel, runtimeWaveSkipWinStreakLabel_, WinStreakLabelName);
    skippingWaveLabel =
        ResolveWaveSkipLabel(waveText, scene_.waveSkipSkippingWaveLabel, runtimeWaveSkipSkippingWaveLabel_, SkippingWaveLabelName);
    // Must follow both lookups, which attach the labels and set the parent. It does nothing when a
    // label is null.
    ReorderWaveSkipLabelsBetweenArmoryPanels(winStreakLabel, skippingWaveLabel);
    return winStreakLabel && skippingWaveLabel;
}

engine::Label* WaveSkipFeedback::ResolveWaveSkipLabel(engine::Label* waveText, engine::Ref<engine::Label>& assigned,
                                                      engine::Ref<engine::Label>& runtime, const char* name) {
    // Runs for each of the two labels, and both calls give the same parent since the banner is the
    // same.
    engine::RectTransform* parent = ResolveWaveSkipFeedbackParent(waveText);
    // Without a parent nothing can be attached or created. A label already known is returned where
    // it is, and the result may be null.
    if (!parent) return assigned ? assigned.get() : runtime.get();
    if (assigned) {
        AttachWaveSkipLabelToFeedbackParent(assigned.get());
        return assigned.get();
    }
    if (runtime) {
        AttachWaveSkipLabelToFeedbackParent(runtime.get());
        return runtime.get();
    }
    engine::GameObject* holder = nullptr;
    // A child that already has the name is used rather than adding a second one beside it.
    for (int i = 0; i < parent->transform().childCount(); ++i) {
        engine::Transform* child = parent->transform().GetChild(i);
        if (child && child->gameObject()->name() == name) {
            holder = child->gameObject();
            break;
        }
    }
    engine::Label* label = holder ? holder->GetComponent<engine::Label>() : nullptr;
    if (!label) {
        if (!holder) {
            holder = engine::GameObject::Create(name, &parent->transform());
            holder->SetLayer(waveText->gameObject()->layer());
            holder->transform().SetAsLastSibling();
        }
        // The layout and the animation need a RectTransform, so the holder gets one before its
        // label.
        if (!engine::RectTransform::Of(holder)) holder->AddComponent<engine::RectTransform>();
        label = holder->AddComponent<engine::Label>();
        // Kept hidden until its own animation turns it on.
        holder->SetActive(false);
    }
    // Only a label found by name or just created is styled. Assigned and remembered labels
    // returned above, so their style is left alone.
    InitializeWaveSkipLabelStyle(label, waveText);
    runtime = label;
    return label;
}

void WaveSkipFeedback::InitializeWaveSkipLabelStyle(engine::Label* label, const engine::Label* waveText) {
    label->richText = waveText->richText;
    label->alignment = engine::TextAnchor::MiddleCenter;
    label->bold = true;
    label->wordWrap = false;
    // Automatic sizing would compete with the font size computed before each animation. With
    // wrapping off and overflow allowed, a long line stays on one row and may pass its box.
    label->autoSize = false;
    label->overflow = engine::TextOverflow::Overflow;
    // The label lies over other interface parts and must not catch their taps.
    label->raycastTarget = false;
}

void WaveSkipFeedback::AttachWaveSkipLabelToFeedbackParent(engine::Label* label) {
    engine::RectTransform* parent = runtimeWaveSkipFeedbackParent_.get();
    // A label already in place is not touched, which also keeps its position among the siblings.
    if (!label || !parent || label->transform().parent() == &parent->transform()) return;
    // With false the local values are kept instead of being recomputed to hold the world position.
    label->transform().SetParent(&parent->transform(), false);
    label->transform().SetAsLastSibling();
}

// Drawn over the first armory panel and under the second, when the banner's parent holds both.
void WaveSkipFeedback::ReorderWaveSkipLabelsBetweenArmoryPanels(engine::Label* winStreakLabel,
                                                                engine::Label* skippingWaveLabel) {
    engine::RectTransform* parent = runtimeWaveSkipFeedbackParent_.get();
    if (!parent || !winStreakLabel || !skippingWaveLabel) return;
    engine::Transform& p = parent->transform();
    // Sibling indices mean something only within one parent, so both labels must be under this
    // one.
    if (winStreakLabel->transform().parent() != &p || skippingWaveLabel->transform().parent() != &p) return;
    int armory = -1, soulArmory = -1;
    for (int i = 0; i < p.childCount(); ++i) {
        const std::string& n = p.GetChild(i)->gameObject()->name();
        if (n == "ArmoryPanel" && armory < 0) armory = i;
        if (n == "SoulArmoryPanel" && soulArmory < 0) soulArmory = i;
    }
    if (armory < 0 || soulArmory < 0) return;
    // The labels go to the end first, so the panels' indices read below no longer count them.
    // Order panel, label, label, panel becomes panel, panel, label, label, with the panels at 0
    // and 1.
    winStreakLabel->transform().SetAsLastSibling();
    skippingWaveLabel->transform().SetAsLastSibling();
    int first = -1, second = -1;  // the panels' places after the move
    for (int i = 0; i < p.childCount(); ++i) {
        const std::string& n = p.GetChild(i)->gameObject()->name();
        if (n == "ArmoryPanel" && first < 0) first = i;
        if (n == "SoulArmoryPanel" && second < 0) second = i;
    }
    // The lower index is taken whichever panel it belongs to. In the example the labels move to 1
    // and 2, and the upper panel is pushed to 3.
    const int below = std::min(first, second);
    winStreakLabel->transform().SetSiblingIndex(below + 1);
    skippingWaveLabel->transform().SetSiblingIndex(below + 2);
}

bool WaveSkipFeedback::LayoutWaveSkipLabels(engine::Label* waveText, engine::Label* winStreakLabel,
                                            engine::Label* skippingWaveLabel) {
    auto* waveRect = engine::RectTransform::Of(waveText->gameObject());
    auto* a = engine::RectTransform::Of(winStreakLabel->gameObject());
    auto* b = engine::RectTransform::Of(skippingWaveLabel->gameObject());
    if (!waveRect || !a || !b) return false;
    engine::RectTransform* parent = a->parentRect();
    // One size and position are computed for both labels, so they must share a parent. Each early
    // return comes before anything is changed.
    if (!parent || b->parentRect() != parent) return false;
    engine::Rect bounds;
    if (!BoundsIn(waveRect, parent, bounds)) return false;
    // The box is a little smaller than the banner: 400 wide gives 368, unless the tuned minimum is
    // larger.
    const engine::Vector2 size{std::max(tuning_.waveSkipLabelMinWidth, std::fabs(bounds.width) * 0.92f),
                               std::max(tuning_.waveSkipLabelMinHeight, std::fabs(bounds.height) * 0.88f)};
    // With centred anchors a position counts from the parent's centre. A banner centred at (100,
    // 250) in a parent centred at (0, 50) gives (100, 200).
    const engine::Vector2 at = bounds.center() - parent->rect().center();
    const float z = waveText->transform().localPosition().z;
    for (engine::RectTransform* r : {a, b}) {
        // Set before the size and position, since both are read relative to the anchors. With the
        // two anchors together, sizeDelta is the size itself.
        r->anchorMin = r->anchorMax = r->pivot = {0.5f, 0.5f};
        r->sizeDelta = size;
        r->anchoredPosition = at;
        // Only z is changed, to the banner's depth; x and y come from the anchored position just
        // set.
        engine::Vector3 local = r->transform().localPosition();
        local.z = z;
        r->transform().SetLocalPosition(local);
        r->transform().SetLocalScale({1, 1, 1});
        r->transform().SetLocalRotationZ(0);
    }
    return true;
}

void WaveSkipFeedback::HideWaveSkipLabels() {
    for (engine::Label* label : {scene_.waveSkipWinStreakLabel.get(), scene_.waveSkipSkippingWaveLabel.get(),
                                 runtimeWaveSkipWinStreakLabel_.get(), runtimeWaveSkipSkippingWaveLabel_.get()})
        if (label) label->gameObject()->SetActive(false);
}

// --- the streak burst --------------------------------------------------------------------

namespace {

// The burst is a field effect: it plays in the world behind the banner's spot on screen.
engine::Vector3 BurstPosition(const engine::Label* waveText, engine::Vector3 fallback) {
    const engine::RectTransform* rect = waveText ? engine::RectTransform::Of(waveText->gameObject()) : nullptr;
    engine::Camera* camera = engine::Camera::main();
    // Without a banner rectangle or a main camera there is no screen spot to convert, so the
    // caller's position is used.
    if (!rect || !camera) return fallback;
    const engine::Vector2 screen = rect->ScreenCenter();
    engine::Vector3 world = camera->ScreenToWorldPoint({screen.x, screen.y, 0});
    // The camera conversion gives its own depth, so z is put back to 0.
    world.z = 0;
    return world;
}

void Restart(engine::ParticleSystem* effect) {
    // Particles still alive from an earlier burst are cleared, so quick repeats each start from
    // the beginning.
    effect->Stop(true, engine::StopBehavior::StopEmittingAndClear);
    effect->Play(true);
}

}  // namespace

engine::ParticleSystem* WaveSkipFeedback::TryResolveWinningStreakEffect() {
    if (scene_.winningStreakEffect) return scene_.winningStreakEffect.get();
    if (foundWinningStreakEffect_) return foundWinningStreakEffect_.get();
    if (triedAutoFindWinningStreakEffect_) return nullptr;
    // Set before the search, so the lookup by name runs at most once for this object even when it
    // finds nothing. An assigned effect still comes first on later calls.
    triedAutoFindWinningStreakEffect_ = true;
    if (engine::GameObject* named = engine::GameObject::Find(tuning_.winningStreakEffectObjectName))
        foundWinningStreakEffect_ = named->GetComponent<engine::ParticleSystem>();
    return foundWinningStreakEffect_.get();
}

bool WaveSkipFeedback::TryPlayWinningStreakEffectFromPool(engine::Label* waveText, engine::Vector3 fallbackPosition) {
    PoolManager* pools = PoolManager::Instance;
    if (!pools || !pools->HasPool(tuning_.winningStreakEffectPoolKey)) return false;
    engine::GameObject* burst = pools->SpawnFromPool(tuning_.winningStreakEffectPoolKey, BurstPosition(waveText, fallbackPosition), 0);
    if (!burst) return false;
    // A pooled object without a particle system still counts as played, so no warning follows.
    if (auto* effect = burst->GetComponent<engine::ParticleSystem>()) Restart(effect);
    return true;
}

void WaveSkipFeedback::PlayWinningStreakEffect(engine::Label* waveText, engine::Vector3 fallbackPosition) {
    // An effect from the scene plays where it stands; the banner's spot and the fallback position
    // matter only for the pool.
    if (engine::ParticleSystem* effect = TryResolveWinningStreakEffect()) {
        Restart(effect);
        return;
    }
    if (TryPlayWinningStreakEffectFromPool(waveText, fallbackPosition)) return;
    // Logged once, since a skip can happen many times in a run.
    if (!loggedMissingWinningStreakEffect_) {
        loggedMissingWinningStreakEffect_ = true;
        engine::Log::Warning("[WaveSkip] No winning-streak effect and no pool \"" + tuning_.winningStreakEffectPoolKey + "\".");
    }
}

// --- the floating fallback ---------------------------------------------------------------

bool WaveSkipFeedback::TrySpawnWaveSkipFloatingText(engine::Label* waveText, const std::string& message) {
    PoolManager* pools = PoolManager::Instance;
    // All of this is checked before anything is taken from the pool, so these refusals leave
    // nothing to give back.
    if (IsBlank(message) || !waveText || !pools || IsBlank(tuning_.waveSkipFloatingPoolKey) || !pools->HasPool(tuning_.waveSkipFloatingPoolKey))
        return false;
    engine::GameObject* text = pools->SpawnFromPool(tuning_.waveSkipFloatingPoolKey, {0, 0, 0}, 0);
    if (!text) return false;
    // The text goes beside the banner, under the same parent, so the banner's anchors mean the
    // same for both.
    text->transform().SetParent(waveText->transform().parent(), false);
    auto* rect = engine::RectTransform::Of(text);
    auto* waveRect = engine::RectTransform::Of(waveText->gameObject());
    if (rect && waveRect) {
        // The anchors and pivot are copied before the position, which is measured from them. The
        // offset then moves the text away from the banner.
        rect->anchorMin = waveRect->anchorMin;
        rect->anchorMax = waveRect->anchorMax;
        rect->pivot = waveRect->pivot;
        rect->anchoredPosition = waveRect->anchoredPosition + tuning_.waveSkipFloatingAnchorOffset;
    } else {
        // If either object has no rectangle, the offset is added to the banner's world position
        // instead.
        const engine::Vector3 at = waveText->transform().position();
        text->transform().SetPosition({at.x + tuning_.waveSkipFloatingAnchorOffset.x, at.y + tuning_.waveSkipFloatingAnchorOffset.y, at.z});
    }
    auto* gain = text->GetComponent<GoldGainText>();
    if (!gain) {
        // Without the text component the message cannot be shown, so the object goes back to its
        // pool rather than staying under the banner.
        pools->ReturnToPool(text);
        return false;
    }
    gain->Init(message, std::nullopt, false);
    return true;
}
