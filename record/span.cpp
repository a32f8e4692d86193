/*
 * Runs the seeded machine without a window until the wanted games are over, and notes the virtual
 * times where they start and end. A range is known from the outset; an event search learns its
 * game from the log, once that game is recorded. From then on both end the same way, at the next
 * game's start.
 */
#include "record/span.h"

#include <algorithm>

#include "sim/run.h"
#include "sim/session.h"
#include "stats/game_kinds.h"
#include "stats/game_log.h"

namespace kd::record {

SpanResult findSpan(const ClipSettings& r, const std::atomic<bool>* stop, std::int64_t searchGames) {
    const std::uint64_t seed = r.seed;
    Session session(seed);
    Machine& m = session.machine();

    const std::optional<GameKind> kind = r.event ? parseGameKind(*r.event) : std::nullopt;
    std::int64_t first = r.games ? r.games->first : 0;  // 0: not found yet
    std::int64_t last = r.games ? r.games->second : 0;
    std::int64_t seen = 0;  // games of the kind so far
    Span span;
    Millis started = 0;     // the present game's first spin
    GameLog log([&](const GameRecord& g) {
        if (first != 0 || !kind || !matches(g, *kind)) return;
        // The game is already over when its record comes, but `started` still holds its own start,
        // as the next game has not begun.
        if (++seen == r.nth) {
            first = last = g.number;
            span.gamesFrom = started;
        }
    });

    std::string refused;
    m.listen(log);
    m.clickStart();
    const RunStats run = runWhile(m, [&](Millis due, std::int64_t games) {
        // Game `games + 1` starts at this tick.
        started = due;
        if (games + 1 == first) span.gamesFrom = due;
        // For games 3-5, `gamesFrom` is set when `games` is 2 and the run stops when it is 5.
        // Tested before the search limit, so a match in the very last game searched still counts.
        if (first != 0 && games == last) {
            span.gamesTo = due;
            return false;
        }
        if (kind && first == 0 && games >= searchGames) {
            refused = "seed " + std::to_string(seed) + " has " +
                      (r.nth > 1 ? "fewer than " + std::to_string(r.nth) : std::string("no")) + " '" + *r.event +
                      "' games in its first " + std::to_string(searchGames) + " games";
            return false;
        }
        if (stop && stop->load()) {
            refused = "interrupted";
            return false;
        }
        return true;
    });
    m.ignore(log);
    if (run.stalled) return {std::nullopt, "the machine stalled"};
    if (!refused.empty()) return {std::nullopt, refused};
    span.firstGame = first;
    span.lastGame = last;
    // The clock starts at 0: a game at 5000 widened by 8000 starts the clip at 0, not -3000.
    span.from = std::max<Millis>(0, span.gamesFrom - r.beforeMs);
    span.to = span.gamesTo + r.afterMs;
    return {span, {}};
}

}  // namespace kd::record
