// The record of days on the real window, offscreen, driven by a hand clock
// (no sleeping): a seeded day played to game 200 and ended holds in
// `kd --days --json` the board, the longest drought and the jackpot history
// of `kd --simulate 200 --seed S`; the next window's 過去のデータ shows it
// as 前日; the switch in the menu turns the record off and the lamp says so.
#include <gtest/gtest.h>

#include <QAction>
#include <QImage>
#include <QTest>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "days/keeper.h"
#include "model/board.h"
#include "sim/session.h"
#include "tests/view/support.h"
#include "view/controls.h"
#include "view/days_panel.h"
#include "view/gallery_dialog.h"
#include "view/jump_menu.h"

namespace kd::view {
namespace {

namespace fs = std::filesystem;

struct DaysRig : WindowRig {
    DayKeeper keeper;
    Controls controls{window, session, &sound};

    DaysRig(std::uint64_t seed, const std::string& path, bool on = true)
        : WindowRig(seed, Driver::Running), keeper(machine, seed, path, on) {
        controls.attachDays(keeper);
    }
    void start() { driver().act([this] { machine.clickStart(); }); }
    // The hand clock to the next due tick, exactly.
    void step() {
        const auto ev = machine.timers().next();
        ASSERT_TRUE(ev);
        wallNs += (ev->due - driver().virtualNow()) * 1'000'000 / controls.speed();
        driver().wake();
    }
    // Until game n+1 is armed, as the headless run stops.
    void playGames(std::int64_t n) {
        while (!(machine.timers().enabled(Stage::Timer8) && count(model, row::TotalSpins) == n)) step();
    }
};

std::string run(const std::string& command) {
    std::string out;
    FILE* p = popen(command.c_str(), "r");
    if (!p) return out;
    std::array<char, 4096> buf{};
    while (std::size_t n = std::fread(buf.data(), 1, buf.size(), p)) out.append(buf.data(), n);
    pclose(p);
    return out;
}

// The program beside this test's own (both are built into bin/), or KD_BIN.
std::string kd() {
    if (const char* k = std::getenv("KD_BIN")) return k;
    std::error_code ec;
    return (fs::read_symlink("/proc/self/exe", ec).parent_path() / "kd").string();
}

// The number after "key": in a flat JSON object.
std::string field(const std::string& json, const std::string& key) {
    const auto at = json.find("\"" + key + "\":");
    if (at == std::string::npos) return "(none)";
    const auto from = at + key.size() + 3;
    return json.substr(from, json.find_first_of(",}", from) - from);
}

struct TempHome {
    fs::path path;
    TempHome() {
        std::string t = (fs::temp_directory_path() / "kd-window-days-XXXXXX").string();
        path = mkdtemp(t.data());
    }
    ~TempHome() {
        std::error_code ec;
        fs::remove_all(path, ec);
    }
    std::string file() const { return (path / "kd" / "days.sqlite").string(); }
};

// Rule: a seeded window day played to game 200 and ended is in the record
// as the headless run of the seed: its board, its longest drought, its first
// hits and longest streak, and its jackpots (game, spins, kind,
// performance); the next window lists it as 前日, with its slump graph drawn
// in the 前日 row and nothing in the rows after.
TEST(WindowDays, ADayToGame200IsTheHeadlessRunAndIsShownAsThePreviousDay) {
    constexpr std::uint64_t kSeed = 1234;
    TempHome home;
    {
        DaysRig r(kSeed, home.file());
        r.start();
        r.playGames(200);
    }
    const std::string env = "XDG_DATA_HOME='" + home.path.string() + "' ";
    const std::string days = run(env + kd() + " --days --json");
    const std::string sim = run(kd() + " --simulate 200 --seed " + std::to_string(kSeed) + " --json");
    const std::string csvFile = (home.path / "games.csv").string();
    run(kd() + " --simulate 200 --seed " + std::to_string(kSeed) + " --csv '" + csvFile + "' >/dev/null");
    ASSERT_NE(days.find("\"days\":[{"), std::string::npos) << days;
    EXPECT_EQ(field(days, "games"), "200");
    EXPECT_EQ(field(days, "seed"), std::to_string(kSeed));
    EXPECT_EQ(field(days, "ended"), "true");
    for (const char* k : {"points", "total_spins", "spins_since_jackpot", "pc_hits", "relotteries", "ordinary_hits",
                          "normal_hits", "normal_misses", "super_hits", "super_misses", "group_hits", "group_misses",
                          "premium_lamp", "premium_ring"})
        EXPECT_EQ(field(days, k), field(sim, k)) << k;

    // The jackpots and the longest drought from the headless run's games.
    std::istringstream csv(run("cat '" + csvFile + "'"));
    std::string line;
    std::getline(csv, line);  // header
    std::string jackpots;
    std::int64_t last = 0, longest = 0;
    // First hits are the jackpots of games begun in normal mode; a streak is
    // one and the jackpots after it until the next.
    std::int64_t firstHits = 0, streak = 0, longestStreak = 0;
    while (std::getline(csv, line)) {
        std::vector<std::string> c;
        std::stringstream ss(line);
        for (std::string x; std::getline(ss, x, ',');) c.push_back(x);
        ASSERT_EQ(c.size(), 12u) << line;  // ... start_ms, duration_ms
        if (c[5] == "none") continue;
        const std::int64_t game = std::stoll(c[0]);
        if (!jackpots.empty()) jackpots += ",";
        jackpots += "{\"game\":" + c[0] + ",\"spins\":" + std::to_string(game - last) + ",\"kind\":\"" + c[5] +
                    "\",\"relottery\":" + (c[6] == "1" ? "true" : "false") + ",\"performance\":\"" + c[3] + "\"}";
        longest = std::max(longest, game - last);
        last = game;
        if (c[1] == "normal") ++firstHits, streak = 0;
        longestStreak = std::max(longestStreak, ++streak);
    }
    longest = std::max<std::int64_t>(longest, 200 - last);
    ASSERT_FALSE(jackpots.empty()) << "the seed should hit within 200 games";
    EXPECT_NE(days.find("\"jackpots\":[" + jackpots + "]"), std::string::npos) << days << "\nwant " << jackpots;
    EXPECT_EQ(field(days, "longest_drought"), std::to_string(longest));
    EXPECT_EQ(field(days, "first_hits"), std::to_string(firstHits));
    EXPECT_EQ(field(days, "longest_streak"), std::to_string(longestStreak));

    // The next run of the window: 過去のデータ (key P) lists the day as 前日.
    DaysRig next(99, home.file());
    QTest::keyClick(&next.window, Qt::Key_P);
    ASSERT_TRUE(next.controls.daysPanel()->isVisible());
    const QStringList rows = next.controls.daysPanel()->rowTexts();
    ASSERT_GE(rows.size(), 3);
    EXPECT_EQ(rows[0], QStringLiteral("本日 -"));
    EXPECT_EQ(rows[1], QStringLiteral("前日 200 %1 %2 %3 %4 %5 %6")
                           .arg(field(sim, "pc_hits").c_str(), field(sim, "ordinary_hits").c_str())
                           .arg(longest)
                           .arg(field(sim, "points").c_str())
                           .arg(firstHits)
                           .arg(longestStreak));
    EXPECT_EQ(rows[2], QStringLiteral("2日前 -"));
    const QImage img = next.controls.daysPanel()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (const char* shots = std::getenv("KD_SHOT_DIR")) img.save(QString::fromLocal8Bit(shots) + "/days-panel.png");
    auto graphPixels = [&](int row) {
        // The slump graphs' column; rows 32 px from y = 92.
        int n = 0;
        for (int y = 92 + row * 32 + 4; y < 92 + (row + 1) * 32 - 4; ++y)
            for (int x = 282; x < 380; ++x) {
                const QColor c = img.pixelColor(x, y);
                n += c.red() > 200 && c.green() > 160 && c.blue() < 120;
            }
        return n;
    };
    EXPECT_GT(graphPixels(1), 40) << "the previous day's slump graph";
    EXPECT_EQ(graphPixels(2), 0);
    EXPECT_EQ(graphPixels(0), 0) << "today has no games yet";
}

// Rule: off means off: the menu's switch turns the record off, the data
// lamp and 過去のデータ say so, and a day played then makes no file.
TEST(WindowDays, TheMenuSwitchTurnsTheRecordOffAndTheLampSaysSo) {
    TempHome home;
    DaysRig r(5, home.file());
    QAction* record = nullptr;
    for (QAction* a : r.controls.actions())
        if (a->text() == QStringLiteral("日々の記録  Record days")) record = a;
    ASSERT_TRUE(record);
    EXPECT_TRUE(record->isChecked());
    EXPECT_EQ(r.controls.lamp().recordLine(), QString());
    record->trigger();
    EXPECT_FALSE(r.keeper.on());
    EXPECT_FALSE(record->isChecked());
    EXPECT_EQ(r.controls.lamp().recordLine(), QStringLiteral("記録オフ  record off"));
    if (const char* shots = std::getenv("KD_SHOT_DIR"))
        r.controls.lamp().grab().save(QString::fromLocal8Bit(shots) + "/lamp-record-off.png");
    EXPECT_EQ(r.controls.daysPanel()->stateText(), QStringLiteral("記録オフ  record off"));
    EXPECT_FALSE(Controls::recordDaysSetting()) << "remembered for the next run";
    r.start();
    r.playGames(20);
    EXPECT_FALSE(fs::exists(home.path / "kd"));
    record->trigger();
    EXPECT_TRUE(Controls::recordDaysSetting());
    EXPECT_EQ(r.controls.lamp().recordLine(), QString());
}

// A window with a session, as the program builds it: the record attached
// before the jumps and the gallery.
struct GalleryRig {
    Session session;
    FakeSound sound;
    RecordingDesktop desktop;
    Shell shell{desktop};
    std::int64_t wallNs = 0;
    MainWindow window{session, shell, nullptr, [this] { return wallNs; }};
    Controls controls{window, session, &sound};
    DayKeeper keeper;
    std::optional<JumpControls> jumps;

