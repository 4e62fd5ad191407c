#pragma once
// The audio system: the global listener (volume, pause), the two volume
// channels with fades, and the backend the voices go to.
//
// Voices advance on real time, scaled by their pitch, and a clip that is not
// looping ends on its own. A source's loudness is
//   source volume x one-shot scale x channel volume x listener volume
// (listener volume left out for sources that ignore it), and 0 when muted.
// While the listener is paused every voice pauses except those of sources
// that ignore the listener pause; sounds started meanwhile wait paused too.
// At most kMaxVoices play at once; a new sound takes the place of the least
// important one (highest priority number) when that is no more important
// than itself, and is dropped otherwise.
#include <functional>
#include <memory>

#include "engine/audio/AudioBackend.h"

namespace engine {

enum class AudioChannel { Effects, Music };

class AudioListener {
public:
    static float volume();
    static void SetVolume(float volume);  // clamped to [0, 1]
    static bool pause();
    static void SetPause(bool paused);
};

class AudioChannels {
public:
    static float Volume(AudioChannel channel);
    // Sets at once, ending any fade of the channel.
    static void SetVolume(AudioChannel channel, float volume);
    // Moves linearly to the target over real seconds; onDone runs when it gets there.
    static void FadeTo(AudioChannel channel, float target, float seconds, std::function<void()> onDone = nullptr);
    static bool IsFading(AudioChannel channel);
};

class Audio {
public:
    static constexpr int kMaxVoices = 32;

    // Takes over the backend (playing voices move to it at their current
    // positions); nullptr puts a fresh silent one back.
    static void SetBackend(std::unique_ptr<IAudioBackend> backend);
    static IAudioBackend& Backend();
    // Installs a recording backend unless one is in use, and returns it (tests).
    static RecordingAudioBackend* Record();
    // The backend when it is the recording one, else nullptr.
    static RecordingAudioBackend* Recording();
    static int PlayingVoices();

    // Advances voices and fades by real seconds (the frame hook calls it).
    static void Update(float unscaledDelta);
    // Stops everything and restores defaults, with a fresh silent backend.
    static void Reset();
};

}  // namespace engine

namespace engine {

class AudioSource;

// The voice table behind AudioSource (not for game code).
class AudioVoices {
public:
    // 0 when dropped for want of a free voice.
    static int Start(AudioSource* source, std::shared_ptr<AudioClip> clip, float volumeScale, bool main);
    static void StopAll(const AudioSource* source, bool mainOnly);
    // Pushes changed settings of the source's voices to the backend now.
    static void Refresh(const AudioSource* source);
    static bool Any(const AudioSource* source);
    static float MainTime(const AudioSource* source);
};

}  // namespace engine
