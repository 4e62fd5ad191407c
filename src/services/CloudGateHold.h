#pragma once
// A single-entry gate held by a cloud bridge routine: taken on construction, released on
// every way out of the routine. Included only by the cloud bridge's own sources.
struct CloudGateHold {
    bool* gate;
    explicit CloudGateHold(bool& g) : gate(&g) { g = true; }
    CloudGateHold(const CloudGateHold&) = delete;
    CloudGateHold& operator=(const CloudGateHold&) = delete;
    ~CloudGateHold() { *gate = false; }
};
