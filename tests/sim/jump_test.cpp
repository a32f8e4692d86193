// Jumps and stops sit beside the machine: a jump runs the day's own session
// flat out, silent, to the start of a game and leaves the very run of the
// seed behind it; a stop pauses at the tick where its event shows.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "model/board.h"
#include "sim/jump.h"
#include "sim/stop_when.h"
#include "stats/game_log.h"

namespace kd {
namespace {

struct Tick {
    Millis at;
    Stage stage;
    bool operator==(const Tick&) const = default;
};

std::function<void(Stage)> recordInto(std::vector<Tick>& ticks, const Session& s) {
    return [&ticks, &s](Stage st) { ticks.push_back({s.now(), st}); };
}

// The run `kd --simulate N --seed S --trace` writes: every tick that did
// something, Start clicked at 0.
std::vector<Tick> plainTrace(std::uint64_t seed, std::int64_t games) {
    Session s(seed);
    std::vector<Tick> ticks;
    s.clickStart();
    s.runGames(games, recordInto(ticks, s));
    return ticks;
}

// The plain run's records, one per game (to find games by hand).
std::vector<GameRecord> plainGames(std::uint64_t seed, std::int64_t games) {
    Session s(seed);
    std::vector<GameRecord> out;
    GameLog log([&](const GameRecord& g) { out.push_back(g); });
    s.listen(log);
    s.clickStart();
    s.runGames(games);
    s.ignore(log);
    return out;
}

struct JumpRow {
    std::string name;
    std::uint64_t seed;
    std::optional<GameKind> kind;  // none: to game 500
    friend void PrintTo(const JumpRow& r, std::ostream* os) { *os << r.name; }
};

class JumpThenPlayOn : public ::testing::TestWithParam<JumpRow> {};

// Rule: a jump (to the next game of a kind, or to a game) and the play after
// it leave the day's trace equal to the plain run's, tick for tick; it lands
// at the start of the game asked for, with the board of the game before.
TEST_P(JumpThenPlayOn, LeavesTheDaysTraceThatOfThePlainRun) {
    const JumpRow& row = GetParam();
    Session day(row.seed);
    std::vector<Tick> ticks;
    const auto rec = recordInto(ticks, day);
    day.clickStart();
    // Some of the day is played first, as a player would.
    day.runGames(3, rec);
    Jumper jumper(day);
    const JumpResult r = row.kind ? jumper.toNext(*row.kind, 1, rec) : jumper.toGame(500, rec);
    ASSERT_TRUE(r.arrived()) << r.message;
    ASSERT_GT(r.game, 3);

    // At the start of the game: Timer8 is next, the board that of the game before.
    ASSERT_TRUE(day.timers().next());
    EXPECT_EQ(day.timers().next()->stage, Stage::Timer8);
    EXPECT_EQ(count(day.window(), row::TotalSpins), r.game - 1);
    const std::vector<GameRecord> games = plainGames(row.seed, r.game + 20);
    if (row.kind) {
        EXPECT_TRUE(matches(games[std::size_t(r.game - 1)], *row.kind)) << "game " << r.game;
        for (std::int64_t g = 4; g < r.game; ++g)
            EXPECT_FALSE(matches(games[std::size_t(g - 1)], *row.kind)) << "game " << g << " came first";
    }
    EXPECT_EQ(count(day.window(), row::Points), games[std::size_t(r.game - 2)].points);

    const std::int64_t until = r.game + 20;
    day.runGames(until - (r.game - 1), rec);
    EXPECT_TRUE(ticks == plainTrace(row.seed, until)) << ticks.size() << " ticks";
}

std::vector<JumpRow> jumpRows() {
    std::vector<JumpRow> rows;
    static const char* names[] = {"Seed7", "Seed101", "Seed270"};
    const std::uint64_t seeds[] = {7, 101, 270};
    for (int i = 0; i < 3; ++i) {
        const std::pair<const char*, std::optional<GameKind>> targets[] = {
            {"NextReach", GameKind::Reach},
            {"NextJackpot", GameKind::Jackpot},
            {"NextPremiumLamp", GameKind::PremiumLamp},
            {"Game500", std::nullopt}};
        for (const auto& [what, kind] : targets) {
            rows.push_back({std::string(names[i]) + what, seeds[i], kind});
        }
    }
    return rows;
}

INSTANTIATE_TEST_SUITE_P(Seeds, JumpThenPlayOn, ::testing::ValuesIn(jumpRows()),
                         [](const auto& row) { return row.param.name; });

struct Told final : CuePerformer {
    std::vector<std::string> log;
    void start(std::string_view f, std::int64_t at) override { log.push_back(std::to_string(at) + " start " + std::string(f)); }
    void fade(std::string_view f, std::int64_t at) override { log.push_back(std::to_string(at) + " fade " + std::string(f)); }
    std::int64_t lengthMs(std::string_view) const override { return 60'000; }
};

// Rule: a jump is silent: what sounds when it begins fades there, and no
// start reaches the performer on the way; after it, sound goes on.
TEST(Jump, IsSilentOnTheWayAndSoundsAgainAfter) {
    Session day(101);
    Told told;
    day.setPerformer(&told);
    day.clickStart();
    // Stop inside a reach, with its music sounding.
    StopWhen stops(day.window());
    stops.set(stopConditionsFrom("reach"));
    day.listen(stops);
    Jumper jumper(day);
    jumper.setStops(&stops);
    ASSERT_EQ(jumper.toGame(400).outcome, JumpResult::Outcome::Stopped);
    stops.take();
    stops.set({});
    day.runUntil(day.now() + 3000);  // the reach music begins
    ASSERT_FALSE(told.log.empty());
    const std::size_t before = told.log.size();
    const Millis jumpAt = day.now();
    ASSERT_TRUE(jumper.toGame(400).arrived());
    for (std::size_t i = before; i < told.log.size(); ++i)
        EXPECT_EQ(told.log[i].rfind(std::to_string(jumpAt) + " fade ", 0), 0u) << told.log[i];
    EXPECT_GT(told.log.size(), before) << "the music sounding at the jump fades";
    const std::size_t after = told.log.size();
    day.runGames(5);
    EXPECT_GT(told.log.size(), after) << "the performer is back after the jump";
    EXPECT_EQ(day.performer(), &told);
}

// Rule: a kind that does not come within the search limit is reported, and
// the session stays where it was; so does a game already begun.
TEST(Jump, AKindNotFoundOrAGamePastLeavesTheSessionWhereItStood) {
    Session day(7);
    day.clickStart();
    day.runGames(10);
    Jumper jumper(day);
    const Millis at = day.now();
    const JumpResult none = jumper.toNext(GameKind::PremiumRing, 1, {}, 2);
    EXPECT_EQ(none.outcome, JumpResult::Outcome::NotFound);
    EXPECT_EQ(none.message, "no 'premium-ring' game in the next 2 games");
    const JumpResult past = jumper.toGame(5);
    EXPECT_EQ(past.outcome, JumpResult::Outcome::AlreadyPast);
    EXPECT_EQ(day.now(), at);
    EXPECT_EQ(count(day.window(), row::TotalSpins), 10);
}

// Rule: --nth K finds the Kth game of the kind.
TEST(Jump, TheNthGameOfAKind) {
    KindIndex index(270);
    const std::vector<GameRecord> games = plainGames(270, 3000);
    std::vector<std::int64_t> jackpots;
    for (const GameRecord& g : games)
        if (g.jackpot != Jackpot::None) jackpots.push_back(g.number);
    ASSERT_GE(jackpots.size(), 5u);
    for (int k = 1; k <= 5; ++k) EXPECT_EQ(index.next(GameKind::Jackpot, 0, k), jackpots[std::size_t(k - 1)]) << k;
    EXPECT_EQ(index.next(GameKind::Jackpot, jackpots[1], 1), jackpots[2]) << "after a game, not at it";
}

// ---- stops ----

// Where an event first shows in the plain run, read off the window model
// itself around each tick: the stage that showed it and when.
struct Shown {
    Millis at = -1;
    Stage stage{};
};
// What the model shows that the stops are about.
struct Snap {
    std::array<std::int64_t, 28> count{};
    bool reachShown = false;  // the left and right reels on one picture
    bool ringShown = false;   // a premium ring picture among the visible notices
    bool nijiShown = false;
    bool pc = false;
};
Snap snap(const Session& s) {
    const Window& w = s.window();
    Snap n;
    n.count = w.Count;
    n.reachShown = w.Waku[0].picture == w.Waku[2].picture;
    for (const PictureBox& b : w.Sun)
        if (b.visible && (b.picture == w.ame[0] || b.picture == w.ame[1])) n.ringShown = true;
    n.nijiShown = w.niji0.visible;
    n.pc = s.machine().pcMode();
    return n;
}
std::int64_t at(const Snap& s, int row) { return s.count[std::size_t(row)]; }
using Sees = std::function<bool(Stage, const Snap& before, const Snap& after)>;
Shown firstShown(std::uint64_t seed, const Sees& sees) {
    Session s(seed);
    s.clickStart();
    Snap before = snap(s);
    Shown shown;
    Scheduler& t = s.timers();
    while (shown.at < 0 && count(s.window(), row::TotalSpins) < 5000) {
        const auto ev = t.next();
        if (!ev) break;
        if (!t.runFirst(s.machine())) continue;
        const Snap after = snap(s);
        if (sees(ev->stage, before, after)) shown = {s.now(), ev->stage};
        before = after;
    }
    return shown;
}

std::int64_t hits(const Snap& w) { return at(w, row::PcHits) + at(w, row::OrdinaryHits); }

struct StopRow {
    const char* name;
    const char* conditions;
    std::vector<Stage> stages;  // where it may show
    Sees sees;
    const char* text;
    friend void PrintTo(const StopRow& r, std::ostream* os) { *os << r.name; }
};

class StopAt : public ::testing::TestWithParam<StopRow> {};

// Rule: each stop pauses the seeded run at the tick where its event shows on
// the window (a reach at Timer5, a jackpot at its Settle, the lamp at Pre1,
// ...), whether the run is played or jumped through, and says why.
TEST_P(StopAt, PausesWhereTheEventShows) {
    const StopRow& row = GetParam();
    for (const std::uint64_t seed : {7ull, 101ull, 270ull}) {
        const Shown want = firstShown(seed, row.sees);
        ASSERT_GE(want.at, 0) << "seed " << seed;
        EXPECT_NE(std::find(row.stages.begin(), row.stages.end(), want.stage), row.stages.end())
            << name(want.stage);

        Session day(seed);
        StopWhen stops(day.window());
        stops.set(stopConditionsFrom(row.conditions));
        day.listen(stops);
        Jumper jumper(day);
        jumper.setStops(&stops);
        Stage last{};
        const JumpResult r = jumper.toGame(6000, [&](Stage s) { last = s; });
        ASSERT_EQ(r.outcome, JumpResult::Outcome::Stopped) << "seed " << seed;
        EXPECT_EQ(day.now(), want.at) << "seed " << seed;
        EXPECT_EQ(last, want.stage) << "seed " << seed;
        const std::optional<StopReason> why = stops.take();
        ASSERT_TRUE(why);
        EXPECT_EQ(stopText(*why, stops.conditions()), row.text);
        EXPECT_FALSE(stops.pending());
    }
}

INSTANTIATE_TEST_SUITE_P(
    Conditions, StopAt,
    ::testing::Values(
        StopRow{"Reach", "reach", {Stage::Timer5},
                [](Stage s, const Snap&, const Snap& w) { return s == Stage::Timer5 && w.reachShown; },
                "停止: リーチ (stopped: reach)"},
        StopRow{"Jackpot", "jackpot", {Stage::Hit12, Stage::Hit23, Stage::Hit33, Stage::Hit45},
                [](Stage, const Snap& b, const Snap& w) { return hits(w) > hits(b); },
                "停止: 大当たり (stopped: jackpot)"},
        StopRow{"PremiumLamp", "premium-lamp", {Stage::Pre1},
                [](Stage, const Snap& b, const Snap& w) { return at(w, row::PremiumLamp) > at(b, row::PremiumLamp); },
                "停止: プレミアムランプ (stopped: premium lamp)"},
        StopRow{"PremiumRing", "premium-ring", {Stage::Sun1},
                [](Stage, const Snap& b, const Snap& w) { return w.ringShown && !b.ringShown; },
                "停止: プレミアムリング (stopped: premium ring)"},
        StopRow{"SuperReach", "super", {Stage::Hit3, Stage::Hit4, Stage::Out2},
                [](Stage, const Snap& b, const Snap& w) { return w.nijiShown && !b.nijiShown; },
                "停止: スーパーリーチ (stopped: super reach)"},
        StopRow{"PcModeOn", "pc-mode", {Stage::Tkaku2},
                [](Stage, const Snap& b, const Snap& w) { return w.pc && !b.pc; },
                "停止: 確変突入 (stopped: probability-change mode)"},
        StopRow{"Drought", "drought=150", {Stage::Timer8},
                [](Stage, const Snap&, const Snap& w) { return at(w, row::CurrentSpins) == 150; },
                "停止: ハマり 150回転 (stopped: drought of 150 spins)"},
        StopRow{"Game", "game=321", {Stage::Timer8},
                [](Stage, const Snap&, const Snap& w) { return at(w, row::TotalSpins) == 321; },
                "停止: 321回転目 (stopped: game 321)"},
        StopRow{"PointsLow", "low=-500", {Stage::Timer8},
                [](Stage, const Snap&, const Snap& w) { return at(w, row::Points) <= -500; },
                "停止: ポイント -500 以下 (stopped: points at or below -500)"},
        StopRow{"PointsHigh", "high=100", {Stage::Hitiv3},
                [](Stage, const Snap& b, const Snap& w) { return at(w, row::Points) >= 100 && at(b, row::Points) < 100; },
                "停止: ポイント +100 以上 (stopped: points at or above +100)"}),
    [](const auto& row) { return std::string(row.param.name); });

// Rule: a drought stop comes at the Nth spin without a jackpot, worked out
// by hand from the plain run's games, and again at the next such drought.
TEST(Stop, ADroughtStopsAtItsNthSpinEachTime) {
    const std::int64_t n = 120;
    const std::vector<GameRecord> games = plainGames(7, 4000);
    std::vector<std::int64_t> want;  // the games that are the nth without a jackpot
    std::int64_t since = 0;
    for (const GameRecord& g : games) {
        ++since;
        if (since == n) want.push_back(g.number);
        if (g.jackpot != Jackpot::None) since = 0;
    }
    ASSERT_GE(want.size(), 2u);
    Session day(7);
    StopWhen stops(day.window());
    stops.set(stopConditionsFrom("drought=120"));
    day.listen(stops);
    Jumper jumper(day);
    jumper.setStops(&stops);
    for (std::size_t k = 0; k < 2; ++k) {
        const JumpResult r = jumper.toGame(4000);
        ASSERT_EQ(r.outcome, JumpResult::Outcome::Stopped);
        EXPECT_EQ(r.game, want[k]);
        EXPECT_EQ(count(day.window(), row::CurrentSpins), n);
        EXPECT_EQ(stops.take(), StopReason::Drought);
    }
}

// Rule: the conditions keep one text form for the settings file and the
// page's storage; unknown or empty words are skipped.
TEST(Stop, ConditionsRoundTripThroughTheirText) {
    StopConditions c;
    c.reach = c.jackpot = c.premiumRing = true;
    c.drought = 500;
    c.pointsLow = -2000;
    c.pointsHigh = 1000;
    EXPECT_EQ(toText(c), "reach,jackpot,premium-ring,drought=500,low=-2000,high=1000");
    EXPECT_EQ(stopConditionsFrom(toText(c)), c);
    EXPECT_EQ(stopConditionsFrom("bogus,drought=x,game=0,,super"), stopConditionsFrom("super"));
    EXPECT_FALSE(stopConditionsFrom("").any());
}

}  // namespace
}  // namespace kd
