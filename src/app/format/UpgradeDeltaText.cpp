/*
 * Builds the fading increase as rich text. FloatDelta makes the number, and Append wraps it in a
 * tag coloured by Color. No state is kept here, so visibleUntil and now must come from the same
 * clock.
 */
#include "app/format/UpgradeDeltaText.h"

#include <algorithm>
#include <cmath>

#include "engine/data/TextFormat.h"

namespace UpgradeDeltaText {

std::string Color(float visibleUntil, float now) {
    float f = std::clamp((visibleUntil - now) / VisibleSeconds, 0.0f, 1.0f);
    // Rounding up keeps the alpha above 0 while any time is left: at half time 127.5 becomes 128,
    // written "80".
    int alpha = std::clamp(static_cast<int>(std::ceil(f * 255.0f)), 0, 255);
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string out(ColorHex);
    out += kHex[alpha >> 4];
    out += kHex[alpha & 15];
    return out;
}

std::string Append(std::string value, std::string_view deltaText, float visibleUntil, float now) {
    // The negated test also drops the delta when a time is NaN.
    if (!(visibleUntil > now) || deltaText.empty()) return value;
    value += " <color=";
    value += Color(visibleUntil, now);
    value += "><size=80%>+";
    value += deltaText;
    value += "</size></color>";
    return value;
}

namespace {

std::string TrimZeros(std::string text) {
    char sep = text.find('.') != std::string::npos ? '.' : ',';
    // Whole numbers return untouched, so "100" keeps its zeros.
    if (text.find(sep) == std::string::npos) return text;
    while (!text.empty() && text.back() == '0') text.pop_back();
    if (!text.empty() && text.back() == sep) text.pop_back();
    return text;
}

}  // namespace

std::string FloatDelta(float delta, int decimals) {
    if (!(delta > 0.0f)) return {};
    std::string text = TrimZeros(engine::text::FormatFixed(delta, decimals));
    // With two decimals 0.004 trims to "0", so it is written as "4E-3" instead.
    if (text != "0") return text;
    // Up to three decimals in the mantissa: 0.0001 reads "1E-4", 0.00012345 "1.235E-4".
    std::string sci = engine::text::FormatScientific(delta, 3);
    size_t e = sci.find('E');
    if (e == std::string::npos) return sci;
    return TrimZeros(sci.substr(0, e)) + sci.substr(e);
}

}  // namespace UpgradeDeltaText
