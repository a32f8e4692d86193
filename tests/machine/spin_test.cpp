// The spin cycle: one game's timeline, reel geometry, symbols and cues.
#include "tests/support/rig.h"

namespace kd::test {
namespace {

// Steps a Rig to chosen times and checks what the game has done by then: timer ticks, reel
// pictures and boxes, board counts, random draws and cues. A typical spin test queues the numbers
// the draws will return, clicks Start, runs to a moment measured from kFirstGame and then reads
// the window and the machine. The OneGame suite follows a whole game in either mode, while the
// Board tests need no clock and work on a bare Window.
struct ModeCase {
    const char* name;
    bool pc;
    // Milliseconds from the game's start to each reel's stop and to the next game.
    Millis left, right, middle, next;
    // What one game adds to the points; two started games in normal mode show -22.
    std::int64_t points;
    // CTest lists a row by this, the same on every build.
    friend void PrintTo(const ModeCase& c, std::ostream* os) { *os << c.name; }
};

class OneGame : public ::testing::TestWithParam<ModeCase> {};

TEST_P(OneGame, ReelsStopLeftRightMiddleAndTheNextGameFollows) {
    const ModeCase& c = GetParam();
    Rig rig;
    if (c.pc) rig.m.timers().enable(Stage::Tkaku);
    // Right reel: no copy (Draw(3) or Draw(12) not 1), free draw differs.
    rig.random.push({4, 0, 6, 9});
    rig.m.clickStart();
    // This ends exactly on the next game's start. Its points and its spin are already counted, but
    // its reels have not stepped or drawn yet, so the step counts and draw sizes below belong to
    // the first game alone.
    rig.runUntil(kFirstGame + c.next);
    const Millis g = kFirstGame;
    EXPECT_EQ(rig.ticks(Stage::Timer8), (std::vector<Millis>{g, g + c.next}));
    EXPECT_EQ(rig.first(Stage::Timer4), g + c.left);
    EXPECT_EQ(rig.first(Stage::Timer5), g + c.right);
    EXPECT_EQ(rig.first(Stage::Timer6), g + c.middle);
    // Every reel steps every 30 ms until its stop.
    EXPECT_EQ(rig.ticks(Stage::Timer1).size(), static_cast<std::size_t>((c.left - 1) / 30));
    EXPECT_EQ(rig.ticks(Stage::Timer3).size(), static_cast<std::size_t>((c.right - 1) / 30));
    // The -1 leaves out a step due at the very moment of the stop. In normal mode the middle reel
    // stops at 3300, itself a multiple of 30, and so makes 3299 / 30 = 109 steps, not 110.
    EXPECT_EQ(rig.ticks(Stage::Timer2).size(), static_cast<std::size_t>((c.middle - 1) / 30));
    EXPECT_EQ(rig.board(row::Points), c.points * 2) << "the second game has started too";
    EXPECT_EQ(rig.board(row::TotalSpins), 2);
    EXPECT_EQ(rig.board(row::CurrentSpins), 2);
    // Index 1 is the middle reel and index 2 the right one, but the right reel draws first, so the
    // queue 4, 0, 6, 9 ends up as 4, 9, 6.
    EXPECT_EQ((std::array<int, 3>{rig.w.Ind[0], rig.w.Ind[1], rig.w.Ind[2]}), (std::array<int, 3>{4, 9, 6}));
    EXPECT_EQ(rig.w.Waku[0].picture, rig.w.Youso[4]);
    EXPECT_EQ(rig.w.Waku[1].picture, rig.w.Youso[9]);
    EXPECT_EQ(rig.w.Waku[2].picture, rig.w.Youso[6]);
    // The left symbol from 14, the copy draw from 3 (probability change) or
    // 12, the right reel's free symbol and the middle one from 14.
    EXPECT_EQ(rig.random.sizes, (std::vector<int>{14, c.pc ? 3 : 12, 14, 14}));
    // Stop cues: left, right, middle.
    const auto stops = rig.cues.of(kStopCue);
    // The cues are indexed next, so a wrong count has to end the test here.
    ASSERT_EQ(stops.size(), 3u);
    EXPECT_EQ(stops[0].at, g + c.left);
    EXPECT_EQ(stops[2].at, g + c.middle);
}

INSTANTIATE_TEST_SUITE_P(
    Modes, OneGame,
    ::testing::Values(ModeCase{"Normal", false, 1700, 2500, 3300, 4800, -11},
                      ModeCase{"ProbabilityChange", true, 1000, 1600, 2200, 3700, 0}),
    [](const auto& p) { return std::string(p.param.name); });

TEST(SpinCycle, NothingMovesBeforeStartAndStartWorksOnce) {
    Rig rig;
    EXPECT_FALSE(rig.m.timers().next().has_value());
    rig.m.clickStart();
    EXPECT_FALSE(rig.w.Start.enabled);
    rig.m.clickStart();  // a second click does nothing
    rig.random.push({1, 0, 2, 3});
    rig.runUntil(kFirstGame + 100);
    // The run stops 100 ms into the first game, well short of a second one, so a single tick shows
    // that the second click set off nothing.
    EXPECT_EQ(rig.ticks(Stage::Timer8), std::vector<Millis>{kFirstGame});
}

TEST(SpinCycle, WindowOpensWithSymbolsOneTwoThreeAsOwnCopies) {
    Window w;
    for (int k = 0; k < 3; ++k) {
        // The boxes stand 2790 apart, with left edges at 1845, 4635 and 7425.
        EXPECT_EQ(w.Waku[k].r, (Rect{1845 + 2790 * k, 3780, 1275, 1275}));
        for (const Picture* p : w.Youso) EXPECT_NE(w.Waku[k].picture, p) << "copies match no stored picture";
    }
    EXPECT_EQ(w.Ind[0], 9);
    EXPECT_EQ(w.Ind[1], 10);
    EXPECT_EQ(w.Ind[2], 11);
    EXPECT_EQ(Window::text(w.Ind[4]), "0");
}

TEST(SpinCycle, GeometryRestStoppedAndReachSteps) {
    Rig rig;
    // The right reel gets 2 against the left one's 7, so there is no reach and the middle reel
    // stops at 3300 as usual.
    rig.random.push({7, 0, 2, 5});
    rig.m.clickStart();
    rig.runUntil(kFirstGame);
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rig.w.Waku[k].r, restGeometry(k));
    rig.runUntil(kFirstGame + 3300);
    EXPECT_EQ(rig.w.Waku[0].r, (Rect{1660, 3550, 1755, 1755}));
    EXPECT_EQ(rig.w.Waku[1].r, (Rect{4450, 3550, 1755, 1755}));
    EXPECT_EQ(rig.w.Waku[2].r, (Rect{7240, 3550, 1755, 1755}));
    // The reach scroll: each 500 ms step small at 4710, 40 ms later large.
    rig.m.timers().enable(Stage::Timer2);
    rig.m.timers().setInterval(Stage::Timer2, kReachScrollMs);
    // The clock stands 3300 into the game, so the small step falls at 3800 and the large one at
    // 3840, both before the next game at 4800 sets the reels going again.
    const Millis step = rig.m.now() + 500;
    rig.runUntil(step);
    // The reach has boxes of its own: small at 4710 where the resting one is at 4635, and large at
    // 4480 where the stopped one is at 4450.
    EXPECT_EQ(rig.w.Waku[1].r, (Rect{4710, 3780, 1275, 1275}));
    rig.runUntil(step + 39);
    EXPECT_EQ(rig.w.Waku[1].r, (Rect{4710, 3780, 1275, 1275}));
    rig.runUntil(step + 40);
    EXPECT_EQ(rig.w.Waku[1].r, (Rect{4480, 3550, 1755, 1755}));
}

TEST(SpinCycle, AReachArmsTheLotteryMusicAndTitleFlash) {
    Rig rig;
    rig.random.push({5, 1});  // left 5; Draw(12) = 1 copies it
    rig.m.clickStart();
    // In normal mode the right reel stops at 2500, and the reach is known from then on. The middle
    // reel's ordinary stop at 3300, Timer6, must already be off.
    rig.runUntil(kFirstGame + 2500);
    EXPECT_EQ(rig.w.Waku[2].picture, rig.w.Youso[5]);
    EXPECT_EQ(rig.w.Ind[2], 5);
    EXPECT_TRUE(rig.on(Stage::Timer7));
    EXPECT_TRUE(rig.on(Stage::rimu));
    EXPECT_TRUE(rig.on(Stage::Ttai2));
    EXPECT_FALSE(rig.on(Stage::Ttai));
    EXPECT_FALSE(rig.on(Stage::Timer5));
    EXPECT_FALSE(rig.on(Stage::Timer6));
    EXPECT_TRUE(rig.on(Stage::Timer2)) << "the middle reel keeps spinning";
    EXPECT_EQ(rig.m.timers().interval(Stage::Timer2), 30);
    EXPECT_EQ(rig.cues.of(kReachCue).size(), 1u);
}

TEST(SpinCycle, AFreeDrawEqualToTheLeftSymbolIsAReachToo) {
    Rig rig;
    // The copy draw gives 0, so the second 12 comes from the right reel's free draw alone.
    rig.random.push({12, 0, 12});
    rig.m.clickStart();
    rig.runUntil(kFirstGame + 2500);
    EXPECT_TRUE(rig.on(Stage::Timer7));
}

TEST(SpinCycle, ReelStepsWrapWithoutChangingTheSymbolSequence) {
    // Seen symbols follow 0, 1, ..., 13, 0, ... from wherever the reel stopped.
    Rig rig;
    rig.random.push({13, 0, 2, 5});
    rig.m.clickStart();
    rig.runUntil(kFirstGame + 4800);  // second game starts
    // ReelStep holds the symbol the next step will show. The first step therefore shows the
    // stopped 13 once more and wraps ReelStep to 0, and the second shows 0.
    EXPECT_EQ(rig.m.ReelStep[0], 13);
    rig.runUntil(kFirstGame + 4800 + 30);
    EXPECT_EQ(rig.w.Ind[0], 13);
    EXPECT_EQ(rig.m.ReelStep[0], 0);
    rig.runUntil(kFirstGame + 4800 + 60);
    EXPECT_EQ(rig.w.Ind[0], 0);
    EXPECT_EQ(rig.w.Waku[0].picture, rig.w.Youso[0]);
}

TEST(Board, BumpAddsToTheNumberAndShowsItsShortestText) {
    struct Case {
        std::int64_t before;
        std::int64_t delta;
        const char* after;
    };
    // The row ending in 807 reaches the largest signed 64-bit value. A greater delta there would
    // overflow the expected sum below as well.
    for (const Case& c : {Case{0, -11, "-11"}, Case{-11, 370, "359"}, Case{0, 0, "0"}, Case{0, 1, "1"},
                          Case{9223372036854775806, 1, "9223372036854775807"}, Case{-5, 5, "0"}}) {
        Window w;
        setCount(w, 21, c.before);
        Bump(w, 21, c.delta);
        EXPECT_EQ(w.Date1[21].text, c.after) << c.before << " + " << c.delta;
        EXPECT_EQ(count(w, 21), c.before + c.delta);
    }
}

TEST(Board, ValueLabelsStartAtZeroAndKeepTheirBoxes) {
    Window w;
    // Row 20 is left out because it holds a caption, checked further down.
    for (int r : {10, 11, 12, 13, 14, 15, 16, 17, 18, 19, 21, 23, 25, 27}) {
        EXPECT_EQ(w.Date1[r].text, "0");
        EXPECT_FALSE(w.Date1[r].autoSize);
        EXPECT_EQ(w.Date1[r].color, 0xFF0000u);
    }
    EXPECT_EQ(w.Date1[20].text, "ポイント");
    EXPECT_EQ(w.Date1[5].text, "キャラ群スーパー当たり");
    EXPECT_EQ(w.Date1[26].r, (Rect{2490, 780, 1785, 240}));
    EXPECT_TRUE(w.Date1[26].font.bold);
}

}  // namespace
}  // namespace kd::test
