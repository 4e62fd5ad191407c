/*
 * Keeps extracted cards as saved records until their time runs out, and rebuilds a playable card
 * from a record when one is asked for. Load replaces the list, while Record, PurgeExpired and
 * Erase change it and raise dirty_, which Save lowers after writing. Find returns a pointer into
 * entries_, so it must be used before the next change to the list. The time left is worked out on
 * each call from the stored stamp and the clock.
 */
#include "cards/DeletedCardHistory.h"

#include <algorithm>
#include <cmath>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "cards/CardIdentity.h"
#include "cards/CardSaveKeys.h"
#include "cards/SoulArmoryManager.h"
#include "engine/data/JsonRecord.h"
#include "engine/data/WallClock.h"

using MyGame::text::IsBlank;

void DeletedCardHistory::Load() {
    entries_.clear();
    dirty_ = false;
    // The list is already empty and clean here, so a missing key, blank text or text that does not
    // parse leaves nothing over from an earlier load.
    if (!CardSaveKeys::SoulArmoryDeletedCards.Has()) return;
    const std::string text = CardSaveKeys::SoulArmoryDeletedCards.Get();
    if (IsBlank(text)) return;
    if (auto read = engine::json::FromText<DeletedCardHistoryData>(text))
        for (DeletedCardEntry& e : read.value->deletedCards)
            if (e.item) entries_.push_back(std::move(e));
}

void DeletedCardHistory::Save() {
    DeletedCardHistoryData data;
    for (const DeletedCardEntry& e : entries_)
        if (e.item) data.deletedCards.push_back(e);
    CardSaveKeys::SoulArmoryDeletedCards.Set(engine::json::ToText(data));
    MyGame::PPAdapter::Save();
    dirty_ = false;
}

bool DeletedCardHistory::PurgeExpired(engine::TimeSpan window) {
    if (entries_.empty()) return false;
    const size_t before = entries_.size();
    std::erase_if(entries_, [window](const DeletedCardEntry& e) { return !e.item || IsExpired(e, window); });
    const bool removed = entries_.size() != before;
    if (removed) dirty_ = true;
    return removed;
}

void DeletedCardHistory::Record(Item& card, const engine::BigDouble& soulPowerRefund,
                                const engine::BigDouble& goldRefund, bool eternalReward) {
    DeletedCardEntry entry;
    entry.deletedAtUtc = engine::WallClock::UtcNow().ToRoundTripString();
    entry.item = SoulArmoryManager::CreateItemData(card, -1);
    entry.soulPowerRefund = soulPowerRefund.ToString();
    entry.goldRefund = goldRefund.ToString();
    entry.eternalReward = eternalReward;
    entries_.push_back(std::move(entry));
    dirty_ = true;
}

const DeletedCardEntry* DeletedCardHistory::Find(const ItemRef& card) const {
    if (!card) return nullptr;
    // Each entry visited has its runtime card built and kept, which lets a card without an id be
    // matched by its object on later calls. The oldest match wins.
    for (const DeletedCardEntry& entry : entries_)
        if (IsSameCard(RuntimeItem(entry).get(), card.get())) return &entry;
    return nullptr;
}

void DeletedCardHistory::Erase(const DeletedCardEntry* entry) {
    // The position is worked out from the address, so a pointer outside the current storage is
    // ignored.
    if (!entry || entry < entries_.data() || entry >= entries_.data() + entries_.size()) return;
    entries_.erase(entries_.begin() + (entry - entries_.data()));
    dirty_ = true;
}

DeletedCardHistory::ItemRef DeletedCardHistory::RuntimeItem(const DeletedCardEntry& entry) {
    if (!entry.item) return nullptr;
    if (!entry.runtimeItem) {
        entry.runtimeItem = std::make_shared<Item>(SoulArmoryManager::CreateItemFromData(*entry.item));
        entry.runtimeItem->isNewlyAcquired = false;
        entry.runtimeItem->newlyAcquiredOrder = 0;
    }
    return entry.runtimeItem;
}

bool DeletedCardHistory::TryGetDeletedAtUtc(const DeletedCardEntry& entry, engine::DateTime& at) {
    if (IsBlank(entry.deletedAtUtc)) return false;
    auto parsed = engine::DateTime::ParseRoundTrip(entry.deletedAtUtc);
    if (!parsed) return false;
    // A local stamp is converted and any other keeps its digits as UTC: 10:00 without a zone stays
    // 10:00, while local 10:00 two hours ahead of UTC becomes 08:00.
    if (parsed->Kind() == engine::DateTimeKind::Local)
        at = parsed->ToUniversalTime();
    else
        at = parsed->SpecifyKind(engine::DateTimeKind::Utc);
    return true;
}

bool DeletedCardHistory::TryGetRemainingTime(const DeletedCardEntry& entry, engine::TimeSpan window,
                                             engine::TimeSpan& left) {
    engine::DateTime at;
    if (!TryGetDeletedAtUtc(entry, at)) {
        left = engine::TimeSpan::Zero;
        return false;
    }
    // With a window of 7 days and an extraction 2 days ago, 5 days are left; past the window the
    // result is negative.
    left = window - (engine::WallClock::UtcNow() - at);
    return true;
}

bool DeletedCardHistory::IsExpired(const DeletedCardEntry& entry, engine::TimeSpan window) {
    engine::TimeSpan left;
    // An entry with no readable stamp counts as expired, so the next purge drops it.
    return !TryGetRemainingTime(entry, window, left) || left <= engine::TimeSpan::Zero;
}

double DeletedCardHistory::RemainingSortValue(const DeletedCardEntry& entry, engine::TimeSpan window) {
    engine::TimeSpan left;
    if (!TryGetRemainingTime(entry, window, left)) return 0;
    return std::max(0.0, left.TotalSeconds());
}

std::string DeletedCardHistory::FormatRemainingTime(engine::TimeSpan left) {
    // From one day up the parts are cut, but below that the single unit is rounded up: 90 minutes
    // gives "2h" and 23 hours 10 minutes gives "24h".
    if (left.TotalDays() >= 1) return std::to_string(left.Days()) + "d " + std::to_string(left.Hours()) + "h";
    if (left.TotalHours() >= 1) return std::to_string(static_cast<long long>(std::ceil(left.TotalHours()))) + "h";
    if (left.TotalMinutes() >= 1)
        return std::to_string(static_cast<long long>(std::ceil(left.TotalMinutes()))) + "m";
    return "<1m";
}
