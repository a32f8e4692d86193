#pragma once
// Laws of the machine's streaks (連チャン) and quit rules, from the odds alone.
//
// A first hit (初当たり) is a jackpot won in normal mode. Its streak is that
// jackpot and every jackpot after it while the machine stays in
// probability-change mode: a jackpot leads there with the same chance from
// either mode, and in that mode the next jackpot is certain to come (a miss
// never ends the mode), so the streak goes on at each jackpot with that
// chance, the continuation rate. The streak laws are per first hit and not cut
// by a day's end.
#include <atomic>
#include <cstdint>
#include <optional>

#include "stats/exact.h"

namespace kd {

struct StreakLaws {
    double continuation = 0;  // P(a jackpot leads to probability-change mode)
    Law jackpots;             // jackpots per first hit (1, 2, ...)
    Law points;               // points paid per streak: every jackpot's payout
    Law pcGames;              // games played in probability-change mode per streak
    Law firstSpins;           // spins from Start to the first jackpot, the jackpot's game included
    Law between;              // spins from a jackpot to the next one, the next one's game included
};
// The laws' far tails, below this in all, are left out (Law::lost).
inline constexpr double kStreakTail = 1e-16;
const StreakLaws& streakLaws();

// P(streak >= k) for k = 1, 2, ...: continuation^(k-1).
double streakAtLeast(std::int64_t k);

// The law of the first hits in a day of `games` games from Start.
std::optional<Law> firstHitsLaw(std::int64_t games, const std::atomic<bool>* stop = nullptr);

// A quit rule: the day ends at the end of the first game whose points are
// >= win or <= -loss (each bound optional, at least one given, both > 0), or
// after `games` games (the cap), whichever comes first.
struct QuitRule {
    std::optional<std::int64_t> win, loss;
};
struct QuitDay {
    std::int64_t cap = 0;
    QuitRule rule;
    double win = 0, loss = 0, atCap = 0;  // chances of the three ends
    double games = 0;                     // expected games played
    double points = 0;                    // expected points at the end
    Law pointsAtEnd;                      // the law of the points at the end
    // How it was worked out: the chain solved once (both bounds, a cap far
    // enough not to count) or game by game.
    bool solved = false;
};
// Empty when `stop` was set on the way. The chance left out (tails below
// 1e-20 a game, when a side has no bound) is in pointsAtEnd.lost.
std::optional<QuitDay> quitDay(std::int64_t games, const QuitRule& rule, const std::atomic<bool>* stop = nullptr);

}  // namespace kd
