/*
 * Turns a session's game events into one day's totals, and folds many days into lifetime figures.
 * Events pass to the game log, which calls back with a GameRecord; that updates the summary,
 * jackpots, kinds and slump, and then goes on to the listener.
 */
#include "days/day.h"

#include <algorithm>
#include <ctime>

#include "model/board.h"

namespace kd {

DayBook::DayBook(const Window& board, std::uint64_t seed, Clock wallMs, OnGame onGame)
    : board_(board),
      wallMs_(std::move(wallMs)),
      onGame_(std::move(onGame)),
      log_([this](const GameRecord& g) { this->onGame(g); }) {
    day_.seed = seed;
}

void DayBook::gameStarted(std::int64_t number, bool pcMode) {
    // Only the first start stamps the day; later games leave startedMs alone.
    if (!begun_) {
        begun_ = true;
        day_.startedMs = day_.lastMs = wallMs_();
    }
    log_.gameStarted(number, pcMode);
}

void DayBook::onGame(const GameRecord& g) {
    ++day_.games;
    for (std::size_t i = 0; i < kBoardKeys.size(); ++i) day_.board[i] = count(board_, kBoardKeys[i].row);
    // The counter climbs to a jackpot's spins before it is put back to 0.
    day_.longestDrought = std::max({day_.longestDrought, day_.board[2], g.jackpot != Jackpot::None ? g.spinsAtHit : 0});
    day_.deepestFall = std::max(day_.deepestFall, fallOf(g.points));
    if (g.jackpot != Jackpot::None) {
        jackpots_.push_back({g.number, g.spinsAtHit, g.jackpot, g.relottery, g.performance});
        // A hit outside pcMode restarts the streak, and the increment below counts it as 1.
        // Normal, pc, pc, normal runs 1, 2, 3, 1: two first hits, longest streak 3.
        if (!g.pcMode) {
            ++day_.firstHits;
            streak_ = 0;
        }
        day_.longestStreak = std::max(day_.longestStreak, ++streak_);
    }
    lastKinds_.clear();
    for (const GameKindRow& k : kGameKinds)
        if (matches(g, k.kind)) {
            ++seen_[static_cast<std::size_t>(k.kind)];
            lastKinds_.push_back(k.kind);
        }
    slump_.push_back(g.points);
    day_.lastMs = wallMs_();
    // Must stay last, since the listener reads this book and expects the game already counted.
    if (onGame_) onGame_(g, *this);
}

void DayBook::end() {
    // A day without a start has no times to close, so it stays unended.
    if (!begun_) return;
    day_.ended = true;
    day_.lastMs = wallMs_();
}

Lifetime lifetimeOf(const std::vector<DaySummary>& days) {
    Lifetime l;
    bool first = true;
    for (const DaySummary& d : days) {
        ++l.days;
        l.games += d.games;
        l.pcHits += d.pcHits();
        l.ordinaryHits += d.ordinaryHits();
        l.points += d.points();
        // The first day sets both extremes, otherwise days of -500 and -200 would leave the best
        // at 0. On a tie the earlier entry stays.
        if (first || d.points() > l.bestPoints) l.bestPoints = d.points(), l.bestDay = d.id;
        if (first || d.points() < l.worstPoints) l.worstPoints = d.points(), l.worstDay = d.id;
        l.deepestFall = std::max(l.deepestFall, d.deepestFall);
        l.longestDrought = std::max(l.longestDrought, d.longestDrought);
        l.firstHits += d.firstHits;
        l.longestStreak = std::max(l.longestStreak, d.longestStreak);
        first = false;
    }
    return l;
}

std::string localTimeText(std::int64_t ms) {
    const std::time_t t = static_cast<std::time_t>(ms / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char buf[32];
    std::strftime(buf, sizeof buf, "%Y-%m-%d %H:%M", &tm);
    return buf;
}

}  // namespace kd
