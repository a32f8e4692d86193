#pragma once
// The machine's sound rules, said once: one voice per file. A play of a file
// that is idle starts it from its beginning; a play of a file that is
// playing lets it play on; a play during a close's fade starts it again; a
// close of a playing file fades it out over kCloseFadeMs; a close of a file
// that is not playing does nothing. A file that has run to its end is idle.
//
// This is only the decision. Whoever makes the sound (the desktop's mixer,
// the clip's mixer, the page's Web Audio) performs the starts and fades it
// is told, and nothing else.
#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

namespace kd {

// A hard halt clicks; a fade this short still sounds like "at once".
inline constexpr std::int64_t kCloseFadeMs = 15;

enum class VoiceAction : std::uint8_t { Start, Ignore, Fade };

// A length the performer does not know yet (the file is still being read):
// a voice started then counts as playing until a close, or until the length
// is known and has passed.
inline constexpr std::int64_t kUnknownLength = -1;

// What performs the decisions. `at` is the virtual ms of the cue.
class CuePerformer {
public:
    virtual ~CuePerformer() = default;
    virtual void start(std::string_view file, std::int64_t at) = 0;  // from its beginning, cutting a fade
    virtual void fade(std::string_view file, std::int64_t at) = 0;   // to silence over kCloseFadeMs
    // How long the file plays, in ms: 0 for a file that cannot sound (missing,
    // broken: a play is over at once), kUnknownLength while it is not known.
    virtual std::int64_t lengthMs(std::string_view /*file*/) const { return kUnknownLength; }
    // Plays the file from `fromMs` into it, as if started that long ago: a
    // cue that was cut short (the device went away) taken up where it would
    // be now. Performers that never lose their device need not.
    virtual void resume(std::string_view /*file*/, std::int64_t /*at*/, std::int64_t /*fromMs*/) {}
};

class Voices {
public:
    enum class State : std::uint8_t { Idle, Playing, Fading };

    // Times are ms of the sound's own clock: virtual ms at normal speed, or
    // a real-time face's clock carried through speed and pause. `lengthMs` is
    // the file's length as its performer knows it at that moment (a file is
    // decoded after its first play may have been asked for).
    VoiceAction play(std::string_view file, std::int64_t at, std::int64_t lengthMs);
    VoiceAction close(std::string_view file, std::int64_t at, std::int64_t lengthMs);
    State state(std::string_view file, std::int64_t at, std::int64_t lengthMs) const;

    // The files playing at `at` (not fading, not over), with how far into
    // each the sound is: what a performer that lost its sound must take up
    // again. `lengthOf` gives each file's length as in the calls above.
    struct Sounding {
        std::string file;
        std::int64_t intoMs;
    };
    template <class LengthOf>
    std::vector<Sounding> sounding(std::int64_t at, LengthOf lengthOf) const {
        std::vector<Sounding> out;
        for (const auto& [file, voice] : voices_)
            if (state(file, at, lengthOf(file)) == State::Playing) out.push_back({file, at - voice.start});
        return out;
    }

private:
    static constexpr std::int64_t kNoFade = INT64_MAX;
    struct Voice {
        std::int64_t start = 0;
        std::int64_t fadeEnd = kNoFade;  // set by a close
    };
    std::map<std::string, Voice, std::less<>> voices_;
};

}  // namespace kd
