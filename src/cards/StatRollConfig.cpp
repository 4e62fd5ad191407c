/*
 * Gives each listed stat a roll range that can depend on the world and turns a value's place in
 * that range into a letter. Grade asks GetRange for its limits, so an edit to the table moves the
 * ranges and the grades together.
 */
#include "cards/StatRollConfig.h"

#include <algorithm>
#include <map>

#include "engine/core/Log.h"

namespace {

using Range = std::pair<float, float>;
using RangeOf = Range (*)(float w);

// World 4 gives Attack 2 to 8; entries without a named parameter are the same in every world. Both
// limits may coincide, as for SingleSpellDamage in world 1.
const std::map<StatType, RangeOf>& Ranges() {
    // Products in single precision, as the designers tuned them.
    static const std::map<StatType, RangeOf> ranges = {
        {StatType::Attack, [](float w) { return Range{0.5f * w, 2.0f * w}; }},
        {StatType::AttackSpeed, [](float w) { return Range{0.1f * w, 0.42f * w}; }},
        {StatType::CritChance, [](float w) { return Range{(w / 2.0f) * 0.025f, 0.069f * w}; }},
        {StatType::CritDamage, [](float w) { return Range{0.5f * w, w}; }},
        {StatType::FinalDamage, [](float w) { return Range{0.2f * w, 0.6f * w}; }},
        {StatType::Accuracy, [](float w) { return Range{2.0f * w, 8.0f * w}; }},
        {StatType::AttackDamagePercent, [](float w) { return Range{0.2f * w, 0.6f * w}; }},
        {StatType::FlatHP, [](float w) { return Range{0.5f * w, 2.0f * w}; }},
        {StatType::MaxHPPercent, [](float w) { return Range{(w * 0.005f) * 0.5f, 0.005f * w}; }},
        {StatType::LifeRegenFlat, [](float) { return Range{0.1f, 5.0f}; }},
        {StatType::LifeRegenPercent, [](float) { return Range{0.0001f, 0.001f}; }},
        {StatType::LifeOnHit, [](float) { return Range{10.0f, 30.0f}; }},
        {StatType::ThornsDamage, [](float w) { return Range{1.0f, std::max(1.0f, 10.0f * w)}; }},
        {StatType::SoulPowerChance, [](float) { return Range{0.001f, 0.005f}; }},
        {StatType::SpellDamageGlobal, [](float w) { return Range{0.5f * w, w}; }},
        {StatType::AbilityHaste, [](float w) { return Range{0.5f * w, w}; }},
        {StatType::SpellPenetration, [](float w) { return Range{0.2f * w, 0.6f * w}; }},
        {StatType::SingleSpellDamage, [](float w) { return Range{1.0f, w}; }},
        {StatType::SingleSpellExtraCharge, [](float) { return Range{0.0f, 1.0f}; }},
    };
    return ranges;
}

}  // namespace

std::pair<float, float> StatRollConfig::GetRange(StatType stat, int world) {
    const auto& ranges = Ranges();
    const auto it = ranges.find(stat);
    // The empty range returned here makes Grade answer E. A stat without a name is logged by its
    // number.
    if (it == ranges.end()) {
        std::string name(StatTypeName(stat));
        if (name.empty()) name = std::to_string(static_cast<int>(stat));
        engine::Log::Error("[StatRollConfig] Kein Bereich f\xEF\xBF\xBDr " + name + " definiert!");
        return {0.0f, 0.0f};
    }
    return it->second(static_cast<float>(world));
}

std::string StatRollConfig::Grade(float value, StatType stat, int world) {
    const auto [min, max] = GetRange(stat, world);
    // Catches equal limits before they become a division by zero.
    if (!(max > min)) return "E";
    // Attack 5.5 in world 4 lies at 3.5 / 6, about 0.58, and grades A; in world 8, with 4 to 16,
    // it lies at 0.125 and grades D.
    const float f = (value - min) / (max - min);
    if (f < 0.0f) return "E";
    if (f > 1.0f) return "SS";
    if (f >= 0.875f) return "SS";
    if (f >= 0.75f) return "S+";
    if (f >= 0.625f) return "S";
    if (f >= 0.5f) return "A";
    if (f >= 0.375f) return "B";
    if (f >= 0.25f) return "C";
    if (f >= 0.125f) return "D";
    return "E";
}
