/*
 * Judges which save wins without sending anything to the cloud itself. Saves arrive as key-to-text
 * maps and are compared by item count, content hash, numbers, set members or a progress score. The
 * loader asks FindCloudSnapshotMismatch first, because the later comparisons only mean something
 * for a whole cloud save, and lets PreserveCriticalLocalProgressBeforeApply alter the snapshot
 * just before it is applied. What must outlast a run, the synced pair and the reset tokens, is set
 * key by key and then committed once. For a reset, the pending tokens are cleared last, after the
 * markers are stored.
 */
#include "services/CloudLoadDecisions.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <set>

#include <fmt/format.h>
#include <nlohmann/json.hpp>

#include "app/data/TextTrim.h"
#include "app/save/CloudSaveKeys.h"
#include "app/save/PP.h"
#include "app/save/PatchResetBootstrap.h"
#include "engine/core/Log.h"
#include "engine/data/BigDouble.h"
#include "engine/data/DateTime.h"
#include "services/CloudSaveFormat.h"
#include "services/CloudSaveSummaries.h"

namespace {

using Snapshot = CloudLoadDecisions::Snapshot;
using MyGame::text::IsBlank;

// How far the cloud's snapshot stamp may lie ahead of the device's and still pass as the device's
// own interrupted write. Four minutes ahead passes, exactly five passes too, six does not.
constexpr int64_t kFiveMinutesTicks = 5 * engine::TimeSpan::TicksPerMinute;

// The view points into the map's own string, so it dies when that entry is overwritten or erased.
// A key with a blank value is still found, which is why callers test for a missing and for a blank
// value separately.
std::optional<std::string_view> Find(const Snapshot& snapshot, std::string_view key) {
    auto it = snapshot.find(std::string(key));
    if (it == snapshot.end()) return std::nullopt;
    return std::string_view(it->second);
}

CloudSaveSummaries::SaveProgressInfo ProgressOf(const Snapshot& snapshot) {
    return CloudSaveSummaries::BuildProgressInfo(snapshot, CloudSaveSummaries::CountUserSaveKeys(snapshot) > 0);
}

}  // namespace

