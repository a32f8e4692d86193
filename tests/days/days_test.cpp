// The record of days on seeded headless days and real SQLite files in a
// temporary folder: what a day holds against the board, the data lamp and
// the game records; what the file holds after it was closed and opened
// again; files of other versions, damaged files, the switch that turns it
// off; and the exact chance of every kind against a long seeded run.
#include <gtest/gtest.h>
#include <sqlite3.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "app/days.h"
#include "app/options.h"
#include "days/day.h"
#include "days/keeper.h"
#include "days/kind_chance.h"
#include "days/store.h"
#include "model/board.h"
#include "sim/session.h"
#include "stats/data_lamp_model.h"

namespace kd::test {
namespace {

namespace fs = std::filesystem;

struct TempDir {
    fs::path path;
    TempDir() {
        std::string t = (fs::temp_directory_path() / "kd-days-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempDir() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file(const char* name = "kd/days.sqlite") const { return (path / name).string(); }
};

std::string bytesOf(const fs::path& p) {
    std::ifstream in(p, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

void writeBytes(const fs::path& p, const std::string& b) {
    fs::create_directories(p.parent_path());
    std::ofstream(p, std::ios::binary) << b;
}

// Every file in a folder with its bytes.
std::map<std::string, std::string> folderBytes(const fs::path& dir) {
    std::map<std::string, std::string> out;
    std::error_code ec;
    if (!fs::exists(dir, ec)) return out;
    for (const auto& e : fs::recursive_directory_iterator(dir))
        if (e.is_regular_file()) out[e.path().string()] = bytesOf(e.path());
    return out;
}

// A seeded day, played headless through the window's keeper.
struct Day {
    Session session;
    std::int64_t wall = 1'700'000'000'000;
    DayKeeper keeper;
    std::vector<GameRecord> games;
    GameLog log{[this](const GameRecord& g) { games.push_back(g); }};
    DataLampModel lamp{session.window()};

    Day(std::uint64_t seed, const std::string& path, bool on = true)
        : session(seed), keeper(session.machine(), seed, path, on, [this] { return wall += 1000; }) {
        session.listen(log);
        session.listen(lamp);
        session.clickStart();
    }
    ~Day() {
        session.ignore(log);
        session.ignore(lamp);
    }
    void play(std::int64_t n) { session.runGames(n); }
};

// Rule: a day holds the board after its last finished game, the longest
// drought, the first hits, the longest streak and the jackpot history as the
// data lamp counts them, and the kinds the game records show.
TEST(DayBook, HoldsTheBoardTheLampsDroughtAndEveryJackpotOfTheDay) {
    std::int64_t longestStreak = 0;
    for (std::uint64_t seed : {3u, 11u, 42u}) {
        SCOPED_TRACE("seed " + std::to_string(seed));
        Session s(seed);
        std::vector<GameRecord> games;
        GameLog log([&](const GameRecord& g) { games.push_back(g); });
        DataLampModel lamp(s.window());
        DayBook book(s.window(), seed, [] { return std::int64_t{5}; });
        s.listen(log);
        s.listen(lamp);
        s.listen(book);
        s.clickStart();
        s.runGames(600);
        const DaySummary& d = book.summary();
        EXPECT_EQ(d.seed, seed);
        EXPECT_EQ(d.games, 600);
        for (std::size_t i = 0; i < kBoardKeys.size(); ++i)
            EXPECT_EQ(d.board[i], count(s.window(), kBoardKeys[i].row)) << kBoardKeys[i].name;
        EXPECT_EQ(d.longestDrought, lamp.figures().longestDrought);
        EXPECT_EQ(d.firstHits, lamp.figures().firstHits);
        EXPECT_EQ(d.longestStreak, lamp.figures().longestStreak);
        longestStreak = std::max(longestStreak, d.longestStreak);
        std::int64_t lowest = 0;
        for (const GameRecord& g : games) lowest = std::min(lowest, g.points);
        EXPECT_EQ(d.deepestFall, -lowest);
        std::vector<DayJackpot> want;
        for (const GameRecord& g : games)
            if (g.jackpot != Jackpot::None) want.push_back({g.number, g.spinsAtHit, g.jackpot, g.relottery, g.performance});
        ASSERT_FALSE(want.empty());
        EXPECT_EQ(book.jackpots(), want);
        for (const GameKindRow& k : kGameKinds) {
            std::int64_t n = 0;
            for (const GameRecord& g : games) n += matches(g, k.kind);
            EXPECT_EQ(book.seen()[static_cast<std::size_t>(k.kind)], n) << k.name;
        }
        ASSERT_EQ(book.slump().size(), games.size());
        EXPECT_EQ(book.slump().back(), games.back().points);
        s.ignore(book);
        s.ignore(lamp);
        s.ignore(log);
    }
    EXPECT_GE(longestStreak, 2) << "a streak of more than one jackpot should be among the seeds";
}

// Rule: the file holds each finished game and the day's summary after it;
// a closed day read back from the file equals the day as it was played.
TEST(DayStore, ADayReadBackFromTheFileEqualsTheDayPlayed) {
    TempDir dir;
    DaySummary played;
    std::vector<DayJackpot> jackpots;
    std::vector<std::int64_t> slump;
    KindCounts seen{};
    {
        Day day(7, dir.file());
        day.play(300);
        day.keeper.end();
        played = day.keeper.book().summary();
        jackpots = day.keeper.book().jackpots();
        slump = day.keeper.book().slump();
        seen = day.keeper.book().seen();
        EXPECT_EQ(day.keeper.state(), DayKeeper::State::Keeping);
        EXPECT_EQ(day.keeper.notice(), "");
    }
    auto opened = DayStore::openToRead(dir.file());
    ASSERT_TRUE(opened.store) << opened.notice;
    const auto days = opened.store->days();
    ASSERT_EQ(days.size(), 1u);
    const DaySummary& d = days[0];
    EXPECT_TRUE(d.ended);
    EXPECT_EQ(d.seed, 7u);
    EXPECT_EQ(d.games, 300);
    EXPECT_EQ(d.board, played.board);
    EXPECT_EQ(d.startedMs, played.startedMs);
    EXPECT_EQ(d.lastMs, played.lastMs);
    EXPECT_EQ(d.longestDrought, played.longestDrought);
    EXPECT_EQ(d.deepestFall, played.deepestFall);
    EXPECT_EQ(d.firstHits, played.firstHits);
    EXPECT_EQ(d.longestStreak, played.longestStreak);
    EXPECT_GT(d.firstHits, 0);
    EXPECT_EQ(opened.store->jackpots(d.id), jackpots);
    EXPECT_EQ(opened.store->slump(d.id), slump);
    EXPECT_EQ(opened.store->seen(d.id), seen);
    EXPECT_EQ(opened.store->seen(), seen);
}

// Rule: a day that was cut off (the process killed) keeps every game that
// had finished; it is not marked as ended.
TEST(DayStore, ADayCutOffKeepsEveryFinishedGame) {
    TempDir dir;
    {
        Session s(9);
        DayKeeper k(s.machine(), 9, dir.file(), true);
        s.clickStart();
        s.runGames(40);
        // A second connection reads what a killed process would leave: the
        // keeper is never told the day ended.
        auto other = DayStore::openToRead(dir.file());
        ASSERT_TRUE(other.store);
        const auto days = other.store->days();
        ASSERT_EQ(days.size(), 1u);
        EXPECT_FALSE(days[0].ended);
        EXPECT_EQ(days[0].games, 40);
        EXPECT_EQ(other.store->slump(days[0].id).size(), 40u);
    }
}

// Rule: two days written into one file at once, game by game in turn, are
// two whole days.
TEST(DayStore, TwoDaysWrittenAtOnceAreBothWhole) {
    TempDir dir;
    Day a(21, dir.file()), b(22, dir.file());
    for (int i = 0; i < 50; ++i) {
        a.play(1);
        b.play(1);
    }
    a.keeper.end();
    b.keeper.end();
    auto opened = DayStore::openToRead(dir.file());
    ASSERT_TRUE(opened.store);
    const auto days = opened.store->days();
    ASSERT_EQ(days.size(), 2u);
    std::map<std::uint64_t, DaySummary> bySeed;
    for (const DaySummary& d : days) bySeed[d.seed] = d;
    for (Day* d : {&a, &b}) {
        const DaySummary& got = bySeed[d->keeper.book().summary().seed];
        EXPECT_EQ(got.games, 50);
        EXPECT_TRUE(got.ended);
        EXPECT_EQ(got.board, d->keeper.book().summary().board);
        EXPECT_EQ(opened.store->slump(got.id).size(), 50u);
    }
}

// Rule: a record cleared while a window plays loses nothing of that day
// from then on: the day goes on as a new row, its summary whole.
TEST(DayStore, ADayClearedWhileItIsPlayedGoesOn) {
    TempDir dir;
    Day day(12, dir.file());
    day.play(30);
    ASSERT_TRUE(DayStore::openToRead(dir.file()).store->forget());
    day.play(20);
    EXPECT_EQ(day.keeper.state(), DayKeeper::State::Keeping) << day.keeper.notice();
    day.keeper.end();
    auto opened = DayStore::openToRead(dir.file());
    const auto days = opened.store->days();
    ASSERT_EQ(days.size(), 1u);
    EXPECT_EQ(days[0].games, 50);
    EXPECT_TRUE(days[0].ended);
    EXPECT_EQ(opened.store->slump(days[0].id).size(), 20u) << "the games after the clearing";
}

// Rule: a file that is not a readable record is put aside under another
// name, with its bytes, and a new record is started; the day is written.
TEST(DayStore, ADamagedFileIsPutAsideAndANewRecordStarted) {
    // A good record, to cut and to spoil.
    TempDir good;
    {
        Day day(5, good.file());
        day.play(400);
    }
    const std::string whole = bytesOf(good.file());
    ASSERT_GT(whole.size(), 8192u);
    std::string spoiled = whole;
    for (std::size_t i = 4096; i < spoiled.size(); i += 7) spoiled[i] = static_cast<char>(spoiled[i] ^ 0x5A);
    std::string foreign;
    {
        TempDir other;
        sqlite3* db = nullptr;
        sqlite3_open(other.file("x.sqlite").c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE t(x); INSERT INTO t VALUES(1)", nullptr, nullptr, nullptr);
        sqlite3_close(db);
        foreign = bytesOf(other.file("x.sqlite"));
    }
    struct Row {
        const char* name;
        std::string bytes;
    };
    const Row rows[] = {
        {"garbage", std::string(5000, '\x7f') + "not a database"},
        {"truncated", whole.substr(0, whole.size() / 2 + 100)},
        {"pages spoiled", spoiled},
        {"another program's database", foreign},
    };
    for (const Row& r : rows) {
        SCOPED_TRACE(r.name);
        TempDir dir;
        writeBytes(dir.file(), r.bytes);
        {
            Day day(6, dir.file());
            day.play(3);
            EXPECT_EQ(day.keeper.state(), DayKeeper::State::Keeping);
            EXPECT_NE(day.keeper.notice().find("put aside as days.sqlite.damaged-"), std::string::npos)
                << day.keeper.notice();
        }
        std::vector<fs::path> aside;
        for (const auto& e : fs::directory_iterator(dir.path / "kd"))
            if (e.path().filename().string().rfind("days.sqlite.damaged-", 0) == 0 &&
                e.path().filename().string().find("-wal") == std::string::npos &&
                e.path().filename().string().find("-shm") == std::string::npos)
                aside.push_back(e.path());
        ASSERT_EQ(aside.size(), 1u);
        EXPECT_EQ(bytesOf(aside[0]), r.bytes) << "the damaged file is kept as it was";
        auto opened = DayStore::openToRead(dir.file());
        ASSERT_TRUE(opened.store) << opened.notice;
        const auto days = opened.store->days();
        ASSERT_EQ(days.size(), 1u);
        EXPECT_EQ(days[0].games, 3);
    }
}

// Rule: a file of a newer schema is left as it is and nothing is written;
// an empty file is a new record.
TEST(DayStore, ANewerFileIsLeftAloneAndAnEmptyOneIsANewRecord) {
    TempDir dir;
    {
        sqlite3* db = nullptr;
        fs::create_directories(dir.path / "kd");
        sqlite3_open(dir.file().c_str(), &db);
        sqlite3_exec(db, "CREATE TABLE days(id); PRAGMA application_id=1801715713; PRAGMA user_version=99", nullptr,
                     nullptr, nullptr);
        sqlite3_close(db);
    }
    const auto before = folderBytes(dir.path);
    {
        Day day(8, dir.file());
        day.play(5);
        EXPECT_EQ(day.keeper.state(), DayKeeper::State::Failed);
        EXPECT_NE(day.keeper.notice().find("newer kd"), std::string::npos) << day.keeper.notice();
    }
    EXPECT_EQ(folderBytes(dir.path), before);

    TempDir empty;
    writeBytes(empty.file(), "");
    {
        Day day(8, empty.file());
        day.play(5);
        EXPECT_EQ(day.keeper.notice(), "");
    }
    auto opened = DayStore::openToRead(empty.file());
    ASSERT_TRUE(opened.store);
    EXPECT_EQ(opened.store->days().size(), 1u);
}

// The tables of a version-1 record, as kd wrote them before the days kept
// their first hits and streaks.
constexpr const char* kVersion1Tables =
    "CREATE TABLE days(id INTEGER PRIMARY KEY, started_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL,"
    " ended INTEGER NOT NULL DEFAULT 0, seed TEXT NOT NULL, games INTEGER NOT NULL DEFAULT 0,"
    " points INTEGER NOT NULL DEFAULT 0, total_spins INTEGER NOT NULL DEFAULT 0,"
    " spins_since_jackpot INTEGER NOT NULL DEFAULT 0, pc_hits INTEGER NOT NULL DEFAULT 0,"
    " relotteries INTEGER NOT NULL DEFAULT 0, ordinary_hits INTEGER NOT NULL DEFAULT 0,"
    " normal_hits INTEGER NOT NULL DEFAULT 0, normal_misses INTEGER NOT NULL DEFAULT 0,"
    " super_hits INTEGER NOT NULL DEFAULT 0, super_misses INTEGER NOT NULL DEFAULT 0,"
    " group_hits INTEGER NOT NULL DEFAULT 0, group_misses INTEGER NOT NULL DEFAULT 0,"
    " premium_lamp INTEGER NOT NULL DEFAULT 0, premium_ring INTEGER NOT NULL DEFAULT 0,"
    " longest_drought INTEGER NOT NULL DEFAULT 0, deepest_fall INTEGER NOT NULL DEFAULT 0);"
    "CREATE TABLE games(day INTEGER NOT NULL REFERENCES days(id) ON DELETE CASCADE, number INTEGER NOT NULL,"
    " pc_mode INTEGER NOT NULL, reach INTEGER NOT NULL, performance TEXT NOT NULL, hit INTEGER NOT NULL,"
    " jackpot TEXT NOT NULL, relottery INTEGER NOT NULL, spins_at_hit INTEGER NOT NULL,"
    " points INTEGER NOT NULL, notice TEXT NOT NULL, premium_lamp INTEGER NOT NULL,"
    " PRIMARY KEY(day, number)) WITHOUT ROWID;"
    "CREATE TABLE seen(day INTEGER NOT NULL REFERENCES days(id) ON DELETE CASCADE, kind TEXT NOT NULL,"
    " count INTEGER NOT NULL, PRIMARY KEY(day, kind)) WITHOUT ROWID;"
    "PRAGMA application_id=1801715713; PRAGMA user_version=1;";

std::string sqlText(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    std::string v = "(failed)";
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) == SQLITE_OK && sqlite3_step(s) == SQLITE_ROW)
        v = reinterpret_cast<const char*>(sqlite3_column_text(s, 0));
    sqlite3_finalize(s);
    return v;
}

// Rule: a version-1 record is migrated to version 2 when it is opened: its
// days stay as they were, and each gains its first hits and longest streak
// worked out from its stored games, equal to the data lamp's for the day;
// the window then writes its day into it.
TEST(DayStore, AVersionOneFileIsMigratedAndItsDaysGainTheirStreaks) {
    TempDir dir;
    struct Played {
        std::uint64_t seed;
        std::int64_t games;
        LampFigures lamp;
        DaySummary day;
    };
    std::vector<Played> played;
    sqlite3* db = nullptr;
    fs::create_directories(dir.path / "kd");
    ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
    ASSERT_EQ(sqlite3_exec(db, kVersion1Tables, nullptr, nullptr, nullptr), SQLITE_OK) << sqlite3_errmsg(db);
    // Seeded days written as version 1 wrote them, and one without a jackpot.
    for (const auto& [seed, games] : {std::pair<std::uint64_t, std::int64_t>{3, 900}, {42, 700}, {11, 5}}) {
        Session s(seed);
        std::vector<GameRecord> records;
        GameLog log([&](const GameRecord& g) { records.push_back(g); });
        DataLampModel lamp(s.window());
        DayBook book(s.window(), seed, [] { return std::int64_t{1'700'000'000'000}; });
        s.listen(log);
        s.listen(lamp);
        s.listen(book);
        s.clickStart();
        s.runGames(games);
        s.ignore(book);
        s.ignore(lamp);
        s.ignore(log);
        const DaySummary& d = book.summary();
        std::string sql = "INSERT INTO days(started_ms, last_ms, ended, seed, games";
        for (const BoardKey& k : kBoardKeys) sql += std::string(",") + std::string(k.name);
        sql += ", longest_drought, deepest_fall) VALUES(" + std::to_string(d.startedMs) + "," +
               std::to_string(d.lastMs) + ",1,'" + std::to_string(seed) + "'," + std::to_string(d.games);
        for (std::int64_t v : d.board) sql += "," + std::to_string(v);
        sql += "," + std::to_string(d.longestDrought) + "," + std::to_string(d.deepestFall) + ");";
        for (const GameRecord& g : records)
            sql += "INSERT INTO games VALUES(last_insert_rowid()," + std::to_string(g.number) + "," +
                   std::to_string(int(g.pcMode)) + "," + std::to_string(int(g.reach)) + ",'" +
                   std::string(toString(g.performance)) + "'," + std::to_string(int(g.hit)) + ",'" +
                   std::string(toString(g.jackpot)) + "'," + std::to_string(int(g.relottery)) + "," +
                   std::to_string(g.jackpot != Jackpot::None ? g.spinsAtHit : 0) + "," + std::to_string(g.points) +
                   ",'" + std::string(toString(g.notice)) + "'," + std::to_string(int(g.premiumLamp)) + ");";
        ASSERT_EQ(sqlite3_exec(db, ("BEGIN;" + sql + "COMMIT;").c_str(), nullptr, nullptr, nullptr), SQLITE_OK)
            << sqlite3_errmsg(db);
        played.push_back({seed, games, lamp.figures(), d});
    }
    sqlite3_close(db);
    ASSERT_GE(played[0].lamp.longestStreak, 2) << "a day with a streak of more than one jackpot";
    ASSERT_EQ(played[2].lamp.firstHits, 0) << "a day without a jackpot";

    {
        auto opened = DayStore::openToRead(dir.file());
        ASSERT_TRUE(opened.store) << opened.notice;
        const auto days = opened.store->days();
        ASSERT_EQ(days.size(), played.size());
        for (const Played& p : played) {
            SCOPED_TRACE("seed " + std::to_string(p.seed));
            const auto d = std::find_if(days.begin(), days.end(), [&](const DaySummary& x) { return x.seed == p.seed; });
            ASSERT_NE(d, days.end());
            EXPECT_EQ(d->games, p.games);
            EXPECT_EQ(d->board, p.day.board);
            EXPECT_EQ(d->longestDrought, p.day.longestDrought);
            EXPECT_EQ(d->firstHits, p.lamp.firstHits);
            EXPECT_EQ(d->longestStreak, p.lamp.longestStreak);
            EXPECT_EQ(opened.store->slump(d->id).size(), std::size_t(p.games));
        }
    }
    // The window's day goes into the migrated file beside them.
    {
        Day day(42, dir.file());
        day.play(700);
        day.keeper.end();
        EXPECT_EQ(day.keeper.state(), DayKeeper::State::Keeping) << day.keeper.notice();
        EXPECT_EQ(day.keeper.notice(), "");
        EXPECT_EQ(day.keeper.book().summary().firstHits, played[1].lamp.firstHits);
    }
    ASSERT_EQ(sqlite3_open(dir.file().c_str(), &db), SQLITE_OK);
    EXPECT_EQ(sqlText(db, "PRAGMA user_version"), std::to_string(DayStore::kSchemaVersion));
    EXPECT_EQ(sqlText(db, "PRAGMA integrity_check"), "ok");
    EXPECT_EQ(sqlText(db, "SELECT count(*) FROM days"), "4");
    EXPECT_EQ(sqlText(db, "SELECT count(DISTINCT first_hits || '/' || longest_streak) FROM days WHERE seed='42'"), "1")
        << "the migrated day and the day written now agree";
    sqlite3_close(db);
}

// Rule: off means off: a record off from the start makes no file and no
// folder; turned off in the middle of a day, the file is not changed again.
TEST(DayKeeper, OffWritesNothing) {
    TempDir dir;
    {
        Day day(4, dir.file(), false);
        day.play(30);
        day.keeper.end();
        EXPECT_EQ(day.keeper.state(), DayKeeper::State::Off);
    }
    EXPECT_FALSE(fs::exists(dir.path / "kd"));

    Day day(4, dir.file(), true);
    day.play(10);
    day.keeper.setOn(false);
    const auto before = folderBytes(dir.path);
    ASSERT_FALSE(before.empty());
    day.play(30);
    day.keeper.end();
    EXPECT_EQ(folderBytes(dir.path), before);
}

// Rule: the exact chance of each kind per game is what a long seeded run
// shows, in normal and in probability-change games, within four standard
// errors; the kinds that split the reaches and the jackpots add up.
TEST(KindChance, EqualsTheRateOfALongSeededRun) {
    Session s(2024);
    std::array<std::array<std::int64_t, kGameKinds.size()>, 2> seen{};
    std::array<std::int64_t, 2> games{};
    GameLog log([&](const GameRecord& g) {
        const int m = g.pcMode ? 1 : 0;
        ++games[static_cast<std::size_t>(m)];
        for (const GameKindRow& k : kGameKinds)
            seen[static_cast<std::size_t>(m)][static_cast<std::size_t>(k.kind)] += matches(g, k.kind);
    });
    s.listen(log);
    s.clickStart();
    s.runGames(400000);
    s.ignore(log);
    for (int m = 0; m < 2; ++m)
        for (const GameKindRow& k : kGameKinds) {
            SCOPED_TRACE(std::string(k.name) + (m ? " in pc games" : " in normal games"));
            const auto c = kindChance(k.kind, m == 1);
            const double n = double(games[static_cast<std::size_t>(m)]);
            const double got = double(seen[static_cast<std::size_t>(m)][static_cast<std::size_t>(k.kind)]);
            if (!c) {
                EXPECT_EQ(got, 0);
                continue;
            }
            const double p = c->value();
            EXPECT_NEAR(got, n * p, 4 * std::sqrt(n * p * (1 - p)) + 1e-9);
        }
    using rules::Fraction;
    for (bool pc : {false, true}) {
        auto f = [&](GameKind k) { return *kindChance(k, pc); };
        EXPECT_EQ(f(GameKind::Jackpot),
                  f(GameKind::PcJackpot) + f(GameKind::OrdinaryJackpot));
        EXPECT_EQ(f(GameKind::Reach), f(GameKind::NormalReach) + f(GameKind::Revival) + f(GameKind::Super) +
                                          f(GameKind::SuperRevival) + f(GameKind::Group) + f(GameKind::GroupRevival));
    }
}

// Rule: the collection's line says the count and the exact chance as the
// record is read: "プレミアムリング: 2 times, 1 in 1,209.6 normal games".
TEST(KindChance, CollectionLines) {
    struct Row {
        GameKind kind;
        std::int64_t seen;
        const char* line;
    };
    const Row rows[] = {
        {GameKind::PremiumRing, 2, "プレミアムリング: 2 times, 1 in 1,209.6 normal games"},
        {GameKind::PremiumLamp, 1, "プレミアムK: 1 time, 1 in 302.4 normal games"},
        {GameKind::Jackpot, 0, "大当たり: 0 times, 1 in 60.5 normal games"},
        {GameKind::PcMode, 12, "確変中のゲーム: 12 times, every probability-change game"},
    };
    for (const Row& r : rows) EXPECT_EQ(collectionLine(r.kind, r.seen), r.line);
    EXPECT_EQ(gamesText(1209.6), "1,209.6");
    EXPECT_EQ(gamesText(1234567.04), "1,234,567.0");
    EXPECT_EQ(gamesText(6.72), "6.7");
}

// Rule: kd --days prints one row per day and the lifetime totals; --forget
// asks, and clears only on yes; --json holds each day's board and jackpots.
TEST(DaysCommand, PrintsAndForgetsOnlyWhenTold) {
    TempDir dir;
    {
        Day a(31, dir.file());
        a.play(120);
    }
    {
        Day b(32, dir.file());
        b.play(80);
    }
    auto run = [&](std::vector<std::string> args, const std::string& answer, std::string& out, std::string& err) {
        const ParseResult p = parseOptions(args);
        EXPECT_EQ(p.error, "");
        std::istringstream in(answer);
        std::ostringstream o, e;
        const int status = days(p.options, dir.file(), in, o, e);
        out = o.str();
        err = e.str();
        return status;
    };
    std::string out, err;
    ASSERT_EQ(run({"--days", "--json"}, "", out, err), 0) << err;
    EXPECT_NE(out.find("\"seed\":31,\"games\":120,"), std::string::npos) << out;
    EXPECT_NE(out.find("\"seed\":32,\"games\":80,"), std::string::npos);
    EXPECT_NE(out.find("\"lifetime\":{\"days\":2,\"games\":200,"), std::string::npos);
    const std::string csv = (dir.path / "days.csv").string();
    ASSERT_EQ(run({"--days", "--csv", csv}, "", out, err), 0) << err;
    {
        std::istringstream rows(bytesOf(csv));
        std::vector<std::string> lines;
        for (std::string l; std::getline(rows, l);) lines.push_back(l);
        ASSERT_EQ(lines.size(), 3u) << bytesOf(csv);
        EXPECT_EQ(lines[0].rfind("day,started_ms,last_ms,ended,seed,games,points,total_spins,", 0), 0u) << lines[0];
        EXPECT_NE(lines[1].find(",1,32,80,"), std::string::npos) << "newest first: " << lines[1];
        EXPECT_NE(lines[2].find(",1,31,120,"), std::string::npos) << lines[2];
    }
    ASSERT_EQ(run({"--days", "--csv", (dir.path / "no" / "such" / "folder.csv").string()}, "", out, err), 2);
    EXPECT_NE(err.find("--csv"), std::string::npos) << err;
    ASSERT_EQ(run({"--days", "--forget"}, "n\n", out, err), 0);
    EXPECT_NE(err.find("Forget all 2 days"), std::string::npos) << err;
    EXPECT_NE(err.find("nothing forgotten"), std::string::npos);
    ASSERT_EQ(run({"--days", "--forget"}, "", out, err), 0) << "no answer is no";
    ASSERT_EQ(DayStore::openToRead(dir.file()).store->days().size(), 2u);
    ASSERT_EQ(run({"--days", "--forget", "--yes"}, "", out, err), 0) << err;
    EXPECT_EQ(DayStore::openToRead(dir.file()).store->days().size(), 0u);
    ASSERT_EQ(run({"--days"}, "", out, err), 0);
    EXPECT_NE(out.find("lifetime: 0 days, 0 games"), std::string::npos) << out;
}

// Rule: the options of --days go only with it.
TEST(DaysCommand, OptionsGoTogether) {
    struct Row {
        std::vector<std::string> args;
        const char* error;  // "" when accepted
    };
    const Row rows[] = {
        {{"--days"}, ""},
        {{"--days", "--json", "--csv", "d.csv"}, ""},
        {{"--days", "--forget", "--yes"}, ""},
        {{"--forget"}, "--forget goes with --days"},
        {{"--days", "--yes"}, "--yes goes with --forget"},
        {{"--days", "--forget", "--json"}, "--forget prints nothing: no --json or --csv"},
        {{"--days", "--seed", "3"}, "--days takes only --json, --csv, --forget and --yes"},
        {{"--days", "--simulate", "3"}, "--days takes only --json, --csv, --forget and --yes"},
    };
    for (const Row& r : rows) EXPECT_EQ(parseOptions(r.args).error, r.error) << r.args.back();
}

}  // namespace
}  // namespace kd::test
