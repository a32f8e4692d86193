/*
 * Joins a seed's window, draws and cues into one machine, and turns its plays and closes into
 * sound. Each request goes through the voices, and the performer hears only of a resulting start
 * or fade.
 */
#include "sim/session.h"

namespace kd {

Session::Session(std::uint64_t seed) : seed_(seed), random_(seed), machine_(window_, random_, cues_) {
    // Set here because cues_ is built before machine_, which owns the timers.
    cues_.timers = &machine_.timers();
}

void Session::hush() {
    for (const std::string_view f : {kStopCue, kReachCue, kReachMusic, kJackpotMusic, kRelotteryCue}) {
        if (!cues_.performer) return;
        // Closing through the voices keeps their record in step with what the performer fades.
        if (cues_.voices.close(f, cues_.soundNow(), cues_.performer->lengthMs(f)) == VoiceAction::Fade)
            cues_.performer->fade(f, now());
    }
}

void Session::resumeSounds() {
    CuePerformer* p = cues_.performer;
    if (!p) return;
    const auto lengthOf = [p](std::string_view f) { return p->lengthMs(f); };
    for (const Voices::Sounding& s : cues_.voices.sounding(cues_.soundNow(), lengthOf)) p->resume(s.file, now(), s.intoMs);
}

void Session::VoiceCues::play(std::string_view file) {
    // Before the performer check, so a silent run still reports its cues.
    if (tap) tap(true, file, timers->now());
    if (!performer) return;
    if (voices.play(file, soundNow(), performer->lengthMs(file)) == VoiceAction::Start)
        performer->start(file, timers->now());
}

void Session::VoiceCues::close(std::string_view file) {
    if (tap) tap(false, file, timers->now());
    if (!performer) return;
    if (voices.close(file, soundNow(), performer->lengthMs(file)) == VoiceAction::Fade) performer->fade(file, timers->now());
}

}  // namespace kd
