// The six reach performances, driven by scripted draws on the virtual clock.
#include "tests/support/rig.h"

namespace kd::test {
namespace {

// Game 1: Timer8 at 1500, left stop at 3200, reach at 4000, Timer7 at 4001,
// Hit or Out at 4002; the chain's opening at +2000, polling from +5000.
constexpr Millis kLottery = 4002;
constexpr Millis kOpening = kLottery + 2000;
constexpr Millis kPollArmed = kLottery + 5000;
constexpr int kLeft = 4;

enum class StopsOn { Left, Ind4, Off };

struct PerfCase {
    const char* name;
    std::vector<int> draws;  // after the reach: Timer7, Hit/Out (and targets)
    std::vector<int> sizes;  // what each of those draws was drawn from
    std::vector<const char*> chain;  // one-shot/poll stages from the lottery to the stop
    StopsOn stopsOn;
    bool revival;
    bool super;
    bool hit;
    int row;
    bool ring = false;  // the premium ring stood in for the spears
    // CTest lists a row by this, the same on every build.
    friend void PrintTo(const PerfCase& c, std::ostream* os) { *os << c.name; }
};

// The spear notice flickers every 100 ms from the lottery until Sun2 ends it
// 2000 ms later: nineteen draws of the spear shown, queued after the lottery's.
std::vector<int> withSpears(std::vector<int> draws) {
    draws.insert(draws.end(), 19, 0);
    return draws;
}
// ... each spear one of the five boxes.
std::vector<int> withSpearSizes(std::vector<int> sizes) {
    sizes.insert(sizes.end(), 19, 5);
    return sizes;
}

int middleSymbol(const Window& w) {
    for (int k = 0; k < 14; ++k)
        if (w.Waku[1].picture == w.Youso[k]) return k;
    return -1;
}

class Performance : public ::testing::TestWithParam<PerfCase> {};

TEST_P(Performance, StagesTheMiddleReelAndCountsItsRow) {
    const PerfCase& c = GetParam();
    Rig rig;
    rig.random.push({kLeft, 1});
    for (int d : c.draws) rig.random.push(d);
    if (c.hit) rig.random.push(0);  // Settle: ordinary hit, no re-lottery
    rig.m.clickStart();

    rig.runUntil(kOpening);
    EXPECT_EQ(rig.m.timers().interval(Stage::Timer2), kReachScrollMs) << "slow scroll from +2000";
    EXPECT_EQ(rig.w.niji0.visible, c.super);
    EXPECT_EQ(rig.on(Stage::Sp), c.super);
    EXPECT_EQ(rig.on(Stage::Act1), c.super);

    rig.runUntil(kPollArmed);
    const int target = c.stopsOn == StopsOn::Left ? kLeft
                     : c.stopsOn == StopsOn::Ind4 ? rig.w.Ind[4]
                                                  : std::abs(kLeft + rig.w.Ind[4]) % 14;
    ASSERT_NE(target, c.hit ? -1 : kLeft) << "a miss never stops on the left symbol";
    // The reel moves one symbol per 500 ms step: the first check (at +5001)
    // stops it at once if it already shows the target, else within 14 steps.
    const int k = ((target - rig.w.Ind[1]) % 14 + 14) % 14;
    const Millis stop = k == 0 ? kPollArmed + 1 : kPollArmed + 500 * k;
    ASSERT_LE(stop, kPollArmed + 7000);

    rig.runUntil(stop);
    EXPECT_FALSE(rig.on(Stage::Timer2));
    EXPECT_EQ(rig.m.timers().interval(Stage::Timer2), kStepMs);
    EXPECT_EQ(middleSymbol(rig.w), target);
    EXPECT_FALSE(rig.w.niji0.visible);
    EXPECT_FALSE(rig.on(Stage::Sp));
    for (const Label& f : rig.w.Waku2) EXPECT_FALSE(f.visible);

    Millis end = stop;
    if (!c.revival) {
        rig.runUntil(stop + 40);
        EXPECT_EQ(rig.w.Waku[1].r, kReachLarge) << "the last zoom pulse leaves it large";
    } else {
        // 1000 ms still, then 1000 ms fast spin, then the hit symbol.
        rig.runUntil(stop + 999);
        EXPECT_EQ(middleSymbol(rig.w), target) << "the reel stands still for a second";
        rig.runUntil(stop + 1030);
        EXPECT_TRUE(rig.on(Stage::Timer2));
        EXPECT_NE(middleSymbol(rig.w), target) << "fast spin";
        end = stop + 2000;
        rig.runUntil(end);
    }

    std::vector<std::string> expected;
    for (const char* s : c.chain) expected.push_back(s);
    std::vector<std::string> ran;
    for (const std::string& s : rig.chain(kLottery)) ran.push_back(s.substr(s.find(' ') + 1));
    EXPECT_EQ(ran, expected);
    EXPECT_EQ(rig.first(Stage::Timer7), kLottery - 1);

    if (c.hit) {
        EXPECT_EQ(rig.w.Waku[1].picture, rig.w.Waku[0].picture);
        EXPECT_EQ(rig.w.Ind[1], rig.w.Ind[0]);
        EXPECT_EQ(rig.m.ReelStep[1], rig.m.ReelStep[0]);
        EXPECT_EQ(rig.board(row::OrdinaryHits), 1);
        EXPECT_TRUE(rig.on(Stage::Hitiv1));
    } else {
        EXPECT_TRUE(rig.on(Stage::Timer8));
        EXPECT_TRUE(rig.on(Stage::Selepic));
    }
    for (int r = 14; r <= 19; ++r) EXPECT_EQ(rig.board(r), r == c.row ? 1 : 0) << "row " << r;
    EXPECT_EQ(rig.board(row::PremiumRing), c.ring ? 1 : 0);
    EXPECT_TRUE(rig.random.empty()) << "every queued draw was taken";
    // The left symbol and the right reel's copy draw, the lottery's and the
    // performance's draws, and for a hit the settlement's re-lottery.
    std::vector<int> sizes{14, 12};
    sizes.insert(sizes.end(), c.sizes.begin(), c.sizes.end());
    if (c.hit) sizes.push_back(5);
    EXPECT_EQ(rig.random.sizes, sizes) << "the size of every draw";

    // Only the normal hit plays a stop cue at its stop.
    const auto stopCues = rig.cues.of(kStopCue);
    EXPECT_EQ(stopCues.back().at == end, std::string(c.name) == "NormalHit");
}

INSTANTIATE_TEST_SUITE_P(
    AllPerformances, Performance,
    ::testing::Values(
        PerfCase{"NormalHit", {0, 0, 0}, {9, 15, 20}, {"Hit", "Hit1", "Hit11", "Hit12"}, StopsOn::Left, false, false, true, 14},
        PerfCase{"Revival", {0, 0, 1, 9}, {9, 15, 20, 14}, {"Hit", "Hit2", "Hit20", "Hit21", "Hit22", "Hit23"}, StopsOn::Ind4, true, false, true, 14},
        PerfCase{"NormalMiss", {5, 0, 0, 9}, {9, 20, 3, 14}, {"Out", "Out1", "Out11", "Out12"}, StopsOn::Ind4, false, false, false, 15},
        PerfCase{"SpearHit", withSpears({0, 0, 3}), withSpearSizes({9, 15, 20}), {"Hit", "Hit3", "Hit32", "Hit33"}, StopsOn::Left, false, true, true, 16},
        PerfCase{"PremiumRingHit", withSpears({0, 0, 2}), withSpearSizes({9, 15, 20}), {"Hit", "Hit3", "Hit32", "Hit33"}, StopsOn::Left, false, true, true, 16, true},
        PerfCase{"SpearRevival", withSpears({0, 0, 6, 1}), withSpearSizes({9, 15, 20, 2}), {"Hit", "Hit4", "Hit42", "Hit43", "Hit44", "Hit45"}, StopsOn::Off, true, true, true, 16},
        PerfCase{"SpearMiss", withSpears({2, 12, 0}), withSpearSizes({9, 20, 2}), {"Out", "Out2", "Out22", "Out23"}, StopsOn::Off, false, true, false, 17},
        PerfCase{"GroupHit", {0, 0, 8}, {9, 15, 20}, {"Hit", "Hit3", "Hit32", "Hit33"}, StopsOn::Left, false, true, true, 18},
        PerfCase{"GroupRevival", {0, 0, 16, 1}, {9, 15, 20, 2}, {"Hit", "Hit4", "Hit42", "Hit43", "Hit44", "Hit45"}, StopsOn::Off, true, true, true, 18},
        PerfCase{"GroupMiss", {2, 18, 0}, {9, 20, 2}, {"Out", "Out2", "Out22", "Out23"}, StopsOn::Off, false, true, false, 19}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(Lottery, NormalMissTargetIsNeverTheLeftSymbol) {
    struct Case {
        int left, drawn, target;
    };
    for (const Case& c : {Case{0, 0, 1}, Case{5, 5, 4}, Case{13, 13, 12}, Case{5, 6, 6}}) {
        Rig rig;
        rig.random.push({c.left, 1, 1, 0, 0, c.drawn});
        rig.m.clickStart();
        rig.runUntil(kLottery);
        EXPECT_EQ(rig.w.Ind[4], c.target) << "left " << c.left << " drawn " << c.drawn;
    }
}

TEST(Lottery, OffSymbolWrapsAsAnAbsoluteValue) {
    struct Case {
        int left, offsetDraw, off;
    };
    // Draw(2) = 0 writes -1, 1 writes 1.
    for (const Case& c : {Case{0, 0, 1}, Case{13, 1, 0}, Case{7, 0, 6}, Case{7, 1, 8}}) {
        Rig rig;
        rig.random.push({c.left, 1, 1, 18, c.offsetDraw});  // group super miss
        rig.m.clickStart();
        ASSERT_GT(rig.runUntilTick(Stage::Out23), 0);
        EXPECT_EQ(middleSymbol(rig.w), c.off) << "left " << c.left;
        EXPECT_NE(c.off, c.left);
    }
}

TEST(Revival, DrawnTargetEqualToTheLeftSymbolStillSettlesASecondLater) {
    // The reel stops on the left symbol at Hit21; Hit22 finds nothing to spin
    // for, yet Hit23 must still settle the hit and the machine go on.
    Rig rig;
    rig.random.push({kLeft, 1, 0, 0, 1, kLeft, 0});
    rig.m.clickStart();
    const Millis stop = rig.runUntilTick(Stage::Hit21);
    ASSERT_GT(stop, 0);
    EXPECT_EQ(rig.w.Waku[1].picture, rig.w.Waku[0].picture);
    EXPECT_EQ(rig.runUntilTick(Stage::Hit22), stop + 1000);
    EXPECT_FALSE(rig.on(Stage::Timer2)) << "no fast spin: the reel already shows the hit";
    EXPECT_EQ(rig.runUntilTick(Stage::Hit23), stop + 2000);
    EXPECT_EQ(rig.board(row::NormalHits), 1);
    EXPECT_TRUE(rig.on(Stage::Hitiv1));
}

TEST(SuperReach, FramesFlashEvery70msAndTheRingAlternatesEvery300ms) {
    Rig rig;
    rig.random.push({kLeft, 1, 0, 0, 8});
    rig.m.clickStart();
    rig.runUntil(kOpening);
    EXPECT_TRUE(rig.w.niji0.visible);
    EXPECT_NE(rig.w.niji0.picture, rig.w.niji[1]);
    EXPECT_NE(rig.w.niji0.picture, rig.w.niji[2]) << "own copy until the first tick";
    rig.runUntil(kOpening + 70);
    for (const Label& f : rig.w.Waku2) {
        EXPECT_TRUE(f.visible);
        EXPECT_EQ(f.back, kFrameLight);
    }
    rig.runUntil(kOpening + 140);
    for (const Label& f : rig.w.Waku2) EXPECT_EQ(f.back, kFrameGreen);
    rig.runUntil(kOpening + 300);
    EXPECT_EQ(rig.w.niji0.picture, rig.w.niji[1]);
    rig.runUntil(kOpening + 600);
    EXPECT_EQ(rig.w.niji0.picture, rig.w.niji[2]);
    EXPECT_EQ(rig.ticks(Stage::Sp).size(), 600u / 70);
}

// ---- settlement ----

struct SettleCase {
    const char* name;
    bool pcMode;
    int left;
    std::vector<int> settleDraws;
    std::vector<int> settleSizes;  // what they were drawn from
    int pcHits, ordinary, relotteries;
    bool pcAfter;
    // CTest lists a row by this, the same on every build.
    friend void PrintTo(const SettleCase& c, std::ostream* os) { *os << c.name; }
};

class Settlement : public ::testing::TestWithParam<SettleCase> {};

TEST_P(Settlement, ClassesTheHitAndSetsTheMode) {
    const SettleCase& c = GetParam();
    Rig rig;
    if (c.pcMode) rig.m.timers().enable(Stage::Tkaku);
    // Reach (Draw(3) = 1 in pc mode, Draw(12) = 1 in normal), Timer7 hit, plain normal hit.
    rig.random.push({c.left, 1, 0, 0, 0});
    for (int d : c.settleDraws) rig.random.push(d);
    rig.m.clickStart();
    ASSERT_GT(rig.runUntilTick(Stage::Hitiv3), 0);
    const Millis settled = rig.first(Stage::Hit12);
    ASSERT_GT(settled, 0);
    // Left, copy, lottery, premium lamp, performance; then the settlement's.
    std::vector<int> sizes{14, c.pcMode ? 3 : 12, c.pcMode ? 3 : 9, 15, 20};
    sizes.insert(sizes.end(), c.settleSizes.begin(), c.settleSizes.end());
    EXPECT_EQ(rig.random.sizes, sizes) << "the size of every draw";
    EXPECT_EQ(rig.board(row::PcHits), c.pcHits);
    EXPECT_EQ(rig.board(row::OrdinaryHits), c.ordinary);
    EXPECT_EQ(rig.board(row::Relotteries), c.relotteries);
    EXPECT_EQ(rig.board(row::NormalHits), 1);
    EXPECT_EQ(rig.on(Stage::Tkaku), c.pcAfter);
    const bool relottery = c.relotteries == 1;
    const Millis end = settled + (relottery ? 11100 : 8100);
    EXPECT_EQ(rig.first(Stage::Hitiv3), end);
    EXPECT_EQ(rig.first(Stage::Hitiv1), settled + (relottery ? 4500 : 1500));
    if (c.pcHits == 1) {
        EXPECT_EQ(rig.first(Stage::Tkaku2), settled + 3000);
    }
    if (relottery) {
        EXPECT_EQ(rig.first(Stage::Resel1), settled + 1500);
        EXPECT_EQ(rig.first(Stage::Resel2), settled + 3000);
        // All three reels land on one probability-change symbol (Draw(5) = 3 -> 7).
        for (const PictureBox& b : rig.w.Waku) EXPECT_EQ(b.picture, rig.w.Youso[7]);
        EXPECT_EQ(rig.cues.of(kRelotteryCue).front().at, settled + 1500);
    }
    // Jackpot end: music cut, current spins reset, 370 points, lamp off, next game armed.
    const auto music = rig.cues.of(kJackpotMusic);
    ASSERT_EQ(music.size(), 2u);
    EXPECT_EQ(music[1].at - music[0].at, 6600);
    EXPECT_FALSE(music[1].play);
    EXPECT_EQ(rig.w.Date1[row::CurrentSpins].text, "0");
    EXPECT_EQ(rig.board(row::TotalSpins), 1);
    EXPECT_EQ(rig.board(row::Points), c.pcMode ? 370 : 359);
    EXPECT_TRUE(rig.on(Stage::Timer8));
    EXPECT_TRUE(rig.on(Stage::Selepic));
    for (const Label& f : rig.w.Waku2) {
        EXPECT_FALSE(f.visible);
        EXPECT_EQ(f.back, kFrameGreen);
    }
    // Next game at +1500.
    rig.random.push({0, 0, 1, 1});  // background, then the next game's left and right
    rig.runUntil(end + 1500);
    EXPECT_EQ(rig.ticks(Stage::Timer8).back(), end + 1500);
}

INSTANTIATE_TEST_SUITE_P(
    Table, Settlement,
    ::testing::Values(SettleCase{"PcSymbolInNormalMode", false, 7, {}, {}, 1, 0, 0, true},
                      SettleCase{"PcSymbolInPcMode", true, 3, {}, {}, 1, 0, 0, true},
                      SettleCase{"OrdinaryPromoted", false, 4, {2, 3}, {5, 5}, 1, 0, 1, true},
                      SettleCase{"OrdinaryInNormalMode", false, 4, {0}, {5}, 0, 1, 0, false},
                      SettleCase{"OrdinaryInPcModeEndsIt", true, 10, {4}, {5}, 0, 1, 0, false}),
    [](const auto& p) { return std::string(p.param.name); });

// The re-lottery's landing: one draw from five, each value one of the
// probability-change symbols 1, 3, 5, 7 and 9, on all three reels.
TEST(Relottery, EachOfItsFiveDrawsLandsOnItsOwnProbabilityChangeSymbol) {
    for (int drawn = 0; drawn < 5; ++drawn) {
        Rig rig;
        // Reach on the ordinary 4, hit, plain normal hit, promoted, landing.
        rig.random.push({4, 1, 0, 0, 0, 2, drawn});
        rig.m.clickStart();
        ASSERT_GT(rig.runUntilTick(Stage::Resel2), 0) << "draw " << drawn;
        EXPECT_EQ(rig.random.sizes, (std::vector<int>{14, 12, 9, 15, 20, 5, 5})) << "draw " << drawn;
        const int symbol = 2 * drawn + 1;
        for (const PictureBox& b : rig.w.Waku) EXPECT_EQ(b.picture, rig.w.Youso[symbol]) << "draw " << drawn;
    }
}

TEST(Jackpot, FramesFlashEvery700msWhileItRuns) {
    Rig rig;
    rig.random.push({7, 1, 0, 0, 0});
    rig.m.clickStart();
    ASSERT_GT(rig.runUntilTick(Stage::Hitiv3), 0);
    const Millis start = rig.first(Stage::Hitiv1);
    const auto flashes = rig.ticks(Stage::Hitiv2);
    ASSERT_EQ(flashes.size(), 9u);  // 6600 / 700
    EXPECT_EQ(flashes.front(), start + 700);
}

TEST(Mode, KakuBlinksOnceASecondWhileTheModeIsOn) {
    Rig rig;
    rig.m.timers().enable(Stage::Tkaku);
    rig.runUntil(1000);
    EXPECT_TRUE(rig.w.Kaku.visible);
    rig.runUntil(2000);
    EXPECT_FALSE(rig.w.Kaku.visible);
}

}  // namespace
}  // namespace kd::test
