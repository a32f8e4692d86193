#include "stats/game_log.h"

#include "model/board.h"

namespace kd {

std::string_view toString(Performance p) {
    switch (p) {
        case Performance::None: return "none";
        case Performance::Normal: return "normal";
        case Performance::Revival: return "revival";
        case Performance::Super: return "super";
        case Performance::SuperRevival: return "super-revival";
        case Performance::Group: return "group";
        case Performance::GroupRevival: return "group-revival";
    }
    return "";
}

std::string_view toString(Jackpot j) {
    switch (j) {
        case Jackpot::None: return "none";
        case Jackpot::ProbabilityChange: return "probability-change";
        case Jackpot::Ordinary: return "ordinary";
    }
    return "";
}

void GameLog::snapshot(const Window& w) {
    for (int r = 10; r < 28; ++r) rows_[r] = count(w, r);
}

void GameLog::after(Stage s, const Machine& m) {
    const Window& w = m.window();
    const Scheduler& t = m.timers();
    switch (s) {
        case Stage::Timer8:
            cur_ = {};
            cur_.number = count(w, row::TotalSpins);
            cur_.pcMode = m.pcMode();
            open_ = true;
            revival_ = false;
            snapshot(w);
            return;
        case Stage::Timer5:
            cur_.reach = t.enabled(Stage::Timer7);
            return;
        case Stage::Timer7:
            cur_.hit = t.enabled(Stage::Hit);
            return;
        case Stage::Hit2:
        case Stage::Hit4:
            revival_ = true;
            return;
        case Stage::Hit12: case Stage::Hit23: case Stage::Hit33: case Stage::Hit45:
        case Stage::Out12: case Stage::Out23: {
            if (t.enabled(s)) return;  // a poll still waiting
            auto grew = [&](int r) { return count(w, r) > rows_[r]; };
            if (grew(row::NormalHits) || grew(row::NormalMisses))
                cur_.performance = revival_ ? Performance::Revival : Performance::Normal;
            else if (grew(row::SuperHits) || grew(row::SuperMisses))
                cur_.performance = revival_ ? Performance::SuperRevival : Performance::Super;
            else if (grew(row::GroupHits) || grew(row::GroupMisses))
                cur_.performance = revival_ ? Performance::GroupRevival : Performance::Group;
            if (grew(row::PcHits)) cur_.jackpot = Jackpot::ProbabilityChange;
            if (grew(row::OrdinaryHits)) cur_.jackpot = Jackpot::Ordinary;
            cur_.relottery = grew(row::Relotteries);
            cur_.spinsAtHit = count(w, row::CurrentSpins);
            if (s == Stage::Out12 || s == Stage::Out23) break;  // a miss ends the game here
            return;
        }
        case Stage::Timer6:
        case Stage::Hitiv3:
            break;
        default:
            return;
    }
    // The game ends when the next one is armed.
    if (!open_ || !t.enabled(Stage::Timer8)) return;
    cur_.points = count(w, row::Points);
    open_ = false;
    if (onGame_) onGame_(cur_);
}

}  // namespace kd
