#pragma once
// Stage timers on a virtual clock.
//
// Time is an integer count of milliseconds since the window opened. Each stage
// has an enabled flag, an interval and a due time; ties run in the order in
// which the stages were (re)scheduled. Tests and the simulator advance the
// clock exactly (runUntil); the window's driver uses runLate, which runs each
// overdue stage once at the wake-up time instead of bursting to catch up.
//
// Polls (interval 1) that found nothing to do sleep until some other tick has
// run: their check is pure, so checking again before anything changed would
// give the same answer at the same moment. This keeps both the simulator and
// the window from doing a thousand idle ticks a second.
#include <array>
#include <cstdint>
#include <optional>
#include <vector>

#include "machine/stages.h"

namespace kd {

using Millis = std::int64_t;

class Scheduler {
public:
    Scheduler();

    Millis now() const { return now_; }

    bool enabled(Stage s) const { return slot(s).enabled; }
    int interval(Stage s) const { return slot(s).interval; }
    void enable(Stage s);
    void disable(Stage s);
    void setEnabled(Stage s, bool on) { on ? enable(s) : disable(s); }
    // Restarts the countdown of an enabled stage.
    void setInterval(Stage s, int ms);

    struct Event {
        Millis due;
        Stage stage;
    };
    // The next tick that can change anything; nothing when only sleeping polls
    // (or nothing at all) are enabled.
    std::optional<Event> next() const;

    // Runs the next tick if it is due at or before `limit`; false if none is.
    template <class Handler>
    bool runNext(Millis limit, Handler&& handler) {
        const int i = pick();
        if (i < 0 || slots_[i].due > limit) return false;
        runSlot(i, slots_[i].due, handler);
        return true;
    }

    // Runs every tick due at or before t in order, then sets the clock to t.
    template <class Handler>
    void runUntil(Millis t, Handler&& handler) {
        while (runNext(t, handler)) {
        }
        if (t > now_) now_ = t;
    }

    // Real-time catch-up: every stage due at or before t ticks once, at t, and
    // counts its next interval from there.
    template <class Handler>
    void runLate(Millis t, Handler&& handler) {
        if (t > now_) now_ = t;
        for (int i = pick(); i >= 0 && slots_[i].due <= t; i = pick())
            runSlot(i, t, handler);
    }

    // Ticks run so far, sleeping poll checks not counted.
    std::uint64_t ticks() const { return ticks_; }

private:
    struct Slot {
        bool enabled = false;
        bool asleep = false;  // a poll whose last check failed, nothing run since
        int interval = 0;
        Millis due = 0;
        std::uint64_t seq = 0;  // order of (re)scheduling, for ties
    };

    Slot& slot(Stage s) { return slots_[index(s)]; }
    const Slot& slot(Stage s) const { return slots_[index(s)]; }
    void schedule(Slot& s, Millis from);
    int pick() const;
    void changed();  // something happened: sleeping polls look again
    void mutated() {
        ++mutations_;
        if (!inTick_) changed();  // a click, between ticks
    }
    void activate(int i);
    void deactivate(int i);

    template <class Handler>
    void runSlot(int i, Millis at, Handler& handler) {
        Slot& s = slots_[i];
        now_ = at;
        schedule(s, at);
        const bool poll = s.interval == 1;
        const std::uint64_t before = mutations_;
        inTick_ = true;
        handler(static_cast<Stage>(i));
        inTick_ = false;
        const bool idle = poll && s.enabled && s.interval == 1 && mutations_ == before;
        if (idle) {
            if (!s.asleep) {
                s.asleep = true;
                sleepers_.push_back(static_cast<std::uint8_t>(i));
            }
            return;
        }
        ++ticks_;
        lastTick_ = static_cast<Stage>(i);
        changed();
    }

public:
    // The stage of the last tick that was not an idle poll check.
    std::optional<Stage> lastTick() const { return lastTick_; }

private:
    std::array<Slot, kStageCount> slots_{};
    std::vector<std::uint8_t> active_;    // enabled stages
    std::vector<std::uint8_t> sleepers_;  // sleeping polls
    Millis now_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t mutations_ = 0;
    bool inTick_ = false;
    std::uint64_t ticks_ = 0;
    std::optional<Stage> lastTick_;
};

}  // namespace kd
