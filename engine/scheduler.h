#pragma once
// Stage timers on a virtual clock.
//
// Time is an integer count of milliseconds since the window opened. Each stage
// has an enabled flag, an interval and a due time; ties run in the order in
// which the stages were (re)scheduled. Every face advances the clock exactly
// (runUntil): tests and the simulator flat out, the window and the page as
// their real-time clock (engine/realtime_clock.h) says.
//
// Polls (stages declared as polls, checked every millisecond) that found
// nothing to do sleep until some other tick has run: their check is pure, so
// checking again before anything changed would give the same answer at the
// same moment. This keeps both the simulator and the window from doing a
// thousand idle ticks a second.
#include <array>
#include <cassert>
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
    std::optional<Event> next() const {
        if (size_ == 0) return std::nullopt;
        return Event{q_[0].due, static_cast<Stage>(q_[0].stage())};
    }

    // Runs the next tick if it is due at or before `limit`; false if none is.
    template <class Handler>
    bool runNext(Millis limit, Handler&& handler) {
        if (size_ == 0 || q_[0].due > limit) return false;
        runFront(q_[0].due, handler);
        return true;
    }

    // Runs every tick due at or before t in order, then sets the clock to t.
    template <class Handler>
    void runUntil(Millis t, Handler&& handler) {
        while (runNext(t, handler)) {
        }
        if (t > now_) now_ = t;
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
        bool queued = false;  // in the queue below
        int interval = 0;
    };

    Slot& slot(Stage s) { return slots_[index(s)]; }
    const Slot& slot(Stage s) const { return slots_[index(s)]; }

    // The queue: awake enabled stages sorted by (due, seq), the next tick in
    // front. A tick moves its stage a few places back, past the stages due no
    // later than its new time (it was scheduled last, so it goes after every
    // tie); finding the next tick is then reading the front, where a search of
    // all the stages on every tick used to take most of a game's time.
    // 16 bytes: the order of (re)scheduling, for ties, shares a word with the
    // stage, below it, so comparing that word compares the order.
    struct Entry {
        Millis due;
        std::uint64_t order;
        std::uint8_t stage() const { return static_cast<std::uint8_t>(order); }
        bool before(const Entry& o) const { return due < o.due || (due == o.due && order < o.order); }
    };
    Entry entry(std::uint8_t i, Millis due, std::uint64_t seq) const { return {due, seq << 8 | i}; }
    Entry& at(int k) { return q_[static_cast<std::size_t>(k)]; }
    int find(std::uint8_t i) const {
        int k = 0;
        while (q_[static_cast<std::size_t>(k)].stage() != i) ++k;
        return k;
    }
    // Puts e into the queue, a new entry or the one at `from` moved: one step
    // of an insertion sort, the entries it passes shifted by one.
    void put(const Entry& e, int from) {
        assert(e.due >= now_ && "nothing is due in the past");
        int k = from;
        if (k < 0) {
            k = size_++;
            slots_[e.stage()].queued = true;
        }
        while (k + 1 < size_ && at(k + 1).before(e)) {
            at(k) = at(k + 1);
            ++k;
        }
        while (k > 0 && e.before(at(k - 1))) {
            at(k) = at(k - 1);
            --k;
        }
        at(k) = e;
    }
    void drop(std::uint8_t i) {
        if (!slots_[i].queued) return;
        slots_[i].queued = false;
        --size_;
        for (int k = find(i); k < size_; ++k) at(k) = at(k + 1);
    }

    void schedule(std::uint8_t i, Millis from) {
        Slot& s = slots_[i];
        const Millis due = from + s.interval;
        if (s.asleep) {
            sleepDue_[i] = due;
            sleepSeq_[i] = ++seq_;
        } else {
            put(entry(i, due, ++seq_), s.queued ? find(i) : -1);
        }
    }
    void changed() {  // something happened: sleeping polls look again
        if (!sleepers_.empty()) wake();
    }
    void wake();
    void mutated() {
        ++mutations_;
        if (!inTick_) changed();  // a click, between ticks
    }

    // Runs the front entry's tick at `when`, its due time.
    template <class Handler>
    void runFront(Millis when, Handler& handler) {
        const std::uint8_t i = q_[0].stage();
        Slot& s = slots_[i];
        assert(when >= now_ && "time never runs back");
        now_ = when;
        // The tick's own stage goes back past the stages due no later: it
        // was scheduled last, so it follows them on a tie.
        const Entry e = entry(i, when + s.interval, ++seq_);
        int k = 0;
        for (; k + 1 < size_ && at(k + 1).due <= e.due; ++k) at(k) = at(k + 1);
        at(k) = e;
        const bool poll = kStages[i].kind == StageKind::Poll;
        assert((!poll || s.interval == 1) && "a poll checks every millisecond");
        const std::uint64_t before = mutations_;
        inTick_ = true;
        handler(static_cast<Stage>(i));
        inTick_ = false;
        if (poll && s.enabled && mutations_ == before) {
            // Nothing to do yet: sleep until something else has run. Nothing
            // was scheduled in the handler, so its entry is still the newest.
            if (!s.asleep) {
                s.asleep = true;
                sleepDue_[i] = when + 1;
                sleepSeq_[i] = seq_;
                drop(i);
                sleepers_.push_back(i);
            }
            return;
        }
        ++ticks_;
        if (kStages[i].kind != StageKind::Repeating) progress_ = {when, static_cast<Stage>(i)};
        changed();
    }

    std::array<Slot, kStageCount> slots_{};
    std::array<Entry, kStageCount> q_{};  // size_ entries in use
    int size_ = 0;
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
