#pragma once
// Sound cues, played and closed by file name (looked up in the current folder).
//  - play of a file that is not playing starts it from its beginning;
//  - play of a playing file lets it play on;
//  - close stops it at once; a file that has ended is no longer playing.
// Failures are silent: a missing file or device changes nothing in the machine.
#include <string_view>

namespace kd {

inline constexpr std::string_view kStopCue = "sto.mp3";
inline constexpr std::string_view kReachCue = "ri.mp3";
inline constexpr std::string_view kReachMusic = "kal.mp3";
inline constexpr std::string_view kJackpotMusic = "kal2.mp3";
inline constexpr std::string_view kRelotteryCue = "sai.mp3";

class Cues {
public:
    virtual ~Cues() = default;
    virtual void play(std::string_view file) = 0;
    virtual void close(std::string_view file) = 0;
};

class SilentCues final : public Cues {
public:
    void play(std::string_view) override {}
    void close(std::string_view) override {}
};

}  // namespace kd
