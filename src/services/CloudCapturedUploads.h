#pragma once
// The uploads captured of a slot as the player switched away from it: sent oldest first,
// by one drain at a time, so the slots reach the cloud in the order they were left.
// Included only by the cloud bridge's own sources and tests.
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <vector>

#include "app/save/SaveSlot.h"

// One deferred upload of one slot.
struct CapturedSnapshotFlush {
    std::string Reason;
    SaveSlot Slot = SaveSlot::Normal;
    std::map<std::string, std::string> Snapshot;
    std::vector<std::string> PendingDeletedKeys;
    uint64_t Sequence = 0;  // which capture a drain finished, should the queue change meanwhile
};

class CloudCapturedUploads {
public:
    // Numbers the capture and keeps it last.
    const CapturedSnapshotFlush& Push(CapturedSnapshotFlush flush) {
        flush.Sequence = nextSequence_++;
        queue_.push_back(std::move(flush));
        return queue_.back();
    }
    bool Empty() const { return queue_.empty(); }
    size_t Count() const { return queue_.size(); }
    const CapturedSnapshotFlush& Front() const { return queue_.front(); }
    // Drops the oldest if it is still the one sent (a resolved conflict may have emptied the
    // queue while the upload ran).
    void PopSent(uint64_t sequence) {
        if (!queue_.empty() && queue_.front().Sequence == sequence) queue_.pop_front();
    }
    void Clear() { queue_.clear(); }

    // One drain at a time: the hold marks it running until it goes out of scope.
    class DrainHold {
    public:
        explicit DrainHold(CloudCapturedUploads& uploads) : uploads_(&uploads) { uploads.draining_ = true; }
        DrainHold(const DrainHold&) = delete;
        DrainHold& operator=(const DrainHold&) = delete;
        ~DrainHold() { uploads_->draining_ = false; }

    private:
        CloudCapturedUploads* uploads_;
    };
    bool Draining() const { return draining_; }

private:
    std::deque<CapturedSnapshotFlush> queue_;
    uint64_t nextSequence_ = 1;
    bool draining_ = false;
};
