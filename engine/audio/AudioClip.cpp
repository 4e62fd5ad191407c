/*
 * Keeps a table of named sounds and turns tone layers into float samples. A lookup by name builds
 * a generated clip once and caches it, but that clip holds only its recipe and its frame count.
 * The samples are rendered on the first call to samples(), which may come from another thread, so
 * a once_flag guards the work and an atomic flag announces the result. The table itself has no
 * lock, and its built-ins are filled in by whichever public call comes first.
 */
#include "engine/audio/AudioClip.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <map>

#include "engine/core/Engine.h"

namespace engine {
namespace {

constexpr double kTwoPi = 6.283185307179586;

struct Entry {
    std::vector<ToneLayer> layers;
    bool generated = false;
    std::shared_ptr<AudioClip> clip;
};

// std::less<> lets Has and Get look up a string_view without building a std::string.
std::map<std::string, Entry, std::less<>>& Table() {
    static std::map<std::string, Entry, std::less<>> t;
    return t;
}

bool& Loaded() {
    static bool loaded = false;
    return loaded;
}

ToneLayer L(Waveform w, float f0, float f1, float start, float dur, float vol, float attack = 0.005f,
            float release = 0.05f) {
    return ToneLayer{w, f0, f1, start, dur, vol, attack, release};
}

void AddBuiltIns() {
    auto& t = Table();
    auto put = [&](const char* n, std::vector<ToneLayer> layers) { t[n] = Entry{std::move(layers), true, nullptr}; };
    using W = Waveform;
    put("click", {L(W::Square, 1800, 1200, 0, 0.03f, 0.25f, 0.001f, 0.02f)});
    put("hit", {L(W::Noise, 0, 0, 0, 0.08f, 0.4f, 0.001f, 0.06f), L(W::Sine, 220, 110, 0, 0.1f, 0.4f, 0.001f, 0.08f)});
    put("crit", {L(W::Noise, 0, 0, 0, 0.1f, 0.45f, 0.001f, 0.08f), L(W::Square, 660, 330, 0, 0.12f, 0.25f)});
    put("coin", {L(W::Square, 988, 988, 0, 0.07f, 0.25f, 0.002f, 0.01f), L(W::Square, 1319, 1319, 0.07f, 0.2f, 0.25f)});
    put("whoosh", {L(W::Noise, 0, 0, 0, 0.25f, 0.3f, 0.08f, 0.15f)});
    put("explosion", {L(W::Noise, 0, 0, 0, 0.6f, 0.5f, 0.002f, 0.5f), L(W::Sine, 80, 30, 0, 0.5f, 0.5f, 0.002f, 0.4f)});
    // Each note starts as the one before it ends (0, 0.1, 0.2, 0.3 s), so the clip lasts 0.6 s.
    put("levelup", {L(W::Triangle, 523, 523, 0, 0.1f, 0.35f), L(W::Triangle, 659, 659, 0.1f, 0.1f, 0.35f),
                    L(W::Triangle, 784, 784, 0.2f, 0.1f, 0.35f), L(W::Triangle, 1047, 1047, 0.3f, 0.3f, 0.35f)});
    put("error", {L(W::Square, 200, 150, 0, 0.25f, 0.25f)});
    // Eight bars of a slow arpeggio: C, A minor, F, G.
    std::vector<ToneLayer> music;
    const float roots[4] = {261.63f, 220.0f, 174.61f, 196.0f};
    for (int bar = 0; bar < 4; ++bar) {
        float r = roots[bar];
        // Chord tones as ratios to the root: third, fifth, octave. Bar 1 takes the minor third,
        // 220 * 1.189 = about 261.6 Hz; the other bars take the major third, 1.26.
        const float steps[4] = {1.0f, bar == 1 ? 1.189f : 1.26f, 1.498f, 2.0f};
        for (int n = 0; n < 8; ++n) {
            float f = r * steps[n % 4];
            // Notes begin every 0.25 s and last 0.24 s. In bar 1, note 3 starts at 2.0 + 0.75 =
            // 2.75 s.
            music.push_back(L(W::Triangle, f, f, bar * 2.0f + n * 0.25f, 0.24f, 0.12f, 0.01f, 0.1f));
        }
        // A bass note an octave below the root fills the whole bar. The last one ends at 6 + 2 = 8
        // s, which sets the length of the clip.
        music.push_back(L(W::Sine, r / 2, r / 2, bar * 2.0f, 2.0f, 0.1f, 0.05f, 0.3f));
    }
    put("music", std::move(music));
}

void EnsureBuiltIns() {
    if (Loaded()) return;
    Loaded() = true;
    AddBuiltIns();
}

ResetHook clipsReset("AudioClips", [] { AudioClips::Reset(); });

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Create(std::string name, std::vector<float> samples, int frequency,
                                             int channels) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->frequency_ = std::max(1, frequency);
    c->channels_ = std::clamp(channels, 1, 2);
    c->samples_ = std::move(samples);
    // Drops a trailing partial frame: 5 samples in 2 channels become 4 samples, 2 frames.
    c->samples_.resize(c->samples_.size() - c->samples_.size() % static_cast<size_t>(c->channels_));
    c->frames_ = static_cast<int>(c->samples_.size()) / c->channels_;
    c->made_flag_.store(true, std::memory_order_release);
    return c;
}

namespace {

// Length up to the end of the latest layer, rounded up. "coin" ends at 0.27 s, so at 22050 Hz it
// gets 5954 frames. Synthesize and RenderTones both use this, which keeps frames() equal to the
// number of samples rendered later.
size_t ToneFrames(const std::vector<ToneLayer>& layers, int frequency) {
    float total = 0;
    for (auto& l : layers) total = std::max(total, l.start + std::max(0.0f, l.duration));
    return static_cast<size_t>(std::ceil(total * frequency));
}

std::vector<float> RenderTones(const std::vector<ToneLayer>& layers, int frequency) {
    size_t n = ToneFrames(layers, frequency);
    std::vector<float> out(n, 0.0f);
    // A fixed seed makes the same layers render the same samples each time. The state runs on from
    // layer to layer, so two noise layers in one clip do not repeat each other.
    uint32_t noise = 0x12345678u;
    for (auto& l : layers) {
        size_t begin = static_cast<size_t>(std::max(0.0f, l.start) * frequency);
        size_t len = static_cast<size_t>(std::max(0.0f, l.duration) * frequency);
        double phase = 0;
        // The floor of 1 Hz keeps the ratio f1 / f0 finite; noise layers pass 0 for both.
        float f0 = std::max(1.0f, l.startFrequency), f1 = std::max(1.0f, l.endFrequency);
        // A held note's sweep factor is 1 to the power u, exactly 1: skip the pow per sample.
        const bool sweeps = f1 != f0;
        for (size_t i = 0; i < len && begin + i < n; ++i) {
            float t = static_cast<float>(i) / frequency;
            // Dividing by len - 1 puts the last sample exactly on the end frequency; a
            // single-sample layer would divide by zero, so it stays at 0.
            float u = len > 1 ? static_cast<float>(i) / static_cast<float>(len - 1) : 0.0f;
            double f = sweeps ? f0 * std::pow(f1 / f0, u) : f0;
            // Phase is accumulated rather than computed as f * t, so the wave stays continuous
            // while the frequency sweeps. It is wrapped to [0, 1), the range the wave formulas
            // below expect.
            phase += f / frequency;
            phase -= std::floor(phase);
            float v = 0;
            switch (l.wave) {
                case Waveform::Sine: v = static_cast<float>(std::sin(kTwoPi * phase)); break;
                case Waveform::Square: v = phase < 0.5 ? 1.0f : -1.0f; break;
                case Waveform::Triangle: v = static_cast<float>(phase < 0.5 ? 4 * phase - 1 : 3 - 4 * phase); break;
                case Waveform::Saw: v = static_cast<float>(2 * phase - 1); break;
                case Waveform::Noise:
                    noise = noise * 1664525u + 1013904223u;
                    // The top 24 bits, divided by 2^23, give 0 up to just under 2; subtracting 1
                    // centres the noise on zero.
                    v = static_cast<float>(noise >> 8) / static_cast<float>(1u << 23) - 1.0f;
                    break;
            }
            float env = 1;
            if (l.attack > 0 && t < l.attack) env = t / l.attack;
            float left = l.duration - t;
            // The smaller of the two ramps wins when attack and release overlap. "click" lasts
            // 0.03 s with a 0.02 s release, so at t = 0.02 s the factor is 0.01 / 0.02 = 0.5.
            if (l.release > 0 && left < l.release) env = std::min(env, std::max(0.0f, left / l.release));
            out[begin + i] += v * env * l.volume;
        }
    }
    // Layers are summed without scaling, so overlapping loud ones can pass 1 and are cut here.
    for (auto& s : out) s = std::clamp(s, -1.0f, 1.0f);
    return out;
}

}  // namespace

std::shared_ptr<AudioClip> AudioClip::Synthesize(std::string name, const std::vector<ToneLayer>& layers,
                                                 int frequency) {
    auto c = std::make_shared<AudioClip>();
    c->name_ = std::move(name);
    c->frequency_ = std::max(1000, frequency);
    c->channels_ = 1;
    c->frames_ = static_cast<int>(ToneFrames(layers, c->frequency_));
    c->recipe_ = layers;
    return c;
}

const std::vector<float>& AudioClip::samples() const {
    std::call_once(made_, [this] {
        // A clip from Create has no recipe and keeps the samples it was given.
        if (recipe_.empty()) return;
        samples_ = RenderTones(recipe_, frequency_);
        recipe_.clear();
    });
    // Pairs with the acquire load in synthesised(): a thread that reads true there also sees the
    // finished samples.
    made_flag_.store(true, std::memory_order_release);
    return samples_;
}

void AudioClips::RegisterGenerated(std::string name, std::vector<ToneLayer> layers) {
    // The built-ins must go in first; loaded later, they would overwrite a registration under the
    // same name.
    EnsureBuiltIns();
    // Replacing the entry also drops its cached clip, so the next Get builds one from the new
    // layers. Holders of the old clip keep it.
    Table()[std::move(name)] = Entry{std::move(layers), true, nullptr};
}

// The entry is not marked generated, so after registering a null clip Has answers true while Get
// returns nullptr.
void AudioClips::Register(std::string name, std::shared_ptr<AudioClip> clip) {
    EnsureBuiltIns();
    Entry e;
    e.clip = std::move(clip);
    Table()[std::move(name)] = std::move(e);
}

bool AudioClips::Has(std::string_view name) {
    EnsureBuiltIns();
    return Table().find(name) != Table().end();
}

std::shared_ptr<AudioClip> AudioClips::Get(std::string_view name) {
    EnsureBuiltIns();
    auto it = Table().find(name);
    if (it == Table().end()) return nullptr;
    // Built once and cached, so later calls share one clip and its samples are rendered only once.
    if (!it->second.clip && it->second.generated) it->second.clip = AudioClip::Synthesize(it->first, it->second.layers);
    return it->second.clip;
}

std::vector<std::string> AudioClips::Names() {
    EnsureBuiltIns();
    std::vector<std::string> out;
    for (auto& [k, v] : Table()) out.push_back(k);
    return out;
}

// The flag is cleared along with the table; otherwise the built-ins would not come back on the
// next use.
void AudioClips::Reset() {
    Table().clear();
    Loaded() = false;
}

}  // namespace engine
