#pragma once
// A machine on the virtual clock with scripted draws and recorded cues.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "machine/machine.h"
#include "tests/support/scripted_random.h"
#include "model/board.h"

namespace kd::test {

struct RecordingCues final : Cues {
    struct Call {
        Millis at;
        bool play;
        std::string file;
        bool operator==(const Call&) const = default;
    };
    const Scheduler* clock = nullptr;
    std::vector<Call> calls;
    void play(std::string_view f) override { calls.push_back({clock->now(), true, std::string(f)}); }
    void close(std::string_view f) override { calls.push_back({clock->now(), false, std::string(f)}); }
    std::vector<Call> of(std::string_view file) const {
        std::vector<Call> out;
        for (const Call& c : calls)
            if (c.file == file) out.push_back(c);
        return out;
    }
};

struct Tick {
    Millis at;
    Stage stage;
};

struct Rig {
    Window w;
    ScriptedRandom random;
    RecordingCues cues;
    Machine m{w, random, cues};
    std::vector<Tick> log;  // every tick that did something

    Rig() { cues.clock = &m.timers(); }

    // Runs the next tick due by `limit`, logging it; false if none is due.
    bool step(Millis limit) {
        Scheduler& s = m.timers();
        const auto ev = s.next();
        if (!ev || ev->due > limit) return false;
        const auto before = s.ticks();
        s.runNext(limit, m);
        if (s.ticks() != before) log.push_back({s.now(), ev->stage});
        return true;
    }
    void runUntil(Millis t) {
        while (step(t)) {
        }
        m.timers().runUntil(t, m);
    }
    // Runs until `stage` ticks next; returns that time, or -1 if it does not by `limit`.
    Millis runUntilTick(Stage stage, Millis limit = 200000) {
        const std::size_t seen = ticks(stage).size();
        while (step(limit))
            if (ticks(stage).size() > seen) return m.now();
        return -1;
    }

    // Times of the ticks of `stage` at or after `from`.
    std::vector<Millis> ticks(Stage stage, Millis from = 0) const {
        std::vector<Millis> out;
        for (const Tick& t : log)
            if (t.stage == stage && t.at >= from) out.push_back(t.at);
        return out;
    }
    Millis first(Stage stage, Millis from = 0) const {
        const auto t = ticks(stage, from);
        return t.empty() ? -1 : t.front();
    }
    // The one-shot and poll stages that ran, in order, from `from` on.
    std::vector<std::string> chain(Millis from = 0) const {
        std::vector<std::string> out;
        for (const Tick& t : log)
            if (t.at >= from && info(t.stage).kind != StageKind::Repeating && !decoration(t.stage))
                out.push_back(std::to_string(t.at) + " " + std::string(name(t.stage)));
        return out;
    }
    // One-shots that dress a reach up but do not move it on.
    static bool decoration(Stage s) {
        return s == Stage::Timer22 || s == Stage::Sun2 || s == Stage::Pre1 || s == Stage::Selepic;
    }
    std::int64_t board(int row) const { return count(w, row); }
    bool on(Stage s) const { return m.timers().enabled(s); }

    // Draws for one normal-mode game: left symbol, the right reel's copy
    // draw and, unless copied, its free draw.
    void queueNoReach(int left, int right, int middle) {
        random.push({left, 0, right, middle});
    }
    void queueReach(int left, bool pc = false) { random.push({left, 1}); (void)pc; }
};

// Starts a run: Start at 0, the first game's Timer8 at 1500.
inline constexpr Millis kFirstGame = 1500;

}  // namespace kd::test
