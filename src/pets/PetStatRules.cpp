/*
 * Works out the stat, value, text and rating of each pet slot from the pet's type, its overrides
 * and its bond level, and also rolls random values from weighted templates. The fixed path runs
 * from RefreshDeterministicStats through TryResolveSlotGrowth, which picks the stat, then the
 * template, then the growth over the bond tiers. The random path draws a grade first and a value
 * inside that grade's range second. Both read the shared configuration t_. The tier and grade
 * methods repair their part of it before use, while the template lookups take the list as it
 * stands, so EnsureStatConfigIntegrity has to run before them if its defaults are to be found.
 */
#include "pets/PetStatRules.h"

#include <algorithm>
#include <cctype>
#include <cmath>
#include <optional>
#include <set>

#include "app/data/TextTrim.h"
#include "engine/core/Random.h"
#include "engine/data/TextFormat.h"
#include "engine/math/Mathf.h"
#include "pets/PetStatRatingUtility.h"
#include "pets/PetTuning.h"

// --- slot values: no random roll decides a slot, so the same pet at the same bond level
// always shows the same slots ---------------------------------------------------------------

namespace {

// A comma goes in wherever the count of digits still to come is a multiple of three, so
// "-1234567.5" becomes "-1,234,567.5". The sign is set aside first, or it would be counted as a
// digit. Text without a point is all integer part.
std::string Grouped(const std::string& fixed) {
    // Inserts "," every three digits of the integer part.
    size_t start = fixed.empty() || fixed[0] != '-' ? 0 : 1;
    size_t end = fixed.find('.');
    if (end == std::string::npos) end = fixed.size();
    std::string out = fixed.substr(0, start);
    const std::string digits = fixed.substr(start, end - start);
    for (size_t i = 0; i < digits.size(); ++i) {
        if (i > 0 && (digits.size() - i) % 3 == 0) out += ',';
        out += digits[i];
    }
    return out + fixed.substr(end);
}

// One value under one format specifier; none for a specifier we do not read.
std::optional<std::string> FormatOne(double value, std::string_view spec) {
    // The value reaches this point as a float widened to double. Narrowing it again lets the
    // default formatting see the original number instead of the extra digits that widening
    // exposes, such as 0.10000000149 for 0.1f.
    if (spec.empty()) return engine::text::FormatFloatDefault(static_cast<float>(value));
    const char kind = static_cast<char>(std::toupper(static_cast<unsigned char>(spec[0])));
    if (kind == 'F' || kind == 'N' || kind == 'P') {
        int decimals = 2;
        if (spec.size() > 1) {
            // The digits-only test stands apart from the parse, so a signed count such as "F+2" is
            // refused whatever the parser accepts. A letter without a count keeps the two decimals
            // set above.
            auto n = engine::text::ParseInt32(spec.substr(1));
            if (!n || *n < 0 || *n > 30 || spec.substr(1).find_first_not_of("0123456789") != std::string_view::npos)
                return std::nullopt;
            decimals = *n;
        }
        if (kind == 'F') return engine::text::FormatFixed(value, decimals);
        if (kind == 'N') return Grouped(engine::text::FormatFixed(value, decimals));
        // The percent kind scales by 100 itself: 0.125 under "P1" gives "12.5 %".
        return Grouped(engine::text::FormatFixed(value * 100.0, decimals)) + " %";
    }
    // Anything else must be a pattern made of these characters with at most one point. A refusal
    // here makes the whole composite format fail, and FormatDisplayValue then builds the text from
    // the template's other fields.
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
        // A closing brace met here belongs to no item, so it counts only when doubled, as a
        // literal brace; a single one makes the format malformed.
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
        // The item ends at the first closing brace, so a specifier cannot contain one.
        const size_t close = format.find('}', i + 1);
        if (close == std::string_view::npos) return std::nullopt;
        std::string_view item = format.substr(i + 1, close - i - 1);
        std::string_view spec;
        // The specifier has to be cut off before the comma is looked for, because it may hold
        // commas of its own: in "{0:#,0}" the comma belongs to the pattern, while in "{0,6:F1}" it
        // introduces the alignment 6.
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
        if (!index || *index != 0) return std::nullopt;
        auto text = FormatOne(value, spec);
        if (!text) return std::nullopt;
        const size_t width = static_cast<size_t>(std::abs(alignment));
        // Positive alignment pads in front and negative behind: "2.5" under "{0,6}" gets three
        // leading spaces, under "{0,-6}" three trailing ones. Text longer than the width is never
        // cut.
        if (text->size() < width) {
            const std::string pad(width - text->size(), ' ');
            *text = alignment > 0 ? pad + *text : *text + pad;
        }
        out += *text;
        // Moves to the closing brace; the loop's own increment then steps past it.
        i = close;
    }
    return out;
}

}  // namespace

