/*
 * Keeps one instance across scene loads, with a source for effects and another for music. Awake
 * claims the instance and adds the sources that are missing, so the play methods have something to
 * play through once it has run. The volume setters store the value and pass it to the live source.
 */
#include "app/audio/AudioManager.h"

#include "engine/audio/AudioSource.h"
#include "engine/core/GameObject.h"
#include "engine/core/Startup.h"

void AudioManager::OnCloned(const engine::CloneMap& map) {
    effectsSource = map.Map(effectsSource);
    musicSource = map.Map(musicSource);
}

void AudioManager::Awake() {
    if (!ClaimInstance()) return;
    engine::DontDestroyOnLoad(gameObject());
    // Sources already assigned are kept; an added one is told not to play on awake.
    for (auto* source : {&effectsSource, &musicSource}) {
        if (*source) continue;
        auto* s = gameObject()->AddComponent<engine::AudioSource>();
        s->playOnAwake = false;
        *source = s;
    }
    musicSource->channel = engine::AudioChannel::Music;
}

void AudioManager::OnDestroy() {
    ReleaseInstance();
}

void AudioManager::PlayEffect(std::shared_ptr<engine::AudioClip> clip) {
    if (clip && effectsSource) effectsSource->PlayOneShot(std::move(clip), effectsVolume);
}

void AudioManager::PlayMusic(std::shared_ptr<engine::AudioClip> clip, bool loop) {
    engine::AudioSource* s = musicSource.get();
    if (!clip || !s) return;
    s->clip = std::move(clip);
    s->loop = loop;
    s->volume = musicVolume;
    s->Play();
}

void AudioManager::SetEffectsVolume(float v) {
    effectsVolume = v;
    if (effectsSource) effectsSource->volume = v;
}

void AudioManager::SetMusicVolume(float v) {
    musicVolume = v;
    if (musicSource) musicSource->volume = v;
}
