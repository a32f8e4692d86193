/*
 * Keeps the record of days in an SQLite file and reads it back. open checks the file, brings its
 * schema up to date and, if it is damaged, moves it away and starts a new one; openToRead neither
 * creates nor moves a file. After each finished game writeGame stores the day, the game and its
 * kinds in one transaction, and endDay closes the day's row. The current row's id in dayId_ links
 * these calls, and the cached statements live as long as the connection. Failures leave their text
 * in error_ and roll back an open transaction.
 */
#include "days/store.h"

#include <sqlite3.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <filesystem>
#include <utility>

namespace kd {

namespace fs = std::filesystem;

namespace {

// "kd" and a 1: a file of ours, whatever its version.
constexpr int kApplicationId = 0x6B640001;

// Each step takes the file from the version before it to its own, in one
// transaction; a new file runs them all. The next change of the schema adds
// a step here and never edits an old one.
struct Migration {
    // The user_version the file carries once this step has run.
    int to;
    const char* sql;
};
// Steps stand in rising order, since setUp runs them from first to last and skips those the file
// already has. In step 2 the running sum numbers the streaks: jackpots with pc_mode 0, 1, 1, 0 get
// streak 1, 1, 1, 2, which gives first_hits 2 and longest_streak 3.
constexpr Migration kMigrations[] = {
    {1,
     "CREATE TABLE days("
     " id INTEGER PRIMARY KEY,"
     " started_ms INTEGER NOT NULL, last_ms INTEGER NOT NULL, ended INTEGER NOT NULL DEFAULT 0,"
     " seed TEXT NOT NULL, games INTEGER NOT NULL DEFAULT 0,"
     " points INTEGER NOT NULL DEFAULT 0, total_spins INTEGER NOT NULL DEFAULT 0,"
     " spins_since_jackpot INTEGER NOT NULL DEFAULT 0, pc_hits INTEGER NOT NULL DEFAULT 0,"
     " relotteries INTEGER NOT NULL DEFAULT 0, ordinary_hits INTEGER NOT NULL DEFAULT 0,"
     " normal_hits INTEGER NOT NULL DEFAULT 0, normal_misses INTEGER NOT NULL DEFAULT 0,"
     " super_hits INTEGER NOT NULL DEFAULT 0, super_misses INTEGER NOT NULL DEFAULT 0,"
     " group_hits INTEGER NOT NULL DEFAULT 0, group_misses INTEGER NOT NULL DEFAULT 0,"
     " premium_lamp INTEGER NOT NULL DEFAULT 0, premium_ring INTEGER NOT NULL DEFAULT 0,"
     " longest_drought INTEGER NOT NULL DEFAULT 0, deepest_fall INTEGER NOT NULL DEFAULT 0);"
     // One row per finished game: the slump graph is its points column, the
     // jackpot history its rows with a jackpot.
     "CREATE TABLE games("
     " day INTEGER NOT NULL REFERENCES days(id) ON DELETE CASCADE, number INTEGER NOT NULL,"
     " pc_mode INTEGER NOT NULL, reach INTEGER NOT NULL, performance TEXT NOT NULL, hit INTEGER NOT NULL,"
     " jackpot TEXT NOT NULL, relottery INTEGER NOT NULL, spins_at_hit INTEGER NOT NULL,"
     " points INTEGER NOT NULL, notice TEXT NOT NULL, premium_lamp INTEGER NOT NULL,"
     " PRIMARY KEY(day, number)) WITHOUT ROWID;"
     "CREATE TABLE seen("
     " day INTEGER NOT NULL REFERENCES days(id) ON DELETE CASCADE, kind TEXT NOT NULL,"
     " count INTEGER NOT NULL, PRIMARY KEY(day, kind)) WITHOUT ROWID;"},
    // First hits and streaks per day; a day written before them gets them
    // from its games: a jackpot won in normal mode starts a streak.
    {2,
     "ALTER TABLE days ADD COLUMN first_hits INTEGER NOT NULL DEFAULT 0;"
     "ALTER TABLE days ADD COLUMN longest_streak INTEGER NOT NULL DEFAULT 0;"
     "WITH hits AS (SELECT day, pc_mode, sum(pc_mode = 0) OVER (PARTITION BY day ORDER BY number) AS streak"
     "              FROM games WHERE jackpot <> 'none'),"
     " streaks AS (SELECT day, count(*) AS n, sum(pc_mode = 0) AS first FROM hits GROUP BY day, streak)"
     " UPDATE days SET first_hits = s.first, longest_streak = s.longest"
     " FROM (SELECT day, sum(first) AS first, max(n) AS longest FROM streaks GROUP BY day) AS s"
     " WHERE days.id = s.day;"},
};
// A new step without a higher kSchemaVersion, or the reverse, does not compile. checkFile and
// openToRead compare files against that number.
static_assert(std::size(kMigrations) == DayStore::kSchemaVersion);

std::int64_t nowMs() {
    return std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::system_clock::now().time_since_epoch())
        .count();
}

// One value of a one-row query; nullopt when it failed.
std::optional<std::string> scalar(sqlite3* db, const char* sql) {
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db, sql, -1, &s, nullptr) != SQLITE_OK) return std::nullopt;
    // Stays empty when the query gives no row, so an error while stepping looks the same to the
    // caller as a failed prepare.
    std::optional<std::string> v;
    if (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        // The text belongs to the statement and must be copied before the finalize below. An SQL
        // NULL becomes "", which still counts as an answer.
        v = t ? reinterpret_cast<const char*>(t) : "";
    }
    sqlite3_finalize(s);
    return v;
}

