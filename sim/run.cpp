/*
 * Drives a machine's scheduler flat out or in step with a wall clock. runWhile looks at the next
 * tick before running it, so a run can end with Timer8 still pending, and runGames is runWhile
 * with a limit on games and time. The wake-up helpers build on nextTickDue, while runUntil and
 * runNextTick pass each due tick to the machine and then to the caller's hook.
 */
#include "sim/run.h"

#include <charconv>

namespace kd {

RunStats runWhile(Machine& m, const GoOn& goOn, const std::function<void(Stage)>& onTick) {
    // The counts come from the machine's own events.
    struct Counter : GameEvents {
        RunStats st;
        void gameStarted(std::int64_t, bool pcMode) override {
            ++st.games;
            st.pcModeGames += pcMode;
        }
        void reachFormed() override { ++st.reaches; }
    } counter;
    RunStats& st = counter.st;
    m.listen(counter);
    // The counter is a local, so it must leave the machine's listeners on every return; declared
    // after it, this guard is destroyed first.
    struct Unlisten {
        Machine& m;
        GameEvents& l;
        ~Unlisten() { m.ignore(l); }
    } unlisten{m, counter};
    Scheduler& t = m.timers();
    // Progress only moves on and time only forward, so a tick due by this
    // moment cannot find the machine stalled: the last progress is looked up
    // again only past it.
    Millis calm = t.lastProgress().at + kStallMs;
    const bool tell = static_cast<bool>(onTick);
    for (;;) {
        const auto ev = t.next();
        // A refused Timer8 is not run, so a later call picks up at that same game with its own
        // count from 0.
        if (ev && ev->stage == Stage::Timer8 && !goOn(ev->due, st.games)) {
            st.virtualMs = ev->due;
            return st;
        }
        if (!ev || ev->due > calm) {
            const Scheduler::Progress& p = t.lastProgress();
            calm = p.at + kStallMs;
            if (!ev || ev->due > calm) {
                st.stalled = true;
                st.stalledAt = p.at;
                st.stalledAfter = p.stage;
                // There may be no next tick to take a time from, so a stalled run reports the
                // clock.
                st.virtualMs = t.now();
                return st;
            }
        }
        if (t.runFirst(m) && tell) onTick(ev->stage);  // idle poll checks left out
    }
}

// Both limits are strict: 0 games stops at the first pending Timer8, and a game due exactly at
// startBefore is not started.
RunStats runGames(Machine& m, std::int64_t games, const std::function<void(Stage)>& onTick, Millis startBefore) {
    return runWhile(
        m, [games, startBefore](Millis due, std::int64_t started) { return started < games && due < startBefore; },
        onTick);
}

std::optional<Millis> nextTickDue(const Machine& m) {
    const auto e = m.timers().next();
    return e ? std::optional<Millis>(e->due) : std::nullopt;
}

Wake wakeAt(const Machine& m, RealtimeClock& clock, std::int64_t wallNs) {
    const auto due = nextTickDue(m);
    const Millis to = clock.wake(wallNs, due, m.now());
    // The clock may answer with a time before the due tick, so the two are compared rather than a
    // tick assumed.
    return {to, due && *due <= to};
}

std::optional<std::int64_t> wallUntilNextTick(const Machine& m, const RealtimeClock& clock, std::int64_t wallNs) {
    const auto due = nextTickDue(m);
    return due ? clock.wallUntil(*due, wallNs) : std::nullopt;
}

void runUntil(Machine& m, Millis t, const std::function<void(Stage)>& afterTick) {
    // The handler runs first, so afterTick sees the machine as the tick left it.
    m.timers().runUntil(t, [&](Stage s) {
        m(s);
        afterTick(s);
    });
}

bool runNextTick(Machine& m, Millis t, const std::function<void(Stage)>& afterTick) {
    return m.timers().runNext(t, [&](Stage s) {
        m(s);
        afterTick(s);
    });
}

std::uint64_t ticksRun(const Machine& m) { return m.timers().ticks(); }

void appendTraceLine(std::string& out, Millis at, Stage stage) {
    // Room for any 64-bit number, which takes at most 20 characters with its sign.
    char digits[24];
    const auto end = std::to_chars(digits, digits + sizeof digits, at).ptr;
    out.append(digits, end);
    out += ' ';
    out += name(stage);
    out += '\n';
}

}  // namespace kd
