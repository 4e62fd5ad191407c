/*
 * Converts a deleted-card entry to and from JSON, field by field in a fixed order. The rebuilt
 * runtime card is not part of either direction, so it never reaches the save.
 */
#include "cards/ArmorySaveRecords.h"

// Written by hand: the card is optional (an entry without one is dropped on load).
void to_json(engine::json::Json& j, const DeletedCardEntry& e) {
    j = engine::json::Json::object();
    engine::json::detail::Write(j["deletedAtUtc"], e.deletedAtUtc);
    if (e.item)
        j["item"] = *e.item;
    else
        j["item"] = nullptr;
    engine::json::detail::Write(j["soulPowerRefund"], e.soulPowerRefund);
    engine::json::detail::Write(j["goldRefund"], e.goldRefund);
    engine::json::detail::Write(j["eternalReward"], e.eternalReward);
}

void from_json(const engine::json::Json& j, DeletedCardEntry& e) {
    engine::json::detail::ExpectObject(j);
    engine::json::detail::ReadField(j, "deletedAtUtc", e.deletedAtUtc);
    auto it = j.find("item");
    // The null written for a missing card is not an object, so it is passed over and a fresh entry
    // keeps its item empty.
    if (it != j.end() && it->is_object()) {
        ItemData item;
        engine::json::detail::ReadField(j, "item", item);
        e.item = std::move(item);
    }
    engine::json::detail::ReadField(j, "soulPowerRefund", e.soulPowerRefund);
    engine::json::detail::ReadField(j, "goldRefund", e.goldRefund);
    engine::json::detail::ReadField(j, "eternalReward", e.eternalReward);
}