// Rewrites all slots in place from the pet's current state, so it has to run again after the bond
// level or the awakening count changes. A missing slot list is created, and the capacity is
// ensured before the loop because the loop indexes without a check.
void PetStatRules::RefreshDeterministicStats(PetInstance* instance) {
    if (!instance) return;
    if (!instance->statSlots) instance->statSlots = std::make_shared<std::vector<PetStatSlot>>();
    instance->EnsureStatSlotCapacity(MaxPetStatSlots);
    const int bond = std::max(0, instance->bondLevel);
    for (int i = 0; i < MaxPetStatSlots; ++i) {
        PetStatSlot& slot = (*instance->statSlots)[static_cast<size_t>(i)];
        // Slot 0 is open from the start, and slot i opens once the awakening count reaches i. A
        // count of 2 opens slots 0, 1 and 2 and leaves slot 3 closed.
        const bool open = i == 0 || std::clamp(instance->awakenedUnlockedSlotCount, 0, 3) >= i;
        StatType stat = StatType::None;
        float rolled = 0, applied = 0;
        std::string display, rating;
        int templateIndex = -1;
        // Runs for closed slots too, so a closed slot already carries the stat and value it will
        // have once opened.
        if (TryResolveSlotGrowth(instance->pet, i, bond, stat, rolled, applied, display, rating, templateIndex)) {
            slot.statType = stat;
            slot.value = applied;
            slot.displayValue = std::move(display);
            slot.rating = std::move(rating);
            slot.templateIndex = templateIndex;
            slot.hasValue = true;
        } else {
            slot.ClearForReroll();
        }
        // Written after both branches, so the two flags are right whether the slot was filled or
        // cleared.
        slot.isUnlocked = open;
        slot.isLocked = false;
    }
}

// Returns false only for a missing pet or an index outside 0 to 3, with the outputs already reset.
// A stat without a template still succeeds: with no custom growth its base and growth stay 0 and
// the text is "+0.00".
bool PetStatRules::TryResolveSlotGrowth(const PetRef& pet, int slotIndex, int bondLevel, StatType& statType,
                                      float& rolledValue, float& appliedValue, std::string& displayValue,
                                      std::string& rating, int& templateIndex) {
    statType = StatType::None;
    rolledValue = appliedValue = 0;
    displayValue.clear();
    rating.clear();
    templateIndex = -1;
    if (!pet || slotIndex < 0 || slotIndex > 3) return false;

    const int b = std::max(0, bondLevel);
    // The rating measures bond progress, not the size of the value. With a normalization level of
    // 30, bond 15 gives 0.5, and bond 45 is held at 1.
    const float normalized =
        std::clamp(static_cast<float>(b) / static_cast<float>(std::max(1, GetBondRatingNormalizationLevel())), 0.0f, 1.0f);

    statType = GetDefaultTypeStatForSlot(pet->petType, slotIndex);
    bool customGrowth = false;
    float base = 0, growth = 0;
    PetTypeStatOverride* over = nullptr;
    // An override has two independent parts: it can replace the stat, the growth, or both. A stat
    // of None in it keeps the type's default.
    if (TryGetTypeOverride(pet, slotIndex, over)) {
        if (over->statType != StatType::None) statType = over->statType;
        if (over->useCustomGrowth) {
            customGrowth = true;
            base = over->baseValue;
            growth = over->perLevel;
        }
    }

    // This stat is one percent per bond level, so bond 7 gives "+7%". It leaves before the
    // template lookup, because EnsureStatConfigIntegrity removes templates of this type, and
    // custom growth has no effect on it.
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
        // Custom growth replaces only the base and the slope; the template still decides rounding,
        // multiplier and text.
        if (!customGrowth) {
            base = tmpl->minValue;
            growth = tmpl->baseGrowthPerBond;
        }
    }

    float value = 0;
    // The cooldown stat grows by a fixed step per bond level. It skips the bond tiers and ignores
    // the growth read above, custom or not; only the base is used, and the result is held between
    // 0 and 40 below.
    if (statType == StatType::PassiveCooldown)
        value = std::max(0.0f, base) + PassiveCooldownGrowthPerUpgradePercent * static_cast<float>(b);
    else
        value = base + CalculateBondGrowthValue(std::max(0.0f, growth), bondLevel);
    if (tmpl && tmpl->roundToInt) value = engine::Mathf::RoundHalfToEven(value);
    if (statType == StatType::PassiveCooldown) value = std::clamp(value, 0.0f, 40.0f);

    rolledValue = value;
    // The multiplier touches only the applied value, while the text is made from the value before
    // it: a value of 5 with a multiplier of 0.01 is shown as 5 and applied as 0.05.
    appliedValue = tmpl ? value * tmpl->valueMultiplier : value;
    displayValue = tmpl ? FormatDisplayValue(tmpl, value) : FormatFallbackDeterministicDisplay(value);
    rating = PetStatRatingUtility::GetRatingFromNormalized(normalized);
    return true;
}