// Closes the connection on every early return of the open functions. release hands it on and
// leaves null behind, and closing null does nothing.
struct Db {
    sqlite3* db = nullptr;
    ~Db() { sqlite3_close_v2(db); }
    sqlite3* release() { return std::exchange(db, nullptr); }
};

// Decides what open does with the file: Good goes on to setUp, Damaged is put aside, and Newer and
// Busy leave it where it is.
enum class Check { Good, Damaged, Newer, Busy };

// Whether the open file is a record of ours that can be used as it is (or
// migrated); a new, empty file is one.
Check checkFile(sqlite3* db, std::string& why) {
    const auto quick = scalar(db, "PRAGMA quick_check");
    if (!quick) {
        const int code = sqlite3_errcode(db);
        why = sqlite3_errmsg(db);
        // A lock held by another connection says nothing about the contents, so it must not count
        // as damage, or open would move a file that is in use.
        return code == SQLITE_BUSY || code == SQLITE_LOCKED ? Check::Busy : Check::Damaged;
    }
    if (*quick != "ok") {
        why = *quick;
        return Check::Damaged;
    }
    // A value that cannot be read counts as 0 here and in the two lines below.
    const int app = std::atoi(scalar(db, "PRAGMA application_id").value_or("0").c_str());
    const int version = std::atoi(scalar(db, "PRAGMA user_version").value_or("0").c_str());
    const int tables = std::atoi(scalar(db, "SELECT count(*) FROM sqlite_schema").value_or("0").c_str());
    // All three must be 0: a database with tables but no application id belongs to some other
    // program and fails the next test.
    if (app == 0 && version == 0 && tables == 0) return Check::Good;  // new
    if (app != kApplicationId) {
        why = "not a record of days";
        return Check::Damaged;
    }
    // Tested after the application id, because user_version means nothing in a foreign file. With
    // schema 2 here, a file at 3 is refused and left untouched.
    if (version > DayStore::kSchemaVersion) {
        why = "written by a newer kd (schema " + std::to_string(version) + ")";
        return Check::Newer;
    }
    return Check::Good;
}

