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

#include "engine/stages.h"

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
        const int i = picked();
        if (i < 0 || live_[i].due > limit) return false;
        runSlot(live_[i].stage, live_[i].due, handler);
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
        for (int i = picked(); i >= 0 && live_[i].due <= t; i = picked()) runSlot(live_[i].stage, t, handler);
    }

    // How far behind (virtual ms) a real-time wake-up may be and still replay
    // exactly.
    static constexpr Millis kCatchUpMs = 50;

    // What a real-time driver runs when it wakes at t: a wake-up less than
    // kCatchUpMs late replays what was due at its exact times (runUntil), so it
    // follows the headless timeline; one further behind runs each due stage
    // once (runLate) instead of bursting to catch up.
    template <class Handler>
    void runCaughtUp(Millis t, Handler&& handler) {
        const auto due = next();
        if (due && t - due->due <= kCatchUpMs)
            runUntil(t, handler);
        else
            runLate(t, handler);
    }

    // Ticks run so far, sleeping poll checks not counted.
    std::uint64_t ticks() const { return ticks_; }
    // The last tick that moved a chain on (not a repeating stage, not an idle
    // poll check), and when: a machine whose chains stop has stalled.
    struct Progress {
        Millis at = 0;
        std::optional<Stage> stage;
    };
    const Progress& lastProgress() const { return progress_; }

private:
    struct Slot {
        bool enabled = false;
        bool asleep = false;  // a poll whose last check failed, nothing run since
        int interval = 0;
        int live = -1;        // its place in live_, or -1
    };
    // Enabled stages that are awake, packed for the search of the next tick.
    struct Live {
        Millis due;
        std::uint64_t seq;  // order of (re)scheduling, for ties
        std::uint8_t stage;
    };

    Slot& slot(Stage s) { return slots_[index(s)]; }
    const Slot& slot(Stage s) const { return slots_[index(s)]; }
    void schedule(std::uint8_t i, Millis from) {
        Slot& s = slots_[i];
        const Millis due = from + s.interval;
        if (s.live >= 0) {
            live_[static_cast<std::size_t>(s.live)].due = due;
            live_[static_cast<std::size_t>(s.live)].seq = ++seq_;
            picked_ = kStale;
        } else if (s.asleep) {
            sleepDue_[i] = due;
            sleepSeq_[i] = ++seq_;
        } else {
            addLive(i, due, ++seq_);
        }
    }
    void addLive(std::uint8_t i, Millis due, std::uint64_t seq);
    void removeLive(std::uint8_t i);
    int pick() const {
        int best = liveCount_ > 0 ? 0 : -1;
        for (int k = 1; k < liveCount_; ++k) {
            const Live& e = live_[static_cast<std::size_t>(k)];
            const Live& b = live_[static_cast<std::size_t>(best)];
            const bool earlier = (e.due < b.due) | ((e.due == b.due) & (e.seq < b.seq));
            best = earlier ? k : best;
        }
        return best;
    }
    // pick(), remembered until anything changes.
    int picked() const {
        if (picked_ == kStale) picked_ = pick();
        return picked_;
    }
    void changed();  // something happened: sleeping polls look again
    void mutated() {
        ++mutations_;
        if (!inTick_) changed();  // a click, between ticks
    }

    template <class Handler>
    void runSlot(std::uint8_t i, Millis at, Handler& handler) {
        Slot& s = slots_[i];
        now_ = at;
        schedule(i, at);
        const bool poll = s.interval == 1;
        const std::uint64_t before = mutations_;
        inTick_ = true;
        handler(static_cast<Stage>(i));
        inTick_ = false;
        if (poll && s.enabled && s.interval == 1 && mutations_ == before) {
            // Nothing to do yet: sleep until something else has run.
            if (!s.asleep) {
                s.asleep = true;
                sleepDue_[i] = live_[s.live].due;
                sleepSeq_[i] = live_[s.live].seq;
                removeLive(i);
                sleepers_.push_back(i);
            }
            return;
        }
        ++ticks_;
        if (kStages[i].kind != StageKind::Repeating) progress_ = {at, static_cast<Stage>(i)};
        changed();
    }

    static constexpr int kStale = -2;
    std::array<Slot, kStageCount> slots_{};
    std::array<Live, kStageCount> live_{};
    int liveCount_ = 0;
    mutable int picked_ = kStale;
    std::array<Millis, kStageCount> sleepDue_{};
    std::array<std::uint64_t, kStageCount> sleepSeq_{};
    std::vector<std::uint8_t> sleepers_;
    Millis now_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t mutations_ = 0;
    bool inTick_ = false;
    std::uint64_t ticks_ = 0;
    Progress progress_;
};

}  // namespace kd
