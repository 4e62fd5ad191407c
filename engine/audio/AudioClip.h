#pragma once
// Sound clips: float samples in memory. Until real sounds exist the game uses
// synthesised ones: layers of tones (sine, square, triangle, saw) or noise,
// each with a pitch sweep and a short attack and release.
//
//   engine::AudioClips::RegisterGenerated("coin", {
//       {engine::Waveform::Square, 988, 988, 0.00f, 0.06f, 0.3f},
//       {engine::Waveform::Square, 1319, 1319, 0.06f, 0.18f, 0.3f}});
//
// Built-in names: "click", "hit", "crit", "coin", "whoosh", "explosion",
// "levelup", "error", "music" (a gentle loop). They are synthesised the
// first time they are asked for.
#include <atomic>
#include <memory>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

namespace engine {

enum class Waveform { Sine, Square, Triangle, Saw, Noise };

struct ToneLayer {
    Waveform wave = Waveform::Sine;
    float startFrequency = 440;  // Hz
    float endFrequency = 440;    // swept exponentially over the layer
    float start = 0;             // seconds into the clip
    float duration = 0.2f;
    float volume = 0.5f;
    float attack = 0.005f;
    float release = 0.05f;
};

class AudioClip {
public:
    // Interleaved samples in [-1, 1].
    static std::shared_ptr<AudioClip> Create(std::string name, std::vector<float> samples, int frequency = 44100,
                                             int channels = 1);
    // The samples are made the first time something reads them (a device that
    // plays the clip); its length is known at once.
    static std::shared_ptr<AudioClip> Synthesize(std::string name, const std::vector<ToneLayer>& layers,
                                                 int frequency = 22050);

    const std::string& name() const { return name_; }
    int frequency() const { return frequency_; }
    int channels() const { return channels_; }
    // Sample frames (one value per channel each).
    int frames() const { return frames_; }
    float length() const { return frequency_ > 0 ? static_cast<float>(frames()) / frequency_ : 0.0f; }
    // Safe to call from the audio thread.
    const std::vector<float>& samples() const;
    // True once the samples exist (at once for a clip made from samples); safe from any thread.
    bool synthesised() const { return made_flag_.load(std::memory_order_acquire); }

private:
    std::string name_;
    int frequency_ = 44100;
    int channels_ = 1;
    int frames_ = 0;
    mutable std::vector<float> samples_;
    mutable std::vector<ToneLayer> recipe_;
    mutable std::once_flag made_;
    mutable std::atomic<bool> made_flag_{false};
};

class AudioClips {
public:
    static void RegisterGenerated(std::string name, std::vector<ToneLayer> layers);
    static void Register(std::string name, std::shared_ptr<AudioClip> clip);
    static bool Has(std::string_view name);
    // nullptr for an unknown name.
    static std::shared_ptr<AudioClip> Get(std::string_view name);
    static std::vector<std::string> Names();
    static void Reset();
};

}  // namespace engine
