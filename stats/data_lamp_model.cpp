/*
 * Gathers the lamp's figures from machine events by combining the board's counters with its own
 * tallies by mode, streak and gap. Events that the log needs go to it first, then the tallies
 * change, and refresh() rebuilds the figures last. version_ moves when something shown changes,
 * which is how takeChanged() knows there is news.
 */
#include "stats/data_lamp_model.h"

#include <algorithm>
#include <cstdio>

#include "model/board.h"

namespace kd {

std::string oddsText(std::optional<double> gamesPerHit) {
    if (!gamesPerHit) return "1/---";
    char text[64];
    std::snprintf(text, sizeof text, "1/%.2f", *gamesPerHit);
    return text;
}

std::string trueOddsText(double gamesPerHit) {
    char text[64];
    std::snprintf(text, sizeof text, "1/%.6g", gamesPerHit);
    return text;
}

DataLampModel::DataLampModel(const Window& board) : board_(board), log_([this](const GameRecord& g) { onGame(g); }) {}

std::optional<double> DataLampModel::observedOdds(bool pcMode) const {
    const std::int64_t games = pcMode ? fig_.pcGames : fig_.normalGames;
    const std::int64_t hits = pcMode ? fig_.pcModeHits : fig_.normalModeHits;
    // No hits yet would mean dividing by zero; 3024 games with 50 hits give 60.48.
    if (hits == 0) return std::nullopt;
    return double(games) / double(hits);
}

std::optional<Luck> DataLampModel::luck() const {
    if (stand_.games == 0) return std::nullopt;
    // One result is kept per number of finished games, so repeated calls within a game don't ask
    // the meter again.
    if (!luck_ || luck_->games != stand_.games) luck_ = meter_.at(stand_.games, stand_.points, stand_.drought);
    return luck_;
}

void DataLampModel::takeHit(const GameRecord& g) {
    hitTaken_ = true;
    history_.push_back(LampHit{g.number, g.spinsAtHit, g.jackpot, g.relottery, g.performance, g.pcMode});
    if (history_.size() > kHistory) history_.pop_front();
    longestGap_ = std::max(longestGap_, g.spinsAtHit);
    // A normal-mode hit restarts the streak at 0 and the increment below makes it 1; two more hits
    // in probability-change mode bring it to 3.
    if (!g.pcMode) {
        ++streaks_.firstHits;
        streaks_.lastFirstHitSpins = g.spinsAtHit;
        streaks_.current = 0;
    }
    streaks_.longest = std::max(streaks_.longest, ++streaks_.current);
    ++(g.pcMode ? hits_.pc : hits_.normal);
    ++version_;
}

// The drought as the study counts it: a jackpot game's spins are in
// longestGap_ already, the open drought's in the board's current spins.
std::int64_t DataLampModel::longestDrought() const { return std::max(longestGap_, count(board_, row::CurrentSpins)); }

void DataLampModel::onGame(const GameRecord& g) {
    slump_.push_back(SlumpPoint{g.number, g.points});
    // Kept here rather than read from the board later, so luck() judges whole games while the next
    // one is running.
    stand_ = {g.number, g.points, longestDrought()};
    ++version_;
}

void DataLampModel::gameStarted(std::int64_t number, bool pcMode) {
    log_.gameStarted(number, pcMode);
    pcMode_ = pcMode;
    hitTaken_ = false;
    ++(pcMode ? games_.pc : games_.normal);
    refresh();
}

void DataLampModel::jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) {
    log_.jackpotWon(kind, relottery, spins);
    // The log has to hear of the hit first, as current() supplies its record. hitTaken_ lets only
    // the first jackpot event of a game count.
    if (!hitTaken_) takeHit(log_.current());
    refresh();
}

void DataLampModel::modeChanged(bool pcMode) {
    pcMode_ = pcMode;
    refresh();
}

void DataLampModel::gameEnded(std::int64_t points) {
    log_.gameEnded(points);
    refresh();
}

void DataLampModel::refresh() {
    const Window& w = board_;
    LampFigures f;
    f.currentSpins = count(w, row::CurrentSpins);
    f.totalSpins = count(w, row::TotalSpins);
    f.pcHits = count(w, row::PcHits);
    f.ordinaryHits = count(w, row::OrdinaryHits);
    f.relotteries = count(w, row::Relotteries);
    f.points = count(w, row::Points);
    f.pcMode = pcMode_;
    f.longestDrought = longestDrought();
    f.normalGames = games_.normal;
    f.pcGames = games_.pc;
    f.normalModeHits = hits_.normal;
    f.pcModeHits = hits_.pc;
    f.currentStreak = streaks_.current;
    f.longestStreak = streaks_.longest;
    f.firstHits = streaks_.firstHits;
    f.lastFirstHitSpins = streaks_.lastFirstHitSpins;
    // An event that changes no figure leaves version_ alone here.
    if (f != fig_) {
        fig_ = f;
        ++version_;
    }
}

}  // namespace kd
