#pragma once
// The cues of a clip, mixed in software. The session's voices decide (as for
// the window); the mix only performs: a start plays a file from its
// beginning (cutting its fade, if one runs), a fade brings it to silence
// over kCloseFadeMs. Plain C++: the sound files come in decoded, the clip's
// audio goes out as samples.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "machine/voices.h"

namespace kd::record {

inline constexpr int kSampleRate = 48000;  // Opus takes nothing else; AAC is happy with it
inline constexpr int kAudioChannels = 2;
inline constexpr int kSamplesPerMs = kSampleRate / 1000;

// A decoded sound file: interleaved stereo floats at kSampleRate.
struct Pcm {
    std::vector<float> samples;
    std::int64_t frames() const { return std::int64_t(samples.size() / kAudioChannels); }
};

class CueMix final : public CuePerformer {
public:
    // `sounds` by file name; a cue of a file not in it is silent (as a missing
    // file is in the window). The map must outlive the mix.
    explicit CueMix(const std::map<std::string, Pcm>& sounds) : sounds_(sounds) {}

    // Decisions at virtual milliseconds, in the order the session gives them.
    void start(std::string_view file, std::int64_t ms) override;
    void fade(std::string_view file, std::int64_t ms) override;
    std::int64_t lengthMs(std::string_view file) const override;

    // Adds the mix of sample frames [from, from + count) (counted from virtual
    // 0) to `out` (count * kAudioChannels floats); cues given so far must
    // cover that span. Plays that ended before `from` are let go.
    void mixInto(std::int64_t from, std::int64_t count, float* out);

    // One play of a file: frames [start, end) of the clip's timeline show
    // the file from its beginning; from fadeFrom on the gain falls linearly to
    // 0 at fadeFrom + fade length.
    struct Play {
        const Pcm* pcm;
        std::int64_t start;
        std::int64_t end;
        std::int64_t fadeFrom;  // INT64_MAX: no fade
    };
    const std::vector<Play>& plays() const { return plays_; }

private:
    struct Voice {
        std::int64_t play = -1;  // index into plays_, counting dropped ones
    };
    Play* current(std::string_view file, std::int64_t at);

    const std::map<std::string, Pcm>& sounds_;
    std::map<std::string, Voice, std::less<>> voices_;
    std::vector<Play> plays_;
    std::int64_t dropped_ = 0;  // plays let go from the front of plays_
};

}  // namespace kd::record
