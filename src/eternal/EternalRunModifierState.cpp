/*
 * Turns the saved modifier choice into one compact JSON object and back. Writing builds an ordered
 * object, so the fields keep the order in which they are listed, while reading finds each field by
 * name and so accepts them in any order.
 */
#include "eternal/EternalRunModifierState.h"

#include <nlohmann/json.hpp>

#include "eternal/EternalJson.h"

std::string EternalRunModifierState::ToJson() const {
    nlohmann::ordered_json slots = nlohmann::ordered_json::array();
    // Each flag is appended as a plain bool: {false, true} becomes [false,true], and no slots
    // become [].
    for (bool b : RerolledOfferSlots) slots.push_back(b);
    const nlohmann::ordered_json o{{"SchemaVersion", SchemaVersion},
                                   {"SelectedModifier", static_cast<int32_t>(SelectedModifier)},
                                   {"SelectionPending", SelectionPending},
                                   {"FreeRerollUsed", FreeRerollUsed},
                                   {"OfferRollIndex", OfferRollIndex},
                                   {"CurrentOfferIds", CurrentOfferIds},
                                   {"RerolledOfferSlots", slots}};
    return o.dump();
}

std::optional<EternalRunModifierState> EternalRunModifierState::FromJson(std::string_view text) {
    // With exceptions turned off, malformed text gives a discarded value, which the next line
    // rejects together with valid JSON that is no object, such as [1].
    const nlohmann::json o = nlohmann::json::parse(text, nullptr, false);
    if (o.is_discarded() || !o.is_object()) return std::nullopt;
    using namespace EternalJson;
    EternalRunModifierState s;
    Read(o, "SchemaVersion", s.SchemaVersion);
    Read(o, "SelectedModifier", s.SelectedModifier);
    Read(o, "SelectionPending", s.SelectionPending);
    Read(o, "FreeRerollUsed", s.FreeRerollUsed);
    Read(o, "OfferRollIndex", s.OfferRollIndex);
    ReadInts(o, "CurrentOfferIds", s.CurrentOfferIds);
    ReadBools(o, "RerolledOfferSlots", s.RerolledOfferSlots);
    return s;
}
