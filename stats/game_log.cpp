#include "stats/game_log.h"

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

std::string_view toString(Notice n) {
    switch (n) {
        case Notice::None: return "none";
        case Notice::Spear: return "spear";
        case Notice::PremiumRing: return "premium-ring";
        case Notice::MiniCharacters: return "mini-characters";
    }
    return "";
}

void GameLog::gameStarted(std::int64_t number, bool pcMode) {
    cur_ = {};
    cur_.number = number;
    cur_.pcMode = pcMode;
    open_ = true;
}

void GameLog::lotteryDrawn(bool hit, Performance p) {
    cur_.hit = hit;
    cur_.performance = p;
}

void GameLog::jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) {
    cur_.jackpot = kind;
    cur_.relottery = relottery;
    cur_.spinsAtHit = spins;
}

void GameLog::gameEnded(std::int64_t points) {
    if (!open_) return;
    cur_.points = points;
    open_ = false;
    if (onGame_) onGame_(cur_);
}

}  // namespace kd