// Sets up the connection and runs the missing migrations. On false, why holds SQLite's message and
// the migrations have been rolled back.
bool setUp(sqlite3* db, std::string& why) {
    auto run = [&](const char* sql) {
        char* msg = nullptr;
        if (sqlite3_exec(db, sql, nullptr, nullptr, &msg) == SQLITE_OK) return true;
        // The message is copied before it is freed. why changes only on failure, so a ROLLBACK
        // that succeeds keeps the reason for the first error.
        why = msg ? msg : sqlite3_errmsg(db);
        sqlite3_free(msg);
        return false;
    };
    // A second window waits for the first one's transaction, never fails on it.
    sqlite3_busy_timeout(db, 5000);
    // These come before BEGIN because SQLite does not switch to WAL inside a transaction and
    // ignores foreign_keys there. WAL stays with the file, while the other two settings hold only
    // for this connection.
    if (!run("PRAGMA journal_mode=WAL") || !run("PRAGMA synchronous=NORMAL") || !run("PRAGMA foreign_keys=ON"))
        return false;
    // The version is read again inside the transaction: two windows opening a
    // new file at once migrate it once.
    if (!run("BEGIN IMMEDIATE")) return false;
    const int version = std::atoi(scalar(db, "PRAGMA user_version").value_or("0").c_str());
    for (const Migration& m : kMigrations) {
        // A new file at 0 runs both steps, and a file at 1 runs only the second.
        if (m.to <= version) continue;
        if (!run(m.sql) || !run(("PRAGMA user_version=" + std::to_string(m.to)).c_str())) {
            run("ROLLBACK");
            return false;
        }
    }
    // The id is committed together with the tables; without it the next checkFile would take the
    // file for a foreign one.
    if (!run(("PRAGMA application_id=" + std::to_string(kApplicationId)).c_str()) || !run("COMMIT")) {
        run("ROLLBACK");
        return false;
    }
    return true;
}

// "days.sqlite.damaged-20261219-172801" beside it, with its journal files.
std::string putAside(const std::string& path) {
    const std::time_t t = static_cast<std::time_t>(nowMs() / 1000);
    std::tm tm{};
    localtime_r(&t, &tm);
    char stamp[32];
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &tm);
    std::string aside = path + ".damaged-" + stamp;
    std::error_code ec;
    // A second file put aside within the same second gets "-2", the next one "-3", so no earlier
    // copy is overwritten.
    for (int n = 2; fs::exists(aside, ec); ++n) aside = path + ".damaged-" + stamp + "-" + std::to_string(n);
    fs::rename(path, aside, ec);
    // The empty name tells open to give up instead of trying the same file again.
    if (ec) return {};
    // SQLite finds these files by the database's name. Left behind, they would lie beside the new
    // database and be missing from the old one. Either may not exist, so errors are ignored.
    for (const char* extra : {"-wal", "-shm"}) {
        fs::rename(path + extra, aside + extra, ec);
    }
    return aside;
}

}  // namespace

// A relative XDG_DATA_HOME is ignored, as the XDG rules ask. With HOME unset or empty too, the
// path becomes "./.local/share/kd/days.sqlite", under the working directory.
std::string DayStore::defaultPath() {
    fs::path base;
    const char* data = std::getenv("XDG_DATA_HOME");
    if (data && data[0] == '/') {
        base = data;
    } else {
        const char* home = std::getenv("HOME");
        base = fs::path(home && *home ? home : ".") / ".local" / "share";
    }
    return (base / "kd" / "days.sqlite").string();
}

DayStore::Opened DayStore::open(const std::string& path) {
    std::error_code ec;
    // An error here is not reported on its own; the open below then fails and gives the reason.
    fs::create_directories(fs::path(path).parent_path(), ec);
    std::string notice;
    // The first round may put a damaged file aside, and the second then creates a new one in its
    // place. Two rounds are the limit, so a disk that damages each new file cannot keep this
    // looping.
    for (int attempt = 0; attempt < 2; ++attempt) {
        Db d;
        const int flags = SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE | SQLITE_OPEN_NOMUTEX;
        if (sqlite3_open_v2(path.c_str(), &d.db, flags, nullptr) != SQLITE_OK) {
            if (!d.db) return {nullptr, "record of days: cannot open " + path};
            const std::string why = sqlite3_errmsg(d.db);
            // SQLite usually gives a handle even when opening fails, and the handle holds the
            // message. A regular file goes on to checkFile for a verdict, while a directory or a
            // missing file ends here.
            if (!fs::is_regular_file(path, ec)) return {nullptr, "record of days: cannot open " + path + ": " + why};
        }
        std::string why;
        // Set before the check, so that a short lock by another window is waited out for up to
        // five seconds and not reported as busy.
        sqlite3_busy_timeout(d.db, 5000);
        const Check c = checkFile(d.db, why);
        if (c == Check::Newer) return {nullptr, "record of days not kept: " + path + " was " + why};
        if (c == Check::Busy) return {nullptr, "record of days not kept: " + path + " is busy (" + why + ")"};
        if (c == Check::Good && setUp(d.db, why)) {
            // From here the DayStore owns the connection and closes it.
            std::unique_ptr<DayStore> s(new DayStore(d.release(), path));
            // The notice is empty in the first round; in the second it tells of the file put
            // aside.
            return {std::move(s), notice};
        }
        if (c == Check::Good) {
            // The file reads but cannot be written (a full disk, no permission).
            const int code = sqlite3_errcode(d.db);
            // Only these two codes lead on to putting the file aside. With any other the file
            // stays in place and the day goes unrecorded.
            if (code != SQLITE_CORRUPT && code != SQLITE_NOTADB)
                return {nullptr, "record of days not kept: " + path + ": " + why};
        }
        // The connection is closed before its file is renamed, and release keeps the destructor of
        // d from closing it again.
        sqlite3_close_v2(d.release());
        const std::string aside = putAside(path);
        if (aside.empty()) return {nullptr, "record of days not kept: " + path + " is damaged and cannot be moved"};
        notice = "record of days was damaged (" + why + "): put aside as " + fs::path(aside).filename().string() +
                 ", a new one started";
    }
    // Reached only when both rounds put a file aside, so the notice tells of the second.
    return {nullptr, notice.empty() ? "record of days: cannot open " + path : notice};
}

