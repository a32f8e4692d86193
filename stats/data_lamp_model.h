#pragma once
// The data lamp's figures, as a hall's data counter shows them beside a
// machine: the board's numbers and the game records, refreshed on every game
// event. Plain C++, so its tests need no display; the Qt panel only paints
// what is here.
#include <cstdint>
#include <deque>
#include <optional>
#include <string>
#include <vector>

#include "model/model.h"
#include "stats/game_log.h"
#include "stats/luck_meter.h"

namespace kd {

// The lamp's odds as every face writes them: games per jackpot with two
// decimals ("1/60.48", "1/58.14"), "1/---" before a first jackpot; the true
// odds to six figures, no trailing zeros ("1/7.875").
std::string oddsText(std::optional<double> gamesPerHit);
std::string trueOddsText(double gamesPerHit);

// One jackpot, taken when the hit settles (the show is still to come).
struct LampHit {
    std::int64_t game = 0;    // total spins at the hit
    std::int64_t spins = 0;   // spins since the previous jackpot, this game included
    Jackpot kind = Jackpot::None;
    bool relottery = false;   // an ordinary symbol promoted by the re-lottery
    Performance performance = Performance::None;
    bool pcMode = false;      // the game started in probability-change mode
    bool operator==(const LampHit&) const = default;
};

struct LampFigures {
    std::int64_t currentSpins = 0;   // since the last jackpot
    std::int64_t totalSpins = 0;
    std::int64_t pcHits = 0;         // jackpots that led to probability-change mode
    std::int64_t ordinaryHits = 0;
    std::int64_t relotteries = 0;
    std::int64_t points = 0;
    bool pcMode = false;
    // Most spins between jackpots; the run since the last one counts as soon
    // as it is the longest, as on a hall's counter.
    std::int64_t longestDrought = 0;
    // Games started in each mode and the hits among them, for the observed odds.
    std::int64_t normalGames = 0, pcGames = 0;
    std::int64_t normalModeHits = 0, pcModeHits = 0;
    // Streaks as a hall's lamp shows them: a first hit (初当たり) is a
    // jackpot won in normal mode; its streak (連チャン) counts it and every
    // jackpot after it until the next first hit. The current streak stays
    // on show after it ends, until the next first hit.
    std::int64_t currentStreak = 0;
    std::int64_t longestStreak = 0;      // the day's
    std::int64_t firstHits = 0;
    std::int64_t lastFirstHitSpins = 0;  // spins from the jackpot before to the last first hit
    bool operator==(const LampFigures&) const = default;
};

struct SlumpPoint {
    std::int64_t spins = 0;
    std::int64_t points = 0;
};

// Listen to the machine whose window is `board` with Machine::listen.
class DataLampModel final : public GameEvents {
public:
    static constexpr std::size_t kHistory = 20;

    explicit DataLampModel(const Window& board);
    DataLampModel(const DataLampModel&) = delete;
    DataLampModel& operator=(const DataLampModel&) = delete;

    void gameStarted(std::int64_t number, bool pcMode) override;
    void reachFormed() override { log_.reachFormed(); }
    void lotteryDrawn(bool hit, Performance p) override { log_.lotteryDrawn(hit, p); }
    void jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) override;
    void modeChanged(bool pcMode) override;
    void gameEnded(std::int64_t points) override;

    const LampFigures& figures() const { return fig_; }
    // The last kHistory jackpots, oldest first.
    const std::deque<LampHit>& history() const { return history_; }
    // Points after every finished game, from (0, 0) at the start.
    const std::vector<SlumpPoint>& slump() const { return slump_; }
    // Observed games per jackpot in one mode; none before its first jackpot.
    std::optional<double> observedOdds(bool pcMode) const;
    // Where the day stands in the exact law of days as long; none before the
    // first game ends. Worked out when asked, from the last time on (a
    // lamp opened late takes the exact law where the day is, not every game).
    std::optional<Luck> luck() const;

    // Grows with every change of what the lamp shows.
    std::uint64_t version() const { return version_; }
    // True once after any change since the last call.
    bool takeChanged() {
        const bool c = version_ != taken_;
        taken_ = version_;
        return c;
    }

private:
    void onGame(const GameRecord& g);
    void takeHit(const GameRecord& g);
    void refresh();

    const Window& board_;
    bool pcMode_ = false;
    GameLog log_;
    LampFigures fig_;
    std::deque<LampHit> history_;
    std::vector<SlumpPoint> slump_{SlumpPoint{}};
    struct PerMode {
        std::int64_t normal = 0, pc = 0;
    };
    PerMode games_, hits_;
    std::int64_t longestGap_ = 0;  // over finished droughts
    std::int64_t longestDrought() const;  // the finished ones and the open one
    struct Streaks {
        std::int64_t current = 0, longest = 0, firstHits = 0, lastFirstHitSpins = 0;
    } streaks_;
    bool hitTaken_ = false;        // the open game's jackpot is in the history
    struct DayStand {
        std::int64_t games = 0, points = 0, drought = 0;
    } stand_;
    mutable LuckMeter meter_;
    mutable std::optional<Luck> luck_;
    std::uint64_t version_ = 0;
    std::uint64_t taken_ = 0;
};

}  // namespace kd
