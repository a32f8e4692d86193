/*
 * Collects the machine's events into one record per game and writes records as CSV lines. A start
 * clears and opens the record, later events fill it in, and the end adds the points, closes it and
 * passes it to the listener. The enum names double as CSV values, so changing one changes the
 * export.
 */
#include "stats/game_log.h"

#include "machine/stages.h"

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
    // Events set only what happened, so without this reset a reach or jackpot would carry over
    // into the next game.
    cur_ = {};
    cur_.number = number;
    cur_.pcMode = pcMode;
    if (clock_) cur_.startMs = clock_();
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
    // An end with no open game is dropped, so a game is reported at most once.
    if (!open_) return;
    cur_.points = points;
    // A game ends on the tick that arms the next one's Timer8.
    if (clock_) cur_.durationMs = clock_() + info(Stage::Timer8).interval - cur_.startMs;
    // Closed before the callback, so the listener already sees open() as false.
    open_ = false;
    if (onGame_) onGame_(cur_);
}

std::string_view csvHeader() {
    return "game,mode,reach,performance,result,jackpot,relottery,points,notice,premium_lamp,start_ms,duration_ms";
}

// Fields must keep the header's order; several literals carry the commas on both sides. Game 7 in
// normal mode, no reach, 300 points, start 0, gives 7,normal,0,none,none,none,0,300,none,0,0,4800.
std::string csvRow(const GameRecord& g) {
    std::string r = std::to_string(g.number);
    r += g.pcMode ? ",probability-change," : ",normal,";
    r += g.reach ? "1," : "0,";
    r += toString(g.performance);
    // Without a reach the result is none, whatever hit says.
    r += g.reach ? (g.hit ? ",hit," : ",miss,") : ",none,";
    r += toString(g.jackpot);
    r += g.relottery ? ",1," : ",0,";
    r += std::to_string(g.points);
    r += ',';
    r += toString(g.notice);
    r += g.premiumLamp ? ",1," : ",0,";
    r += std::to_string(g.startMs);
    r += ',';
    r += std::to_string(g.durationMs);
    return r;
}

}  // namespace kd