// Opens an existing record for reading its days. A missing or empty file gives null with no
// message, and a damaged one is reported but left in place. The connection is still writable,
// because an older schema is migrated first.
DayStore::Opened DayStore::openToRead(const std::string& path) {
    std::error_code ec;
    if (!fs::exists(path, ec)) return {nullptr, ""};
    Db d;
    if (sqlite3_open_v2(path.c_str(), &d.db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK)
        return {nullptr, "cannot open " + path + ": " + (d.db ? sqlite3_errmsg(d.db) : "out of memory")};
    sqlite3_busy_timeout(d.db, 5000);
    std::string why;
    const Check c = checkFile(d.db, why);
    if (c != Check::Good) return {nullptr, path + ": " + why};
    const int version = std::atoi(scalar(d.db, "PRAGMA user_version").value_or("0").c_str());
    if (version == 0) return {nullptr, ""};  // empty: no days
    // checkFile has refused newer files, so a difference means an older one. It must be migrated
    // because days() selects columns that step 2 adds.
    if (version != kSchemaVersion && !setUp(d.db, why)) return {nullptr, path + ": " + why};
    // setUp is skipped for a current file, and this setting has to be made on each connection.
    sqlite3_exec(d.db, "PRAGMA foreign_keys=ON", nullptr, nullptr, nullptr);
    return {std::unique_ptr<DayStore>(new DayStore(d.release(), path)), ""};
}

DayStore::DayStore(sqlite3* db, std::string path) : db_(db), path_(std::move(path)) {}

DayStore::~DayStore() {
    // Statements are finalized before the connection, which could not fully close while they
    // exist. Those never prepared are null, which finalize accepts.
    for (sqlite3_stmt* s : {insertDay_, updateDay_, insertGame_, addSeen_}) sqlite3_finalize(s);
    sqlite3_close_v2(db_);
}

// Takes the message first, since the ROLLBACK would replace it. Autocommit is 0 only inside an
// open transaction, so single statements skip the rollback. The constant false lets callers write
// "return fail(...)".
bool DayStore::fail(const char* what) {
    error_ = std::string(what) + ": " + sqlite3_errmsg(db_);
    if (sqlite3_get_autocommit(db_) == 0) sqlite3_exec(db_, "ROLLBACK", nullptr, nullptr, nullptr);
    return false;
}

bool DayStore::exec(const char* sql) {
    return sqlite3_exec(db_, sql, nullptr, nullptr, nullptr) == SQLITE_OK || fail(sql);
}

// Prepares a statement on first use and keeps it in cache for later games. On null the error is
// already noted and the transaction rolled back, so callers just return false. The cache then
// stays null and the next call tries again.
sqlite3_stmt* DayStore::prepare(sqlite3_stmt*& cache, const char* sql) {
    if (!cache && sqlite3_prepare_v3(db_, sql, -1, SQLITE_PREPARE_PERSISTENT, &cache, nullptr) != SQLITE_OK) {
        fail("prepare");
        return nullptr;
    }
    // A statement that has been stepped must be reset before it takes new values, and a reset
    // alone keeps the old bindings.
    sqlite3_reset(cache);
    sqlite3_clear_bindings(cache);
    return cache;
}

namespace {
bool stepDone(sqlite3_stmt* s) { return sqlite3_step(s) == SQLITE_DONE; }
void bindText(sqlite3_stmt* s, int i, std::string_view t) {
    // SQLITE_TRANSIENT makes SQLite copy the text, which the seed needs: its string is a
    // temporary, gone before the statement runs. The length is passed because a string_view need
    // not end in a zero byte.
    sqlite3_bind_text(s, i, t.data(), static_cast<int>(t.size()), SQLITE_TRANSIENT);
}
}  // namespace

// Call it once per finished game, after the book has taken that game in: the summary and
// lastKinds() must be those of g. Any failure undoes the whole game, so the tables stay in step
// with each other.
bool DayStore::writeGame(const DayBook& book, const GameRecord& g) {
    error_.clear();
    const DaySummary& d = book.summary();
    // Takes the write lock at once, so no other window can delete the day between the look-up
    // below and the writes.
    if (!exec("BEGIN IMMEDIATE")) return false;
    // A day cleared by `kd --days --forget` while this window played goes
    // on as a new row, whole from its summary.
    if (dayId_ != 0) {
        sqlite3_stmt* e = nullptr;
        sqlite3_prepare_v2(db_, "SELECT 1 FROM days WHERE id=?", -1, &e, nullptr);
        sqlite3_bind_int64(e, 1, dayId_);
        if (sqlite3_step(e) != SQLITE_ROW) dayId_ = 0;
        sqlite3_finalize(e);
    }
    if (dayId_ == 0) {
        // Only the columns without a default are given; the UPDATE below fills in the rest before
        // the commit. The seed is stored as text because an SQLite INTEGER is signed and cannot
        // hold the upper half of the 64-bit range.
        sqlite3_stmt* s = prepare(insertDay_, "INSERT INTO days(started_ms, last_ms, seed) VALUES(?, ?, ?)");
        if (!s) return false;
        sqlite3_bind_int64(s, 1, d.startedMs);
        sqlite3_bind_int64(s, 2, d.lastMs);
        bindText(s, 3, std::to_string(d.seed));
        if (!stepDone(s)) return fail("a new day");
        dayId_ = sqlite3_last_insert_rowid(db_);
    }
    // Writes totals, not increments, so a day that missed a write is right again after the next
    // one that succeeds.
    sqlite3_stmt* u = prepare(
        updateDay_,
        "UPDATE days SET last_ms=?2, ended=?3, games=?4, points=?5, total_spins=?6, spins_since_jackpot=?7,"
        " pc_hits=?8, relotteries=?9, ordinary_hits=?10, normal_hits=?11, normal_misses=?12, super_hits=?13,"
        " super_misses=?14, group_hits=?15, group_misses=?16, premium_lamp=?17, premium_ring=?18,"
        " longest_drought=?19, deepest_fall=?20, first_hits=?21, longest_streak=?22 WHERE id=?1");
    if (!u) return false;
    sqlite3_bind_int64(u, 1, dayId_);
    sqlite3_bind_int64(u, 2, d.lastMs);
    sqlite3_bind_int(u, 3, d.ended ? 1 : 0);
    sqlite3_bind_int64(u, 4, d.games);
    // The 14 counters fill parameters 5 to 18, points first and premium_ring last, so the columns
    // above must follow the order of kBoardKeys. One more counter would shift the fixed numbers 19
    // to 22.
    for (std::size_t i = 0; i < d.board.size(); ++i) sqlite3_bind_int64(u, 5 + static_cast<int>(i), d.board[i]);
    sqlite3_bind_int64(u, 19, d.longestDrought);
    sqlite3_bind_int64(u, 20, d.deepestFall);
    sqlite3_bind_int64(u, 21, d.firstHits);
    sqlite3_bind_int64(u, 22, d.longestStreak);
    if (!stepDone(u)) return fail("the day");

    // The key is day and number, so writing a game again replaces its row.
    sqlite3_stmt* s = prepare(insertGame_,
                              "INSERT OR REPLACE INTO games(day, number, pc_mode, reach, performance, hit, jackpot,"
                              " relottery, spins_at_hit, points, notice, premium_lamp)"
                              " VALUES(?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    if (!s) return false;
    sqlite3_bind_int64(s, 1, dayId_);
    sqlite3_bind_int64(s, 2, g.number);
    sqlite3_bind_int(s, 3, g.pcMode);
    sqlite3_bind_int(s, 4, g.reach);
    bindText(s, 5, toString(g.performance));
    sqlite3_bind_int(s, 6, g.hit);
    bindText(s, 7, toString(g.jackpot));
    sqlite3_bind_int(s, 8, g.relottery);
    sqlite3_bind_int64(s, 9, g.jackpot != Jackpot::None ? g.spinsAtHit : 0);
    sqlite3_bind_int64(s, 10, g.points);
    bindText(s, 11, toString(g.notice));
    sqlite3_bind_int(s, 12, g.premiumLamp);
    if (!stepDone(s)) return fail("the game");

    // The first game of the day that shows a kind inserts a row with 1, and each later one adds 1
    // to it.
    for (GameKind k : book.lastKinds()) {
        sqlite3_stmt* a = prepare(addSeen_,
                                  "INSERT INTO seen(day, kind, count) VALUES(?, ?, 1)"
                                  " ON CONFLICT(day, kind) DO UPDATE SET count = count + 1");
        if (!a) return false;
        sqlite3_bind_int64(a, 1, dayId_);
        bindText(a, 2, toString(k));
        if (!stepDone(a)) return fail("the kinds seen");
    }
    // If the commit fails, exec goes through fail, which rolls back what is still open.
    return exec("COMMIT");
}

// Takes lastMs from the book, so the book must have ended first for it to be the end time. The
// single UPDATE is its own transaction, and it also succeeds when the row has been deleted
// meanwhile.
bool DayStore::endDay(const DayBook& book) {
    error_.clear();
    if (dayId_ == 0) return true;  // no game finished: nothing to close
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "UPDATE days SET ended=1, last_ms=? WHERE id=?", -1, &s, nullptr) != SQLITE_OK)
        return fail("end of the day");
    sqlite3_bind_int64(s, 1, book.summary().lastMs);
    sqlite3_bind_int64(s, 2, dayId_);
    const bool ok = stepDone(s);
    sqlite3_finalize(s);
    return ok || fail("end of the day");
}