namespace CloudLoadDecisions {

using namespace CloudSaveFormat;
using namespace CloudSaveSummaries;

std::string FindCloudSnapshotMismatch(const Snapshot& remote) {
    const auto manifestText = Find(remote, CloudSaveKeys::Manifest);
    if (!manifestText || IsBlank(*manifestText)) {
        // Without a manifest nothing proves the cloud save whole. It still passes when one side
        // has no user keys: an empty cloud has nothing to apply, and an empty device has nothing
        // to lose.
        if (CountUserSaveKeys(remote) == 0 || CountUserSaveKeys(BuildLocalPreviewSnapshot()) == 0) return {};
        return "the cloud save has no manifest and this device has its own save";
    }
    const auto manifest = CloudSaveManifest::Parse(*manifestText);
    if (!manifest) return "the cloud manifest could not be read";
    // The manifest describes the last write, which covered one slot (and the shared keys):
    // the items of that scope must be exactly the ones it lists.
    const auto owners = CloudKnownState::ParseKeyMap(remote, true);
    // The whole snapshot comes first, then each slot. The order matters: pass 0 skips the owner
    // test and supplies the count for the final message.
    const std::optional<SaveSlot> scopes[] = {std::nullopt, SaveSlot::Normal, SaveSlot::Eternal};
    int allCount = 0;
    for (size_t i = 0; i < std::size(scopes); ++i) {
        Payload items;
        for (const auto& [key, value] : remote) {
            if (IsCloudSavePayloadMetadataKey(key)) continue;
            // The reset markers travel with every write, whichever slot it covered.
            if (i > 0 && key != PatchResetBootstrap::CloudResetReleaseTokenKey.name &&
                key != PatchResetBootstrap::CloudResetInternalTokenKey.name) {
                // Scope is decided by the key the item belongs to, not by the name it has in the
                // cloud. An item absent from the key map stands for itself.
                auto owner = owners.find(key);
                if (!CloudKnownState::OwnsKeyInScope(owner == owners.end() ? key : owner->second, scopes[i])) continue;
            }
            items.emplace(key, value);
        }
        const int count = CountUserPayloadKeys(items);
        if (i == 0) allCount = count;
        // Count and hash must both fit within the same pass. With 40 items listed and one value
        // altered, the count fits but the hash does not, so the next scope is tried.
        if (count == manifest->keyCount && BuildPayloadContentHash(items) == manifest->contentHash) return {};
    }
    return fmt::format("{} cloud items do not match the manifest's {} items and content hash", allCount, manifest->keyCount);
}

// Only a pair with both halves empty counts as no record. A lock with an empty hash is a real
// record: the loader stores one after it kept critical device values that the cloud does not have
// yet.
std::optional<SyncedState> LoadSyncedState() {
    SyncedState state{CloudSaveKeys::SyncedManifestLock.Get(), CloudSaveKeys::SyncedContentHash.Get()};
    if (state.manifestLock.empty() && state.contentHash.empty()) return std::nullopt;
    return state;
}

void StoreSyncedState(const SyncedState& state) {
    CloudSaveKeys::SyncedManifestLock.Set(state.manifestLock);
    CloudSaveKeys::SyncedContentHash.Set(state.contentHash);
    MyGame::CommitStore();
}

namespace {

// None means "not a number", which is not the same as zero: FindLoweredDeviceProgress then goes on
// to try the text as a list.
std::optional<double> NumberOf(std::string_view text) {
    const std::string_view trimmed = MyGame::text::Trim(text);
    if (trimmed.empty()) return std::nullopt;
    const auto big = engine::BigDouble::Parse(trimmed);
    if (!big) return std::nullopt;
    const double value = big->ToDouble();
    if (!std::isfinite(value)) return std::nullopt;
    return value;
}

// A JSON list of plain values (a set of claimed ids, names, ...): its members as texts.
std::optional<std::set<std::string>> ListMembers(std::string_view text) {
    const std::string_view trimmed = MyGame::text::Trim(text);
    if (trimmed.empty() || trimmed.front() != '[') return std::nullopt;
    // Exceptions are switched off in this call, so malformed text comes back as a discarded value,
    // which the array test below turns away.
    const auto list = nlohmann::json::parse(trimmed, nullptr, false);
    if (!list.is_array()) return std::nullopt;
    std::set<std::string> members;
    for (const auto& member : list) {
        // One nested object or array makes the whole text no plain set, and it is then not
        // compared member by member.
        if (member.is_structured()) return std::nullopt;
        // The dumped form keeps the type apart, so the number 1 and the string "1" are different
        // members. Duplicates collapse: [3,3,5] becomes two members.
        members.insert(member.dump());
    }
    return members;
}

}  // namespace

std::vector<std::string> FindLoweredDeviceProgress(const Snapshot& device, const Snapshot& remoteSnapshot) {
    // The same two steps ApplyAndMark runs before it writes, so the comparison sees the keys and
    // values the device would really receive.
    const Snapshot remote = StripCloudSaveLocalMetadata(ReadBackMappedKeys(remoteSnapshot));
    std::vector<std::string> lowered;
    for (const auto& [key, localValue] : device) {
        // Critical keys keep their higher device value on apply (PreserveCriticalLocalProgressBeforeApply).
        if (IsBlank(localValue) || IsCloudSavePayloadMetadataKey(key) || key.starts_with("settings_") || IsCriticalProgressKey(key) ||
            key == PatchResetBootstrap::CloudResetReleaseTokenKey.name ||
            key == PatchResetBootstrap::CloudResetInternalTokenKey.name)
            continue;
        const auto found = Find(remote, key);
        const auto localNumber = NumberOf(localValue);
        if (!found || IsBlank(*found)) {
            // Gone from the cloud: a count, a balance or a claim mark of this device would be lost.
            const bool holdsSomething =
                localNumber ? *localNumber > 0 : ListMembers(localValue).value_or(std::set<std::string>{}).size() > 0;
            // A missing "25" or "[3]" is a loss. A missing "0" or "[]" is not, and neither is
            // plain text that is no number and no list.
            if (holdsSomething) lowered.push_back(key);
            continue;
        }
        if (*found == localValue) continue;
        if (const auto remoteNumber = NumberOf(*found); localNumber && remoteNumber) {
            // Numbers are compared by value: a device 150 against a cloud 90 is reported, 90
            // against 150 is not. Equal values written differently are no loss either.
            if (*remoteNumber < *localNumber) lowered.push_back(key);
            continue;
        }
        if (const auto localMembers = ListMembers(localValue)) {
            const auto cloudMembers = ListMembers(*found);
            if (!cloudMembers) continue;
            // Membership decides, not size: [1,2,3] against [1,3,4] is reported because 2 would
            // vanish. The first missing member ends the loop, so a key is listed once.
            for (const std::string& member : *localMembers)
                if (!cloudMembers->count(member)) {
                    lowered.push_back(key);
                    break;
                }
        }
    }
    return lowered;
}


int64_t SumJsonIntField(std::string_view json, std::string_view fieldName) {
    if (json.empty()) return 0;
    // The quotes belong to the search text, so "level" does not match inside "starLevel". The text
    // is scanned, not parsed, which finds members at any depth: {"level":3,"pet":{"level":4}}
    // gives 7.
    const std::string needle = "\"" + std::string(fieldName) + "\"";
    int64_t sum = 0;
    for (size_t at = json.find(needle); at != std::string_view::npos; at = json.find(needle, at + 1)) {
        size_t i = at + needle.size();
        auto space = [&] {
            while (i < json.size() && (json[i] == ' ' || json[i] == '\t' || json[i] == '\n' || json[i] == '\r')) ++i;
        };
        space();
        // A quoted match without a colon after it is a string value, not a member name.
        if (i >= json.size() || json[i] != ':') continue;
        ++i;
        space();
        const size_t start = i;
        if (i < json.size() && json[i] == '-') ++i;
        const size_t digits = i;
        while (i < json.size() && json[i] >= '0' && json[i] <= '9') ++i;
        // Quoted numbers, null and true have no digit at this place and add nothing. Of 5.9 only
        // the 5 is read.
        if (i == digits) continue;
        int64_t value = 0;
        auto [end, ec] = std::from_chars(json.data() + start, json.data() + i, value);
        // Negative values and values too large for 64 bits are left out. So is an addend that
        // would overflow the sum, which then keeps what it had.
        if (ec == std::errc() && value > 0 && sum <= INT64_MAX - value) sum += value;
    }
    return sum;
}

std::optional<int64_t> GetCriticalProgressScore(std::string_view key, std::string_view value) {
    if (IsBlank(value)) return std::nullopt;
    if (GetCanonicalProgressKey(key).starts_with("current")) {
        std::string_view text = MyGame::text::Trim(value);
        // std::from_chars does not accept a leading plus sign, so "+12" must lose it first.
        if (!text.empty() && text.front() == '+') text.remove_prefix(1);
        int64_t parsed = 0;
        auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), parsed);
        // The whole text has to be one integer: "12.5" and "12 x" give none. Zero and negative
        // numbers are valid scores here, unlike in the level formula below.
        if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
        return parsed;
    }
    const int64_t l = SumJsonIntField(value, "level"), c = SumJsonIntField(value, "cLvl"),
                  s = SumJsonIntField(value, "starLevel"), b = SumJsonIntField(value, "bondLevel"),
                  p = SumJsonIntField(value, "progress");
    // Level 3, cLvl 2, starLevel 4, bondLevel 1 and progress 50 give 5000000 + 400000 + 10000 + 50
    // = 5410050. A text with none of these members sums to 0 and counts as unscored.
    const int64_t score = (l + c) * 1000000 + s * 100000 + b * 10000 + p;
    if (score <= 0) return std::nullopt;
    return score;
}

