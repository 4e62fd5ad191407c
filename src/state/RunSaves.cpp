#include "state/RunSaves.h"

#include <algorithm>
#include <string>

#include "engine/core/Log.h"

namespace RunSaves {

namespace {
int InRange(const char* key, int saved, int lo, int hi) {
    if (saved >= lo && saved <= hi) return saved;
    engine::Log::Warning("[save] " + std::string(key) + " " + std::to_string(saved) + " out of range [" +
                         std::to_string(lo) + ", " + std::to_string(hi) + "]; clamped");
    return std::clamp(saved, lo, hi);
}
}  // namespace

int ValidWorldNumber(int saved) { return InRange("WorldNumber", saved, 1, kMaxWorldNumber); }
int ValidWaveInWorld(int saved) { return InRange("WaveInWorld", saved, 1, kWavesPerWorld); }
// Read often (pacing, rewards): the run's load has said it once, so this one stays quiet.
int SavedWorldNumber() { return std::clamp(WorldNumber.Get(), 1, kMaxWorldNumber); }

}  // namespace RunSaves
