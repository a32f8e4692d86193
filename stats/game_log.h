#pragma once
// One record per game, from the machine's game events: the CSV export, the
// plots and the data lamp are built on it.
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>

#include "machine/events.h"

namespace kd {

std::string_view toString(Performance p);
std::string_view toString(Jackpot j);
std::string_view toString(Notice n);

struct GameRecord {
    std::int64_t number = 0;        // total spins when it started
    bool pcMode = false;            // started in probability-change mode
    bool reach = false;
    Performance performance = Performance::None;
    bool hit = false;
    Jackpot jackpot = Jackpot::None;
    bool relottery = false;         // an ordinary symbol promoted by the re-lottery
    std::int64_t spinsAtHit = 0;    // a jackpot: spins since the one before, this game included
    std::int64_t points = 0;        // after the game, jackpot paid
    Notice notice = Notice::None;
    bool premiumLamp = false;
    // Virtual time from the Start click: the game's Timer8 tick, and from
    // there to the next game's (a normal game without a reach takes 4,800
    // ms). Kept when the log has a clock.
    std::int64_t startMs = 0;
    std::int64_t durationMs = 0;
};

// The CSV form of a game, one line without its newline (`kd --simulate
// --csv`, and the window's own record of its games).
std::string_view csvHeader();
std::string csvRow(const GameRecord& g);

// Listen to a machine with Machine::listen; `onGame` gets each finished game.
class GameLog final : public GameEvents {
public:
    // `clock`: the virtual ms since Start (Machine::now() - startedAt()),
    // for the games' times; without one they stay 0.
    explicit GameLog(std::function<void(const GameRecord&)> onGame, std::function<std::int64_t()> clock = {})
        : onGame_(std::move(onGame)), clock_(std::move(clock)) {}
    // A game in progress, if any (the last one of a run, say).
    bool open() const { return open_; }
    const GameRecord& current() const { return cur_; }

    void gameStarted(std::int64_t number, bool pcMode) override;
    void reachFormed() override { cur_.reach = true; }
    void lotteryDrawn(bool hit, Performance p) override;
    void noticesArmed(Notice n, bool premiumLamp) override {
        cur_.notice = n;
        cur_.premiumLamp = premiumLamp;
    }
    void jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) override;
    void gameEnded(std::int64_t points) override;

private:
    std::function<void(const GameRecord&)> onGame_;
    std::function<std::int64_t()> clock_;
    GameRecord cur_;
    bool open_ = false;
};

}  // namespace kd
