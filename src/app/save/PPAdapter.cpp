#include "app/save/PPAdapter.h"

#include <cmath>
#include <map>
#include <optional>
#include <set>
#include <unordered_map>
#include <vector>

#include "app/data/TextTrim.h"
#include "app/save/PP.h"
#include "app/save/SaveHooks.h"
#include "app/save/SavedNumber.h"
#include "app/save/SaveSlotManager.h"
#include "app/save/SaveTable.h"
#include "app/save/UnicodeText.h"
#include "engine/core/Engine.h"
#include "engine/core/Startup.h"
#include "engine/data/Hash.h"
#include "engine/data/PrefStore.h"
#include "engine/data/TextFormat.h"

namespace MyGame {

namespace {

// The adapter's own entries: the global key list, and each slot's key list and
// pending deletes ("__PP_INDEX__.<slot>", "__PP_DELETED__.<slot>").
const SaveTable<> adapterKeys("SaveAdapter",
                              {SaveKey<std::string_view>{PPAdapter::GlobalIndexKey, "", SaveScope::Store},
                               SaveKeyFamily{PP::INDEX_KEY, SaveType::Text, SaveScope::Store},
                               SaveKeyFamily{PP::DELETE_INDEX_KEY, SaveType::Text, SaveScope::Store}});

}  // namespace

namespace {

using engine::PrefType;

struct LegacyCopies {
    std::string_view key;
    std::array<std::string_view, 2> copies;
};

// Global keys that were slot keys once: their old per-slot copies.
constexpr LegacyCopies kLegacyGlobalIntKeys[] = {
    {"SoulShards", {"save_SoulShards", "save_eternal_SoulShards"}},
    {"EternalAutoActivateCards", {"save_EternalAutoActivateCards", "save_eternal_EternalAutoActivateCards"}},
    {"StoreReviewPrompt_AskedAfterOrbEquip",
     {"save_StoreReviewPrompt_AskedAfterOrbEquip", "save_eternal_StoreReviewPrompt_AskedAfterOrbEquip"}},
    {"StoreReviewPrompt_RateClicked",
     {"save_StoreReviewPrompt_RateClicked", "save_eternal_StoreReviewPrompt_RateClicked"}},
    {"StoreReviewPrompt_Dismissed", {"save_StoreReviewPrompt_Dismissed", "save_eternal_StoreReviewPrompt_Dismissed"}},
};
constexpr LegacyCopies kLegacyGlobalFloatKeys[] = {
    {"ShotVolume", {"save_ShotVolume", "save_eternal_ShotVolume"}},
    {"Volume2", {"save_Volume2", "save_eternal_Volume2"}},
};
// The native type a global key gets when it arrives as text from a snapshot.
constexpr std::string_view kTypedGlobalIntKeys[] = {"SoulShards", "EternalAutoActivateCards",
                                                    "StoreReviewPrompt_AskedAfterOrbEquip",
                                                    "StoreReviewPrompt_RateClicked", "StoreReviewPrompt_Dismissed"};
constexpr std::string_view kTypedGlobalFloatKeys[] = {"ShotVolume", "Volume2"};

struct State {
    bool setUp = false;
    bool globalIndexLoaded = false;
    std::set<std::string, std::less<>> globalIndex;
    // The store holds the list exactly as globalIndex has it (cleared by every change).
    bool globalIndexStored = false;
};

State& S() {
    static State state;
    return state;
}

engine::PrefStore& Store() { return engine::PrefStore::Default(); }

template <class Range>
bool Contains(const Range& range, std::string_view key) {
    for (std::string_view k : range)
        if (k == key) return true;
    return false;
}

const LegacyCopies* FindLegacy(const auto& table, std::string_view key) {
    for (const auto& entry : table)
        if (entry.key == key) return &entry;
    return nullptr;
}

// The adapter's one-time set-up ends by initialising the cache for the current slot,
// unless the start-up hook did so already: doing it again would drop a freeze (and its
// staged writes) that the cloud bridge may have taken in between.
void EnsureSetUp() {
    if (S().setUp) return;
    S().setUp = true;
    if (!SaveSlotManager::IsInitialized()) SaveSlotManager::Initialize();
}

bool WritesSuppressed() { return SaveSlotManager::AreWritesSuppressed(); }

bool IsEternal() { return SaveSlotManager::CurrentSlot() == SaveSlot::Eternal; }

// --- global index -------------------------------------------------------------

void EnsureGlobalIndexLoaded() {
    if (S().globalIndexLoaded) return;
    S().globalIndexLoaded = true;
    S().globalIndex.clear();
    S().globalIndexStored = false;
    for (std::string& key : MyGame::text::SplitLines(Store().GetString(PPAdapter::GlobalIndexKey)))
        if (PPAdapter::IsGlobalKey(key)) S().globalIndex.emplace(std::move(key));
}

void WriteGlobalIndex() {
    // Saves and reads of global keys come here often: an unchanged list that is
    // still stored is left alone (no string building, no store write).
    if (S().globalIndexStored && Store().HasKey(PPAdapter::GlobalIndexKey) != S().globalIndex.empty()) return;
    S().globalIndexStored = true;
    if (S().globalIndex.empty()) {
        Store().DeleteKey(PPAdapter::GlobalIndexKey);
        return;
    }
    // A fresh start adds its global keys one by one, each rewriting the whole list: join
    // into a kept buffer so that costs no allocation per key.
    static std::string joined;
    joined.clear();
    for (const auto& k : S().globalIndex) {
        if (!joined.empty()) joined += '\n';
        joined += k;
    }
    Store().SetString(PPAdapter::GlobalIndexKey, joined);
}

void TrackGlobalKey(std::string_view key) {
    if (!PPAdapter::IsGlobalKey(key)) return;
    EnsureGlobalIndexLoaded();
    auto& index = S().globalIndex;
    if (index.find(key) == index.end()) {
        index.emplace(key);
        S().globalIndexStored = false;
    }
    WriteGlobalIndex();
}

void UntrackGlobalKey(std::string_view key) {
    EnsureGlobalIndexLoaded();
    if (auto it = S().globalIndex.find(key); it != S().globalIndex.end()) {
        S().globalIndex.erase(it);
        S().globalIndexStored = false;
    }
    WriteGlobalIndex();
}

// --- native values as text ----------------------------------------------------

// The text form of a raw entry in its own type; nullopt when there is no entry.
std::optional<std::string> RawAsText(std::string_view key) {
    switch (Store().TypeOf(key)) {
        case PrefType::String: return Store().GetString(key);
        case PrefType::Int: return engine::text::FormatInt(Store().GetInt(key));
        case PrefType::Float: {
            const float f = Store().GetFloat(key);
            return std::isnan(f) ? std::string() : engine::text::FormatFloatDefault(f);
        }
        case PrefType::None: break;
    }
    return std::nullopt;
}

// A raw int that may have been stored as text: the text parsed, else the native int.
int RawIntOr(std::string_view key, int defaultValue) {
    switch (Store().TypeOf(key)) {
        case PrefType::String: {
            const std::string text = Store().GetString(key);
            if (auto v = engine::text::ParseInt32(text)) return *v;
            SavedNumber::WarnUnreadable(key, text, engine::text::FormatInt(defaultValue));
            return defaultValue;
        }
        case PrefType::Int: return Store().GetInt(key, defaultValue);
        case PrefType::Float:
            SavedNumber::WarnUnreadable(key, engine::text::FormatFloatDefault(Store().GetFloat(key, 0.0f)),
                                        engine::text::FormatInt(defaultValue));
            return defaultValue;
        default: return defaultValue;
    }
}

float RawFloatOr(std::string_view key, float defaultValue) {
    switch (Store().TypeOf(key)) {
        case PrefType::String: {
            const std::string text = Store().GetString(key);
            if (auto v = SavedNumber::ParseFiniteFloat(text)) return *v;
            SavedNumber::WarnUnreadable(key, text, engine::text::FormatFloatDefault(defaultValue));
            return defaultValue;
        }
        case PrefType::Float: {
            const float f = Store().GetFloat(key, defaultValue);
            if (std::isfinite(f)) return f;
            SavedNumber::WarnUnreadable(key, engine::text::FormatFloatDefault(f),
                                        engine::text::FormatFloatDefault(defaultValue));
            return defaultValue;
        }
        case PrefType::Int:
            SavedNumber::WarnUnreadable(key, engine::text::FormatInt(Store().GetInt(key, 0)),
                                        engine::text::FormatFloatDefault(defaultValue));
            return defaultValue;
        default: return defaultValue;
    }
}

// --- legacy moves -------------------------------------------------------------

// A slot key that still sits under its raw name from before save slots (normal slot only).
void TryMigrateLegacyTo(std::string_view rawKey, const std::string& normalized) {
    if (IsEternal() || rawKey == normalized || !Store().HasKey(rawKey)) return;
    if (PP::HasKey(normalized)) {
        Store().DeleteKey(rawKey);
        return;
    }
    // A float entry holding NaN has no value to move.
    if (Store().TypeOf(rawKey) == PrefType::Float && std::isnan(Store().GetFloat(rawKey))) return;
    auto text = RawAsText(rawKey);
    if (!text) return;
    // Moved in memory only: a read never commits (it may sit inside another change), and
    // a kill before the next commit leaves the raw entry to move again.
    PP::SetString(normalized, *text);
    Store().DeleteKey(rawKey);
}

std::optional<int> TryMigrateLegacyGlobalInt(std::string_view key, int defaultValue) {
    const LegacyCopies* legacy = FindLegacy(kLegacyGlobalIntKeys, key);
    if (!legacy) return std::nullopt;
    std::optional<int> best;
    for (std::string_view copy : legacy->copies) {
        if (!Store().HasKey(copy)) continue;
        const int v = RawIntOr(copy, defaultValue);
        if (!best || v > *best) best = v;
    }
    if (!best) return std::nullopt;
    Store().SetInt(key, *best);  // committed with the next save; the copies stay meanwhile
    return best;
}

std::optional<float> TryMigrateLegacyGlobalFloat(std::string_view key, float defaultValue) {
    const LegacyCopies* legacy = FindLegacy(kLegacyGlobalFloatKeys, key);
    if (!legacy) return std::nullopt;
    for (std::string_view copy : legacy->copies) {
        if (!Store().HasKey(copy)) continue;
        const float v = RawFloatOr(copy, defaultValue);
        Store().SetFloat(key, v);
        return v;
    }
    return std::nullopt;
}

bool HasLegacyGlobalCopy(std::string_view key) {
    for (const auto* legacy : {FindLegacy(kLegacyGlobalIntKeys, key), FindLegacy(kLegacyGlobalFloatKeys, key)}) {
        if (!legacy) continue;
        for (std::string_view copy : legacy->copies)
            if (Store().HasKey(copy)) return true;
    }
    return false;
}

void AfterGlobalWrite(std::string_view key) {
    TrackGlobalKey(key);
    PP::ClearPendingDeletedKeys({std::string(key)});
    PP::MarkDirtyForCloud();
}

uint64_t adapterResets = 0;

void ResetState() {
    ++adapterResets;
    S().setUp = false;
    S().globalIndexLoaded = false;
    S().globalIndex.clear();
    S().globalIndexStored = false;
}

engine::StartupHook resetHook(engine::StartupPhase::SubsystemRegistration, "PPAdapter.Reset", [] { ResetState(); });
engine::ResetHook engineReset("PPAdapter", [] { ResetState(); });

}  // namespace

// --- key rules ----------------------------------------------------------------

bool PPAdapter::IsGlobalKey(std::string_view rawKey) {
    if (rawKey.empty()) return false;
    return SaveTables::IsDeclaredGlobal(rawKey);
}

std::string PPAdapter::NormalizeKey(std::string_view key) {
    if (key.empty()) key = "save_empty";
    // Letters and digits are Unicode ones; anything else (and any byte that is not valid
    // UTF-8) becomes one '_'.
    std::string cleaned;
    cleaned.reserve(key.size());
    for (size_t pos = 0; pos < key.size();) {
        char32_t cp = 0;
        const size_t len = Utils::UnicodeText::DecodeOne(key, pos, cp);
        if (len == 0) {
            cleaned += '_';
            ++pos;
            continue;
        }
        if (cp == '-' || Utils::UnicodeText::IsLetterOrDigit(cp))
            cleaned.append(key.substr(pos, len));
        else
            cleaned += '_';
        pos += len;
    }

    std::string_view prefix;
    for (std::string_view p : PP::AllowedPrefixes)
        if (cleaned.starts_with(p)) {
            prefix = p;
            break;
        }
    if (prefix.empty()) {
        prefix = "save_";
        cleaned.insert(0, prefix);
    }
    const bool eternal = IsEternal();
    if (eternal) cleaned.insert(prefix.size(), "eternal_");

    // The limit counts UTF-8 bytes.
    if (cleaned.size() <= MaxKeyLength) return cleaned;
    const SaveSlot slot = SaveSlotManager::CurrentSlot();
    std::string seed = std::string(SaveSlotName(slot)) + ":" + std::string(key);
    return std::string(SaveSlotKeyPrefix(slot)) + "hash_" + engine::Sha1Hex(seed);
}

namespace {

// The normalized form of a key, kept per slot: the same keys are read and saved
// on every kill and wave, and normalizing builds a new text each time. The form
// depends only on the key and the slot, so entries never go stale.
struct KeyHash {
    using is_transparent = void;
    size_t operator()(std::string_view key) const { return std::hash<std::string_view>{}(key); }
};

const std::string& NormalizedKey(std::string_view key) {
    // Hashed: a few hundred kept keys made an ordered lookup a dozen text compares.
    static std::unordered_map<std::string, std::string, KeyHash, std::equal_to<>> bySlot[2];
    auto& kept = bySlot[IsEternal() ? 1 : 0];
    if (auto it = kept.find(key); it != kept.end()) return it->second;
    constexpr size_t kMaxKept = 8192;
    if (kept.size() < kMaxKept) return kept.emplace(std::string(key), PPAdapter::NormalizeKey(key)).first->second;
    // Past the bound (keys made from outside input): fresh copies, a few deep
    // for calls that nest.
    static std::string spare[8];
    static size_t next = 0;
    std::string& out = spare[next++ % 8];
    out = PPAdapter::NormalizeKey(key);
    return out;
}

}  // namespace

// --- values -------------------------------------------------------------------

int PPAdapter::GetInt(std::string_view key, int defaultValue) {
    EnsureSetUp();
    if (IsGlobalKey(key)) {
        TrackGlobalKey(key);
        if (!Store().HasKey(key)) return TryMigrateLegacyGlobalInt(key, defaultValue).value_or(defaultValue);
        return RawIntOr(key, defaultValue);
    }
    const std::string& nk = NormalizedKey(key);
    if (!PP::HasKey(nk)) TryMigrateLegacyTo(key, nk);
    return PP::GetInt(nk, defaultValue);
}

float PPAdapter::GetFloat(std::string_view key, float defaultValue) {
    EnsureSetUp();
    if (IsGlobalKey(key)) {
        TrackGlobalKey(key);
        if (!Store().HasKey(key)) return TryMigrateLegacyGlobalFloat(key, defaultValue).value_or(defaultValue);
        return RawFloatOr(key, defaultValue);
    }
    const std::string& nk = NormalizedKey(key);
    if (!PP::HasKey(nk)) TryMigrateLegacyTo(key, nk);
    return PP::GetFloat(nk, defaultValue);
}

std::string PPAdapter::GetString(std::string_view key, std::string_view defaultValue) {
    EnsureSetUp();
    if (IsGlobalKey(key)) {
        TrackGlobalKey(key);
        if (Store().TypeOf(key) != PrefType::String) return std::string(defaultValue);
        return Store().GetString(key);
    }
    const std::string& nk = NormalizedKey(key);
    if (!PP::HasKey(nk)) TryMigrateLegacyTo(key, nk);
    return PP::GetString(nk, defaultValue);
}

void PPAdapter::GetStringInto(std::string_view key, std::string_view defaultValue, std::string& into) {
    EnsureSetUp();
    if (IsGlobalKey(key)) {
        into = GetString(key, defaultValue);
        return;
    }
    const std::string& nk = NormalizedKey(key);
    if (!PP::HasKey(nk)) TryMigrateLegacyTo(key, nk);
    PP::GetStringInto(nk, defaultValue, into);
}

void PPAdapter::SetInt(std::string_view key, int value) {
    EnsureSetUp();
    if (WritesSuppressed()) return;
    if (IsGlobalKey(key)) {
        Store().SetInt(key, value);
        AfterGlobalWrite(key);
        return;
    }
    PP::SetInt(NormalizedKey(key), value);
}

void PPAdapter::SetFloat(std::string_view key, float value) {
    EnsureSetUp();
    if (WritesSuppressed()) return;
    if (IsGlobalKey(key)) {
        Store().SetFloat(key, value);
        AfterGlobalWrite(key);
        return;
    }
    PP::SetFloat(NormalizedKey(key), value);
}

void PPAdapter::SetString(std::string_view key, std::string_view value) {
    EnsureSetUp();
    if (WritesSuppressed()) return;
    if (IsGlobalKey(key)) {
        Store().SetString(key, value);
        AfterGlobalWrite(key);
        return;
    }
    PP::SetString(NormalizedKey(key), value);
}

bool PPAdapter::HasKey(std::string_view key) {
    EnsureSetUp();
    if (IsGlobalKey(key)) return Store().HasKey(key) || HasLegacyGlobalCopy(key);
    if (PP::HasKey(NormalizedKey(key))) return true;
    return !IsEternal() && Store().HasKey(key);
}

void PPAdapter::DeleteKey(std::string_view key) {
    EnsureSetUp();
    if (WritesSuppressed()) return;
    if (IsGlobalKey(key)) {
        if (Store().HasKey(key)) Store().DeleteKey(key);
        UntrackGlobalKey(key);
        PP::TrackExternalDeleteForCloud(key);
        return;
    }
    const std::string& nk = NormalizedKey(key);
    PP::DeleteKey(nk);
    if (!IsEternal() && key != nk && Store().HasKey(key)) Store().DeleteKey(key);
}

void PPAdapter::DeleteAll() {
    EnsureSetUp();
    if (WritesSuppressed()) return;
    PP::DeleteAll();
}

void PPAdapter::Save() {
    EnsureSetUp();
    if (WritesSuppressed()) return;
    if ((PP::IsDirty() || PP::HasPendingDeletedKeys()) && SaveHooks::localWriteHappened) SaveHooks::localWriteHappened();
    PP::Save();
    EnsureGlobalIndexLoaded();
    WriteGlobalIndex();
    Store().FlushSoon();
}

// --- snapshots ----------------------------------------------------------------

void PPAdapter::AppendGlobalKeysToSnapshot(Snapshot& snapshot) {
    EnsureSetUp();
    for (const auto& table : SaveTables::All())
        for (const SaveRow& row : *table.rows) {
            if (row.family || row.scope != SaveScope::Global) continue;
            if (auto text = RawAsText(row.name)) snapshot.insert_or_assign(std::string(row.name), std::move(*text));
        }
    EnsureGlobalIndexLoaded();
    for (const auto& key : S().globalIndex) {
        if (!IsGlobalKey(key)) continue;
        if (auto text = RawAsText(key)) snapshot.insert_or_assign(key, std::move(*text));
    }
}

void PPAdapter::ApplyGlobalKeysFromSnapshot(const Snapshot& snapshot) {
    if (snapshot.empty()) return;
    EnsureSetUp();
    EnsureGlobalIndexLoaded();
    bool wrote = false;
    for (const auto& [key, text] : snapshot) {
        if (!IsGlobalKey(key)) continue;
        std::optional<int> asInt;
        std::optional<float> asFloat;
        if (Contains(kTypedGlobalIntKeys, key)) asInt = engine::text::ParseInt32(text);
        if (Contains(kTypedGlobalFloatKeys, key)) asFloat = engine::text::ParseFloat(text);
        if (asInt)
            Store().SetInt(key, *asInt);
        else if (asFloat)
            Store().SetFloat(key, *asFloat);
        else
            Store().SetString(key, text);
        if (S().globalIndex.insert(key).second) S().globalIndexStored = false;
        wrote = true;
    }
    if (!wrote) return;
    WriteGlobalIndex();
    Store().Flush();
}

void PPAdapter::ResetStatics() { ResetState(); }

uint64_t PPAdapter::GlobalReadStamp() { return engine::PrefStore::ChangeStamp() + adapterResets; }

}  // namespace MyGame