// Newest day first, with the id deciding between equal start times. A negative limit means no
// limit to SQLite. An empty list can also mean a failure, which error_ tells apart.
std::vector<DaySummary> DayStore::days(int limit) {
    error_.clear();
    std::vector<DaySummary> out;
    sqlite3_stmt* s = nullptr;
    const char* sql =
        "SELECT id, started_ms, last_ms, ended, seed, games, points, total_spins, spins_since_jackpot, pc_hits,"
        " relotteries, ordinary_hits, normal_hits, normal_misses, super_hits, super_misses, group_hits,"
        " group_misses, premium_lamp, premium_ring, longest_drought, deepest_fall, first_hits, longest_streak"
        " FROM days ORDER BY started_ms DESC, id DESC LIMIT ?";
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        fail("days");
        return out;
    }
    sqlite3_bind_int(s, 1, limit);
    while (sqlite3_step(s) == SQLITE_ROW) {
        DaySummary d;
        d.id = sqlite3_column_int64(s, 0);
        d.startedMs = sqlite3_column_int64(s, 1);
        d.lastMs = sqlite3_column_int64(s, 2);
        d.ended = sqlite3_column_int(s, 3) != 0;
        const unsigned char* seed = sqlite3_column_text(s, 4);
        d.seed = seed ? std::strtoull(reinterpret_cast<const char*>(seed), nullptr, 10) : 0;
        d.games = sqlite3_column_int64(s, 5);
        // Columns 6 to 19 are the counters in the order of kBoardKeys, so the SELECT list and this
        // offset must change together.
        for (std::size_t i = 0; i < d.board.size(); ++i) d.board[i] = sqlite3_column_int64(s, 6 + static_cast<int>(i));
        d.longestDrought = sqlite3_column_int64(s, 20);
        d.deepestFall = sqlite3_column_int64(s, 21);
        d.firstHits = sqlite3_column_int64(s, 22);
        d.longestStreak = sqlite3_column_int64(s, 23);
        out.push_back(d);
    }
    sqlite3_finalize(s);
    return out;
}

