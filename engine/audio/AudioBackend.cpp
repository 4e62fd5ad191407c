/*
 * Records backend calls in a log and keeps a separate list of live voices with their latest
 * parameters. The list lets an update be classified by what changed, and lets a stop be logged
 * with the clip name, which neither call carries. Updates and stops for voices that are not live
 * leave no trace.
 */
#include "engine/audio/AudioBackend.h"

#include <algorithm>

namespace engine {

void RecordingAudioBackend::Start(int voice, std::shared_ptr<const AudioClip> clip, const VoiceParams& params,
                                  float startSeconds) {
    std::string name = clip ? clip->name() : std::string();
    Add({Kind::Play, voice, name, params, startSeconds});
    live_.push_back({voice, name, params});
}

void RecordingAudioBackend::Update(int voice, const VoiceParams& params) {
    auto it = std::find_if(live_.begin(), live_.end(), [voice](const Live& l) { return l.voice == voice; });
    if (it == live_.end()) return;
    // One update makes one entry, with pause changes taking precedence over gain. If a voice
    // pauses while its gain drops from 1 to 0.5, the entry is a Pause carrying gain 0.5, and no
    // Volume entry appears.
    Kind kind = Kind::Params;
    if (params.paused != it->params.paused)
        kind = params.paused ? Kind::Pause : Kind::Resume;
    else if (params.gain != it->params.gain)
        kind = Kind::Volume;
    Add({kind, voice, it->clip, params, 0});
    it->params = params;
}

void RecordingAudioBackend::Stop(int voice) {
    auto it = std::find_if(live_.begin(), live_.end(), [voice](const Live& l) { return l.voice == voice; });
    if (it == live_.end()) return;
    Add({Kind::Stop, voice, it->clip, it->params, 0});
    live_.erase(it);
}

void RecordingAudioBackend::Add(Entry entry) {
    // At 8192 entries the oldest 4096 go, so the log holds 4097 after this call. Counts cover just
    // what remains, and pointers obtained from Last do not survive the trim.
    if (entries_.size() >= kMaxEntries) entries_.erase(entries_.begin(), entries_.begin() + kMaxEntries / 2);
    entries_.push_back(std::move(entry));
}

int RecordingAudioBackend::Count(Kind kind) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(), [kind](const Entry& e) { return e.kind == kind; }));
}

int RecordingAudioBackend::Count(Kind kind, const std::string& clip) const {
    return static_cast<int>(std::count_if(entries_.begin(), entries_.end(),
                                          [&](const Entry& e) { return e.kind == kind && e.clip == clip; }));
}

// The pointer refers into the live list, so read it before another voice starts or stops.
const VoiceParams* RecordingAudioBackend::Params(int voice) const {
    for (auto& l : live_)
        if (l.voice == voice) return &l.params;
    return nullptr;
}

const RecordingAudioBackend::Entry* RecordingAudioBackend::Last(Kind kind) const {
    for (auto it = entries_.rbegin(); it != entries_.rend(); ++it)
        if (it->kind == kind) return &*it;
    return nullptr;
}

}  // namespace engine
