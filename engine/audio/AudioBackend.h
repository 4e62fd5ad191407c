#pragma once
// Where voices go. The audio system decides what plays and how loud; a
// backend only makes (or records) the sound. Headless runs and machines with
// no sound device use the silent one, which keeps nothing, so a long run stays
// flat; tests that read what was played install the recording one; the window
// installs the SDL2 one.
#include <memory>
#include <string>
#include <vector>

#include "engine/audio/AudioClip.h"

namespace engine {

struct VoiceParams {
    float gain = 1;   // everything multiplied in: source, one-shot scale, channel, listener, mute
    float pitch = 1;
    float pan = 0;    // -1 left .. 1 right
    bool loop = false;
    bool paused = false;
    bool operator==(const VoiceParams&) const = default;
};

class IAudioBackend {
public:
    virtual ~IAudioBackend() = default;
    // startSeconds: where in the clip to begin.
    virtual void Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                       float startSeconds) = 0;
    // Called only when something changed.
    virtual void Update(int voice, const VoiceParams& params) = 0;
    virtual void Stop(int voice) = 0;
};

// Plays nothing and keeps nothing.
class SilentAudioBackend final : public IAudioBackend {
public:
    void Start(int, std::shared_ptr<const AudioClip>, const VoiceParams&, float) override {}
    void Update(int, const VoiceParams&) override {}
    void Stop(int) override {}
};

// Plays nothing and writes down what it was asked to do (tests). The log keeps
// the latest kMaxEntries; older entries are dropped in blocks.
class RecordingAudioBackend final : public IAudioBackend {
public:
    static constexpr size_t kMaxEntries = 8192;
    enum class Kind { Play, Stop, Pause, Resume, Volume, Params };
    struct Entry {
        Kind kind;
        int voice;
        std::string clip;
        VoiceParams params;
        float startSeconds = 0;
    };

    void Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
               float startSeconds) override;
    void Update(int voice, const VoiceParams& params) override;
    void Stop(int voice) override;

    const std::vector<Entry>& entries() const { return entries_; }
    void Clear() { entries_.clear(); }
    int Count(Kind kind) const;
    int Count(Kind kind, const std::string& clip) const;
    // Voices started and not yet stopped.
    int LiveVoices() const { return static_cast<int>(live_.size()); }
    // The latest parameters of a live voice (nullptr when not live).
    const VoiceParams* Params(int voice) const;
    const Entry* Last(Kind kind) const;

private:
    void Add(Entry entry);
    struct Live {
        int voice;
        std::string clip;
        VoiceParams params;
    };
    std::vector<Entry> entries_;
    std::vector<Live> live_;
};

}  // namespace engine
