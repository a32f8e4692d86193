#pragma once
// The cues of a clip, mixed in software by the rules of the window's mixer at
// normal speed: one voice per file; a play starts a file that is not playing
// (or is fading out after a close) from its beginning and lets a playing one
// play on; a close fades it out over the same few milliseconds. Plain C++:
// the sound files come in decoded, the clip's audio goes out as samples.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kd::record {

inline constexpr int kSampleRate = 48000;  // Opus takes nothing else; AAC is happy with it
inline constexpr int kAudioChannels = 2;
inline constexpr int kSamplesPerMs = kSampleRate / 1000;
// The window's close: a hard halt clicks, this short a fade still sounds like "at once".
inline constexpr int kCloseFadeMs = 15;

// A decoded sound file: interleaved stereo floats at kSampleRate.
struct Pcm {
    std::vector<float> samples;
    std::int64_t frames() const { return std::int64_t(samples.size() / kAudioChannels); }
};

class CueMix {
public:
    // `sounds` by file name; a cue of a file not in it is silent (as a missing
    // file is in the window). The map must outlive the mix.
    explicit CueMix(const std::map<std::string, Pcm>& sounds) : sounds_(sounds) {}

    // Cues at virtual milliseconds, in the order the machine gives them.
    void play(std::int64_t ms, std::string_view file);
    void close(std::int64_t ms, std::string_view file);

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
