// Notices, title lights, background change and reach music on the virtual clock.
#include "sim/gentle.h"
#include "tests/support/rig.h"

namespace kd::test {
namespace {

// Gungo ticks every 10 ms and moves the group 130 to the left each time, so tick n falls at 10n
// ms. At 1330 the 133rd tick has Gun(4) at 16350 - 17290 = -940. The 134th, at 1340, puts every
// box on its rest position and switches the stage off.
TEST(MiniCharacters, RunLeftIn134TicksThenRestWithGun2At13080) {
    Rig rig;
    rig.m.timers().enable(Stage::Gungo);
    rig.runUntil(10);
    EXPECT_EQ(rig.w.Gun[0].r.left, 11100 - 130);
    rig.runUntil(670);  // mid-run: some of the group is inside the window
    int inside = 0;
    for (const PictureBox& g : rig.w.Gun)
        if (g.visible && g.r.left < kClientWidth && g.r.right() > 0) ++inside;
    EXPECT_GE(inside, 3);
    rig.runUntil(1330);
    EXPECT_TRUE(rig.on(Stage::Gungo));
    EXPECT_EQ(rig.w.Gun[4].r.left, 16350 - 133 * 130);
    rig.runUntil(1340);
    EXPECT_FALSE(rig.on(Stage::Gungo)) << "reset in the 134th tick";
    EXPECT_EQ(rig.ticks(Stage::Gungo).size(), 134u);
    for (int k = 0; k < 6; ++k) EXPECT_EQ(rig.w.Gun[k].r.left, kGunRest[k]) << "Gun(" << k << ")";
    EXPECT_EQ(rig.w.Gun[2].r.left, 13080) << "not its opening 13110";
}

TEST(SpearNotice, OneRandomSpearPerFlickerForTwoSeconds) {
    Rig rig;
    // The draws run 0 to 4 over and over, so each flicker must show its own spear and hide the
    // other four.
    for (int k = 0; k < 19; ++k) rig.random.push(k % 5);
    rig.m.timers().enable(Stage::Sun1);
    rig.m.timers().enable(Stage::Sun2);
    for (int k = 0; k < 19; ++k) {
        rig.runUntil(100 * (k + 1));
        for (int s = 0; s < 5; ++s) EXPECT_EQ(rig.w.Sun[s].visible, s == k % 5) << "tick " << k;
    }
    // At 2000 Sun2 and a 20th Sun1 tick are both due. Sun2 has been scheduled since 0, Sun1 only
    // since its tick at 1900, so Sun2 runs first and switches Sun1 off. Hence nineteen draws, not
    // twenty.
    rig.runUntil(2000);
    for (const PictureBox& s : rig.w.Sun) EXPECT_FALSE(s.visible);
    EXPECT_FALSE(rig.on(Stage::Sun1));
    EXPECT_TRUE(rig.random.empty()) << "Sun2 ends the notice before a 20th flicker";
    EXPECT_EQ(rig.board(row::PremiumRing), 0);
}

TEST(PremiumRing, ShowsRingsCountsWhenItEndsAndSwapsTheSpears) {
    Rig rig;
    // Reach on 4, hit, no lamp, r = 2 (premium ring, super hit).
    rig.random.push({4, 1, 0, 0, 2});
    for (int k = 0; k < 19; ++k) rig.random.push(0);
    rig.m.clickStart();
    // The lottery at 4002 already puts the ring pictures in the boxes, 100 ms before the first
    // flicker shows one.
    rig.runUntil(4002);
    const std::array<const Picture*, 5> rings{rig.w.ame[0], rig.w.ame[1], rig.w.ame[1], rig.w.ame[0], rig.w.ame[1]};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(rig.w.Sun[k].picture, rings[k]);
    rig.runUntil(4102);
    EXPECT_TRUE(rig.w.Sun[0].visible);
    // The count waits for Sun2, 2000 ms after the lottery: still 0 at 6001, 1 at 6002. The same
    // tick puts spear pictures in the boxes.
    rig.runUntil(6001);
    EXPECT_EQ(rig.board(row::PremiumRing), 0);
    rig.runUntil(6002);
    EXPECT_EQ(rig.board(row::PremiumRing), 1);
    const std::array<const Picture*, 5> spears{rig.w.Hre[1], rig.w.Hre[0], rig.w.Hre[0], rig.w.Hre[1], rig.w.Hre[0]};
    for (int k = 0; k < 5; ++k) EXPECT_EQ(rig.w.Sun[k].picture, spears[k]) << "pattern B, A, A, B, A";
}

// One lamp draw, taken from 15 values, and the delay in ms from the lottery until the lamp lights.
struct LampCase {
    const char* name;
    int p;
    Millis after;
    // CTest lists a row by this, the same on every build.
    friend void PrintTo(const LampCase& c, std::ostream* os) { *os << c.name; }
};

class PremiumLamp : public ::testing::TestWithParam<LampCase> {};

TEST_P(PremiumLamp, LightsAfterItsDelayFlashesAndGoesOffAtTheJackpotsEnd) {
    const LampCase c = GetParam();
    Rig rig;
    // The settlement takes no draw for 7, a probability-change symbol, and a group hit flickers no
    // spears, so these five draws last to the jackpot's end.
    rig.random.push({7, 1, 0, c.p, 8});  // reach on 7, hit, lamp draw, group super hit
    rig.m.clickStart();
    constexpr Millis hit = 4002;
    rig.runUntil(hit + c.after - 1);
    EXPECT_EQ(rig.w.T.color, kLetterBlack);
    rig.runUntil(hit + c.after);
    EXPECT_EQ(rig.w.T.color, kLetterRed);
    EXPECT_EQ(rig.board(row::PremiumLamp), 1);
    // The reel's first stop check comes 5001 ms after the lottery, so even the longest delay,
    // 4000, falls inside the reach.
    EXPECT_TRUE(rig.on(Stage::Timer2)) << "lit while the middle reel still moves";
    rig.runUntil(hit + c.after + 100);
    EXPECT_EQ(rig.w.T2.fill, kLampYellow);
    rig.runUntil(hit + c.after + 200);
    EXPECT_EQ(rig.w.T2.fill, kLampGrey);
    // Hitiv3 has to stop Pre2 as well as reset the colours: a Pre2 left running would flash the
    // lamp again 100 ms later.
    const Millis end = rig.runUntilTick(Stage::Hitiv3);
    ASSERT_GT(end, 0);
    EXPECT_EQ(rig.w.T.color, kLetterBlack);
    EXPECT_EQ(rig.w.T2.fill, kLampGrey);
    EXPECT_FALSE(rig.on(Stage::Pre2));
}

INSTANTIATE_TEST_SUITE_P(Delays, PremiumLamp,
                         ::testing::Values(LampCase{"Draw5After1s", 5, 1000}, LampCase{"Draw8After3s", 8, 3000},
                                           LampCase{"Draw13After4s", 13, 4000}),
                         [](const auto& p) { return std::string(p.param.name); });

TEST(PremiumLamp, OtherDrawsLeaveItOff) {
    Rig rig;
    rig.random.push({7, 1, 0, 4, 8});
    rig.m.clickStart();
    // This is 4998 ms past the lottery at 4002, beyond the longest delay of 4000, so a lamp due to
    // light would have done so.
    rig.runUntil(9000);
    EXPECT_FALSE(rig.on(Stage::Pre1));
    EXPECT_EQ(rig.board(row::PremiumLamp), 0);
}

TEST(TitleLights, ChaseMovesOneLabelEvery700msAndCarriesOverGames) {
    Rig rig;
    for (int g = 0; g < 3; ++g) rig.queueNoReach(1, 2, 3);
    rig.m.clickStart();
    // Draws are queued for three games of 4800 ms, so the run ends one millisecond before a fourth
    // would begin.
    rig.runUntil(kFirstGame + 3 * 4800 - 1);
    const auto chase = rig.ticks(Stage::Ttai);
    ASSERT_EQ(chase.front(), kFirstGame + 700);
    ASSERT_GE(chase.size(), 14u);
    // A chase restarted by each game would fail here: its last tick comes 4200 ms into a game and
    // the next would come at 4800 + 700 = 5500, a gap of 1300.
    for (std::size_t i = 1; i < chase.size(); ++i) EXPECT_EQ(chase[i] - chase[i - 1], 700);
    // The first tick lights Tai(0), each later one the next label, wrapping after seven. The 14399
    // ms since the first game hold 20 ticks, and (20 - 1) % 7 = 5 leaves Tai(5) lit.
    const std::size_t lit = (chase.size() - 1) % 7;
    for (std::size_t k = 0; k < 7; ++k)
        EXPECT_EQ(rig.w.Tai[k].color, k == lit ? kTitleLit : kTitleOff) << "Tai(" << k << ")";
}

TEST(TitleLights, AReachFlashesAllLabelsEvery100ms) {
    Rig rig;
    rig.random.push({4, 1});
    rig.m.clickStart();
    rig.runUntil(kFirstGame + 2500);
    EXPECT_FALSE(rig.on(Stage::Ttai));
    // Timer7 and Out draw 1 and 2 ms after the reach, so their draws must be queued before the
    // clock moves on. The 9 after them is the symbol the middle reel is to stop on.
    rig.random.push({1, 0, 0});  // Timer7 miss; Out: normal miss, no spear
    rig.random.push(9);
    rig.runUntil(kFirstGame + 2600);
    for (const Label& l : rig.w.Tai) EXPECT_EQ(l.color, kTitleLit);
    rig.runUntil(kFirstGame + 2700);
    for (const Label& l : rig.w.Tai) EXPECT_EQ(l.color, kTitleOff);
}

// The all-flash takes its phase from Tai(0): lit, every label goes out;
// out, every label lights. The chase left one label lit when the reach came
// (three chase ticks before it, from a chosen start).
TEST(TitleLights, TheFirstFlashOfAReachFollowsTaiZeroWhereverTheChaseStopped) {
    struct Case {
        int chaseFrom;  // TaiStep at Start
        std::size_t litAtReach;
        Color firstFlash;
    };
    // Three ticks from 0 light labels 0, 1, 2; from 5 they light 5, 6, 0; from 6 they light 6, 0,
    // 1. Only the middle case leaves Tai(0) lit, so only there does the first flash put the title
    // out.
    for (const Case& c : {Case{0, 2, kTitleLit}, Case{5, 0, kTitleOff}, Case{6, 1, kTitleLit}}) {
        Rig rig;
        rig.m.TaiStep = c.chaseFrom;
        rig.random.push({4, 1});
        rig.m.clickStart();
        rig.runUntil(kFirstGame + 2500);  // the reach
        ASSERT_FALSE(rig.on(Stage::Ttai));
        for (std::size_t k = 0; k < 7; ++k)
            ASSERT_EQ(rig.w.Tai[k].color, k == c.litAtReach ? kTitleLit : kTitleOff) << "chase, Tai(" << k << ")";
        rig.random.push({1, 0, 0, 9});  // Timer7 miss; Out: normal miss, no spear
        rig.runUntil(kFirstGame + 2600);
        for (std::size_t k = 0; k < 7; ++k)
            EXPECT_EQ(rig.w.Tai[k].color, c.firstFlash) << "from " << c.chaseFrom << ", Tai(" << k << ")";
    }
}

// Gentle on the eyes, checked on what a face would paint: sampled every 10 ms
// through a reach, the all-flash changes 5 times a second by default and not
// at all when gentle (held lit); the idle title and the chase show as the
// machine sets them either way; the machine itself runs the same ticks.
TEST(TitleLights, GentleHoldsTheAllFlashLitAndLeavesTheChaseAndTimeline) {
    struct Row {
        const char* name;
        bool gentle;
        // Flashes come 100, 200 and so on to 1000 ms after the reach, ten in the sampled second;
        // nine also passes.
        int minChanges, maxChanges;  // of the shown title over one reach second
    };
    std::vector<std::vector<Tick>> logs;
    for (const Row& row : {Row{"default flashes every 100 ms", false, 9, 10}, Row{"gentle holds lit", true, 0, 0}}) {
        SCOPED_TRACE(row.name);
        Rig rig;
        // Asks for the colour to paint instead of reading the label, since in the gentle row the
        // two differ while the title flashes.
        const auto shown = [&] {
            std::array<Color, 7> c{};
            for (std::size_t k = 0; k < 7; ++k) c[k] = shownTitleColor(rig.m, k, row.gentle);
            return c;
        };
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(shown()[k], kTitleOff) << "idle title, Tai(" << k << ")";
        rig.queueNoReach(1, 2, 3);
        rig.m.clickStart();
        rig.runUntil(kFirstGame + 1400);
        EXPECT_FALSE(titleFlashing(rig.m));
        for (std::size_t k = 0; k < 7; ++k) EXPECT_EQ(shown()[k], rig.w.Tai[k].color) << "chase, Tai(" << k << ")";
        rig.runUntil(kFirstGame + 4800 - 1);
        rig.random.push({4, 1});
        rig.runUntil(kFirstGame + 4800 + 2500);
        ASSERT_TRUE(titleFlashing(rig.m));
        rig.random.push({1, 0, 0});
        rig.random.push(9);
        int changes = 0;
        // Taken at the reach, when the title already counts as flashing: the gentle title is lit
        // by then, so its turning lit is not counted as a change.
        auto before = shown();
        for (Millis t = kFirstGame + 4800 + 2500; t <= kFirstGame + 4800 + 3500; t += 10) {
            rig.runUntil(t);
            changes += shown() != before;
            before = shown();
            if (row.gentle) {
                for (Color c : before) EXPECT_EQ(c, kTitleLit);
            }
        }
        EXPECT_GE(changes, row.minChanges);
        EXPECT_LE(changes, row.maxChanges);
        logs.push_back(rig.log);
    }
    // Equal sizes are asserted first because the loop below uses one index for both logs.
    ASSERT_EQ(logs[0].size(), logs[1].size()) << "gentle changed the machine's timeline";
    for (std::size_t i = 0; i < logs[0].size(); ++i) {
        EXPECT_EQ(logs[0][i].at, logs[1][i].at);
        EXPECT_EQ(logs[0][i].stage, logs[1][i].stage);
    }
}

TEST(ReachMusic, PlaysOnceASecondWhileTheMiddleReelMovesAndClosesAtTheNextTick) {
    Rig rig;
    rig.random.push({4, 1, 1, 0, 0, 9, 0});  // normal miss to 9, then a background
    rig.m.clickStart();
    const Millis stop = rig.runUntilTick(Stage::Out12);
    ASSERT_GT(stop, 0);
    // The music stage notices the stop only at its own tick, at most a second later, so this run
    // is just long enough to include the closing call.
    rig.runUntil(stop + 1000);
    const auto calls = rig.cues.of(kReachMusic);
    ASSERT_GE(calls.size(), 2u);
    constexpr Millis reach = kFirstGame + 2500;
    // The last call is the close and is left out here. The plays before it come at 5000, 6000 and
    // so on, counted from the reach at 4000.
    for (std::size_t i = 0; i + 1 < calls.size(); ++i) {
        EXPECT_TRUE(calls[i].play);
        EXPECT_EQ(calls[i].at, reach + 1000 * static_cast<Millis>(i + 1));
    }
    EXPECT_FALSE(calls.back().play);
    EXPECT_GT(calls.back().at, stop);
    EXPECT_LE(calls.back().at, stop + 1000);
    EXPECT_FALSE(rig.on(Stage::rimu));
}

TEST(ReachMusic, ARevivalsStillSecondClosesItForTheRestOfTheReach) {
    Rig rig;
    rig.random.push({4, 1, 0, 0, 1, 9, 0});  // revival via 9, ordinary hit
    rig.m.clickStart();
    const Millis stop = rig.runUntilTick(Stage::Hit21);
    // Going on to Hit23 takes in the fast spin as well, so a close as the last call shows that the
    // music did not start again with the reel.
    rig.runUntilTick(Stage::Hit23);
    const auto calls = rig.cues.of(kReachMusic);
    ASSERT_FALSE(calls.empty());
    EXPECT_FALSE(calls.back().play);
    EXPECT_GT(calls.back().at, stop);
    // Music ticks fall on whole seconds after 4000, while the reel steps at 9002 + 500k. A stop at
    // 9502, say, is followed by the tick at 10000, before Hit22 can restart the reel at 10502.
    EXPECT_LT(calls.back().at, stop + 1000) << "closed during the still second";
}

}  // namespace
}  // namespace kd::test
