#pragma once
// The desktop's record of days: one SQLite file (WAL), written in one
// transaction at the end of every game, so a process killed mid-day loses
// the game in progress only. Several windows write their own days into the
// same file at once. The file carries its schema version; an older one is
// migrated forward, a newer one is left alone (and nothing is written). A
// file that is not a readable record is put aside under another name and a
// new one started: the record never stops the window, and never drops a day
// without saying so.
#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "days/day.h"

struct sqlite3;
struct sqlite3_stmt;

namespace kd {

class DayStore {
public:
    static constexpr int kSchemaVersion = 2;

    // $XDG_DATA_HOME/kd/days.sqlite ($HOME/.local/share when the variable is
    // unset or not absolute, as the XDG rules say).
    static std::string defaultPath();

    struct Opened {
        std::unique_ptr<DayStore> store;  // null: the record cannot be kept this run
        std::string notice;  // one line for the player, or empty: a file put aside, or why there is none
    };
    // Opens (or creates, with its folders) the record at `path`.
    static Opened open(const std::string& path);
    // Opens an existing record to read it: never creates one and never puts
    // one aside (a file of an older schema is migrated, as the window would).
    static Opened openToRead(const std::string& path);

    ~DayStore();
    DayStore(const DayStore&) = delete;
    DayStore& operator=(const DayStore&) = delete;

    const std::string& path() const { return path_; }
    // Why the last call failed ("" after success).
    const std::string& error() const { return error_; }

    // The day's new game and its summary after it, in one transaction (the
    // day's row is made with its first game). False with error() set.
    bool writeGame(const DayBook& day, const GameRecord& game);
    // The day closed properly: its end time.
    bool endDay(const DayBook& day);
    // The id the store gave the book's day (0 before its first game).
    std::int64_t dayId() const { return dayId_; }

    // Days, newest first; `limit` < 0 for all.
    std::vector<DaySummary> days(int limit = -1);
    std::vector<DayJackpot> jackpots(std::int64_t day);
    // Points after each stored game of the day, in order.
    std::vector<std::int64_t> slump(std::int64_t day);
    // Counts of each kind over one day, or over every day.
    KindCounts seen(std::optional<std::int64_t> day = std::nullopt);
    // Every day gone; the file stays, empty.
    bool forget();

private:
    DayStore(sqlite3* db, std::string path);
    bool exec(const char* sql);
    bool fail(const char* what);
    sqlite3_stmt* prepare(sqlite3_stmt*& cache, const char* sql);

    sqlite3* db_;
    std::string path_;
    std::string error_;
    std::int64_t dayId_ = 0;
    sqlite3_stmt* insertDay_ = nullptr;
    sqlite3_stmt* updateDay_ = nullptr;
    sqlite3_stmt* insertGame_ = nullptr;
    sqlite3_stmt* addSeen_ = nullptr;
};

}  // namespace kd
