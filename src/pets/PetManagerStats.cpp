// The four stat slots of a pet: which stat each carries (type, presets, overrides) and
// how much, from the bond level through a template and the growth tiers. No random
// rolls decide a slot: the same pet at the same bond level always shows the same slots.
#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>

#include "app/data/TextTrim.h"
#include "engine/core/Random.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "pets/PetManagerBody.h"
#include "pets/PetStatRatingUtility.h"

namespace {

// Expects fixed notation and leaves the sign and the decimals alone: "-1234567.50" becomes
// "-1,234,567.50".
std::string Grouped(const std::string& fixed) {
    // Inserts "," every three digits of the integer part.
    size_t start = fixed.empty() || fixed[0] != '-' ? 0 : 1;
    size_t end = fixed.find('.');
    if (end == std::string::npos) end = fixed.size();
    std::string out = fixed.substr(0, start);
    const std::string digits = fixed.substr(start, end - start);
    for (size_t i = 0; i < digits.size(); ++i) {
        // A comma goes in where the digits left form whole groups of three. The test on i keeps
        // "123456" from starting with a comma.
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + fixed.substr(end);
}

// One value under one format specifier; none for a specifier we do not read.
std::optional<std::string> FormatOne(double value, std::string_view spec) {
    if (spec.empty()) return engine::text::FormatFloatDefault(static_cast<float>(value));
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    if (kind == 'F' || kind == 'N' || kind == 'P') {
        int decimals = 2;
        if (spec.size() > 1) {
            auto n = engine::text::ParseInt32(spec.substr(1));
            // The digit check is stricter than the number parser, so a precision such as "+2" is
            // refused whatever the parser accepts. Precisions above 30 are refused too.
            if (!n || *n < 0 || *n > 30 || spec.substr(1).find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            decimals = *n;
        }
        if (kind == 'F') return engine::text::FormatFixed(value, decimals);
        if (kind == 'N') return Grouped(engine::text::FormatFixed(value, decimals));
        // The percent kind scales by 100 first: 0.125 under "P1" reads "12.5 %".
        return Grouped(engine::text::FormatFixed(value * 100.0, decimals)) + " %";
    }
    // Anything else must be a digit pattern built from these four characters with at most one
    // point. Other specifiers yield none, which makes the whole composite format fail.
    if (spec.find_first_not_of("0#.,") != std::string_view::npos) return std::nullopt;
    if (std::count(spec.begin(), spec.end(), '.') > 1) return std::nullopt;
    return engine::text::FormatPattern(value, spec);
}

// A composite format with the value as its only argument ("{0:F1} pts", "{{x}}"); none
// when the format is malformed.
std::optional<std::string> TryFormatComposite(std::string_view format, double value) {
    std::string out;
    for (size_t i = 0; i < format.size(); ++i) {
        const char c = format[i];
        // Outside an item a closing brace is valid only when doubled, and the pair prints as one.
        // A lone one makes the format malformed.
        if (c == '}') {
            if (i + 1 < format.size() && format[i + 1] == '}') {
                out += '}';
                ++i;
                continue;
            }
            return std::nullopt;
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
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view spec;
        // The specifier is cut off before the alignment is looked for. In "{0:#,0}" the comma
        // belongs to the pattern and would otherwise be read as the start of a width.
        if (size_t colon = item.find(':'); colon != std::string_view::npos) {
            spec = item.substr(colon + 1);
            item = item.substr(0, colon);
        }
        int alignment = 0;
        if (size_t comma = item.find(','); comma != std::string_view::npos) {
            auto a = engine::text::ParseInt32(item.substr(comma + 1));
            if (!a) return std::nullopt;
            alignment = *a;
            item = item.substr(0, comma);
        }
        auto index = engine::text::ParseInt32(item);
        // There is a single argument, so any index other than 0 is an error.
        if (!index || *index != 0) return std::nullopt;
        auto text = FormatOne(value, spec);
        if (!text) return std::nullopt;
        // The width is a minimum and longer text is not cut. A positive alignment pads on the
        // left, so "{0,6:F1}" with 2.5 gives three spaces and "2.5"; a negative one pads on the
        // right.
        const size_t width = static_cast<size_t>(std::abs(alignment));
        if (text->size() < width) {
            const std::string pad(width - text->size(), ' ');
            *text = alignment > 0 ? pad + *text : *text + pad;
        }
        out += *text;
        // Continues from the closing brace, which the loop's own increment then steps over.
        i = close;
    }
    return out;
}

}  // namespace

// Rewrites all the slots from the pet and its bond level, so it can be repeated without the values
// drifting. An existing slot list is updated in place, and a missing one is created first.
void PetManagerBody::RefreshDeterministicStats(PetInstance* instance) {
    if (!instance) return;
    if (!instance->statSlots) instance->statSlots = std::make_shared<std::vector<PetStatSlot>>();
    instance->EnsureStatSlotCapacity(MaxPetStatSlots);
    const int bond = std::max(0, instance->bondLevel);
    for (int i = 0; i < MaxPetStatSlots; ++i) {
        PetStatSlot& slot = (*instance->statSlots)[static_cast<size_t>(i)];
        // The first slot is open from the start. The awakened count opens the others in order: a
        // count of 2 opens indices 1 and 2 and leaves 3 closed. Closed slots still receive their
        // stat and value; only the flag differs.
        const bool open = i == 0 || std::clamp(instance->awakenedUnlockedSlotCount, 0, 3) >= i;
        StatType stat = StatType::None;
        float rolled = 0, applied = 0;
        std::string display, rating;
        int templateIndex = -1;
        if (TryResolveSlotGrowth(instance->pet, i, bond, stat, rolled, applied, display, rating, templateIndex)) {
            slot.statType = stat;
            // The slot keeps the applied value, after the template's multiplier, while the text
            // shows the value before it.
            slot.value = applied;
            slot.displayValue = std::move(display);
            slot.rating = std::move(rating);
            slot.templateIndex = templateIndex;
            slot.hasValue = true;
        } else {
            slot.ClearForReroll();
        }
        // Both flags are set after either branch, so a cleared slot also ends with the right open
        // state, and any earlier lock is dropped.
        slot.isUnlocked = open;
        slot.isLocked = false;
    }
}

// Picks the stat first (type default, then the pet's override), then its base and growth, and last
// the limits, text and rating. The outputs are reset before any check, so a false result leaves no
// stale values behind.
bool PetManagerBody::TryResolveSlotGrowth(const PetRef& pet, int slotIndex, int bondLevel, StatType& statType,
                                      float& rolledValue, float& appliedValue, std::string& displayValue,
                                      std::string& rating, int& templateIndex) {
    statType = StatType::None;
    rolledValue = appliedValue = 0;
    displayValue.clear();
    rating.clear();
    templateIndex = -1;
    if (!pet || slotIndex < 0 || slotIndex > 3) return false;

    const int b = std::max(0, bondLevel);
    // The rating measures bond progress, not the size of the stat. With a normalization level of
    // 200, bond level 50 gives 0.25, and levels beyond 200 stay at 1.
    const float normalized =
        std::clamp(static_cast<float>(b) / static_cast<float>(std::max(1, GetBondRatingNormalizationLevel())), 0.0f, 1.0f);

    statType = GetDefaultTypeStatForSlot(pet->petType, slotIndex);
    bool customGrowth = false;
    float base = 0, growth = 0;
    PetTypeStatOverride* over = nullptr;
    if (TryGetTypeOverride(pet, slotIndex, over)) {
        // An override without a stat keeps the type's stat but can still bring its own growth; the
        // two settings are independent.
        if (over->statType != StatType::None) statType = over->statType;
        if (over->useCustomGrowth) {
            customGrowth = true;
            base = over->baseValue;
            growth = over->perLevel;
        }
    }

    // Here the bond level itself is the percentage, so level 12 shows "+12%". Templates and custom
    // growth are not consulted, and the template index stays -1.
    if (statType == StatType::PetDamage) {
        const float value = static_cast<float>(b);
        rolledValue = appliedValue = value;
        displayValue = "+" + engine::text::FormatPattern(value, "0.#") + "%";
        rating = PetStatRatingUtility::GetRatingFromNormalized(normalized);
        return true;
    }

    int index = -1;
    const PetStatTemplate* tmpl = GetTemplateForStatType(statType, &index);
    if (tmpl) {
        templateIndex = index;
        // Custom growth replaces only the template's base and growth. Rounding, multiplier and
        // text format still come from the template. With neither a template nor custom growth,
        // both numbers stay 0.
        if (!customGrowth) {
            base = tmpl->minValue;
            growth = tmpl->baseGrowthPerBond;
        }
    }

    float value = 0;
    // Cooldown reduction rises by a fixed step per bond level, outside the growth tiers. Other
    // stats add the tiered growth to their base.
    if (statType == StatType::PassiveCooldown)
        value = std::max(0.0f, base) + PassiveCooldownGrowthPerUpgradePercent * static_cast<float>(b);
    else
        value = base + CalculateBondGrowthValue(std::max(0.0f, growth), bondLevel);
    if (tmpl && tmpl->roundToInt) value = engine::Mathf::RoundHalfToEven(value);
    // The cap comes after rounding, so the stored and the displayed reduction both stay between 0
    // and 40.
    if (statType == StatType::PassiveCooldown) value = std::clamp(value, 0.0f, 40.0f);

    rolledValue = value;
    // The multiplier affects only the applied value. A value of 15 with a multiplier of 0.01
    // applies as 0.15 but is still formatted as 15.
    appliedValue = tmpl ? value * tmpl->valueMultiplier : value;
    displayValue = tmpl ? FormatDisplayValue(tmpl, value) : FormatFallbackDeterministicDisplay(value);
    rating = PetStatRatingUtility::GetRatingFromNormalized(normalized);
    return true;
}

// A preset entry of None counts as no choice and falls back to the built-in table for the type.
StatType PetManagerBody::GetDefaultTypeStatForSlot(PetType petType, int slotIndex) const {
    const int i = std::clamp(slotIndex, 0, 3);
    StatType preset = StatType::None;
    if (TryGetPresetTypeStatForSlot(petType, i, preset) && preset != StatType::None) return preset;
    return GetLegacyDefaultTypeStatForSlot(petType, i);
}

// The first preset of this type that is long enough for the slot answers; a shorter one is passed
// over. True can come with None as the stat, so callers must check both.
bool PetManagerBody::TryGetPresetTypeStatForSlot(PetType petType, int slotIndex, StatType& statType) const {
    statType = StatType::None;
    if (slotIndex < 0 || slotIndex > 3 || typeStatPresets.empty()) return false;
    for (const PetTypeStatPreset& p : typeStatPresets)
        if (p.petType == petType && static_cast<int>(p.slotStats.size()) > slotIndex) {
            statType = p.slotStats[static_cast<size_t>(slotIndex)];
            return true;
        }
    return false;
}

// Every type other than Utility and Defensive uses the offensive table. The index is clamped, so
// the lookup stays within the four slots.
StatType PetManagerBody::GetLegacyDefaultTypeStatForSlot(PetType petType, int slotIndex) {
    const auto i = static_cast<size_t>(std::clamp(slotIndex, 0, 3));
    if (petType == PetType::Utility) return UtilityTypeStats[i];
    if (petType == PetType::Defensive) return DefensiveTypeStats[i];
    return OffensiveTypeStats[i];
}

// The returned pointer belongs to the pet's override list and must not be freed or kept beyond it.
// An empty entry counts as no override.
bool PetManagerBody::TryGetTypeOverride(const PetRef& pet, int slotIndex, PetTypeStatOverride*& overrideData) {
    overrideData = nullptr;
    if (!pet || slotIndex < 0 || slotIndex >= static_cast<int>(pet->typeStatOverrides.size())) return false;
    overrideData = pet->typeStatOverrides[static_cast<size_t>(slotIndex)].get();
    return overrideData != nullptr;
}

// The first template with the stat wins, so list order matters if two share one. The index may be
// null, and is set to -1 when nothing matches.
PetStatTemplate* PetManagerBody::GetTemplateForStatType(StatType statType, int* index) const {
    for (size_t i = 0; i < statTemplates.size(); ++i)
        if (statTemplates[i] && statTemplates[i]->statType == statType) {
            if (index) *index = static_cast<int>(i);
            return statTemplates[i].get();
        }
    if (index) *index = -1;
    return nullptr;
}

// Each tier pays for the bond levels between its start and the next tier's start. With tiers at 0
// (x1) and 10 (x2), growth 0.5 and bond level 15, that is 10 * 0.5 + 5 * 0.5 * 2 = 10.
float PetManagerBody::CalculateBondGrowthValue(float baseGrowthPerBond, int bondLevel) {
    if (baseGrowthPerBond <= 0 || bondLevel < 1) return 0;
    EnsureBondGrowthTierIntegrity();
    float total = 0;
    for (size_t i = 0; i < bondGrowthTiers.size(); ++i) {
        const PetBondGrowthTier& tier = bondGrowthTiers[i];
        // Stopping here relies on ascending start levels. A tier that starts exactly at the bond
        // level adds nothing yet; its multiplier counts from the next level on.
        if (tier.startBondLevel >= bondLevel) break;
        const int start = std::max(0, tier.startBondLevel);
        int end = bondLevel;
        // The end is kept from falling below this tier's start, so two tiers with the same start
        // give the earlier one an empty span instead of a negative one.
        if (i + 1 < bondGrowthTiers.size()) end = std::min(bondLevel, std::max(bondGrowthTiers[i + 1].startBondLevel, start));
        if (end - start > 0)
            total += static_cast<float>(end - start) * baseGrowthPerBond * std::max(0.0f, tier.growthMultiplier);
    }
    return total;
}

// The top rating needs the later of the bar's end and the last tier's start: a bar of 100 with a
// tier at 150 gives 150. The result is at least 1, so it can be used as a divisor.
int PetManagerBody::GetBondRatingNormalizationLevel() {
    EnsureBondGrowthTierIntegrity();
    int highest = 0;
    for (const PetBondGrowthTier& t : bondGrowthTiers) highest = std::max(highest, t.startBondLevel);
    return std::max(1, std::max(bondProgressBarMaxLevel, highest));
}

int PetManagerBody::GetBondProgressBarMaxLevel() {
    EnsureBondGrowthTierIntegrity();
    return std::max(1, bondProgressBarMaxLevel);
}

// Either list may be null when the caller does not need it. Given lists are emptied first, so old
// entries do not survive a refresh.
void PetManagerBody::PopulateBondGrowthBreakpointUiData(std::vector<int>* breakpointLevels,
                                                    std::vector<std::string>* breakpointLabels, int& maxLevel) {
    EnsureBondGrowthTierIntegrity();
    maxLevel = std::max(1, bondProgressBarMaxLevel);
    if (breakpointLevels) breakpointLevels->clear();
    if (breakpointLabels) breakpointLabels->clear();
    for (const PetBondGrowthTier& t : bondGrowthTiers) {
        // Only breakpoints on the bar are reported, so a tier starting at 0 gets no mark, nor does
        // one past the bar's end.
        if (t.startBondLevel < 1 || t.startBondLevel > maxLevel) continue;
        if (breakpointLevels) {
            // A repeated level is skipped before its label is added, which keeps levels and labels
            // paired by index.
            if (std::find(breakpointLevels->begin(), breakpointLevels->end(), t.startBondLevel) != breakpointLevels->end())
                continue;
            breakpointLevels->push_back(t.startBondLevel);
        }
        if (breakpointLabels) breakpointLabels->push_back(FormatBondGrowthTierLabel(t.growthMultiplier));
    }
}

// A multiplier of 1.5 reads "x1.5" and 2 reads "x2"; negative ones are shown as 0.
std::string PetManagerBody::FormatBondGrowthTierLabel(float multiplier) {
    return "x" + engine::text::FormatPattern(std::max(0.0f, multiplier), "0.##");
}

std::string PetManagerBody::FormatDisplayValue(const PetStatTemplate* t, float rawValue) {
    if (!t) return {};
    // A valid display format decides the whole text, and the plus sign, suffix, separator and
    // decimals below are ignored. A malformed or unsupported one falls through to those fields.
    if (!t->displayFormat.empty())
        if (auto text = TryFormatComposite(t->displayFormat, rawValue)) return *text;
    float value = rawValue;
    int decimals = std::clamp(t->decimalPlaces, 0, 4);
    if (t->roundToInt) {
        value = engine::Mathf::RoundHalfToEven(value);
        decimals = 0;
    }
    std::string number = engine::text::FormatFixed(value, decimals);
    if (t->useThousandsSeparator) number = Grouped(number);
    // Zero also gets the plus sign. With one decimal, separators, a plus sign and the suffix "%",
    // 1234.5 becomes "+1,234.5%".
    return (t->prefixPlusSign && value >= 0 ? "+" : "") + number + t->displaySuffix;
}

// Used when a stat has no template: two decimals and a plus sign from zero up, so 3.14159 reads
// "+3.14".
std::string PetManagerBody::FormatFallbackDeterministicDisplay(float value) {
    const float r = engine::Mathf::RoundHalfToEven(value * 100.0f) / 100.0f;
    return (r >= 0 ? "+" : "") + engine::text::FormatFixed(r, 2);
}

// Leaves one preset per type, each with four slots, and appends the built-in preset for any of the
// three types that is absent.
void PetManagerBody::EnsureTypeStatPresetIntegrity() {
    std::set<PetType> met;
    // Walking from the end keeps the last preset of a type and removes earlier ones. Erasing at i
    // shifts only entries already visited, so none is skipped.
    for (size_t i = typeStatPresets.size(); i-- > 0;) {
        if (met.count(typeStatPresets[i].petType)) {
            typeStatPresets.erase(typeStatPresets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        met.insert(typeStatPresets[i].petType);
        EnsurePresetSlots(typeStatPresets[i]);
    }
    for (PetType type : {PetType::Offensive, PetType::Defensive, PetType::Utility})
        if (!met.count(type)) typeStatPresets.push_back({type, CreateLegacyPresetSlots(type)});
}

// A short list keeps its entries and takes the rest from the built-in table, so two entries leave
// slots 2 and 3 to the defaults. A longer list is cut to four.
void PetManagerBody::EnsurePresetSlots(PetTypeStatPreset& preset) {
    if (preset.slotStats.size() == 4) return;
    std::vector<StatType> fixed = CreateLegacyPresetSlots(preset.petType);
    for (size_t i = 0; i < std::min<size_t>(preset.slotStats.size(), 4); ++i) fixed[i] = preset.slotStats[i];
    preset.slotStats = std::move(fixed);
}

std::vector<StatType> PetManagerBody::CreateLegacyPresetSlots(PetType petType) {
    std::vector<StatType> out;
    for (int i = 0; i < 4; ++i) out.push_back(GetLegacyDefaultTypeStatForSlot(petType, i));
    return out;
}

// Turns one extra-charge template into the attack damage template. If an attack damage template
// exists anywhere in the list, nothing changes, so a second run has no effect.
void PetManagerBody::MigrateLegacyPetStatTemplates() {
    if (statTemplates.empty()) return;
    PetStatTemplate* candidate = nullptr;
    for (const PetStatTemplateRef& t : statTemplates) {
        if (!t) continue;
        if (t->statType == StatType::AttackDamagePercent) return;
        // The first extra-charge template is taken provisionally, and a later one replaces it only
        // if its label suggests attack damage. For labels "Charges" and "ATK" the second is
        // chosen.
        if (t->statType == StatType::SingleSpellExtraCharge && (!candidate || IsLikelyLegacyAttackDamageTemplate(t.get())))
            candidate = t.get();
    }
    if (!candidate) return;
    candidate->statType = StatType::AttackDamagePercent;
    // Label and suffix are filled in only where blank, so custom wording survives; the plus sign
    // is set regardless.
    if (MyGame::text::IsBlank(candidate->label)) candidate->label = "Attack DMG";
    if (MyGame::text::IsBlank(candidate->displaySuffix)) candidate->displaySuffix = "%";
    candidate->prefixPlusSign = true;
}

bool PetManagerBody::IsLikelyLegacyAttackDamageTemplate(const PetStatTemplate* t) {
    using MyGame::text::ContainsIgnoringCase;
    if (!t || MyGame::text::IsBlank(t->label)) return false;
    return ContainsIgnoringCase(t->label, "attack") || ContainsIgnoringCase(t->label, "atk") ||
           ContainsIgnoringCase(t->label, "dmg");
}

// This bars both stats from random rolls. The deterministic path does not ask it and has its own
// branch for PetDamage.
bool PetManagerBody::IsStatTypeDisabledForPets(StatType statType) {
    return statType == StatType::SingleSpellExtraCharge || statType == StatType::PetDamage;
}

// Weighted pick by subtraction. With weights 3 and 1, a draw of 2 drops below zero at the first
// template, while a draw of 3 reaches 0 there and falls to the second. No positive weight means no
// template.
PetStatTemplate* PetManagerBody::GetRandomTemplate(int& templateIndex) const {
    templateIndex = -1;
    if (statTemplates.empty()) return nullptr;
    int total = 0;
    for (const PetStatTemplateRef& t : statTemplates)
        if (t && t->weight >= 0) total += t->weight;
    if (total < 1) return nullptr;
    int r = engine::Random::Range(0, total);
    for (size_t i = 0; i < statTemplates.size(); ++i) {
        const PetStatTemplateRef& t = statTemplates[i];
        if (!t || t->weight <= 0) continue;
        r -= t->weight;
        if (r < 0) {
            templateIndex = static_cast<int>(i);
            return t.get();
        }
    }
    templateIndex = static_cast<int>(statTemplates.size()) - 1;
    return statTemplates.back().get();
}

// The outputs are cleared before the checks, so a refused template leaves them empty. The range
// bounds may be given in either order.
bool PetManagerBody::TryRollFromTemplate(const PetStatTemplate* t, float& appliedValue, std::string& displayValue,
                                     std::string& rating) {
    appliedValue = 0;
    displayValue.clear();
    rating.clear();
    if (!t || t->statType == StatType::None || IsStatTypeDisabledForPets(t->statType)) return false;
    float lo = std::min(t->minValue, t->maxValue), hi = std::max(t->minValue, t->maxValue);
    if (t->statType == StatType::PassiveCooldown) {
        // The cap of 40 applies to the range before rolling: 30 to 60 becomes 30 to 40, and 50 to
        // 60 collapses to exactly 40.
        hi = std::min(hi, 40.0f);
        lo = std::min(lo, hi);
    }
    float value = std::clamp(RollStatValue(lo, hi), lo, hi);
    if (t->roundToInt) value = engine::Mathf::RoundHalfToEven(value);
    appliedValue = value * t->valueMultiplier;
    displayValue = FormatDisplayValue(t, value);
    // Rated after rounding, so the grade matches the number shown: 7 in a range of 5 to 10 gives
    // 0.4. A range without width rates as 1, which also avoids dividing by zero.
    rating = PetStatRatingUtility::GetRatingFromNormalized(lo >= hi ? 1.0f : std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f));
    return true;
}

float PetManagerBody::RollStatValue(float min, float max) {
    // Bounds that differ only by float noise count as equal. The tolerance scales with their size
    // and is 0 when both are 0, which is why the exact comparison follows.
    if (std::fabs(max - min) < 1e-6f * std::max(std::fabs(min), std::fabs(max))) return max;
    if (min == max) return max;
    float gLow = 0, gHigh = 1;
    // The grade is drawn first and limits the roll to its part of the range. A position of 0.7
    // between 10 and 20 gives 17.
    PetStatRatingUtility::GetNormalizedRange(RollStatGrade(), gLow, gHigh);
    const float d = gHigh <= gLow ? gLow : engine::Random::Range(gLow, gHigh);
    return min + (max - min) * std::clamp(d, 0.0f, 1.0f);
}

// With weights 1 and 3, a draw of 0.5 ends at the first grade, and 2.5 leaves 1.5 after it and
// ends at the second. An empty table or one without positive weights gives E.
PetStatGrade PetManagerBody::RollStatGrade() {
    EnsureGradeWeightsIntegrity();
    if (gradeWeights.empty()) return PetStatGrade::E;
    float total = 0;
    for (const PetStatGradeWeight& w : gradeWeights) total += std::max(0.0f, w.weight);
    if (total <= 0) return PetStatGrade::E;
    float r = engine::Random::Range(0.0f, total);
    for (const PetStatGradeWeight& w : gradeWeights) {
        if (w.weight <= 0) continue;
        r -= w.weight;
        if (r <= 0) return w.grade;
    }
    // Reached if float rounding leaves a small remainder after the last weight.
    return gradeWeights.back().grade;
}

// Locking is refused for every slot: the call reports failure and an unlocked state, and changes
// nothing on the pet.
bool PetManagerBody::TryTogglePetStatLock(PetInstance*, int, bool& isLocked) {
    isLocked = false;
    return false;
}

// Only open slots count, so a lock flag on a closed slot is ignored. A missing copy or slot list
// gives 0.
int PetManagerBody::GetLockedSlotCount(const PetInstance* instance) const {
    if (!instance || !instance->statSlots) return 0;
    return static_cast<int>(std::count_if(instance->statSlots->begin(), instance->statSlots->end(),
                                          [](const PetStatSlot& s) { return s.isUnlocked && s.isLocked; }));
}

bool PetManagerBody::HasRerollableSlot(const PetInstance* instance) const {
    if (!instance || !instance->statSlots) return false;
    return std::any_of(instance->statSlots->begin(), instance->statSlots->end(),
                       [](const PetStatSlot& s) { return s.isUnlocked && !s.isLocked; });
}
