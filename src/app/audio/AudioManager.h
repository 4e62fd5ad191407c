#pragma once
// A minimal second audio manager: one effects source and one music source
// with their volumes. Kept across scene loads; the game itself plays through
// the sound hub.
#include <memory>

#include "app/boot/SingletonBehaviour.h"
#include "engine/core/Component.h"
#include "engine/core/Object.h"

namespace engine {
class AudioClip;
class AudioSource;
}  // namespace engine

class AudioManager : public SingletonBehaviour<AudioManager> {
public:

    engine::Ref<engine::AudioSource> effectsSource;
    engine::Ref<engine::AudioSource> musicSource;
    float effectsVolume = 1.0f;
    float musicVolume = 1.0f;

    void PlayEffect(std::shared_ptr<engine::AudioClip> clip);
    void PlayMusic(std::shared_ptr<engine::AudioClip> clip, bool loop);
    void SetEffectsVolume(float v);
    void SetMusicVolume(float v);

    void Awake() override;
    void OnDestroy() override;
    void OnCloned(const engine::CloneMap& map) override;
};
