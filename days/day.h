#pragma once
// The record of days, beside the machine: a day is one run of the window
// from Start to its end. DayBook listens to a session's game events and
// keeps what a day holds (the board after its last finished game, its
// longest drought and deepest fall, its jackpots and the kinds seen); the
// store writes it after every game. Nothing here is read back by the
// machine: every counter still starts at zero.
#include <array>
#include <cstdint>
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "model/model.h"
#include "stats/game_kinds.h"
#include "stats/game_log.h"

namespace kd {

// The board's counters in the order and under the names of `kd --simulate --json`.
struct BoardKey {
    std::string_view name;
    int row;
};
inline constexpr std::array<BoardKey, 14> kBoardKeys{{
    {"points", 21},        {"total_spins", 10},   {"spins_since_jackpot", 11}, {"pc_hits", 12},
    {"relotteries", 23},   {"ordinary_hits", 13}, {"normal_hits", 14},         {"normal_misses", 15},
    {"super_hits", 16},    {"super_misses", 17},  {"group_hits", 18},          {"group_misses", 19},
    {"premium_lamp", 25},  {"premium_ring", 27},
}};

struct DayJackpot {
    std::int64_t game = 0;   // total spins at the hit
    std::int64_t spins = 0;  // spins since the jackpot before, this game included
    Jackpot kind = Jackpot::None;
    bool relottery = false;
    Performance performance = Performance::None;
    bool operator==(const DayJackpot&) const = default;
};

// What the list of days shows of one day.
struct DaySummary {
    std::int64_t id = 0;          // the store's; 0 until stored
    std::int64_t startedMs = 0;   // wall clock, ms since 1970
    std::int64_t lastMs = 0;      // when its last game ended (or it ended)
    bool ended = false;           // closed properly (else the last game ended is all that is known)
    std::uint64_t seed = 0;
    std::int64_t games = 0;       // finished games
    std::array<std::int64_t, kBoardKeys.size()> board{};  // after the last finished game
    std::int64_t longestDrought = 0;  // the highest the spins-since-jackpot counter climbed
    std::int64_t deepestFall = 0;     // start minus the lowest points reached; 0 if never below
    // Streaks as the data lamp counts them: a first hit (初当たり) is a
    // jackpot won in normal mode; its streak (連チャン) is it and every
    // jackpot after it until the next first hit.
    std::int64_t firstHits = 0;
    std::int64_t longestStreak = 0;   // 最大連チャン; 0 with no jackpot
    std::int64_t points() const { return board[0]; }
    std::int64_t pcHits() const { return board[3]; }
    std::int64_t ordinaryHits() const { return board[5]; }
    std::int64_t jackpots() const { return pcHits() + ordinaryHits(); }
};

// Counts per kind, in the order of kGameKinds.
using KindCounts = std::array<std::int64_t, kGameKinds.size()>;

// Listens to one session (Session::listen) for one day. `onGame` hears each
// finished game after the day took it in.
class DayBook final : public GameEvents {
public:
    using Clock = std::function<std::int64_t()>;  // wall clock, ms since 1970
    using OnGame = std::function<void(const GameRecord&, const DayBook&)>;

    DayBook(const Window& board, std::uint64_t seed, Clock wallMs, OnGame onGame = {});

    const DaySummary& summary() const { return day_; }
    const std::vector<DayJackpot>& jackpots() const { return jackpots_; }
    const KindCounts& seen() const { return seen_; }
    // The kinds the last finished game showed.
    const std::vector<GameKind>& lastKinds() const { return lastKinds_; }
    // Points after every finished game.
    const std::vector<std::int64_t>& slump() const { return slump_; }
    // Whether the day has begun (Start was clicked).
    bool begun() const { return begun_; }
    // The day ends (window closed): its end time is taken.
    void end();

    void gameStarted(std::int64_t number, bool pcMode) override;
    void reachFormed() override { log_.reachFormed(); }
    void lotteryDrawn(bool hit, Performance p) override { log_.lotteryDrawn(hit, p); }
    void noticesArmed(Notice n, bool lamp) override { log_.noticesArmed(n, lamp); }
    void jackpotWon(Jackpot kind, bool relottery, std::int64_t spins) override {
        log_.jackpotWon(kind, relottery, spins);
    }
    void gameEnded(std::int64_t points) override { log_.gameEnded(points); }

private:
    void onGame(const GameRecord& g);

    const Window& board_;
    Clock wallMs_;
    OnGame onGame_;
    GameLog log_;
    DaySummary day_;
    std::vector<DayJackpot> jackpots_;
    KindCounts seen_{};
    std::vector<GameKind> lastKinds_;
    std::vector<std::int64_t> slump_;
    std::int64_t streak_ = 0;  // the current streak's jackpots
    bool begun_ = false;
};

// The lowest points a day reached, as its fall from the start (0 if never below).
inline std::int64_t fallOf(std::int64_t lowest) { return lowest < 0 ? -lowest : 0; }

// ---- what the lamp and the command line show across days ----

struct Lifetime {
    std::int64_t days = 0, games = 0, pcHits = 0, ordinaryHits = 0;
    std::int64_t bestPoints = 0, worstPoints = 0;  // of a day's final points (0 with no days)
    std::int64_t bestDay = 0, worstDay = 0;        // their ids
    std::int64_t deepestFall = 0, longestDrought = 0;
    std::int64_t points = 0;  // all days together
    std::int64_t firstHits = 0, longestStreak = 0;
};
Lifetime lifetimeOf(const std::vector<DaySummary>& days);

// "2026-12-19 17:28" in local time.
std::string localTimeText(std::int64_t ms);

}  // namespace kd