    GalleryRig(std::uint64_t seed, const std::string& path)
        : session(seed), keeper(session.machine(), seed, path, true) {
        controls.attachDays(keeper);
        jumps.emplace(session, window, controls, &sound);
    }
};

// Rule: in 過去のデータ a kind of the collection links to the gallery: a
// click on it opens the gallery at that kind's row, its Play in focus; a
// click beside the collection opens nothing.
TEST(WindowDays, AKindOfTheCollectionOpensTheGalleryAtItsRow) {
    TempHome home;
    GalleryRig r(5, home.file());
    QTest::keyClick(&r.window, Qt::Key_P);
    DaysPanel& panel = *r.controls.daysPanel();
    ASSERT_TRUE(panel.isVisible());
    GalleryDialog& g = r.jumps->gallery();
    // The captions as painted: 大当たり first in the left column, プレミアム
    // リング sixth in the right one.
    struct Row {
        QPoint at;
        GameKind kind;
    };
    for (const Row& row : {Row{{40, 496}, GameKind::Jackpot}, Row{{240, 632}, GameKind::PremiumRing}}) {
        g.hide();
        QTest::mouseClick(&panel, Qt::LeftButton, {}, row.at);
        ASSERT_TRUE(g.isVisible()) << int(row.kind);
        EXPECT_EQ(g.table().currentRow(), int(row.kind));
        EXPECT_EQ(g.table().item(g.table().currentRow(), 0)->text(), galleryRowText(row.kind).kind);
        EXPECT_EQ(g.focusWidget(), g.playButton(row.kind));
    }
    g.hide();
    QTest::mouseClick(&panel, Qt::LeftButton, {}, QPoint(200, 150));  // the 前日 row
    EXPECT_FALSE(g.isVisible());
}

}  // namespace
}  // namespace kd::view
