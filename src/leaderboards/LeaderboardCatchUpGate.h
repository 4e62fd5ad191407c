#pragma once
// Holds a single-entry flag for one routine and lets it go however the routine ends: a
// refresh started anew stops the one before it part-way, destroying its frame, and a flag
// left set would keep every later refresh waiting for a catch-up that never ends.
class CatchUpGate {
public:
    explicit CatchUpGate(bool& flag) : flag_(flag) {}
    CatchUpGate(const CatchUpGate&) = delete;
    CatchUpGate& operator=(const CatchUpGate&) = delete;
    ~CatchUpGate() {
        if (held_) flag_ = false;
    }
    void Hold() {
        flag_ = true;
        held_ = true;
    }

private:
    bool& flag_;
    bool held_ = false;
};
