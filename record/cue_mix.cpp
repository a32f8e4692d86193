#include "record/cue_mix.h"

#include <algorithm>
#include <limits>

namespace kd::record {

namespace {
constexpr std::int64_t kNoFade = std::numeric_limits<std::int64_t>::max();
constexpr std::int64_t kFadeFrames = std::int64_t(kCloseFadeMs) * kSamplesPerMs;
}  // namespace

CueMix::Play* CueMix::current(std::string_view file, std::int64_t at) {
    auto v = voices_.find(file);
    if (v == voices_.end() || v->second.play < dropped_) return nullptr;
    Play& p = plays_[std::size_t(v->second.play - dropped_)];
    return at < p.end ? &p : nullptr;
}

std::int64_t CueMix::lengthMs(std::string_view file) const {
    const auto sound = sounds_.find(std::string(file));
    if (sound == sounds_.end()) return 0;
    // Whole ms, rounded up: the voice is busy until the last sample has sounded.
    return (sound->second.frames() + kSamplesPerMs - 1) / kSamplesPerMs;
}

void CueMix::start(std::string_view file, std::int64_t ms) {
    const std::int64_t at = ms * kSamplesPerMs;
    if (Play* p = current(file, at)) p->end = at;  // a fade still running is cut
    const auto sound = sounds_.find(std::string(file));
    if (sound == sounds_.end() || sound->second.frames() == 0) return;
    plays_.push_back({&sound->second, at, at + sound->second.frames(), kNoFade});
    voices_[std::string(file)].play = dropped_ + std::int64_t(plays_.size()) - 1;
}

void CueMix::fade(std::string_view file, std::int64_t ms) {
    const std::int64_t at = ms * kSamplesPerMs;
    Play* p = current(file, at);
    if (!p) return;
    p->fadeFrom = std::min(p->fadeFrom, at);
    p->end = std::min(p->end, at + kFadeFrames);
}

void CueMix::mixInto(std::int64_t from, std::int64_t count, float* out) {
    const std::int64_t to = from + count;
    for (const Play& p : plays_) {
        const std::int64_t a = std::max(from, p.start), b = std::min(to, p.end);
        for (std::int64_t i = a; i < b; ++i) {
            const float gain =
                i < p.fadeFrom ? 1.0f : 1.0f - float(i - p.fadeFrom) / float(kFadeFrames);
            const float* in = &p.pcm->samples[std::size_t((i - p.start) * kAudioChannels)];
            float* o = out + (i - from) * kAudioChannels;
            for (int c = 0; c < kAudioChannels; ++c) o[c] += in[c] * gain;
        }
    }
    // Plays over before this span are done with; voices keep their index.
    std::size_t over = 0;
    while (over < plays_.size() && plays_[over].end <= from) ++over;
    // Only a prefix is dropped, so a voice's index stays valid (its play is
    // either dropped, and so not playing, or still in the list).
    if (over > 0) {
        plays_.erase(plays_.begin(), plays_.begin() + std::ptrdiff_t(over));
        dropped_ += std::int64_t(over);
    }
}

}  // namespace kd::record