bool ShouldPreserveCriticalLocalValue(std::string_view key, std::string_view localValue,
                                                        std::optional<std::string_view> remoteValue) {
    if (IsBlank(localValue)) return false;
    // A value the cloud lacks is kept even when it cannot be scored. When both sides have one, the
    // device wins only with a strictly higher score, and an unscored side leaves the cloud value
    // in place.
    if (!remoteValue || IsBlank(*remoteValue)) return true;
    if (localValue == *remoteValue) return false;
    const auto local = GetCriticalProgressScore(key, localValue);
    const auto remote = GetCriticalProgressScore(key, *remoteValue);
    return local && remote && *local > *remote;
}

bool PreserveCriticalLocalProgressBeforeApply(Snapshot& remote) {
    const Snapshot device = BuildLocalPreviewSnapshot();
    if (device.empty()) return false;
    bool kept = false;
    for (const auto& [key, value] : device) {
        if (!IsCriticalProgressKey(key) || IsBlank(value)) continue;
        // The view from Find is used up inside this call. The assignment below overwrites the
        // string it points to, so it must not be held any longer.
        if (!ShouldPreserveCriticalLocalValue(key, value, Find(remote, key))) continue;
        remote[key] = value;
        engine::Log::Warning("[cloudsave] Preserved local critical progress key '" + key + "' during cloud apply.");
        kept = true;
    }
    return kept;
}

