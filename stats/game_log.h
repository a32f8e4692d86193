#pragma once
// One record per game, read off the machine as its stages tick: the CSV
// export, the plots and the data lamp are built on it.
#include <array>
#include <cstdint>
#include <functional>
#include <string_view>

#include "machine/machine.h"

namespace kd {

enum class Performance : std::uint8_t { None, Normal, Revival, Super, SuperRevival, Group, GroupRevival };
enum class Jackpot : std::uint8_t { None, ProbabilityChange, Ordinary };

std::string_view toString(Performance p);
std::string_view toString(Jackpot j);

struct GameRecord {
    std::int64_t number = 0;        // total spins when it started
    bool pcMode = false;            // started in probability-change mode
    bool reach = false;
    Performance performance = Performance::None;
    bool hit = false;
    Jackpot jackpot = Jackpot::None;
    bool relottery = false;         // an ordinary symbol promoted by the re-lottery
    std::int64_t spinsAtHit = 0;    // spins since the last jackpot, this game included
    std::int64_t points = 0;        // after the game, jackpot paid
};

class GameLog {
public:
    explicit GameLog(std::function<void(const GameRecord&)> onGame) : onGame_(std::move(onGame)) {}
    // Call after every tick's handler.
    void after(Stage s, const Machine& m);
    // A game in progress, if any (the last one of a run, say).
    bool open() const { return open_; }
    const GameRecord& current() const { return cur_; }

private:
    void snapshot(const Window& w);
    std::function<void(const GameRecord&)> onGame_;
    GameRecord cur_;
    bool open_ = false;
    bool revival_ = false;
    std::array<std::int64_t, 28> rows_{};
};

}  // namespace kd
