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
        for (std::size_t i = 0; i < kStageCount; ++i) {
            slots_[i].interval = Table[i].interval;
            slots_[i].kind = Table[i].kind;
        }
        q_.fill(Item{kNoEntry, 0});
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
        const Entry front = q_[0].key;
        if (front == kNoEntry) return std::nullopt;  // the end mark in front: empty
        return Event{dueOf(front), static_cast<Stage>(stageOf(front))};
    }

    // Runs the next tick if it is due at or before `limit`; false if none is.
    template <class Handler>
    bool runNext(Millis limit, Handler&& handler) {
        if (size_ == 0 || dueOf(q_[0].key) > limit) return false;
        runFront(handler);
        return true;
    }

    // Runs the tick next() gives, which must exist: flat-out runs that have
    // just looked at it. True if it did something (an idle poll check does not).
    template <class Handler>
    bool runFirst(Handler&& handler) {
        assert(size_ > 0 && "nothing is next");
        return runFront(handler);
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
        StageKind kind = StageKind::OneShot;  // the table's, here beside what a tick reads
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
    // An entry is one word, the due time above the stage: "due no later
    // than" is one comparison. The order of
    // scheduling is kept per stage (seqOf_), as only a waking poll, which
    // keeps its old place among ties, needs it: every other (re)scheduled
    // stage is the newest and goes after its ties.
    using Entry = std::uint64_t;
    static Entry entry(std::uint8_t i, Millis due) { return static_cast<Entry>(due) << 8 | i; }
    static Millis dueOf(Entry e) { return static_cast<Millis>(e >> 8); }
    static std::uint8_t stageOf(Entry e) { return static_cast<std::uint8_t>(e); }
    // Every entry due no later than e's time is at most this.
    static Entry lastOfItsTime(Entry e) { return e | 0xFF; }
    // Stands right after the last entry, above every real one: a tick's
    // shifts stop at it without counting.
    static constexpr Entry kNoEntry = ~Entry{0};
    // Beside each entry, its stage's interval as it adds to an entry: a tick
    // finds its next entry without looking its stage up.
    struct Item {
        Entry key;
        Entry step;
    };
    bool before(Entry a, Entry b) const {
        return dueOf(a) < dueOf(b) || (dueOf(a) == dueOf(b) && seqOf_[stageOf(a)] < seqOf_[stageOf(b)]);
    }
    Item& at(int k) { return q_[static_cast<std::size_t>(k)]; }
    int find(std::uint8_t i) const {
        int k = 0;
        while (stageOf(q_[static_cast<std::size_t>(k)].key) != i) ++k;
        return k;
    }
    // Puts stage i, due at `due` with order `seq`, into the queue, as a new
    // entry or by moving its entry: one step of an insertion sort, the entries
    // it passes shifted by one.
    void put(std::uint8_t i, Millis due, std::uint64_t seq) {
        assert(due >= now_ && "nothing is due in the past");
        assert(due < (Millis{1} << 55) && "a due time fits above the stage");
        int k;
        if (slots_[i].queued) {
            k = find(i);
        } else {
            k = size_++;
            slots_[i].queued = true;
            at(size_) = Item{kNoEntry, 0};
        }
        seqOf_[i] = seq;
        const Entry e = entry(i, due);
        while (k + 1 < size_ && before(at(k + 1).key, e)) {
            at(k) = at(k + 1);
            ++k;
        }
        while (k > 0 && before(e, at(k - 1).key)) {
            at(k) = at(k - 1);
            --k;
        }
        at(k) = Item{e, static_cast<Entry>(slots_[i].interval) << 8};
    }
    void drop(std::uint8_t i) {
        if (!slots_[i].queued) return;
        slots_[i].queued = false;
        --size_;
        for (int k = find(i); k <= size_; ++k) at(k) = at(k + 1);  // the end mark too
    }

    void schedule(std::uint8_t i, Millis from) {
        Slot& s = slots_[i];
        const Millis due = from + s.interval;
        if (s.asleep) {
            sleepDue_[i] = due;
            sleepSeq_[i] = ++stamp_;
        } else {
            put(i, due, ++stamp_);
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
            put(i, sleepDue_[i] < now_ ? now_ : sleepDue_[i], sleepSeq_[i]);
        }
        sleeping_ = 0;
    }
    void mutated() {
        ++stamp_;
        if (!inTick_) changed();  // a click, between ticks
    }

    // Runs the front entry's tick at its due time; false for an idle poll check.
    template <class Handler>
    bool runFront(Handler& handler) {
        const Item front = q_[0];
        const Millis when = dueOf(front.key);
        const std::uint8_t i = stageOf(front.key);
        Slot& s = slots_[i];
        assert(when >= now_ && "time never runs back");
        now_ = when;
        // Polls fall asleep and wake only outside handlers, so whether any
        // sleeps holds for the whole tick.
        const bool sleepers = sleeping_ != 0;
        // The tick's own stage goes back past the stages due no later: it
        // was scheduled last, so it follows them on a tie. Its order among
        // ties is only ever compared with a sleeping poll's: while none
        // sleeps, an older number compares the same (it is smaller too).
        if (sleepers) seqOf_[i] = ++stamp_;
        const std::uint64_t before = stamp_;
        const Item e{front.key + front.step, front.step};  // the same stage, one interval on
        const Entry last = lastOfItsTime(e.key);
        Item* k = q_.data();
        for (; k[1].key <= last; ++k) k[0] = k[1];
        *k = e;
        const StageKind kind = s.kind;
        assert((kind != StageKind::Poll || s.interval == 1) && "a poll checks every millisecond");
        inTick_ = true;
        handler(static_cast<Stage>(i));
        inTick_ = false;
        if (kind == StageKind::Poll && s.enabled && stamp_ == before) [[unlikely]] {
            // Nothing to do yet: sleep until something else has run. Nothing
            // was scheduled in the handler, so its entry is still the newest.
            if (!s.asleep) {
                s.asleep = true;
                sleepDue_[i] = when + 1;
                sleepSeq_[i] = ++stamp_;
                drop(i);
                // Between two wake-ups a poll falls asleep at most once: to
                // run again it must be enabled again, which wakes them all.
                assert(sleeping_ < static_cast<int>(kStageCount));
                sleepers_[static_cast<std::size_t>(sleeping_++)] = i;
            }
            return false;
        }
        ++ticks_;
        if (kind != StageKind::Repeating) progress_ = {when, static_cast<Stage>(i)};
        if (sleepers) wake();  // something happened: sleeping polls look again
        return true;
    }

    std::array<Slot, kStageCount> slots_{};
    std::array<Item, kStageCount + 1> q_{};  // size_ entries in use, then kNoEntry
    std::array<std::uint64_t, kStageCount> seqOf_{};  // order of scheduling of queued stages
    int size_ = 0;
    std::array<Millis, kStageCount> sleepDue_{};
    std::array<std::uint64_t, kStageCount> sleepSeq_{};
    std::array<std::uint8_t, kStageCount> sleepers_{};  // sleeping_ in use
    int sleeping_ = 0;
    Millis now_ = 0;
    // Counts every change of a stage and every (re)scheduling: the order of
    // scheduling for ties, and how a poll's tick knows it changed nothing.
    std::uint64_t stamp_ = 0;
    bool inTick_ = false;
    std::uint64_t ticks_ = 0;
    Progress progress_;
};

}  // namespace kd
