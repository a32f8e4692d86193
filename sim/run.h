#pragma once
// Games run flat out on the virtual clock: the simulator, studies, the clip
// search and the page's traces all stop where the next game would start.
#include <cstdint>
#include <functional>
#include <optional>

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

// Runs `machine` (already started) until Timer8 is about to start game
// games+1 (counted from this call). `onTick` sees every tick that did
// something, after its handler.
RunStats runGames(Machine& machine, std::int64_t games, const std::function<void(Stage)>& onTick = {});

}  // namespace kd
