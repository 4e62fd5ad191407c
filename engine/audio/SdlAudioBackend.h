#pragma once
// The SDL2 audio backend: mixes the voices into the default output device
// on SDL's audio thread. Open() fails (and says why) when there is no device;
// the game then keeps the silent backend.
#include <memory>
#include <string>

#include "engine/audio/AudioBackend.h"

namespace engine {

class SdlAudioBackend final : public IAudioBackend {
public:
    // Needs SDL's audio subsystem initialised. nullptr (with the reason in
    // *error) when no device opens.
    static std::unique_ptr<SdlAudioBackend> Open(std::string* error = nullptr);
    ~SdlAudioBackend() override;

    void Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
               float startSeconds) override;
    void Update(int voice, const VoiceParams& params) override;
    void Stop(int voice) override;

    int sampleRate() const;

    struct Impl;

private:
    explicit SdlAudioBackend(std::unique_ptr<Impl> impl);
    std::unique_ptr<Impl> impl_;
};

}  // namespace engine
