/*
 * Turns the calls on a source into AudioVoices calls keyed by the source's own address. The one
 * piece of playback state kept here is paused_, which is written before Refresh so that the
 * refresh runs with the new value.
 */
#include "engine/audio/AudioSource.h"

#include <set>

#include "engine/core/Log.h"

namespace engine {
namespace {
bool Playable(const AudioSource& s) {
    if (s.isActiveAndEnabled()) return true;
    static std::set<std::string> warned;
    // Warns once per object name, so a source triggered every frame does not flood the log.
    if (warned.insert(s.gameObject() ? s.gameObject()->name() : std::string()).second)
        Log::Warning("AudioSource: cannot play a disabled source on " +
                     (s.gameObject() ? s.gameObject()->name() : std::string("?")));
    return false;
}
}  // namespace

// A copy (Instantiate) plays nothing yet; it starts when it is enabled.
AudioSource::AudioSource(const AudioSource& o)
    : Cloneable<AudioSource, Component>(o),
      clip(o.clip),
      volume(o.volume),
      pitch(o.pitch),
      panStereo(o.panStereo),
      loop(o.loop),
      playOnAwake(o.playOnAwake),
      mute(o.mute),
      priority(o.priority),
      ignoreListenerPause(o.ignoreListenerPause),
      ignoreListenerVolume(o.ignoreListenerVolume),
      channel(o.channel) {}

// Voices are keyed by this pointer, so none may outlive the source.
AudioSource::~AudioSource() { AudioVoices::StopAll(this, false); }

void AudioSource::Play() {
    AudioVoices::StopAll(this, true);
    paused_ = false;
    AudioVoices::Refresh(this);
    // The old main clip is already stopped by now, so a missing clip or a disabled source leaves
    // it silent.
    if (clip && Playable(*this)) AudioVoices::Start(this, clip, 1.0f, true);
}

void AudioSource::Stop() {
    AudioVoices::StopAll(this, false);
    paused_ = false;
}

void AudioSource::Pause() {
    paused_ = true;
    AudioVoices::Refresh(this);
}

void AudioSource::UnPause() {
    paused_ = false;
    AudioVoices::Refresh(this);
}

void AudioSource::PlayOneShot(std::shared_ptr<AudioClip> c, float volumeScale) {
    if (!c || !Playable(*this)) return;
    AudioVoices::Start(this, std::move(c), volumeScale, false);
}

bool AudioSource::isPlaying() const { return !paused_ && AudioVoices::Any(this); }

float AudioSource::time() const { return AudioVoices::MainTime(this); }

// Runs at every enable, not just the first.
void AudioSource::OnEnable() {
    if (playOnAwake && clip) Play();
}

void AudioSource::OnDisable() { Stop(); }

}  // namespace engine
