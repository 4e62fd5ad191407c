#pragma once
// A sound source on an object: one main clip with Play/Pause/Stop, plus any
// number of fire-and-forget one-shots. Disabling or destroying it stops
// everything it plays; enabling it plays its clip when playOnAwake is set.
//
//   auto* src = go->AddComponent<engine::AudioSource>();
//   src->playOnAwake = false;
//   src->PlayOneShot(engine::AudioClips::Get("coin"), 0.6f);
#include <memory>

#include "engine/audio/Audio.h"
#include "engine/core/GameObject.h"

namespace engine {

class AudioSource : public Behaviour<AudioSource> {
public:
    std::shared_ptr<AudioClip> clip;
    float volume = 1.0f;
    float pitch = 1.0f;
    float panStereo = 0.0f;
    bool loop = false;
    bool playOnAwake = true;
    bool mute = false;
    int priority = 128;  // 0 most important .. 256 least
    bool ignoreListenerPause = false;
    bool ignoreListenerVolume = false;
    AudioChannel channel = AudioChannel::Effects;

    AudioSource() = default;
    AudioSource(const AudioSource& other);
    ~AudioSource() override;

    // Restarts the main clip from the beginning.
    void Play();
    void Stop();  // the main clip and every one-shot
    void Pause();
    void UnPause();
    void PlayOneShot(std::shared_ptr<AudioClip> clip, float volumeScale = 1.0f);

    // The main clip or a one-shot is sounding (a paused source is not playing).
    bool isPlaying() const;
    // Seconds into the main clip.
    float time() const;

    void OnEnable() override;
    void OnDisable() override;

private:
    friend class AudioSourceAccess;
    bool paused_ = false;
};

}  // namespace engine
