#pragma once
// One game session: the window model, the random draws of a seed, the
// machine and the sound decisions, as every face uses them. The window, the
// headless simulator, studies, clips and the page each hold a Session and
// only paint its model, forward clicks and perform its sound decisions, so
// no face can play a different game from the others.
#include <cstdint>
#include <functional>
#include <string_view>

#include "engine/realtime_clock.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "machine/voices.h"
#include "model/model.h"
#include "sim/run.h"

namespace kd {

class Session {
public:
    explicit Session(std::uint64_t seed);
    Session(const Session&) = delete;
    Session& operator=(const Session&) = delete;

    std::uint64_t seed() const { return seed_; }
    Window& window() { return window_; }
    const Window& window() const { return window_; }
    Machine& machine() { return machine_; }
    const Machine& machine() const { return machine_; }
    Scheduler& timers() { return machine_.timers(); }
    const Scheduler& timers() const { return machine_.timers(); }
    Millis now() const { return machine_.now(); }

    void listen(GameEvents& listener) { machine_.listen(listener); }
    void ignore(GameEvents& listener) { machine_.ignore(listener); }

    // The Start button.
    void clickStart() { machine_.clickStart(); }
    // Every tick due at or before t, at its exact time; `onTick` after each
    // handler, idle poll checks included. Then the clock shows t.
    void runUntil(Millis t) { machine_.runUntil(t); }
    void runUntil(Millis t, const std::function<void(Stage)>& onTick) { kd::runUntil(machine_, t, onTick); }
    // The one next tick due at or before t, if any (then `onTick`): true
    // when it ran. A face that may stop after any tick steps with it.
    bool runNextTick(Millis t, const std::function<void(Stage)>& onTick) { return kd::runNextTick(machine_, t, onTick); }
    // A real-time face's wake-up at wall `wallNs` on its `clock`, and when
    // the next tick is due (sim/run.h): the window's driver and the page
    // wake with these, so no face reads the timers.
    Wake wake(RealtimeClock& clock, std::int64_t wallNs) const { return wakeAt(machine_, clock, wallNs); }
    std::optional<Millis> nextTickDue() const { return kd::nextTickDue(machine_); }
    std::optional<std::int64_t> wallUntilNextTick(const RealtimeClock& clock, std::int64_t wallNs) const {
        return kd::wallUntilNextTick(machine_, clock, wallNs);
    }
    // Ticks run so far, idle poll checks not counted.
    std::uint64_t ticksRun() const { return kd::ticksRun(machine_); }
    // Flat out until the next game after `games` more would start.
    RunStats runGames(std::int64_t games, const std::function<void(Stage)>& onTick = {}) {
        return kd::runGames(machine_, games, onTick);
    }

    // Sound: the machine's plays and closes are decided by the voices, and
    // only the starts and fades reach `performer` (none: silent, and nothing
    // is decided). `clock`, when a real-time face gives one, carries the
    // virtual time to the sound's own clock (speed, pause); without it the
    // sound runs at virtual time, as in a clip.
    void setPerformer(CuePerformer* performer) { cues_.performer = performer; }
    CuePerformer* performer() const { return cues_.performer; }
    // Fades whatever the performer is still sounding, as a close of every
    // file would: before a jump, which runs with no performer at all.
    void hush();
    // The performer's sound came back (its device reopened): every cue the
    // voices still count as playing is taken up where it would be now.
    void resumeSounds();
    // Sees every play and close the machine asks for, before the voices
    // decide (cue traces and their tests).
    using CueTap = std::function<void(bool play, std::string_view file, Millis at)>;
    void setCueTap(CueTap tap) { cues_.tap = std::move(tap); }
    void setSoundClock(const RealtimeClock* clock) { cues_.clock = clock; }
    const Voices& voices() const { return cues_.voices; }

private:
    struct VoiceCues final : Cues {
        const Scheduler* timers = nullptr;
        CuePerformer* performer = nullptr;
        const RealtimeClock* clock = nullptr;
        CueTap tap;
        Voices voices;
        std::int64_t soundNow() const {
            const Millis v = timers->now();
            return clock ? clock->soundAt(v) : v;
        }
        void play(std::string_view file) override;
        void close(std::string_view file) override;
    };

    std::uint64_t seed_;
    Window window_;
    SeededRandom random_;
    VoiceCues cues_;
    Machine machine_;
};

}  // namespace kd