StatType PetStatRules::GetDefaultTypeStatForSlot(PetType petType, int slotIndex) const {
    const int i = std::clamp(slotIndex, 0, 3);
    // A preset entry of None counts as not set and falls through to the built-in table. An index
    // out of range is clamped here, not refused as in TryGetPresetTypeStatForSlot.
    StatType preset = StatType::None;
    if (TryGetPresetTypeStatForSlot(petType, i, preset) && preset != StatType::None) return preset;
    return GetLegacyDefaultTypeStatForSlot(petType, i);
}

bool PetStatRules::TryGetPresetTypeStatForSlot(PetType petType, int slotIndex, StatType& statType) const {
    statType = StatType::None;
    if (slotIndex < 0 || slotIndex > 3 || t_.typeStatPresets.empty()) return false;
    // A preset too short for this slot is passed over and the search goes on, so a later preset of
    // the same type can still answer.
    for (const PetTypeStatPreset& p : t_.typeStatPresets)
        if (p.petType == petType && static_cast<int>(p.slotStats.size()) > slotIndex) {
            statType = p.slotStats[static_cast<size_t>(slotIndex)];
            return true;
        }
    return false;
}

// The offensive table also serves any type that is neither Utility nor Defensive.
StatType PetStatRules::GetLegacyDefaultTypeStatForSlot(PetType petType, int slotIndex) {
    const auto i = static_cast<size_t>(std::clamp(slotIndex, 0, 3));
    if (petType == PetType::Utility) return UtilityTypeStats[i];
    if (petType == PetType::Defensive) return DefensiveTypeStats[i];
    return OffensiveTypeStats[i];
}

// The list may be shorter than the slot count and may hold null entries; both mean no override.
// The pointer handed out belongs to the pet's list, so it must not outlive that entry.
bool PetStatRules::TryGetTypeOverride(const PetRef& pet, int slotIndex, PetTypeStatOverride*& overrideData) {
    overrideData = nullptr;
    if (!pet || slotIndex < 0 || slotIndex >= static_cast<int>(pet->typeStatOverrides.size())) return false;
    overrideData = pet->typeStatOverrides[static_cast<size_t>(slotIndex)].get();
    return overrideData != nullptr;
}

// The first match wins. The index is the position in the full list, null entries included, so
// removing or moving templates later makes a stored index stale.
PetStatTemplate* PetStatRules::GetTemplateForStatType(StatType statType, int* index) const {
    for (size_t i = 0; i < t_.statTemplates.size(); ++i)
        if (t_.statTemplates[i] && t_.statTemplates[i]->statType == statType) {
            if (index) *index = static_cast<int>(i);
            return t_.statTemplates[i].get();
        }
    if (index) *index = -1;
    return nullptr;
}

// Each tier pays for the levels from its start up to the next tier's start, and the last one has
// no end. With the default tiers, a growth of 1 and bond 25, that is 10 * 1.45 + 10 * 1.25 + 5 *
// 1.1 = 32.5. The repair call comes first because the early break relies on tiers sorted by start
// level.
float PetStatRules::CalculateBondGrowthValue(float baseGrowthPerBond, int bondLevel) {
    if (baseGrowthPerBond <= 0 || bondLevel < 1) return 0;
    EnsureBondGrowthTierIntegrity();
    float total = 0;
    for (size_t i = 0; i < t_.bondGrowthTiers.size(); ++i) {
        const PetBondGrowthTier& tier = t_.bondGrowthTiers[i];
        if (tier.startBondLevel >= bondLevel) break;
        const int start = std::max(0, tier.startBondLevel);
        int end = bondLevel;
        if (i + 1 < t_.bondGrowthTiers.size()) end = std::min(bondLevel, std::max(t_.bondGrowthTiers[i + 1].startBondLevel, start));
        if (end - start > 0)
            total += static_cast<float>(end - start) * baseGrowthPerBond * std::max(0.0f, tier.growthMultiplier);
    }
    return total;
}

