#pragma once
// Games run flat out on the virtual clock: the simulator, studies, the clip
// search and the page's traces all stop where the next game would start.
#include <cstdint>
#include <functional>
#include <limits>
#include <optional>
#include <string>

#include "engine/realtime_clock.h"
#include "machine/machine.h"

namespace kd {

// A game that has not reached its next start after this much virtual time
// has stalled: the longest games (a revival, then a re-lottery and the
// jackpot) take under half a minute (28.6 s in 30,000 games of seed 3).
inline constexpr Millis kStallMs = 60000;

// A search for the next game of a kind (a clip's --event, a jump) gives up
// after this many games.
inline constexpr std::int64_t kKindSearchGames = 100000;

struct RunStats {
    std::int64_t games = 0;
    std::int64_t reaches = 0;        // reaches that Timer5 found
    std::int64_t pcModeGames = 0;    // games started in probability-change mode
    Millis virtualMs = 0;            // when Timer8 would start the next game
    bool stalled = false;
    Millis stalledAt = 0;
    std::optional<Stage> stalledAfter;
};

// Runs `machine` (already started) flat out, tick by tick, until it stalls
// or `goOn` says no: it is asked before every tick of Timer8 (a game about
// to start), with that tick's due time and the games started so far in this
// run. `onTick` sees every tick that did something, after its handler.
using GoOn = std::function<bool(Millis due, std::int64_t gamesSoFar)>;
RunStats runWhile(Machine& machine, const GoOn& goOn, const std::function<void(Stage)>& onTick = {});

// Runs until Timer8 is about to start game games+1 (counted from this call),
// or a game at or after `startBefore` (virtual ms), whichever comes first.
inline constexpr Millis kNoTimeLimit = std::numeric_limits<Millis>::max();
RunStats runGames(Machine& machine, std::int64_t games, const std::function<void(Stage)>& onTick = {},
                  Millis startBefore = kNoTimeLimit);

// ---- what the real-time faces (the window, the page) ask of a run ----

// When the next tick that can change anything is due; nothing when none is
// (only sleeping polls, or nothing, enabled).
std::optional<Millis> nextTickDue(const Machine& machine);
// A wake-up at wall `wallNs`: the virtual ms to run to, as `clock` judges
// it against the next due tick (a wake-up far behind holds the clock there),
// and whether a tick is due by then.
struct Wake {
    Millis to;
    bool tickDue;
};
Wake wakeAt(const Machine& machine, RealtimeClock& clock, std::int64_t wallNs);
// Wall ns from `wallNs` until the next tick is due on `clock` (0: due now);
// nothing when none is due or the clock is paused.
std::optional<std::int64_t> wallUntilNextTick(const Machine& machine, const RealtimeClock& clock, std::int64_t wallNs);
// Every tick due at or before t, each at its time; `afterTick` after each
// handler, idle poll checks included. Then the clock shows t.
void runUntil(Machine& machine, Millis t, const std::function<void(Stage)>& afterTick);
// The one next tick due at or before t, if any: true when it ran.
bool runNextTick(Machine& m, Millis t, const std::function<void(Stage)>& afterTick);
// Ticks run so far, idle poll checks not counted.
std::uint64_t ticksRun(const Machine& machine);

// One line of a trace, as every trace writes it: "<ms> <stage>\n".
void appendTraceLine(std::string& out, Millis at, Stage stage);

}  // namespace kd
