/*
 * Decides whether a cue starts, fades or is ignored, from the file's last start and fade end: play
 * and close both ask state first, then rewrite that one entry.
 */
#include "machine/voices.h"

#include <algorithm>

namespace kd {

Voices::State Voices::state(std::string_view file, std::int64_t at, std::int64_t lengthMs) const {
    const auto v = voices_.find(file);
    if (v == voices_.end()) return State::Idle;
    const Voice& voice = v->second;
    // Length 50 from 100 ends at 150, and 150 is already idle. Unknown length leaves only the fade
    // end as a limit.
    const std::int64_t end =
        lengthMs == kUnknownLength ? voice.fadeEnd : std::min(voice.start + std::max<std::int64_t>(lengthMs, 0), voice.fadeEnd);
    if (at >= end) return State::Idle;
    return voice.fadeEnd == kNoFade ? State::Playing : State::Fading;
}

VoiceAction Voices::play(std::string_view file, std::int64_t at, std::int64_t lengthMs) {
    if (state(file, at, lengthMs) == State::Playing) return VoiceAction::Ignore;
    auto v = voices_.find(file);
    if (v == voices_.end()) v = voices_.emplace(std::string(file), Voice{}).first;
    v->second = Voice{at, kNoFade};
    return VoiceAction::Start;
}

VoiceAction Voices::close(std::string_view file, std::int64_t at, std::int64_t lengthMs) {
    if (state(file, at, lengthMs) != State::Playing) return VoiceAction::Ignore;
    // Playing implies an entry, so find succeeds.
    voices_.find(file)->second.fadeEnd = at + kCloseFadeMs;
    return VoiceAction::Fade;
}

}  // namespace kd
