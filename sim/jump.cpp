/*
 * Finds games by kind and runs a session forward to them. KindIndex plays a private session and
 * keeps one bit mask per game, appended by its log's callback; Jumper::toNext asks it for a game
 * number and hands that to toGame, which steps the caller's own session tick by tick. Both count
 * games from 1, so an answer of the index is directly a target for toGame.
 */
#include "sim/jump.h"

#include "model/board.h"
#include "stats/game_log.h"

namespace kd {

namespace {

// One bit per matching kind, so a game can be of several: kinds with values 0 and 3 give 1 + 8 =
// 9. The mask has 32 bits, so a kind's value must stay below 32.
std::uint32_t maskOf(const GameRecord& g) {
    std::uint32_t m = 0;
    for (const GameKindRow& r : kGameKinds)
        if (matches(g, r.kind)) m |= 1u << static_cast<unsigned>(r.kind);
    return m;
}

std::uint32_t bit(GameKind k) { return 1u << static_cast<unsigned>(k); }

}  // namespace

KindIndex::KindIndex(std::uint64_t seed) : seed_(seed), probe_(std::make_unique<Session>(seed)) {
    log_ = std::make_unique<GameLog>([this](const GameRecord& g) { masks_.push_back(maskOf(g)); });
    // Listening comes before the start so that the first game is noted too: masks_[0] has to be
    // game 1.
    probe_->listen(*log_);
    probe_->clickStart();
}

// log_ is destroyed before probe_ (reverse order of declaration), so the probe must let go of it
// while both still exist.
KindIndex::~KindIndex() { probe_->ignore(*log_); }

bool KindIndex::reach(std::int64_t games) {
    while (!stalled_ && known() < games) {
        // Asks only for the shortfall, and loops because known() grows when the log reports a
        // game, not when runGames counts one. A stall is remembered, so the probe is not run again
        // after it.
        if (probe_->runGames(games - known()).stalled) stalled_ = true;
    }
    return known() >= games;
}

bool KindIndex::is(std::int64_t game, GameKind k) {
    if (game < 1 || !reach(game)) return false;
    return (masks_[static_cast<std::size_t>(game - 1)] & bit(k)) != 0;
}

std::optional<std::int64_t> KindIndex::next(GameKind k, std::int64_t after, int nth, std::int64_t limit) {
    int seen = 0;
    for (std::int64_t g = after + 1; g <= after + limit; ++g) {
        // Runs ahead in blocks of up to 1024 games, cut off at the search limit: after 10 with
        // nothing known, g is 11 and the probe is taken to game 1034.
        if (g > known() && !reach(std::min(after + limit, g + 1023))) return std::nullopt;
        if ((masks_[static_cast<std::size_t>(g - 1)] & bit(k)) != 0 && ++seen >= nth) return g;
    }
    return std::nullopt;
}

Jumper::Jumper(Session& day) : day_(day), index_(std::make_unique<KindIndex>(day.seed())) {}
Jumper::~Jumper() = default;

std::int64_t Jumper::gamesStarted() const { return count(day_.window(), row::TotalSpins); }

JumpResult Jumper::toGame(std::int64_t game, const std::function<void(Stage)>& onTick) {
    Machine& m = day_.machine();
    if (m.window().Start.enabled) m.clickStart();
    std::int64_t started = gamesStarted();
    if (game <= started)
        return {JumpResult::Outcome::AlreadyPast, game,
                "game " + std::to_string(game) + " has already started (this is game " + std::to_string(started) + ")"};

    // Silent: what sounds now fades, and no play or close is decided on
    // the way, as in a run with no performer at all.
    CuePerformer* performer = day_.performer();
    day_.hush();
    day_.setPerformer(nullptr);
    // Puts the performer back on every return path below.
    struct Restore {
        Session& s;
        CuePerformer* p;
        ~Restore() { s.setPerformer(p); }
    } restore{day_, performer};

    Scheduler& t = m.timers();
    Millis calm = t.lastProgress().at + kStallMs;
    for (;;) {
        const auto ev = t.next();
        // Looked at before the tick runs, so Timer8 is still pending on arrival: for game 5 this
        // stops with 4 started, and play goes on by starting game 5.
        if (ev && ev->stage == Stage::Timer8 && started == game - 1) return {JumpResult::Outcome::Arrived, game, {}};
        if (!ev || ev->due > calm) {
            const Scheduler::Progress& p = t.lastProgress();
            // The deadline is a cached one; only a tick due past it, or none at all, makes the
            // latest progress worth looking up before calling it a stall.
            calm = p.at + kStallMs;
            if (!ev || ev->due > calm)
                return {JumpResult::Outcome::Stalled, started,
                        "the machine stalled at " + std::to_string(p.at) + " ms"};
        }
        if (!t.runFirst(m)) continue;  // an idle poll check
        if (ev->stage == Stage::Timer8) {
            started = gamesStarted();
            // Only a fault could pass the game; a jump never runs on past it.
            if (started >= game) return {JumpResult::Outcome::AlreadyPast, started, "passed game " + std::to_string(game)};
        }
        if (onTick) onTick(ev->stage);
        if (stops_) {
            stops_->tick(ev->stage);
            if (stops_->pending()) return {JumpResult::Outcome::Stopped, started, {}};
        }
    }
}

JumpResult Jumper::toNext(GameKind k, int nth, const std::function<void(Stage)>& onTick, std::int64_t limit) {
    // The search runs on the index's session alone, so a kind that is not found leaves the day
    // where it was.
    const std::int64_t after = gamesStarted();
    const std::optional<std::int64_t> g = index_->next(k, after, nth, limit);
    if (!g)
        return {JumpResult::Outcome::NotFound, after,
                "no " + (nth > 1 ? std::to_string(nth) + " '" : std::string("'")) + std::string(toString(k)) +
                    "' game" + (nth > 1 ? "s" : "") + " in the next " + std::to_string(limit) + " games"};
    return toGame(*g, onTick);
}

}  // namespace kd

namespace kd {
std::string gameLink(std::string_view base, std::uint64_t seed, std::int64_t game) {
    std::string s(base);
    // A base that already has a query is extended: "page?x=1" with seed 3 and game 7 gives
    // "page?x=1&seed=3&game=7".
    s += s.find('?') == std::string::npos ? '?' : '&';
    return s + "seed=" + std::to_string(seed) + "&game=" + std::to_string(game);
}
}  // namespace kd
