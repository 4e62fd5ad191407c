#pragma once
// The save choice waiting for the player: the two saves it compares (copies taken when it
// arose), the slot they are of, the preview the conflict screen shows, and whether it still
// stands. A failed resolution leaves it standing; a finished upload or a wiped cloud settles
// it. Included only by the cloud bridge's own sources and tests.
#include <map>
#include <optional>
#include <string>

#include "app/save/CloudSaveAccountRecords.h"
#include "app/save/SaveSlot.h"

class CloudPendingConflict {
public:
    using Snapshot = std::map<std::string, std::string>;

    // Taken by value: the caller may hand in this conflict's own saves.
    void Raise(Snapshot local, Snapshot remote, SaveSlot slot, CloudSaveAccountPreview preview) {
        local_ = std::move(local);
        remote_ = std::move(remote);
        slot_ = slot;
        preview_ = std::move(preview);
        standing_ = true;
    }
    void Clear() {
        preview_.reset();
        local_.clear();
        remote_.clear();
        slot_.reset();
        standing_ = false;
    }
    // A choice can be made: the two saves are held.
    bool Held() const { return preview_.has_value(); }
    // The player is asked: held and standing.
    bool Standing() const { return standing_ && preview_.has_value(); }
    std::optional<CloudSaveAccountPreview> ShownPreview() const { return standing_ ? preview_ : std::nullopt; }
    std::optional<SaveSlot> Slot() const { return slot_; }
    const Snapshot& Local() const { return local_; }
    const Snapshot& Remote() const { return remote_; }
    void KeepStanding() { standing_ = true; }
    void Settle() { standing_ = false; }

private:
    std::optional<CloudSaveAccountPreview> preview_;
    Snapshot local_, remote_;
    std::optional<SaveSlot> slot_;
    bool standing_ = false;
};
