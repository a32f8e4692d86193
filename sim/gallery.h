#pragma once
// The gallery of performances: every kind of game a player can look for,
// how rare it is (exact fractions worked out from machine/rules.h), and one
// real instance of it (a seed and a game, the same every time, so it can be
// named and replayed with --seed S --from-game G). An instance plays in a
// session of its own: the day's session is left as it stood.
#include <array>
#include <cstdint>
#include <memory>
#include <optional>
#include <string>

#include "machine/rules.h"
#include "sim/jump.h"
#include "sim/session.h"
#include "stats/game_kinds.h"

namespace kd {

struct KindChance {
    GameKind kind;
    rules::Fraction perNormalGame;               // of the games played in normal mode
    rules::Fraction perPcGame;                   // of the games played in probability-change mode
    std::optional<rules::Fraction> perReach;     // of the reaches in normal mode (kinds that are reaches)
    rules::Fraction longRun;                     // of all games, over a long day
};

// The share of all games, over a long day, that start in
// probability-change mode: the mode only changes at a jackpot.
rules::Fraction pcModeShare();
KindChance chanceOf(GameKind k);

// "1 in 1,209.6": games per event with one decimal, digits grouped.
std::string oneIn(const rules::Fraction& f);

struct Instance {
    std::uint64_t seed = 0;
    std::int64_t game = 0;
    bool operator==(const Instance&) const = default;
};
// Instances are looked for in the first this many games of seeds 1, 2, ...:
// short days, so that one opens at once.
inline constexpr std::int64_t kInstanceGames = 20;
// The first seed whose first kInstanceGames games hold a game of kind k,
// and its first such game. Worked out once per kind, then remembered.
Instance instanceOf(GameKind k);
// "seed 298, game 2"
std::string toString(const Instance& i);

// A session of the instance's seed, started and run flat out to the start of
// its game: the face plays it from there until over() says the game is done.
class GalleryShow {
public:
    explicit GalleryShow(const Instance& i);
    Session& session() { return *session_; }
    const Instance& instance() const { return instance_; }
    // The game has ended (the next one is armed).
    bool over() const;

private:
    Instance instance_;
    std::unique_ptr<Session> session_;
};

// How many games of each kind a session has shown so far (the gallery's
// "seen today"); listen to the day's session with it.
class KindTally final : public GameEvents {
public:
    KindTally();
    ~KindTally() override;
    std::int64_t seen(GameKind k) const { return counts_[static_cast<std::size_t>(k)]; }

    void gameStarted(std::int64_t n, bool pc) override;
    void reachFormed() override;
    void lotteryDrawn(bool hit, Performance p) override;
    void noticesArmed(Notice n, bool lamp) override;
    void jackpotWon(Jackpot j, bool r, std::int64_t s) override;
    void gameEnded(std::int64_t points) override;

private:
    std::array<std::int64_t, kGameKinds.size()> counts_{};
    std::unique_ptr<GameEvents> log_;
};

}  // namespace kd