// The bond level at which the rating is full: the bar's maximum or the last tier's start,
// whichever is higher, and at least 1 because the result is used as a divisor.
int PetStatRules::GetBondRatingNormalizationLevel() {
    EnsureBondGrowthTierIntegrity();
    int highest = 0;
    for (const PetBondGrowthTier& t : t_.bondGrowthTiers) highest = std::max(highest, t.startBondLevel);
    return std::max(1, std::max(t_.bondProgressBarMaxLevel, highest));
}

int PetStatRules::GetBondProgressBarMaxLevel() {
    // The repair can raise the bar's maximum to the last tier's start, so it has to run before the
    // maximum is read.
    EnsureBondGrowthTierIntegrity();
    return std::max(1, t_.bondProgressBarMaxLevel);
}

// Either list may be null. The tier starting at 0 gets no mark, so the default tiers give levels
// 10, 20 and 30 with labels "x1.25", "x1.1" and "x1".
void PetStatRules::PopulateBondGrowthBreakpointUiData(std::vector<int>* breakpointLevels,
                                                    std::vector<std::string>* breakpointLabels, int& maxLevel) {
    EnsureBondGrowthTierIntegrity();
    maxLevel = std::max(1, t_.bondProgressBarMaxLevel);
    if (breakpointLevels) breakpointLevels->clear();
    if (breakpointLabels) breakpointLabels->clear();
    for (const PetBondGrowthTier& t : t_.bondGrowthTiers) {
        if (t.startBondLevel < 1 || t.startBondLevel > maxLevel) continue;
        if (breakpointLevels) {
            // A repeated level skips its label as well, which keeps the two lists the same length
            // and matched by index.
            if (std::find(breakpointLevels->begin(), breakpointLevels->end(), t.startBondLevel) != breakpointLevels->end())
                continue;
            breakpointLevels->push_back(t.startBondLevel);
        }
        if (breakpointLabels) breakpointLabels->push_back(FormatBondGrowthTierLabel(t.growthMultiplier));
    }
}

std::string PetStatRules::FormatBondGrowthTierLabel(float multiplier) {
    return "x" + engine::text::FormatPattern(std::max(0.0f, multiplier), "0.##");
}

std::string PetStatRules::FormatDisplayValue(const PetStatTemplate* t, float rawValue) {
    if (!t) return {};
    // A format that can be read decides the whole text: sign, suffix and separator settings are
    // then not applied. A malformed one falls through to those settings, so the value is still
    // shown.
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
    // Negative numbers already carry their minus, so only zero and above get the plus. With one
    // decimal, separator, plus sign and suffix "%", 1234.5 becomes "+1,234.5%".
    return (t->prefixPlusSign && value >= 0 ? "+" : "") + number + t->displaySuffix;
}

std::string PetStatRules::FormatFallbackDeterministicDisplay(float value) {
    const float r = engine::Mathf::RoundHalfToEven(value * 100.0f) / 100.0f;
    return (r >= 0 ? "+" : "") + engine::text::FormatFixed(r, 2);
}

