#pragma once
// Stage timers on a virtual clock. The engine knows no machine: its user
// gives it a table of stages (an enum, and per stage a name, an opening
// interval and a kind) as a template argument, so the table's facts are
// constants in the code that runs every tick.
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
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string_view>
#include <type_traits>

namespace kd {

using Millis = std::int64_t;

// Repeating stages tick for as long as something else keeps them on; they never
// move a game forward by themselves. One-shots and polls form the chains.
enum class StageKind : std::uint8_t { OneShot, Poll, Repeating };

// One row of a stage table; the table is indexed by the enum.
template <class StageEnum>
struct StageRow {
    StageEnum stage;
    std::string_view name;
    int interval;  // ms, when the clock starts
    StageKind kind;
};

// The table is indexed by the enum: a misplaced row would silently swap stages.
template <class Table>
constexpr bool rowsInEnumOrder(const Table& table) {
    for (std::size_t i = 0; i < table.size(); ++i)
        if (static_cast<std::size_t>(table[i].stage) != i) return false;
    return true;
}

// Polls check every millisecond, and only they do: the scheduler lets a poll
// that found nothing sleep, which would be wrong for any other stage.
template <class Table>
constexpr bool pollsAndOnlyPollsEveryMs(const Table& table) {
    for (const auto& s : table)
        if ((s.kind == StageKind::Poll) != (s.interval == 1)) return false;
    return true;
}

template <const auto& Table>
class BasicScheduler {
public:
    using Stage = decltype(Table[0].stage);
    static constexpr std::size_t kStageCount = Table.size();
    static_assert(std::is_enum_v<Stage>);
    // A stage's number shares a word with the order of scheduling (below).
    static_assert(kStageCount > 0 && kStageCount <= 256);
    static_assert(rowsInEnumOrder(Table));
    static_assert(pollsAndOnlyPollsEveryMs(Table));

    BasicScheduler() {
        for (std::size_t i = 0; i < kStageCount; ++i) slots_[i].interval = Table[i].interval;
    }

    Millis now() const { return now_; }

    bool enabled(Stage s) const { return slot(s).enabled; }
    int interval(Stage s) const { return slot(s).interval; }
    void enable(Stage st) {
        const std::uint8_t i = number(st);
        Slot& s = slots_[i];
        mutated();
        if (s.enabled) return;
        s.enabled = true;
        schedule(i, now_);
    }
    void disable(Stage st) {
        const std::uint8_t i = number(st);
        Slot& s = slots_[i];
        mutated();
        if (!s.enabled) return;
        s.enabled = false;
        s.asleep = false;
        drop(i);
    }
    void setEnabled(Stage s, bool on) { on ? enable(s) : disable(s); }
    // Restarts the countdown of an enabled stage.
    void setInterval(Stage st, int ms) {
        const std::uint8_t i = number(st);
        Slot& s = slots_[i];
        mutated();
        assert((Table[i].kind != StageKind::Poll || ms == 1) && "a poll checks every millisecond");
        s.interval = ms < 1 ? 1 : ms;
        if (s.enabled) schedule(i, now_);
    }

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

    static constexpr std::uint8_t number(Stage s) { return static_cast<std::uint8_t>(s); }
    Slot& slot(Stage s) { return slots_[number(s)]; }
    const Slot& slot(Stage s) const { return slots_[number(s)]; }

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
        if (sleeping_ != 0) wake();
    }
    void wake() {
        // A sleeping poll kept checking, once a millisecond, while it slept;
        // the first check that can see the change is the one at the present
        // moment, after every tick already due now (they were all scheduled
        // before it).
        for (int n = 0; n < sleeping_; ++n) {
            const std::uint8_t i = sleepers_[static_cast<std::size_t>(n)];
            Slot& s = slots_[i];
            if (!s.asleep) continue;
            s.asleep = false;
            put(entry(i, sleepDue_[i] < now_ ? now_ : sleepDue_[i], sleepSeq_[i]), -1);
        }
        sleeping_ = 0;
    }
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
        const bool poll = Table[i].kind == StageKind::Poll;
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
                // Between two wake-ups a poll falls asleep at most once: to
                // run again it must be enabled again, which wakes them all.
                assert(sleeping_ < static_cast<int>(kStageCount));
                sleepers_[static_cast<std::size_t>(sleeping_++)] = i;
            }
            return;
        }
        ++ticks_;
        if (Table[i].kind != StageKind::Repeating) progress_ = {when, static_cast<Stage>(i)};
        changed();
    }

    std::array<Slot, kStageCount> slots_{};
    std::array<Entry, kStageCount> q_{};  // size_ entries in use
    int size_ = 0;
    std::array<Millis, kStageCount> sleepDue_{};
    std::array<std::uint64_t, kStageCount> sleepSeq_{};
    std::array<std::uint8_t, kStageCount> sleepers_{};  // sleeping_ in use
    int sleeping_ = 0;
    Millis now_ = 0;
    std::uint64_t seq_ = 0;
    std::uint64_t mutations_ = 0;
    bool inTick_ = false;
    std::uint64_t ticks_ = 0;
    Progress progress_;
};

}  // namespace kd
