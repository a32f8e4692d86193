#include "record/span.h"

#include <algorithm>
#include <limits>

#include "sim/session.h"
#include "stats/game_kinds.h"
#include "stats/game_log.h"

namespace kd::record {

SpanResult findSpan(const ClipSettings& r, const std::atomic<bool>* stop, std::int64_t searchGames) {
    const std::uint64_t seed = r.seed;
    Session session(seed);
    Machine& m = session.machine();
    Scheduler& t = m.timers();

    const std::optional<GameKind> kind = r.event ? parseGameKind(*r.event) : std::nullopt;
    std::int64_t first = r.games ? r.games->first : 0;  // 0: not found yet
    std::int64_t last = r.games ? r.games->second : 0;
    std::int64_t seen = 0;  // games of the kind so far
    Span span;
    Millis started = 0;     // the present game's first spin
    GameLog log([&](const GameRecord& g) {
        if (first != 0 || !kind || !matches(g, *kind)) return;
        if (++seen == r.nth) {
            first = last = g.number;
            span.gamesFrom = started;
        }
    });

    std::int64_t games = 0;
    m.listen(log);
    m.clickStart();
    for (;;) {
        const auto ev = t.next();
        if (!ev || ev->due - t.lastProgress().at > kStallMs) return {std::nullopt, "the machine stalled"};
        if (ev->stage == Stage::Timer8) {
            // Game `games + 1` starts at this tick.
            started = ev->due;
            if (games + 1 == first) span.gamesFrom = ev->due;
            if (first != 0 && games == last) {
                span.gamesTo = ev->due;
                break;
            }
            if (kind && first == 0 && games >= searchGames)
                return {std::nullopt, "seed " + std::to_string(seed) + " has " +
                                          (r.nth > 1 ? "fewer than " + std::to_string(r.nth) : std::string("no")) +
                                          " '" + *r.event + "' games in its first " + std::to_string(searchGames) +
                                          " games"};
            if (stop && stop->load()) return {std::nullopt, "interrupted"};
            ++games;
        }
        t.runNext(std::numeric_limits<Millis>::max(), m);
    }
    span.firstGame = first;
    span.lastGame = last;
    span.from = std::max<Millis>(0, span.gamesFrom - r.beforeMs);
    span.to = span.gamesTo + r.afterMs;
    return {span, {}};
}

}  // namespace kd::record