void PetStatRules::EnsureTypeStatPresetIntegrity() {
    std::set<PetType> met;
    // Walking from the back makes the last of several presets for one type win, and erasing at i
    // does not shift the entries still to be visited.
    for (size_t i = t_.typeStatPresets.size(); i-- > 0;) {
        if (met.count(t_.typeStatPresets[i].petType)) {
            t_.typeStatPresets.erase(t_.typeStatPresets.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        met.insert(t_.typeStatPresets[i].petType);
        EnsurePresetSlots(t_.typeStatPresets[i]);
    }
    for (PetType type : {PetType::Offensive, PetType::Defensive, PetType::Utility})
        if (!met.count(type)) t_.typeStatPresets.push_back({type, CreateLegacyPresetSlots(type)});
}

// Starts from the built-in four stats and lays the configured ones over them: a preset with two
// entries keeps both and gains the defaults for slots 2 and 3, and a longer one is cut to four.
void PetStatRules::EnsurePresetSlots(PetTypeStatPreset& preset) {
    if (preset.slotStats.size() == 4) return;
    std::vector<StatType> fixed = CreateLegacyPresetSlots(preset.petType);
    for (size_t i = 0; i < std::min<size_t>(preset.slotStats.size(), 4); ++i) fixed[i] = preset.slotStats[i];
    preset.slotStats = std::move(fixed);
}

std::vector<StatType> PetStatRules::CreateLegacyPresetSlots(PetType petType) {
    std::vector<StatType> out;
    for (int i = 0; i < 4; ++i) out.push_back(GetLegacyDefaultTypeStatForSlot(petType, i));
    return out;
}

// Converts at most one template, and none if an attack damage template already exists. The first
// extra-charge template is the fallback choice, and each later one replaces it only if its label
// looks like attack damage.
void PetStatRules::MigrateLegacyPetStatTemplates() {
    if (t_.statTemplates.empty()) return;
    PetStatTemplate* candidate = nullptr;
    for (const PetStatTemplateRef& t : t_.statTemplates) {
        if (!t) continue;
        if (t->statType == StatType::AttackDamagePercent) return;
        if (t->statType == StatType::SingleSpellExtraCharge && (!candidate || IsLikelyLegacyAttackDamageTemplate(t.get())))
            candidate = t.get();
    }
    if (!candidate) return;
    candidate->statType = StatType::AttackDamagePercent;
    // Label and suffix are filled only when blank, so configured texts survive; the plus sign is
    // set in any case.
    if (MyGame::text::IsBlank(candidate->label)) candidate->label = "Attack DMG";
    if (MyGame::text::IsBlank(candidate->displaySuffix)) candidate->displaySuffix = "%";
    candidate->prefixPlusSign = true;
}

bool PetStatRules::IsLikelyLegacyAttackDamageTemplate(const PetStatTemplate* t) {
    using MyGame::text::ContainsIgnoringCase;
    if (!t || MyGame::text::IsBlank(t->label)) return false;
    return ContainsIgnoringCase(t->label, "attack") || ContainsIgnoringCase(t->label, "atk") ||
           ContainsIgnoringCase(t->label, "dmg");
}

// Templates of these types are erased by EnsureStatConfigIntegrity and refused by
// TryRollFromTemplate. TryResolveSlotGrowth can still give a slot PetDamage, since it works that
// stat out without a template.
bool PetStatRules::IsStatTypeDisabledForPets(StatType statType) {
    return statType == StatType::SingleSpellExtraCharge || statType == StatType::PetDamage;
}

PetStatTemplate* PetStatRules::GetRandomTemplate(int& templateIndex) const {
    templateIndex = -1;
    if (t_.statTemplates.empty()) return nullptr;
    int total = 0;
    for (const PetStatTemplateRef& t : t_.statTemplates)
        if (t && t->weight >= 0) total += t->weight;
    if (total < 1) return nullptr;
    // The draw is walked down through the weights: with weights 1, 3 and 2, a draw of 0 picks the
    // first template, 1 to 3 the second, and 4 or 5 the third. Null entries and weights of zero
    // are skipped here and add nothing to the total.
    int r = engine::Random::Range(0, total);
    for (size_t i = 0; i < t_.statTemplates.size(); ++i) {
        const PetStatTemplateRef& t = t_.statTemplates[i];
        if (!t || t->weight <= 0) continue;
        r -= t->weight;
        if (r < 0) {
            templateIndex = static_cast<int>(i);
            return t.get();
        }
    }
    templateIndex = static_cast<int>(t_.statTemplates.size()) - 1;
    return t_.statTemplates.back().get();
}

bool PetStatRules::TryRollFromTemplate(const PetStatTemplate* t, float& appliedValue, std::string& displayValue,
                                     std::string& rating) {
    appliedValue = 0;
    displayValue.clear();
    rating.clear();
    if (!t || t->statType == StatType::None || IsStatTypeDisabledForPets(t->statType)) return false;
    // The limits may be given in either order. For the cooldown stat the upper one is capped at
    // 40, and the lower one is pulled down with it so the range never turns around.
    float lo = std::min(t->minValue, t->maxValue), hi = std::max(t->minValue, t->maxValue);
    if (t->statType == StatType::PassiveCooldown) {
        hi = std::min(hi, 40.0f);
        lo = std::min(lo, hi);
    }
    float value = std::clamp(RollStatValue(lo, hi), lo, hi);
    if (t->roundToInt) value = engine::Mathf::RoundHalfToEven(value);
    appliedValue = value * t->valueMultiplier;
    displayValue = FormatDisplayValue(t, value);
    // The rating comes from where the finished value lies in the range, not from the grade drawn.
    // Rounding can push the value past the limit, hence the clamp: 4 in a range of 1 to 3.5 would
    // give 1.2. A range of a single point rates as full.
    rating = PetStatRatingUtility::GetRatingFromNormalized(lo >= hi ? 1.0f : std::clamp((value - lo) / (hi - lo), 0.0f, 1.0f));
    return true;
}

float PetStatRules::RollStatValue(float min, float max) {
    if (std::fabs(max - min) < 1e-6f * std::max(std::fabs(min), std::fabs(max))) return max;
    // The relative test above cannot catch a range of 0 to 0, where its tolerance is itself 0, so
    // exact equality is checked as well.
    if (min == max) return max;
    float gLow = 0, gHigh = 1;
    // The grade selects a part of the range, and the draw is made within it: a part of 0.5 to 0.6
    // on a range of 10 to 20 yields 15 to 16.
    PetStatRatingUtility::GetNormalizedRange(RollStatGrade(), gLow, gHigh);
    const float d = gHigh <= gLow ? gLow : engine::Random::Range(gLow, gHigh);
    return min + (max - min) * std::clamp(d, 0.0f, 1.0f);
}

PetStatGrade PetStatRules::RollStatGrade() {
    EnsureGradeWeightsIntegrity();
    if (t_.gradeWeights.empty()) return PetStatGrade::E;
    float total = 0;
    for (const PetStatGradeWeight& w : t_.gradeWeights) total += std::max(0.0f, w.weight);
    // The repair keeps a weight of 0, so all of them can be 0; the lowest grade is then the
    // answer.
    if (total <= 0) return PetStatGrade::E;
    float r = engine::Random::Range(0.0f, total);
    for (const PetStatGradeWeight& w : t_.gradeWeights) {
        if (w.weight <= 0) continue;
        r -= w.weight;
        if (r <= 0) return w.grade;
    }
    // Reached only when float rounding leaves a small rest after the last subtraction.
    return t_.gradeWeights.back().grade;
}

// Slots cannot be locked through this call: it changes nothing and reports unlocked, in line with
// RefreshDeterministicStats, which clears isLocked on each slot.
bool PetStatRules::TryTogglePetStatLock(PetInstance*, int, bool& isLocked) {
    isLocked = false;
    return false;
}

int PetStatRules::GetLockedSlotCount(const PetInstance* instance) {
    if (!instance || !instance->statSlots) return 0;
    return static_cast<int>(std::count_if(instance->statSlots->begin(), instance->statSlots->end(),
                                          [](const PetStatSlot& s) { return s.isUnlocked && s.isLocked; }));
}

// A missing or empty slot list gives false, as does a pet whose open slots are all locked.
bool PetStatRules::HasRerollableSlot(const PetInstance* instance) {
    if (!instance || !instance->statSlots) return false;
    return std::any_of(instance->statSlots->begin(), instance->statSlots->end(),
                       [](const PetStatSlot& s) { return s.isUnlocked && !s.isLocked; });
}

// --- the configuration's repairs: every pass is idempotent, so running it on repaired data
// changes nothing --------------------------------------------------------------------------

float PetStatRules::GetDefaultGradeWeight(PetStatGrade grade) {
    switch (grade) {
        case PetStatGrade::E: return 40;
        case PetStatGrade::D: return 28;
        case PetStatGrade::C: return 18;
        case PetStatGrade::B: return 12;
        case PetStatGrade::A: return 7;
        case PetStatGrade::S: return 4;
        case PetStatGrade::SPlus: return 2;
        case PetStatGrade::SPlusPlus: return 1;
    }
    return 1;
}

void PetStatRules::EnsureBondGrowthTierIntegrity() {
    auto& tiers = t_.bondGrowthTiers;
    if (tiers.empty()) tiers = {{0, 1.45f}, {10, 1.25f}, {20, 1.1f}, {30, 1.0f}};
    // Negative starts become 0 before sorting, because that can create duplicates which the pass
    // below has to see.
    for (PetBondGrowthTier& t : tiers) {
        t.startBondLevel = std::max(0, t.startBondLevel);
        t.growthMultiplier = std::max(0.0f, t.growthMultiplier);
    }
    std::stable_sort(tiers.begin(), tiers.end(),
                     [](const PetBondGrowthTier& a, const PetBondGrowthTier& b) { return a.startBondLevel < b.startBondLevel; });
    // Only neighbours are compared, which is enough once the list is sorted. The sort is stable,
    // so the tier listed first survives: starts -5, 0 and 10 become 0, 0 and 10, and the second 0
    // goes.
    for (size_t i = tiers.size(); i-- > 1;)
        if (tiers[i].startBondLevel == tiers[i - 1].startBondLevel) tiers.erase(tiers.begin() + static_cast<std::ptrdiff_t>(i));
    // The tiers must begin at 0, or the first bond levels would earn nothing. A list starting at 5
    // with 1.2 gets a tier at 0 with the same 1.2.
    if (tiers.empty())
        tiers.push_back({0, 1.0f});
    else if (tiers.front().startBondLevel > 0)
        tiers.insert(tiers.begin(), PetBondGrowthTier{0, std::max(0.0f, tiers.front().growthMultiplier)});
    int maxLevel = t_.bondProgressBarMaxLevel;
    for (const PetBondGrowthTier& t : tiers) maxLevel = std::max(maxLevel, t.startBondLevel);
    t_.bondProgressBarMaxLevel = std::max(1, maxLevel);
}

namespace {

// These templates are added after the repair loop has run, so their fields must already meet its
// rules: weight at least 1, decimals from 0 to 4 and a multiplier other than 0.
PetStatTemplateRef DefaultTemplate(const char* label, StatType stat, float min, float max, float growth, int decimals) {
    auto t = std::make_shared<PetStatTemplate>();
    t->label = label;
    t->statType = stat;
    t->displaySuffix = "%";
    t->minValue = min;
    t->maxValue = max;
    t->baseGrowthPerBond = growth;
    t->valueMultiplier = 1;
    t->decimalPlaces = decimals;
    t->prefixPlusSign = true;
    t->useThousandsSeparator = false;
    t->weight = 1;
    t->roundToInt = false;
    return t;
}

bool HasTemplate(const std::vector<PetStatTemplateRef>& list, StatType stat) {
    return std::any_of(list.begin(), list.end(), [stat](const PetStatTemplateRef& t) { return t && t->statType == stat; });
}

}  // namespace

void PetStatRules::EnsureStatConfigIntegrity() {
    EnsureTypeStatPresetIntegrity();

    std::stable_sort(t_.statSlotUnlocks.begin(), t_.statSlotUnlocks.end(),
                     [](const PetStarUnlockEntry& a, const PetStarUnlockEntry& b) { return a.starLevel < b.starLevel; });
    if (t_.statSlotUnlocks.empty()) t_.statSlotUnlocks = {{2, 1}, {3, 2}, {4, 3}, {5, 4}};

    // Null entries have to go first, since the loop below dereferences each entry.
    RemoveNullEntries(t_.statTemplates);
    // Has to run before the loop, which would erase the extra-charge template that the migration
    // converts.
    MigrateLegacyPetStatTemplates();
    for (size_t i = t_.statTemplates.size(); i-- > 0;) {
        PetStatTemplate& t = *t_.statTemplates[i];
        if (IsStatTypeDisabledForPets(t.statType)) {
            t_.statTemplates.erase(t_.statTemplates.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        t.weight = std::max(1, t.weight);
        t.decimalPlaces = std::clamp(t.decimalPlaces, 0, 4);
        if (t.minValue > t.maxValue) std::swap(t.minValue, t.maxValue);
        if (engine::Mathf::Approximately(t.valueMultiplier, 0.0f)) t.valueMultiplier = 1;
        // A missing growth is derived from the range: a minimum of 1 and a maximum of 20 spread 19
        // over LegacyTemplateGrowthLevels levels. The swap above has already put the limits in
        // order.
        if (t.baseGrowthPerBond <= 0)
            t.baseGrowthPerBond = std::max(0.0f, t.maxValue - t.minValue) / static_cast<float>(LegacyTemplateGrowthLevels);
        if (t.statType == StatType::FinalDamage) {
            t.minValue = std::max(t.minValue, DefaultFinalDamagePetBaseValue);
            // Still 0 here only if the range had no width, so nothing could be derived from it.
            if (t.baseGrowthPerBond <= 0) t.baseGrowthPerBond = DefaultFinalDamagePetGrowthPerBond;
        }
        if (t.statType == StatType::PassiveCooldown) {
            t.maxValue = 40;
            t.minValue = std::clamp(t.minValue, 0.0f, 40.0f);
            t.baseGrowthPerBond = PassiveCooldownGrowthPerUpgradePercent;
        }
    }
    if (!HasTemplate(t_.statTemplates, StatType::PassiveCooldown))
        t_.statTemplates.push_back(DefaultTemplate("Pet Passive CDR", StatType::PassiveCooldown, 1, 40, 0.1f, 1));
    // Checked after the migration, so a converted template counts and no second one is added
    // beside it.
    if (!HasTemplate(t_.statTemplates, StatType::AttackDamagePercent))
        t_.statTemplates.push_back(DefaultTemplate("Attack DMG", StatType::AttackDamagePercent, 1, 20, 0.19f, 2));
}

// Leaves one entry for each grade value from 0 to 7, in ascending order. The last of several
// duplicates wins. A weight of 0 is kept, which takes that grade out of the draw, while a grade
// missing from the list gets its default weight.
void PetStatRules::EnsureGradeWeightsIntegrity() {
    std::set<PetStatGrade> met;
    for (size_t i = t_.gradeWeights.size(); i-- > 0;) {
        PetStatGradeWeight& w = t_.gradeWeights[i];
        if (met.count(w.grade)) {
            t_.gradeWeights.erase(t_.gradeWeights.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        met.insert(w.grade);
        if (w.weight < 0) w.weight = 0;
    }
    for (int g = 0; g <= 7; ++g) {
        const auto grade = static_cast<PetStatGrade>(g);
        if (!met.count(grade)) t_.gradeWeights.push_back({grade, GetDefaultGradeWeight(grade)});
    }
    std::stable_sort(t_.gradeWeights.begin(), t_.gradeWeights.end(),
                     [](const PetStatGradeWeight& a, const PetStatGradeWeight& b) { return a.grade < b.grade; });
}

void PetStatRules::EnsureBondingStoneAmountConfigIntegrity() {
    if (t_.pityFromRarity > PetRarity::Legendary) t_.pityFromRarity = PetRarity::Legendary;
    if (t_.minRarityForDrawSpawnEffect > PetRarity::Legendary) t_.minRarityForDrawSpawnEffect = PetRarity::Legendary;
    const int minAtStart = t_.bondingStoneDropAmountRange.x;
    std::set<PetRarity> met;
    auto& list = t_.bondingStoneAmountByRarity;
    for (size_t i = list.size(); i-- > 0;) {
        PetRarityBondingStoneReward& r = list[i];
        // Only Common to Legendary may have an entry. Of duplicates the last one stays, because
        // the walk goes from the back.
        if (r.rarity == PetRarity::Mythic || r.rarity > PetRarity::Mythic || r.rarity < PetRarity::Common ||
            met.count(r.rarity)) {
            list.erase(list.begin() + static_cast<std::ptrdiff_t>(i));
            continue;
        }
        met.insert(r.rarity);
        r.baseAmount = std::max(1, r.baseAmount);
    }
    // Rarities without an entry get the lower end of the general drop range, but at least 1: with
    // a lower end of 5, each missing one receives 5.
    for (int v = 0; v <= static_cast<int>(PetRarity::Legendary); ++v) {
        const auto rarity = static_cast<PetRarity>(v);
        if (!met.count(rarity)) list.push_back({rarity, std::max(1, minAtStart)});
    }
    std::stable_sort(list.begin(), list.end(),
                     [](const PetRarityBondingStoneReward& a, const PetRarityBondingStoneReward& b) { return a.rarity < b.rarity; });
    t_.bondingStoneAmountSpreadPercent = std::clamp(t_.bondingStoneAmountSpreadPercent, 0, 100);
    t_.awakeningMythicFromStoneChancePercent = std::clamp(t_.awakeningMythicFromStoneChancePercent, 0.0f, 100.0f);
    t_.awakeningMythicPityCapSummons = std::max(1, t_.awakeningMythicPityCapSummons);
    // The lower end is repaired first because the upper end is measured against it: a range of 0
    // to -3 becomes 1 to 1.
    t_.awakeningMythicStoneAmountRange.x = std::max(1, t_.awakeningMythicStoneAmountRange.x);
    t_.awakeningMythicStoneAmountRange.y = std::max(t_.awakeningMythicStoneAmountRange.x, t_.awakeningMythicStoneAmountRange.y);
}
