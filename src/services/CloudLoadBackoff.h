#pragma once
// Cloud loads that failed in a row, and when the resume hook may try again: 30 s after the
// first failure, doubling to at most 30 minutes. A load that reads the cloud ends the wait.
// Included only by the cloud bridge's own sources and tests.
#include <algorithm>
#include <cmath>

class CloudLoadBackoff {
public:
    static constexpr double kFirstRetrySeconds = 30;
    static constexpr double kLongestRetrySeconds = 1800;

    // `now` in real seconds since start.
    void NoteFailed(double now) {
        ++failed_;
        retryAt_ = now + std::min(kLongestRetrySeconds, kFirstRetrySeconds * std::pow(2.0, std::min(failed_ - 1, 16)));
    }
    void NoteRead() { failed_ = 0; }
    int Failed() const { return failed_; }
    bool Waiting(double now) const { return failed_ > 0 && now < retryAt_; }

private:
    int failed_ = 0;
    double retryAt_ = 0;
};
