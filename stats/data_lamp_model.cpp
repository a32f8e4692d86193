#include "stats/data_lamp_model.h"

#include <algorithm>

#include "model/board.h"

namespace kd {

DataLampModel::DataLampModel() : log_([this](const GameRecord& g) { onGame(g); }) {}

std::optional<double> DataLampModel::observedOdds(bool pcMode) const {
    const std::int64_t games = pcMode ? fig_.pcGames : fig_.normalGames;
    const std::int64_t hits = pcMode ? fig_.pcModeHits : fig_.normalModeHits;
    if (hits == 0) return std::nullopt;
    return double(games) / double(hits);
}

void DataLampModel::takeHit(const GameRecord& g) {
    hitTaken_ = true;
    history_.push_back(LampHit{g.number, g.spinsAtHit, g.jackpot, g.relottery, g.performance, g.pcMode});
    if (history_.size() > kHistory) history_.pop_front();
    longestGap_ = std::max(longestGap_, g.spinsAtHit);
    ++(g.pcMode ? hits_.pc : hits_.normal);
    ++version_;
}

void DataLampModel::onGame(const GameRecord& g) {
    // The jackpot was taken when it settled; this only guards a record that
    // skipped that moment.
    if (!hitTaken_ && g.jackpot != Jackpot::None) takeHit(g);
    slump_.push_back(SlumpPoint{g.number, g.points});
    ++version_;
}

void DataLampModel::after(Stage s, const Machine& m) {
    log_.after(s, m);
    if (s == Stage::Timer8 && log_.open()) {
        hitTaken_ = false;
        ++(log_.current().pcMode ? games_.pc : games_.normal);
    }
    if (log_.open() && !hitTaken_ && log_.current().jackpot != Jackpot::None) takeHit(log_.current());

    const Window& w = m.window();
    LampFigures f;
    f.currentSpins = count(w, row::CurrentSpins);
    f.totalSpins = count(w, row::TotalSpins);
    f.pcHits = count(w, row::PcHits);
    f.ordinaryHits = count(w, row::OrdinaryHits);
    f.relotteries = count(w, row::Relotteries);
    f.points = count(w, row::Points);
    f.pcMode = m.pcMode();
    f.longestDrought = std::max(longestGap_, f.currentSpins);
    f.normalGames = games_.normal;
    f.pcGames = games_.pc;
    f.normalModeHits = hits_.normal;
    f.pcModeHits = hits_.pc;
    if (f != fig_) {
        fig_ = f;
        ++version_;
    }
}

}  // namespace kd
