#pragma once
// The machine's sound requests: play and close a file by name. What a
// request does (start, play on, fade out) is decided once, by the session's
// voices (machine/voices.h); the faces only perform those decisions, and
// their failures are silent: a missing file or device changes nothing in
// the machine.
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