namespace {
// Finds the value whose toString matches the stored text, so renaming one there makes old rows
// unreadable. A name not in the list, or NULL, gives E{}.
template <class E>
E fromText(const unsigned char* t, std::initializer_list<E> values) {
    const std::string_view v = t ? reinterpret_cast<const char*>(t) : "";
    for (E e : values)
        if (toString(e) == v) return e;
    return E{};
}
}  // namespace

// The literal 'none' in the query has to stay the text that toString gives for Jackpot::None,
// since writeGame stores that for games without a jackpot.
std::vector<DayJackpot> DayStore::jackpots(std::int64_t day) {
    std::vector<DayJackpot> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_,
                           "SELECT number, spins_at_hit, jackpot, relottery, performance FROM games"
                           " WHERE day=? AND jackpot<>'none' ORDER BY number",
                           -1, &s, nullptr) != SQLITE_OK) {
        fail("jackpots");
        return out;
    }
    sqlite3_bind_int64(s, 1, day);
    while (sqlite3_step(s) == SQLITE_ROW) {
        DayJackpot j;
        j.game = sqlite3_column_int64(s, 0);
        j.spins = sqlite3_column_int64(s, 1);
        j.kind = fromText(sqlite3_column_text(s, 2), {Jackpot::None, Jackpot::ProbabilityChange, Jackpot::Ordinary});
        j.relottery = sqlite3_column_int(s, 3) != 0;
        j.performance = fromText(sqlite3_column_text(s, 4),
                                 {Performance::None, Performance::Normal, Performance::Revival, Performance::Super,
                                  Performance::SuperRevival, Performance::Group, Performance::GroupRevival});
        out.push_back(j);
    }
    sqlite3_finalize(s);
    return out;
}

