// The headless run: where it stops, how it reports a stalled machine.
#include <sstream>

#include "app/options.h"
#include "sim/atomic_file.h"
#include "app/simulate.h"
#include "tests/support/rig.h"

namespace kd::test {
namespace {

TEST(Simulate, StopsWhereTimer8WouldStartTheNextGame) {
    Window w;
    SeededRandom r(3);
    SilentCues c;
    Machine m(w, r, c);
    m.clickStart();
    const RunStats st = runGames(m, 50, {});
    EXPECT_FALSE(st.stalled);
    EXPECT_EQ(st.games, 50);
    EXPECT_EQ(count(w, row::TotalSpins), 50);
    ASSERT_TRUE(m.timers().next());
    EXPECT_EQ(m.timers().next()->stage, Stage::Timer8);
    EXPECT_EQ(m.timers().next()->due, st.virtualMs);
}

TEST(Simulate, AMachineThatStopsMovingIsReportedAsStalled) {
    // A reach whose lottery never runs: only the middle reel keeps stepping.
    Rig rig;
    rig.random.push({6, 1});
    rig.m.clickStart();
    rig.runUntil(kFirstGame + 2500);
    rig.m.timers().disable(Stage::Timer7);
    const RunStats st = runGames(rig.m, 5, {});
    EXPECT_TRUE(st.stalled);
    EXPECT_EQ(st.stalledAfter, Stage::Timer5);
    EXPECT_EQ(st.stalledAt, kFirstGame + 2500);
}

TEST(Simulate, ATickExactlyTheStallLimitAfterTheLastProgressStillRuns) {
    // Only a repeating stage is on (it moves no chain): its tick at 60,000 ms
    // after the last progress (0) runs, one a millisecond later does not.
    struct Case {
        int interval;
        Millis stoppedAt;  // the clock when the stall was found
        std::size_t blinks;
    };
    for (const Case& c : {Case{60000, 60000, 1}, Case{60001, 0, 0}}) {
        Rig rig;
        rig.m.timers().setInterval(Stage::Tkaku, c.interval);
        rig.m.timers().enable(Stage::Tkaku);
        std::size_t blinks = 0;
        const RunStats st = runGames(rig.m, 1, [&](Stage s) { blinks += s == Stage::Tkaku; });
        EXPECT_TRUE(st.stalled) << c.interval;
        EXPECT_EQ(st.stalledAt, 0) << c.interval;
        EXPECT_EQ(st.virtualMs, c.stoppedAt) << c.interval;
        EXPECT_EQ(blinks, c.blinks) << c.interval;
    }
}

TEST(Simulate, UnwritableTraceIsRefusedBeforeTheRunWithTheSystemsReason) {
    Options o;
    o.simulate = 5;
    o.trace = "/nonexistent-dir/t.trace";
    std::ostringstream out, err;
    EXPECT_EQ(simulate(o, out, err), kExitUsage);
    EXPECT_TRUE(out.str().empty());
    EXPECT_EQ(err.str(), "kd: cannot write '/nonexistent-dir/t.trace' (--trace): No such file or directory\n");
}

}  // namespace
}  // namespace kd::test
