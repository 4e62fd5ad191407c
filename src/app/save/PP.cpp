/*
 * Keeps the saved values as text in a memory cache over the engine's preference store. Reads ask
 * the frozen state, then the cache, then the store; writes go to cache and store together, or are
 * staged while writes are frozen. Beside the values run two lists per slot, the live keys and the
 * deletes the cloud has yet to learn of, and both are saved in the store too. Everything shares
 * one state object, loaded at first use and loaded again when the slot changes.
 */
#include "app/save/PP.h"

#include <atomic>
#include <exception>
#include <mutex>
#include <optional>
#include <set>

#include "app/data/TextTrim.h"
#include "app/save/PPAdapter.h"
#include "app/save/SaveHooks.h"
#include "app/save/SavedNumber.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TextFormat.h"

namespace {

using Snapshot = PP::Snapshot;

// A key list stamped at every change (stamps never repeat), so saving a list that did not
// change skips joining it.
uint64_t keySetChanges = 0;

// These members hide the base's own, which are not virtual. Change the list only through them: a
// change through a std::set reference, or through another member such as swap, keeps the old
// stamp, and the next save would then write the old joined text.
class KeySet : public std::set<std::string, std::less<>> {
    using Base = std::set<std::string, std::less<>>;

public:
    uint64_t version() const { return version_; }
    template <class... A>
    auto emplace(A&&... a) {
        // Stamped even when the key was already there; that costs one needless join and never a
        // missed one.
        version_ = ++keySetChanges;
        return Base::emplace(std::forward<A>(a)...);
    }
    template <class... A>
    auto insert(A&&... a) {
        version_ = ++keySetChanges;
        return Base::insert(std::forward<A>(a)...);
    }
    template <class A>
    auto erase(A&& a) {
        version_ = ++keySetChanges;
        return Base::erase(std::forward<A>(a));
    }
    void clear() {
        version_ = ++keySetChanges;
        Base::clear();
    }

private:
    uint64_t version_ = 0;
};

struct State {
    SaveSlot currentSlot = SaveSlot::Normal;
    // Texts read or written since the slot was loaded. A key missing here may still be in the
    // store.
    std::map<std::string, std::string, std::less<>> cache;
    // Live keys of the current slot, never global ones. DeleteAll and ToSnapshot work from this
    // list, so a key that is not in it is neither deleted nor sent.
    KeySet index;
    // Deleted keys still to be reported to the cloud. Unlike the live list it may hold global
    // keys.
    KeySet deletedIndex;
    bool isInitialized = false;
    // Something changed for the cloud. Save() leaves it set, since a local save does not tell the
    // cloud.
    bool dirty = false;
    // Both freezes are counts, so they nest; a freeze is on while its count is above zero.
    std::atomic<int> writeFreezeCount{0};
    std::atomic<int> readFreezeCount{0};
    // Changes held back by a write freeze. A key is in at most one of the two staged lists,
    // because staging it in one takes it out of the other.
    std::map<std::string, std::string, std::less<>> stagedWrites;
    std::set<std::string, std::less<>> stagedDeletes;
    std::optional<Snapshot> frozenView;
    // Guards the staged lists and the frozen view. It is not recursive, so code that holds it must
    // not call the staging functions or TryReadFrozen.
    std::mutex freezeLock;
};

State& S() {
    static State state;
    return state;
}

engine::PrefStore& Store() { return engine::PrefStore::Default(); }

// What the frozen state knows of a key: nothing, that it is absent, or its text.
struct FrozenAnswer {
    bool known = false;
    bool absent = false;
    std::string text;
};

// Keys a and b give "a", a line break and "b", which SplitLines takes apart again on loading, so a
// key must not contain a line break.
std::string Join(const std::set<std::string, std::less<>>& keys) {
    std::string out;
    for (const auto& k : keys) {
        if (!out.empty()) out += '\n';
        out += k;
    }
    return out;
}

bool IsGlobalSafe(std::string_view key) {
    try {
        return MyGame::PPAdapter::IsGlobalCloudKey(key);
    } catch (const std::exception&) {
        return false;  // a failing test counts as "not global"
    }
}

std::string IndexKeyFor(SaveSlot slot) { return std::string(PP::INDEX_KEY) + "." + std::string(SaveSlotLowerName(slot)); }
std::string DeleteIndexKeyFor(SaveSlot slot) {
    return std::string(PP::DELETE_INDEX_KEY) + "." + std::string(SaveSlotLowerName(slot));
}

void TrackKey(std::string_view key) {
    // A listed key needs nothing (the gold is saved on every kill), so that is asked
    // before the slot's ownership rules; emplace would build a node even for it.
    if (key.empty() || S().index.find(key) != S().index.end()) return;
    if (!PP::IsKeyOwnedBySlot(key, S().currentSlot)) return;
    S().index.emplace(key);
    S().dirty = true;
}

void UntrackKey(std::string_view key) {
    if (key.empty()) return;
    if (auto it = S().index.find(key); it != S().index.end()) {
        S().index.erase(it);
        S().dirty = true;
    }
}

// Takes the slot's own keys and global ones; a key of the other slot is ignored, since its delete
// belongs in that slot's list.
void TrackDeletedKey(std::string_view key) {
    if (key.empty()) return;
    if (!PP::IsKeyOwnedBySlot(key, S().currentSlot) && !IsGlobalSafe(key)) return;
    if (S().deletedIndex.find(key) != S().deletedIndex.end()) return;
    S().deletedIndex.emplace(key);
    S().dirty = true;
}

// A key written again must leave the pending deletes, or the cloud would be told to drop a value
// that exists.
void UntrackDeletedKey(std::string_view key) {
    if (auto it = S().deletedIndex.find(key); it != S().deletedIndex.end()) {
        S().deletedIndex.erase(it);
        S().dirty = true;
    }
}

// Joins into a kept buffer: every save writes the index, and the store skips a
// text that did not change, so a save with no new key allocates nothing.
void JoinInto(const std::set<std::string, std::less<>>& keys, std::string& out) {
    out.clear();
    for (const auto& k : keys) {
        if (!out.empty()) out += '\n';
        out += k;
    }
}

// The slot's two index key names, built once.
struct IndexKeys {
    std::string index, deleted;
};
const IndexKeys& IndexKeysFor(SaveSlot slot) {
    static const IndexKeys keys[] = {{IndexKeyFor(SaveSlot::Normal), DeleteIndexKeyFor(SaveSlot::Normal)},
                                     {IndexKeyFor(SaveSlot::Eternal), DeleteIndexKeyFor(SaveSlot::Eternal)}};
    return keys[slot == SaveSlot::Eternal ? 1 : 0];
}

// The texts last joined, with the slot and list versions they were joined from. The store
// is still handed them every time (it skips a text it already holds), so a value changed
// behind the lists' back is written again as before.
struct JoinedLists {
    bool valid = false;
    SaveSlot slot = SaveSlot::Normal;
    uint64_t indexVersion = 0, deletedVersion = 0;
    std::string index, deleted;
};

void SaveIndexToPrefs() {
    static JoinedLists joined;
    const IndexKeys& keys = IndexKeysFor(S().currentSlot);
    // Each list is joined again only if its stamp moved. If only the live list went from stamp 7
    // to 9, it alone is joined and the deleted text is reused. The valid flag covers the first
    // call, when there is no text yet.
    if (!joined.valid || joined.slot != S().currentSlot || joined.indexVersion != S().index.version()) {
        JoinInto(S().index, joined.index);
        joined.indexVersion = S().index.version();
    }
    if (!joined.valid || joined.slot != S().currentSlot || joined.deletedVersion != S().deletedIndex.version()) {
        JoinInto(S().deletedIndex, joined.deleted);
        joined.deletedVersion = S().deletedIndex.version();
    }
    joined.valid = true;
    joined.slot = S().currentSlot;
    Store().SetString(keys.index, joined.index);
    // With nothing pending the entry is removed, so a missing entry and an empty list mean the
    // same.
    if (S().deletedIndex.empty())
        Store().DeleteKey(keys.deleted);
    else
        Store().SetString(keys.deleted, joined.deleted);
}

using Cache = decltype(State::cache);

// `at` is the key's cache entry, or the cache's end when it has none.
void SetStringInternal_NoFreeze(std::string_view key, std::string_view text, Cache::iterator at) {
    if (at != S().cache.end())
        at->second.assign(text);  // in place: a value saved often keeps its buffer
    else
        S().cache.emplace(std::string(key), std::string(text));
    // The cache and the store change together, and the key then moves to the live list and out of
    // the pending deletes. This path does not look at the freezes; callers must have done so.
    Store().SetString(key, text);
    TrackKey(key);
    UntrackDeletedKey(key);
    S().dirty = true;
}

void SetStringInternal_NoFreeze(std::string_view key, std::string_view text) {
    SetStringInternal_NoFreeze(key, text, S().cache.find(key));
}

void DeleteInternal_NoFreeze(std::string_view key) {
    // Found first because std::map::erase takes no string_view before C++23.
    if (auto it = S().cache.find(key); it != S().cache.end()) S().cache.erase(it);
    Store().DeleteKey(key);
    UntrackKey(key);
    TrackDeletedKey(key);
    S().dirty = true;
}

// Replaces both lists with the stored ones of the current slot. Entries the slot may not own are
// dropped, and the shortened lists are handed back to the store.
void LoadIndexFromPrefs() {
    auto& s = S();
    s.index.clear();
    s.deletedIndex.clear();
    bool dropped = false;
    const std::string indexKey = IndexKeyFor(s.currentSlot);
    if (Store().HasKey(indexKey)) {
        for (auto& key : MyGame::text::SplitLines(Store().GetString(indexKey))) {
            if (PP::IsKeyOwnedBySlot(key, s.currentSlot))
                s.index.insert(std::move(key));
            else
                dropped = true;
        }
    }
    const std::string deleteKey = DeleteIndexKeyFor(s.currentSlot);
    if (Store().HasKey(deleteKey)) {
        for (auto& key : MyGame::text::SplitLines(Store().GetString(deleteKey))) {
            if (PP::IsKeyOwnedBySlot(key, s.currentSlot) || IsGlobalSafe(key))
                s.deletedIndex.insert(std::move(key));
            else
                dropped = true;
        }
    }
    // Written back with the next save's commit: a read never commits.
    if (dropped) SaveIndexToPrefs();
}

void InitializeIfNeeded() {
    if (S().isInitialized) return;
    // Set before loading, so a nested call during the load returns at once instead of starting it
    // again.
    S().isInitialized = true;
    S().dirty = false;
    LoadIndexFromPrefs();
}

// Ownership can turn out differently from when a key was listed, so the list is checked again
// before a snapshot is made or applied.
void PruneForeignKeysFromIndex() {
    bool any = false;
    for (auto it = S().index.begin(); it != S().index.end();) {
        if (!PP::IsKeyOwnedBySlot(*it, S().currentSlot)) {
            it = S().index.erase(it);
            any = true;
        } else {
            ++it;
        }
    }
    if (any) {
        S().dirty = true;
        SaveIndexToPrefs();
    }
}

FrozenAnswer TryReadFrozen(std::string_view key) {
    FrozenAnswer a;
    // Outside a read freeze nothing is known, and the lock is not taken, which keeps ordinary
    // reads cheap.
    if (S().readFreezeCount.load() <= 0) return a;
    std::lock_guard lock(S().freezeLock);
    // Staged changes are newer than the frozen view, so they are asked first. A key found in none
    // of the three stays unknown and is read live; that covers global keys, which a snapshot
    // leaves out.
    if (S().stagedDeletes.count(key)) {
        a.known = a.absent = true;
    } else if (auto w = S().stagedWrites.find(key); w != S().stagedWrites.end()) {
        a.known = true;
        a.text = w->second;
    } else if (S().frozenView) {
        if (auto v = S().frozenView->find(std::string(key)); v != S().frozenView->end()) {
            a.known = true;
            a.text = v->second;
        }
    }
    return a;
}

// The last change to a key wins: a delete followed by a write leaves only the write, and a write
// followed by a delete leaves only the delete.
void StageWrite(std::string_view key, std::string text) {
    std::lock_guard lock(S().freezeLock);
    if (auto it = S().stagedDeletes.find(key); it != S().stagedDeletes.end()) S().stagedDeletes.erase(it);
    S().stagedWrites.insert_or_assign(std::string(key), std::move(text));
}

void StageDelete(std::string_view key) {
    std::lock_guard lock(S().freezeLock);
    if (auto it = S().stagedWrites.find(key); it != S().stagedWrites.end()) S().stagedWrites.erase(it);
    S().stagedDeletes.emplace(key);
}

void Write(std::string_view key, std::string_view text) {
    InitializeIfNeeded();
    if (S().writeFreezeCount.load() > 0) {
        StageWrite(key, std::string(text));
        return;
    }
    const auto it = S().cache.find(key);
    // An unchanged value costs no store access and does not mark the state dirty. A deleted key
    // has left the cache, so writing its old value again does go through.
    if (it != S().cache.end() && it->second == text) return;
    SetStringInternal_NoFreeze(key, text, it);
}

// Shared read path of the typed getters: `parse` turns a text into the value.
template <class T, class Parse>
T ReadTyped(std::string_view key, T defaultValue, std::string defaultText, Parse parse) {
    InitializeIfNeeded();
    if (auto f = TryReadFrozen(key); f.known) {
        if (f.absent) return defaultValue;
        if (auto v = parse(f.text)) return *v;
        MyGame::SavedNumber::WarnUnreadable(key, f.text, defaultText);
        return defaultValue;
    }
    // A cached text that does not parse as this type, such as "abc" read as an int, falls through
    // to the store, where the warning is given.
    if (auto it = S().cache.find(key); it != S().cache.end()) {
        if (auto v = parse(it->second)) return *v;
    }
    if (!Store().HasKey(key)) return defaultValue;
    std::string text = Store().GetString(key, defaultText);
    auto v = parse(text);
    if (!v) {
        MyGame::SavedNumber::WarnUnreadable(key, text, defaultText);
        return defaultValue;
    }
    // Only a text that parsed is cached, so an unreadable one is read and warned about again at
    // the next call.
    S().cache.insert_or_assign(std::string(key), std::move(text));
    // A key found in the store but not yet listed is adopted here, so later snapshots include it.
    // That marks the state dirty although this is a read.
    TrackKey(key);
    return *v;
}

// Gives nullopt only when the key is absent and no default was passed, which lets the caller tell
// a missing key from an empty text.
std::optional<std::string> ReadText(std::string_view key, std::optional<std::string_view> defaultValue) {
    InitializeIfNeeded();
    const auto fallback = [&]() -> std::optional<std::string> {
        if (defaultValue) return std::string(*defaultValue);
        return std::nullopt;
    };
    if (auto f = TryReadFrozen(key); f.known) {
        if (f.absent) return fallback();
        return f.text;
    }
    if (auto it = S().cache.find(key); it != S().cache.end()) return it->second;
    if (!Store().HasKey(key)) return fallback();
    std::string text = Store().GetString(key, defaultValue.value_or(std::string_view{}));
    S().cache.insert_or_assign(std::string(key), text);
    TrackKey(key);
    return text;
}

// Loads nothing itself; clearing isInitialized makes the next access load the lists.
void ResetState() {
    auto& s = S();
    s.currentSlot = SaveSlot::Normal;
    s.cache.clear();
    s.index.clear();
    s.deletedIndex.clear();
    s.isInitialized = false;
    s.dirty = false;
    s.writeFreezeCount = 0;
    s.readFreezeCount = 0;
    std::lock_guard lock(s.freezeLock);
    s.stagedWrites.clear();
    s.stagedDeletes.clear();
    s.frozenView.reset();
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PP.Reset", [] { ResetState(); });
// A test that only resets the engine gets a fresh cache as well.
engine::ResetHook engineReset("PP", [] { ResetState(); });

}  // namespace

// --- values ----------------------------------------------------------------------

int PP::GetInt(std::string_view key, int defaultValue) {
    return ReadTyped<int>(key, defaultValue, engine::text::FormatInt(defaultValue),
                          [](std::string_view t) { return engine::text::ParseInt32(t); });
}

float PP::GetFloat(std::string_view key, float defaultValue) {
    return ReadTyped<float>(key, defaultValue, engine::text::FormatFloatDefault(defaultValue),
                            [](std::string_view t) { return MyGame::SavedNumber::ParseFiniteFloat(t); });
}

std::string PP::GetString(std::string_view key, std::string_view defaultValue) {
    // A default is passed, so the result always holds a text and can be dereferenced.
    return *ReadText(key, defaultValue);
}

void PP::GetStringInto(std::string_view key, std::string_view defaultValue, std::string& into) {
    InitializeIfNeeded();
    // While reads are frozen the cache may be newer than the view, so the shortcut is taken only
    // outside a freeze. It reuses the caller's buffer.
    if (S().readFreezeCount.load() <= 0) {
        if (auto it = S().cache.find(key); it != S().cache.end()) {
            into.assign(it->second);
            return;
        }
    }
    into = *ReadText(key, defaultValue);
}

int64_t PP::GetLong(std::string_view key, int64_t defaultValue) {
    auto text = ReadText(key, std::nullopt);
    if (!text) return defaultValue;
    // An unreadable text gives the default without a warning, unlike GetInt and GetFloat.
    return engine::text::ParseInt(*text).value_or(defaultValue);
}

bool PP::GetBool(std::string_view key, bool defaultValue) { return GetInt(key, defaultValue ? 1 : 0) != 0; }

void PP::SetInt(std::string_view key, int value) { Write(key, engine::text::FormatInt(value)); }
void PP::SetFloat(std::string_view key, float value) { Write(key, engine::text::FormatFloatDefault(value)); }
void PP::SetString(std::string_view key, std::string_view value) { Write(key, value); }
void PP::SetLong(std::string_view key, int64_t value) { SetString(key, engine::text::FormatInt(value)); }
void PP::SetBool(std::string_view key, bool value) { SetInt(key, value ? 1 : 0); }

bool PP::HasKey(std::string_view key) {
    InitializeIfNeeded();
    // The frozen state answers first: a staged delete hides a key that the store still has.
    if (auto f = TryReadFrozen(key); f.known) return !f.absent;
    if (S().cache.count(key)) return true;
    return Store().HasKey(key);
}

void PP::DeleteKey(std::string_view key) {
    InitializeIfNeeded();
    if (S().writeFreezeCount.load() > 0) {
        StageDelete(key);
        return;
    }
    DeleteInternal_NoFreeze(key);
}

// Deletes the listed keys of the current slot only; global keys and the other slot's keys stay.
// Under a write freeze the deletes are staged one by one and happen when the freeze ends.
void PP::DeleteAll() {
    InitializeIfNeeded();
    const auto keys = S().index;
    if (S().writeFreezeCount.load() > 0) {
        for (const auto& k : keys) StageDelete(k);
        return;
    }
    for (const auto& k : keys) {
        // Recorded before the value goes, so the cloud learns of each key removed here.
        TrackDeletedKey(k);
        if (auto it = S().cache.find(k); it != S().cache.end()) S().cache.erase(it);
        Store().DeleteKey(k);
    }
    S().index.clear();
    SaveIndexToPrefs();
    S().dirty = true;
}

// The store holds the values at once; the commit is coalesced to the frame's end.
void PP::Save() {
    InitializeIfNeeded();
    SaveIndexToPrefs();
    Store().FlushSoon();
}

// --- slot ------------------------------------------------------------------------

void PP::SetSlot(SaveSlot slot) {
    auto& s = S();
    s.cache.clear();
    s.index.clear();
    {
        std::lock_guard lock(s.freezeLock);
        s.stagedWrites.clear();
        s.stagedDeletes.clear();
        s.frozenView.reset();
    }
    s.writeFreezeCount = 0;
    s.readFreezeCount = 0;
    s.isInitialized = false;
    s.dirty = false;
    s.currentSlot = slot;
    // Must follow the change of currentSlot, because the slot picks which index entries are
    // loaded.
    InitializeIfNeeded();
}

SaveSlot PP::CurrentSlot() { return S().currentSlot; }
std::string PP::IndexKey() { return IndexKeyFor(S().currentSlot); }
std::string PP::DeleteIndexKey() { return DeleteIndexKeyFor(S().currentSlot); }

// Empty and global keys belong to no slot. An allowed prefix followed by the eternal tag gives the
// key to Eternal alone, the same prefix without the tag to Normal alone, and a key with no allowed
// prefix to Normal. No key is therefore owned by both slots.
bool PP::IsKeyOwnedBySlot(std::string_view key, SaveSlot slot) {
    if (key.empty()) return false;
    if (IsGlobalSafe(key)) return false;
    for (std::string_view prefix : AllowedPrefixes) {
        if (key.starts_with(prefix)) {
            const bool eternal = key.substr(prefix.size()).starts_with(EternalSlotTag);
            return (slot == SaveSlot::Eternal) == eternal;
        }
    }
    return slot == SaveSlot::Normal;
}

bool PP::IsKeyOwnedByCurrentSlotForCloud(std::string_view key) { return IsKeyOwnedBySlot(key, S().currentSlot); }

// --- cloud support ---------------------------------------------------------------

bool PP::IsDirty() { return S().dirty; }
void PP::ClearDirty() { S().dirty = false; }

void PP::MarkDirtyForCloud() {
    InitializeIfNeeded();
    S().dirty = true;
}

std::vector<std::string> PP::GetPendingDeletedKeys() {
    InitializeIfNeeded();
    return {S().deletedIndex.begin(), S().deletedIndex.end()};
}

bool PP::HasPendingDeletedKeys() {
    InitializeIfNeeded();
    return !S().deletedIndex.empty();
}

void PP::ClearPendingDeletedKeys() {
    InitializeIfNeeded();
    if (S().deletedIndex.empty()) return;
    S().deletedIndex.clear();
    S().dirty = true;
    SaveIndexToPrefs();
    // Committed at once, not at the frame's end as Save() does.
    Store().Flush();
}

// Takes out only the keys given, so deletes recorded after the caller took its list stay pending.
void PP::ClearPendingDeletedKeys(const std::vector<std::string>& keys) {
    InitializeIfNeeded();
    bool any = false;
    for (const auto& k : keys) any |= S().deletedIndex.erase(k) > 0;
    if (!any) return;
    S().dirty = true;
    SaveIndexToPrefs();
    Store().Flush();
}

void PP::ClearPendingDeletedKeysForSlot(SaveSlot slot) {
    if (slot == S().currentSlot) return ClearPendingDeletedKeys();
    // The lists in memory belong to the current slot, so another slot's pending deletes are edited
    // directly in its store entry, and the dirty flag is left alone.
    const std::string entry = DeleteIndexKeyFor(slot);
    if (!Store().HasKey(entry)) return;
    Store().DeleteKey(entry);
    Store().Flush();
}

void PP::ClearPendingDeletedKeysForSlot(SaveSlot slot, const std::vector<std::string>& keys) {
    if (slot == S().currentSlot) return ClearPendingDeletedKeys(keys);
    const std::string entry = DeleteIndexKeyFor(slot);
    if (!Store().HasKey(entry)) return;
    std::set<std::string, std::less<>> remaining;
    for (auto& k : MyGame::text::SplitLines(Store().GetString(entry))) remaining.insert(std::move(k));
    bool any = false;
    for (const auto& k : keys) any |= remaining.erase(k) > 0;
    if (!any) return;
    if (remaining.empty())
        Store().DeleteKey(entry);
    else
        Store().SetString(entry, Join(remaining));
    Store().Flush();
}

// No commit here: the delete is part of its caller's change, which commits once at its end
// with the list written here.
void PP::TrackExternalDeleteForCloud(std::string_view key) {
    InitializeIfNeeded();
    TrackDeletedKey(key);
    SaveIndexToPrefs();
}

// Collects the current slot's values, the cache before the store. It also tidies the lists on the
// way, so it can change state and mark it dirty.
Snapshot PP::ToSnapshot() {
    InitializeIfNeeded();
    PruneForeignKeysFromIndex();
    Snapshot out;
    // A copy, because the loop erases from the live list.
    const auto keys = S().index;
    for (const auto& key : keys) {
        if (!IsKeyOwnedBySlot(key, S().currentSlot)) continue;
        if (auto it = S().cache.find(key); it != S().cache.end()) {
            out.emplace(key, it->second);
        } else if (Store().HasKey(key)) {
            out.emplace(key, Store().GetString(key));
        } else {
            // Removed from the store behind our back: the cloud must learn of the delete.
            S().index.erase(key);
            TrackDeletedKey(key);
            S().dirty = true;
        }
    }
    return out;
}

// Makes the slot match the given data. Keys the slot does not own are ignored, and the values are
// written straight to cache and store even while writes are frozen.
void PP::ApplySnapshot(const Snapshot& data) {
    InitializeIfNeeded();
    PruneForeignKeysFromIndex();
    const SaveSlot slot = S().currentSlot;
    Snapshot kept;
    for (const auto& [key, value] : data)
        if (!IsGlobalSafe(key) && IsKeyOwnedBySlot(key, slot)) kept.emplace(key, value);

    // Cloud-managed keys that the data lacks are removed, without recording them as pending
    // deletes, since the cloud side already lacks them. Without the hook nothing is removed.
    if (SaveHooks::isKeyCloudManaged) {
        const auto keys = S().index;
        for (const auto& key : keys) {
            if (kept.count(key) || !SaveHooks::isKeyCloudManaged(key)) continue;
            if (auto it = S().cache.find(key); it != S().cache.end()) S().cache.erase(it);
            Store().DeleteKey(key);
            S().index.erase(key);
        }
    }
    for (const auto& [key, value] : kept) SetStringInternal_NoFreeze(key, value);

    S().deletedIndex.clear();
    SaveIndexToPrefs();
    Store().Flush();
    S().isInitialized = true;
    // Must come last: each write above sets the flag, yet the slot now matches the data it was
    // given.
    S().dirty = false;
}

// --- freezes ---------------------------------------------------------------------

void PP::FreezeReads(bool on) {
    auto& s = S();
    if (on) {
        // fetch_add returns the old count: 0 becomes 1 and takes the view, while a nested call
        // going from 1 to 2 keeps the first one.
        if (s.readFreezeCount.fetch_add(1) + 1 == 1) {
            std::lock_guard lock(s.freezeLock);
            // Done with the lock held; ToSnapshot reads the cache and the store directly and never
            // takes it.
            s.frozenView = ToSnapshot();
        }
    } else if (s.readFreezeCount.fetch_sub(1) - 1 == 0) {
        std::lock_guard lock(s.freezeLock);
        s.frozenView.reset();
    }
}

void PP::FreezeWrites(bool on) {
    auto& s = S();
    if (on) {
        s.writeFreezeCount.fetch_add(1);
        return;
    }
    // Only the last release applies the staged changes: going from 2 to 1 returns here, going from
    // 1 to 0 continues.
    if (s.writeFreezeCount.fetch_sub(1) - 1 != 0) return;
    std::lock_guard lock(s.freezeLock);
    const auto deletes = std::move(s.stagedDeletes);
    // A moved-from set is valid but its content is unspecified, so it is emptied explicitly.
    s.stagedDeletes.clear();
    // The lock is still held, so only the internal functions that do not take it are used. Deletes
    // and writes share no key, so neither loop undoes the other.
    for (const auto& key : deletes) DeleteInternal_NoFreeze(key);
    const auto writes = std::move(s.stagedWrites);
    s.stagedWrites.clear();
    for (const auto& [key, text] : writes) SetStringInternal_NoFreeze(key, text);
    // Hands the updated key lists to the store and asks for one commit covering the whole batch.
    Save();
}

bool PP::IsReadFrozen() { return S().readFreezeCount.load() > 0; }
bool PP::IsWriteFrozen() { return S().writeFreezeCount.load() > 0; }

void PP::ResetStatics() { ResetState(); }