// Gives one value per stored game, in playing order, which is the order of the table's key.
std::vector<std::int64_t> DayStore::slump(std::int64_t day) {
    std::vector<std::int64_t> out;
    sqlite3_stmt* s = nullptr;
    if (sqlite3_prepare_v2(db_, "SELECT points FROM games WHERE day=? ORDER BY number", -1, &s, nullptr) != SQLITE_OK) {
        fail("slump");
        return out;
    }
    sqlite3_bind_int64(s, 1, day);
    while (sqlite3_step(s) == SQLITE_ROW) out.push_back(sqlite3_column_int64(s, 0));
    sqlite3_finalize(s);
    return out;
}

// With a day it gives that day's counts, without one the sums over all days. Kinds with no row
// stay 0.
KindCounts DayStore::seen(std::optional<std::int64_t> day) {
    KindCounts out{};
    sqlite3_stmt* s = nullptr;
    const char* sql = day ? "SELECT kind, count FROM seen WHERE day=?" : "SELECT kind, sum(count) FROM seen GROUP BY kind";
    if (sqlite3_prepare_v2(db_, sql, -1, &s, nullptr) != SQLITE_OK) {
        fail("kinds seen");
        return out;
    }
    if (day) sqlite3_bind_int64(s, 1, *day);
    while (sqlite3_step(s) == SQLITE_ROW) {
        const unsigned char* t = sqlite3_column_text(s, 0);
        // A name this build does not know is passed over, so it does not spoil the other counts.
        if (const auto k = parseGameKind(t ? reinterpret_cast<const char*>(t) : ""))
            out[static_cast<std::size_t>(*k)] += sqlite3_column_int64(s, 1);
    }
    sqlite3_finalize(s);
    return out;
}

bool DayStore::forget() {
    error_.clear();
    if (!exec("BEGIN IMMEDIATE")) return false;
    // Rows that refer to a day go before the day itself. If one DELETE fails, exec has already
    // rolled back the others.
    if (!exec("DELETE FROM seen") || !exec("DELETE FROM games") || !exec("DELETE FROM days")) return false;
    if (!exec("COMMIT")) return false;
    // The games leave the file's pages too, where no other window holds it
    // open (else they go with the next checkpoint).
    sqlite3_exec(db_, "PRAGMA wal_checkpoint(TRUNCATE)", nullptr, nullptr, nullptr);
    // VACUUM cannot run inside a transaction, so it follows the commit. Its result is ignored, as
    // the rows are already gone.
    sqlite3_exec(db_, "VACUUM", nullptr, nullptr, nullptr);
    return true;
}

}  // namespace kd
