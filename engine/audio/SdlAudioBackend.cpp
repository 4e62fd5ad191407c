/*
 * Mixes the playing voices into one stereo float stream. Start, Update and Stop edit the voice
 * list from the caller's thread while SDL's audio thread runs Mix over it; one mutex guards the
 * list on both sides. A clip whose samples do not exist yet is rendered on a maker thread, and its
 * voice waits silently at its start position.
 */
#include "engine/audio/SdlAudioBackend.h"

#include <SDL.h>

#include <algorithm>
#include <cmath>
#include <mutex>
#include <thread>
#include <vector>

namespace engine {

struct SdlAudioBackend::Impl {
    struct Voice {
        int id;
        std::shared_ptr<const AudioClip> clip;
        VoiceParams params;
        // Fractional, because the clip's rate and pitch seldom match the device's rate.
        double frame = 0;  // position in clip frames
    };

    SDL_AudioDeviceID device = 0;
    int rate = 48000;
    std::mutex mutex;
    std::vector<Voice> voices;
    // Generated clips being made off the main thread, one maker each.
    std::vector<const AudioClip*> making;
    std::vector<std::thread> makers;

    // Called under the mutex.
    void MakeAside(const std::shared_ptr<const AudioClip>& clip) {
        if (std::find(making.begin(), making.end(), clip.get()) != making.end()) return;
        making.push_back(clip.get());
        // The thread holds its own reference, so the clip lives until rendering ends even if its
        // voice is stopped.
        makers.emplace_back([clip] { clip->samples(); });
    }

    static void Callback(void* user, Uint8* stream, int bytes) {
        // A stereo frame is two floats, 8 bytes: 8192 bytes make 1024 frames.
        static_cast<Impl*>(user)->Mix(reinterpret_cast<float*>(stream), bytes / static_cast<int>(sizeof(float) * 2));
    }

    void Mix(float* out, int frames) {
        // The voices are added on top of this, so the buffer must start as silence.
        std::fill(out, out + frames * 2, 0.0f);
        std::lock_guard<std::mutex> lock(mutex);
        for (auto& v : voices) {
            // A clip still being made stays silent, from its start, until it is there.
            if (v.params.paused || !v.clip || !v.clip->synthesised()) continue;
            const auto& s = v.clip->samples();
            const int ch = v.clip->channels();
            const int n = v.clip->frames();
            if (n == 0) continue;
            // Clip frames to advance per output frame: a 22050 Hz clip at pitch 1 on a 48000 Hz
            // device moves about 0.459. With a pitch of zero or less the voice is skipped and
            // holds its position.
            double step = static_cast<double>(v.clip->frequency()) / rate * v.params.pitch;
            if (step <= 0) continue;
            // Equal-power pan.
            float angle = (std::clamp(v.params.pan, -1.0f, 1.0f) + 1) * 0.25f * 3.14159265f;
            // The factor of root 2 makes the centre neutral: at pan 0 the angle is 45 degrees and
            // 0.7071 * 1.4142 = 1 on both sides. Fully left gives 1.414 and 0.
            float gl = v.params.gain * std::cos(angle) * 1.41421356f;
            float gr = v.params.gain * std::sin(angle) * 1.41421356f;
            for (int i = 0; i < frames; ++i) {
                if (v.frame >= n) {
                    if (!v.params.loop) break;
                    // fmod keeps the fraction past the end, so the loop does not drift, and copes
                    // with a step longer than the clip.
                    v.frame = std::fmod(v.frame, static_cast<double>(n));
                }
                int i0 = static_cast<int>(v.frame);
                // The last frame blends into the first when looping, and otherwise into itself, so
                // nothing is read past the end.
                int i1 = i0 + 1 < n ? i0 + 1 : (v.params.loop ? 0 : i0);
                float f = static_cast<float>(v.frame - i0);
                float l = s[static_cast<size_t>(i0 * ch)] * (1 - f) + s[static_cast<size_t>(i1 * ch)] * f;
                float r = ch == 2 ? s[static_cast<size_t>(i0 * 2 + 1)] * (1 - f) + s[static_cast<size_t>(i1 * 2 + 1)] * f : l;
                out[i * 2] += l * gl;
                out[i * 2 + 1] += r * gr;
                v.frame += step;
            }
        }
        // Drops voices that have run out, including one started beyond its clip's end. Looping
        // voices stay until Stop.
        std::erase_if(voices, [](const Voice& v) { return !v.params.loop && v.clip && v.frame >= v.clip->frames(); });
        for (int i = 0; i < frames * 2; ++i) out[i] = std::clamp(out[i], -1.0f, 1.0f);
    }
};

std::unique_ptr<SdlAudioBackend> SdlAudioBackend::Open(std::string* error) {
    auto impl = std::make_unique<Impl>();
    SDL_AudioSpec want{}, have{};
    want.freq = 48000;
    want.format = AUDIO_F32SYS;
    want.channels = 2;
    want.samples = 1024;
    want.callback = &Impl::Callback;
    want.userdata = impl.get();
    // Only the rate may differ from the request; SDL converts the rest, so Mix can rely on stereo
    // floats.
    impl->device = SDL_OpenAudioDevice(nullptr, 0, &want, &have, SDL_AUDIO_ALLOW_FREQUENCY_CHANGE);
    if (impl->device == 0) {
        if (error) *error = SDL_GetError();
        return nullptr;
    }
    // The device opens paused, so the real rate is in place before the first callback.
    impl->rate = have.freq;
    SDL_PauseAudioDevice(impl->device, 0);
    return std::unique_ptr<SdlAudioBackend>(new SdlAudioBackend(std::move(impl)));
}

SdlAudioBackend::SdlAudioBackend(std::unique_ptr<Impl> impl) : impl_(std::move(impl)) {}

SdlAudioBackend::~SdlAudioBackend() {
    // The device closes first, so that no callback can touch Impl while it is torn down. The
    // makers must then be joined, as destroying a joinable std::thread ends the program.
    if (impl_ && impl_->device) SDL_CloseAudioDevice(impl_->device);
    if (impl_)
        for (std::thread& t : impl_->makers) t.join();
}

int SdlAudioBackend::sampleRate() const { return impl_->rate; }

void SdlAudioBackend::Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                            float startSeconds) {
    if (!clip) return;
    std::lock_guard<std::mutex> lock(impl_->mutex);
    // A generated clip is made on a thread of its own, neither here (the music the boot
    // starts would hold the first frame ~15 ms) nor in the mixing callback.
    if (!clip->synthesised()) impl_->MakeAside(clip);
    // The position is counted in clip frames, not device frames: 0.5 s into a 22050 Hz clip is
    // frame 11025.
    Impl::Voice v{voice, clip, params, std::max(0.0f, startSeconds) * static_cast<double>(clip->frequency())};
    impl_->voices.push_back(std::move(v));
}

// Replaces the parameters but keeps the position; an id that has already ended is ignored.
void SdlAudioBackend::Update(int voice, const VoiceParams& params) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    for (auto& v : impl_->voices)
        if (v.id == voice) v.params = params;
}

void SdlAudioBackend::Stop(int voice) {
    std::lock_guard<std::mutex> lock(impl_->mutex);
    std::erase_if(impl_->voices, [voice](const Impl::Voice& v) { return v.id == voice; });
}

}  // namespace engine
