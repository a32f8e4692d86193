#pragma once
// Where a clip lies on the virtual clock of a seeded run: found headless, on
// the machine's own stages run flat out.
#include <atomic>
#include <cstdint>
#include <optional>
#include <string>

#include "engine/scheduler.h"
#include "machine/stages.h"
#include "record/recorder.h"
#include "sim/run.h"

namespace kd::record {

// An --event search gives up after this many games.
inline constexpr std::int64_t kSearchGames = kKindSearchGames;

// No game is shorter: the pause before a spin (Timer8) and the reels' stops
// in probability-change mode. A range of games is at least this long each,
// known before any search.
inline constexpr std::int64_t kShortestGameMs =
    info(Stage::Timer8).interval + kPcStops.left + kPcStops.right + kPcStops.middle;
static_assert(kShortestGameMs == 3700);

struct Span {
    std::int64_t firstGame = 0;
    std::int64_t lastGame = 0;
    Millis gamesFrom = 0;  // the first game's first spin (Timer8)
    Millis gamesTo = 0;    // when the game after the last one starts
    Millis from = 0;       // widened by --before / --after
    Millis to = 0;
};

struct SpanResult {
    std::optional<Span> span;
    std::string error;  // when there is no span
};

// Start is clicked at virtual 0, as the clip's window does; the seed and the
// span come from `r`. `stop` is polled
// between games (a signal asks to give up).
SpanResult findSpan(const ClipSettings& r, const std::atomic<bool>* stop = nullptr,
                    std::int64_t searchGames = kSearchGames);

}  // namespace kd::record
