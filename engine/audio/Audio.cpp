/*
 * Keeps a table of playing voices and two channel volumes, and turns them into calls on the
 * current backend. Starting a sound adds a table entry; each Update then advances the channel
 * fades, recomputes every living voice's parameters, sends those that differ from the last ones
 * sent, and moves playback positions on. The backend is never asked whether a sound has finished:
 * the table decides that from position and clip length. All of it shares one state object, which
 * the frame hook advances and the reset hook restores.
 */
#include "engine/audio/Audio.h"

#include <algorithm>
#include <cmath>

#include "engine/audio/AudioSource.h"
#include "engine/core/Engine.h"
#include "engine/core/Time.h"
#include "engine/math/Mathf.h"

namespace engine {
namespace {

// One playing sound. The token tells whether the source still exists, and has to be checked before
// the raw pointer is followed. "sent" holds the parameters the backend last received, and
// "position" is in clip seconds, not elapsed real time.
struct Voice {
    int id = 0;
    AudioSource* source = nullptr;
    std::shared_ptr<LifeToken> token;
    std::shared_ptr<AudioClip> clip;
    float scale = 1;
    bool main = false;
    double position = 0;
    VoiceParams sent;
};

struct Fade {
    bool active = false;
    float from = 1, to = 1, duration = 0, elapsed = 0;
    std::function<void()> done;
};

struct State {
    std::unique_ptr<IAudioBackend> backend = std::make_unique<SilentAudioBackend>();
    std::vector<Voice> voices;
    int nextId = 1;
    float listenerVolume = 1;
    bool listenerPause = false;
    float channel[2] = {1, 1};
    Fade fades[2];
};

// Built on first use, so it is ready even if another file's static initialiser calls in early.
State& S() {
    static State s;
    return s;
}

int Index(AudioChannel c) { return c == AudioChannel::Music ? 1 : 0; }

bool SourceAlive(const Voice& v) { return v.token && v.token->alive; }

// Declared ahead because the definition needs AudioSourceAccess, which sits in the engine
// namespace, outside this unnamed one.
bool SourcePaused(const AudioSource& s);

// Follows v.source, so the voice's source must be alive. For example, volume 0.5, one-shot scale
// 0.8, channel 0.5 and listener 1 give a gain of 0.2. Looping is limited to main voices, so a
// one-shot from a looping source still ends.
VoiceParams Compute(const Voice& v) {
    const AudioSource& s = *v.source;
    auto& st = S();
    VoiceParams p;
    float listener = s.ignoreListenerVolume ? 1.0f : st.listenerVolume;
    p.gain = s.mute ? 0.0f : std::max(0.0f, s.volume) * v.scale * st.channel[Index(s.channel)] * listener;
    p.pitch = std::max(0.0f, s.pitch);
    p.pan = std::clamp(s.panStereo, -1.0f, 1.0f);
    p.loop = v.main && s.loop;
    p.paused = SourcePaused(s) || (st.listenerPause && !s.ignoreListenerPause);
    return p;
}

// The id is copied first because erasing destroys the entry. Later voices shift down by one, so a
// loop must look at index i again instead of advancing, and must drop any reference into the
// table.
void StopVoiceAt(size_t i) {
    auto& st = S();
    int id = st.voices[i].id;
    st.voices.erase(st.voices.begin() + static_cast<long>(i));
    st.backend->Stop(id);
}

void PushChanges(Voice& v) {
    VoiceParams p = Compute(v);
    if (p == v.sent) return;
    v.sent = p;
    S().backend->Update(v.id, p);
}

FrameHook audioHook(FramePhase::FrameEnd, "Audio", [] { Audio::Update(Time::unscaledDeltaTime()); });
ResetHook audioReset("Audio", [] { Audio::Reset(); });

}  // namespace

// AudioSource keeps its pause flag private; the voice table reads it here.
class AudioSourceAccess {
public:
    static bool Paused(const AudioSource& s) { return s.paused_; }
};

namespace {
bool SourcePaused(const AudioSource& s) { return AudioSourceAccess::Paused(s); }
}  // namespace

// --- listener and channels ---------------------------------------------------------

float AudioListener::volume() { return S().listenerVolume; }
// Voices pick this up when their parameters are next computed, normally in the next Update,
// whereas SetPause pushes at once.
void AudioListener::SetVolume(float v) { S().listenerVolume = std::clamp(v, 0.0f, 1.0f); }
bool AudioListener::pause() { return S().listenerPause; }
void AudioListener::SetPause(bool paused) {
    S().listenerPause = paused;
    for (auto& v : S().voices)
        if (SourceAlive(v)) PushChanges(v);
}

float AudioChannels::Volume(AudioChannel c) { return S().channel[Index(c)]; }

void AudioChannels::SetVolume(AudioChannel c, float v) {
    S().channel[Index(c)] = std::clamp(v, 0.0f, 1.0f);
    // Drops the fade's callback without running it.
    S().fades[Index(c)] = Fade{};
}

void AudioChannels::FadeTo(AudioChannel c, float target, float seconds, std::function<void()> onDone) {
    target = std::clamp(target, 0.0f, 1.0f);
    if (seconds <= 0) {
        SetVolume(c, target);
        if (onDone) onDone();
        return;
    }
    Fade f;
    f.active = true;
    // Starting from the current volume lets a new fade take over midway without a jump. The fade
    // it replaces never runs its callback.
    f.from = S().channel[Index(c)];
    f.to = target;
    f.duration = seconds;
    f.done = std::move(onDone);
    S().fades[Index(c)] = std::move(f);
}

bool AudioChannels::IsFading(AudioChannel c) { return S().fades[Index(c)].active; }

// --- system ---------------------------------------------------------------------------

void Audio::SetBackend(std::unique_ptr<IAudioBackend> backend) {
    auto& st = S();
    std::unique_ptr<IAudioBackend> next = backend ? std::move(backend) : std::make_unique<SilentAudioBackend>();
    // Sounds already playing (music started while booting) carry on where they are.
    for (auto& v : st.voices) {
        st.backend->Stop(v.id);
        next->Start(v.id, v.clip, v.sent, static_cast<float>(v.position));
    }
    st.backend = std::move(next);
}

IAudioBackend& Audio::Backend() { return *S().backend; }

RecordingAudioBackend* Audio::Record() {
    if (auto* rec = Recording()) return rec;
    auto rec = std::make_unique<RecordingAudioBackend>();
    // Ownership passes to the state, so the returned pointer lasts until the backend is next
    // replaced, by SetBackend or Reset.
    auto* raw = rec.get();
    SetBackend(std::move(rec));
    return raw;
}

RecordingAudioBackend* Audio::Recording() { return dynamic_cast<RecordingAudioBackend*>(S().backend.get()); }

int Audio::PlayingVoices() { return static_cast<int>(S().voices.size()); }

void Audio::Update(float dt) {
    auto& st = S();
    // A negative delta counts as zero, so fades and positions never run backwards.
    dt = std::max(0.0f, dt);
    // Fades go first so that the voices below get the new channel volume in the same frame.
    for (int c = 0; c < 2; ++c) {
        Fade& f = st.fades[c];
        if (!f.active) continue;
        f.elapsed += dt;
        // Frame deltas rarely add up exactly; a hair short counts as there.
        float t = f.elapsed + 1e-5f >= f.duration ? 1.0f : f.elapsed / f.duration;
        // A fade from 1 to 0.2 over 2 seconds stands at 0.6 after 1 second.
        st.channel[c] = f.from + (f.to - f.from) * t;
        if (t >= 1) {
            // The slot is cleared before the callback runs, so the callback may start another fade
            // on this channel without having it wiped afterwards.
            auto done = std::move(f.done);
            f = Fade{};
            if (done) done();
        }
    }
    for (size_t i = 0; i < st.voices.size();) {
        Voice& v = st.voices[i];
        // Must come before PushChanges, which reads the source.
        if (!SourceAlive(v)) {
            StopVoiceAt(i);
            continue;
        }
        PushChanges(v);
        if (!v.sent.paused) {
            // Pitch scales the advance: at pitch 2, half a second moves one clip second. At pitch
            // 0 the voice stays in place and does not end by itself.
            v.position += static_cast<double>(dt) * v.sent.pitch;
            double len = v.clip ? v.clip->length() : 0.0;
            if (v.sent.loop && len > 0) {
                // Mostly inside the clip already; fmod's answer either way.
                if (v.position >= len) v.position = Mathf::RepeatExact(v.position, len);
                else if (v.position < 0) v.position = std::fmod(v.position, len);
            } else if (v.position >= len) {
                StopVoiceAt(i);
                continue;
            }
        }
        ++i;
    }
}

void Audio::Reset() {
    auto& st = S();
    // The old backend hears a stop for each voice before it is replaced. Running fades are
    // discarded without their callbacks.
    for (auto& v : st.voices) st.backend->Stop(v.id);
    st.voices.clear();
    st.backend = std::make_unique<SilentAudioBackend>();
    st.nextId = 1;
    st.listenerVolume = 1;
    st.listenerPause = false;
    st.channel[0] = st.channel[1] = 1;
    st.fades[0] = st.fades[1] = Fade{};
}

// --- voices ---------------------------------------------------------------------------

int AudioVoices::Start(AudioSource* source, std::shared_ptr<AudioClip> clip, float volumeScale, bool main) {
    auto& st = S();
    if (!source || !clip || clip->frames() == 0) return 0;
    if (static_cast<int>(st.voices.size()) >= Audio::kMaxVoices) {
        // Finds the highest priority number. The strict comparison keeps the earliest entry on a
        // tie, which is the oldest voice, as new ones are appended. With all voices at 128, a new
        // sound at 128 replaces the oldest, while one at 200 is dropped.
        size_t worst = 0;
        for (size_t i = 1; i < st.voices.size(); ++i)
            if (st.voices[i].source->priority > st.voices[worst].source->priority) worst = i;
        if (st.voices[worst].source->priority < source->priority) return 0;
        StopVoiceAt(worst);
    }
    Voice v;
    // Ids count from 1, leaving 0 free to mean that nothing was started.
    v.id = st.nextId++;
    v.source = source;
    v.token = source->LifeTokenPtr();
    v.clip = std::move(clip);
    v.scale = std::max(0.0f, volumeScale);
    v.main = main;
    // Storing the starting parameters as already sent keeps the next Update from repeating them
    // unless something changes.
    v.sent = Compute(v);
    st.voices.push_back(v);
    st.backend->Start(v.id, v.clip, v.sent, 0);
    return v.id;
}

void AudioVoices::StopAll(const AudioSource* source, bool mainOnly) {
    auto& st = S();
    for (size_t i = 0; i < st.voices.size();) {
        if (st.voices[i].source == source && (!mainOnly || st.voices[i].main))
            StopVoiceAt(i);
        else
            ++i;
    }
}

void AudioVoices::Refresh(const AudioSource* source) {
    for (auto& v : S().voices)
        if (v.source == source && SourceAlive(v)) PushChanges(v);
}

bool AudioVoices::Any(const AudioSource* source) {
    for (auto& v : S().voices)
        if (v.source == source) return true;
    return false;
}

float AudioVoices::MainTime(const AudioSource* source) {
    for (auto& v : S().voices)
        if (v.source == source && v.main) return static_cast<float>(v.position);
    return 0;
}

}  // namespace engine
