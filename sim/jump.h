#pragma once
// Jumps: the session runs flat out on its virtual clock to the start of a
// game (where the game before it ends and Timer8 is next), silent, and then
// hands control back to its face, which plays on at the speed chosen. It is
// the same session, so the board, the data lamp and every listener see the
// skipped games as played, and the day's trace stays that of
// `kd --simulate --seed S --trace`.
//
// The next game of a kind is known only once it has been played, so a
// second session of the same seed runs ahead and notes the kinds of every
// game it plays: the seed alone fixes the run, whenever Start was clicked.
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "sim/run.h"
#include "sim/session.h"
#include "sim/stop_when.h"
#include "stats/game_kinds.h"

namespace kd {

// The kinds of each game of a seed's run, from a session of that seed run
// ahead as far as a question needs.
class KindIndex {
public:
    explicit KindIndex(std::uint64_t seed);
    ~KindIndex();
    KindIndex(const KindIndex&) = delete;
    KindIndex& operator=(const KindIndex&) = delete;

    std::uint64_t seed() const { return seed_; }
    // The nth game of kind k after game `after`, if it comes within `limit`
    // games of it.
    std::optional<std::int64_t> next(GameKind k, std::int64_t after, int nth = 1,
                                     std::int64_t limit = kKindSearchGames);
    // Whether game `game` (1, 2, ...) is of kind k; runs ahead to it.
    bool is(std::int64_t game, GameKind k);
    // Games noted so far.
    std::int64_t known() const { return static_cast<std::int64_t>(masks_.size()); }

private:
    bool reach(std::int64_t games);  // false if the run stalled first

    std::uint64_t seed_;
    std::unique_ptr<Session> probe_;
    std::unique_ptr<GameEvents> log_;
    std::vector<std::uint32_t> masks_;  // bit k: the game is of kind k
    bool stalled_ = false;
};

struct JumpResult {
    enum class Outcome : std::uint8_t {
        Arrived,      // at the start of `game`
        Stopped,      // a stop condition paused it on the way (`game` is the one in progress)
        NotFound,     // no such game within the search limit; nothing moved
        AlreadyPast,  // that game has already started; nothing moved
        Stalled,      // the machine stalled on the way
    };
    Outcome outcome = Outcome::Arrived;
    std::int64_t game = 0;
    std::string message;  // what to tell the player when it did not arrive
    bool arrived() const { return outcome == Outcome::Arrived; }
};

class Jumper {
public:
    explicit Jumper(Session& day);
    ~Jumper();

    // Conditions that stop a jump on its way (the face's own, which it also
    // hears during play); null: none.
    void setStops(StopWhen* stops) { stops_ = stops; }

    // Games Timer8 has started so far (the one in progress included).
    std::int64_t gamesStarted() const;

    // To the start of game `game`. A session not started yet is started.
    // `onTick` sees each tick that ran (traces).
    JumpResult toGame(std::int64_t game, const std::function<void(Stage)>& onTick = {});
    // To the start of the nth game of kind k after the present one.
    JumpResult toNext(GameKind k, int nth = 1, const std::function<void(Stage)>& onTick = {},
                      std::int64_t limit = kKindSearchGames);

    KindIndex& index() { return *index_; }

private:
    Session& day_;
    StopWhen* stops_ = nullptr;
    std::unique_ptr<KindIndex> index_;
};

}  // namespace kd

namespace kd {
// The page's address for a game: base + "?seed=S&game=G" (the page opens
// there, as --seed S --from-game G does).
std::string gameLink(std::string_view base, std::uint64_t seed, std::int64_t game);
}  // namespace kd