bool ShouldKeepLocalAndRepairInterruptedOwnCloudWrite(const CloudKnownState& known, const Snapshot& local,
                                                      const Snapshot& remote, std::optional<int64_t> localTicks,
                                                      std::optional<int64_t> remoteSnapshotTicks,
                                                      std::optional<int64_t> remoteCompleteTicks) {
    // Each test can only rule the device out. A missing cloud stamp rules out nothing, but without
    // a device stamp or this device's own manifest the answer is no.
    if (!localTicks) return false;
    if (remoteCompleteTicks && *remoteCompleteTicks >= *localTicks) return false;
    if (!known.Manifest() || known.Manifest()->deviceId != GetOrCreateCloudSaveDeviceId()) return false;
    if (remoteSnapshotTicks && *remoteSnapshotTicks > *localTicks && *remoteSnapshotTicks - *localTicks > kFiveMinutesTicks)
        return false;
    // A tie keeps the device: after a write that was cut short, both sides may well hold the same
    // progress.
    return ProgressOf(local).ProgressScore() >= ProgressOf(remote).ProgressScore();
}

// A token's position is its age, which PatchReset compares through ReleaseIndex. The list is built
// at the first call and holds views, so the token texts must live as long as the program.
const std::vector<std::string_view>& ReleaseResetTokensInOrder() {
    // Append a new release's token at the end, never in between.
    static const std::vector<std::string_view> tokens = {PatchResetBootstrap::ReleaseResetToken};
    return tokens;
}

bool HasText(std::string_view value) { return !IsBlank(value); }

namespace {

// The pending token goes first. Once it is cleared the stored marker takes its place, so later
// connects still check that the cloud carries that marker.
std::string TargetToken(const PatchResetBootstrap::TextKey& pending, const PatchResetBootstrap::TextKey& marker) {
    std::string token = pending.Get();
    if (HasText(token)) return token;
    return marker.Get();
}

void StoreOptionalLocalPrefString(const PatchResetBootstrap::TextKey& key, std::string_view value) {
    if (!HasText(value))
        key.Delete();
    else
        key.Set(std::string(value));
}

// Deletes the pending token only if it is still the one just applied. A different token stored
// while the cloud calls were running stays pending.
void ClearPendingKey(const PatchResetBootstrap::TextKey& key, std::string_view applied) {
    if (HasText(applied) && key.Has() && key.Get() == applied) key.Delete();
}

}  // namespace

std::optional<size_t> ReleaseIndex(std::string_view token) {
    const auto& order = ReleaseResetTokensInOrder();
    auto it = std::find(order.begin(), order.end(), token);
    if (it == order.end()) return std::nullopt;
    return static_cast<size_t>(it - order.begin());
}

// Both outputs are overwritten even when the answer is false. One token is enough for a target;
// the other may be blank.
bool TryGetPatchCloudResetTarget(std::string& releaseToken, std::string& internalToken) {
    releaseToken = TargetToken(PatchResetBootstrap::PendingCloudReleaseResetTokenKey, PatchResetBootstrap::CloudResetReleaseTokenKey);
    internalToken =
        TargetToken(PatchResetBootstrap::PendingCloudInternalResetTokenKey, PatchResetBootstrap::CloudResetInternalTokenKey);
    return HasText(releaseToken) || HasText(internalToken);
}

// A blank token demands nothing and is satisfied even without a snapshot. Otherwise the cloud's
// marker must be exactly equal, with no trimming.
bool IsPatchResetTokenSatisfied(const Snapshot* remote, std::string_view markerKey, std::string_view token) {
    if (!HasText(token)) return true;
    if (!remote) return false;
    const auto marker = Find(*remote, markerKey);
    return marker && *marker == token;
}

// The device's token wins. Without one the cloud's marker is taken over, so that storing the
// markers afterwards does not delete what the cloud already recorded.
std::string ResolvePatchResetMarker(const Snapshot* remote, std::string_view markerKey,
                                                      std::string_view token) {
    if (HasText(token)) return std::string(token);
    if (remote)
        if (const auto marker = Find(*remote, markerKey)) return std::string(*marker);
    return {};
}

// A blank token deletes its marker instead of storing a blank one.
void StoreLocalPatchResetMarkers(std::string_view releaseToken, std::string_view internalToken) {
    StoreOptionalLocalPrefString(PatchResetBootstrap::CloudResetReleaseTokenKey, releaseToken);
    StoreOptionalLocalPrefString(PatchResetBootstrap::CloudResetInternalTokenKey, internalToken);
    MyGame::CommitStore();
}

// Belongs after the cloud is known to carry the markers, since the pending tokens record a reset
// that is not finished.
void ClearPendingPatchCloudReset(std::string_view releaseToken, std::string_view internalToken) {
    ClearPendingKey(PatchResetBootstrap::PendingCloudReleaseResetTokenKey, releaseToken);
    ClearPendingKey(PatchResetBootstrap::PendingCloudInternalResetTokenKey, internalToken);
    MyGame::CommitStore();
}

}  // namespace CloudLoadDecisions
