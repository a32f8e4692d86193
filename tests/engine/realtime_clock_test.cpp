// The real-time clock: wall time to virtual ms through speed and pause, and
// what a wake-up runs: every tick at its exact time, a face far behind held
// instead of skipping ticks. Lateness is judged in wall time.
#include <gtest/gtest.h>

#include "engine/realtime_clock.h"

namespace kd {
namespace {

constexpr std::int64_t kMs = 1'000'000;  // ns

TEST(RealtimeClock, WakeUpRunsToTheWallClockUnlessFarBehindThenHoldsAtTheDueTick) {
    struct Case {
        const char* name;
        double speed;
        std::int64_t wakeWallMs;  // tick due at virtual 1000, clock anchored at wall 0
        RealtimeClock::Millis runsTo;
        bool held;
    };
    const Case cases[] = {
        {"x1 early: nothing due yet", 1, 999, 999, false},
        {"x1 on time", 1, 1000, 1000, false},
        {"x1 249 ms late: caught up", 1, 1249, 1249, false},
        {"x1 250 ms late: still caught up", 1, 1250, 1250, false},
        {"x1 251 ms late: held at the due tick", 1, 1251, 1000, true},
        {"x8 one 60 Hz frame late (133 virtual ms): on time", 8, 125 + 17, 1136, false},
        {"x8 250 wall ms late (2000 virtual): caught up", 8, 125 + 250, 3000, false},
        {"x8 260 wall ms late: held", 8, 125 + 260, 1000, true},
        {"x2 a 300 ms freeze: held", 2, 500 + 300, 1000, true},
    };
    for (const Case& c : cases) {
        RealtimeClock clock;
        clock.anchor(0, 0);
        clock.setSpeed(c.speed, 0);
        EXPECT_EQ(clock.wake(c.wakeWallMs * kMs, 1000, 0), c.runsTo) << c.name;
        EXPECT_EQ(clock.holds(), c.held ? 1u : 0u) << c.name;
        if (c.held) {
            // Play goes on from the due tick at the same pace, as after a pause.
            EXPECT_EQ(clock.virtualAt((c.wakeWallMs + 10) * kMs), 1000 + 10 * c.speed) << c.name;
        }
    }
}

TEST(RealtimeClock, NeverRunsBehindWhatTheMachineHasSeen) {
    RealtimeClock clock;
    clock.anchor(0, 0);
    EXPECT_EQ(clock.wake(5 * kMs, std::nullopt, 40), 40);
}

TEST(RealtimeClock, SpeedAndPauseKeepTheVirtualTimeContinuous) {
    RealtimeClock clock;
    clock.anchor(0, 100);
    clock.setSpeed(4, 50 * kMs);  // virtual 150
    EXPECT_DOUBLE_EQ(clock.virtualAt(60 * kMs), 190);
    clock.setPaused(true, 60 * kMs);
    EXPECT_DOUBLE_EQ(clock.virtualAt(10'000 * kMs), 190) << "nothing moves while paused";
    EXPECT_FALSE(clock.wallUntil(200, 10'000 * kMs)) << "no wake-up to arm while paused";
    clock.setPaused(false, 10'000 * kMs);
    EXPECT_DOUBLE_EQ(clock.virtualAt(10'001 * kMs), 194);
    EXPECT_EQ(clock.wallUntil(214, 10'000 * kMs), 6 * kMs) << "24 virtual ms at x4";
    EXPECT_EQ(clock.wallUntil(150, 10'000 * kMs), 0) << "already due";
}

TEST(RealtimeClock, SoundTimeRunsWithTheWallClockStandsWhilePausedAndSkipsAHold) {
    RealtimeClock clock;
    clock.anchor(0, 0);
    EXPECT_EQ(clock.soundAt(1000), 1000) << "x1: sound time is virtual time";
    clock.setSpeed(2, 1000 * kMs);  // virtual 1000, sound 1000
    EXPECT_EQ(clock.soundAt(3000), 2000) << "x2: 2000 virtual ms sound for 1000";
    clock.setPaused(true, 2000 * kMs);  // virtual 3000
    clock.setPaused(false, 9000 * kMs);
    EXPECT_EQ(clock.soundAt(3200), 2100) << "the pause is not heard";
    // Far behind at virtual 4000 (due 3200): held there; sound goes on from 3200's.
    EXPECT_EQ(clock.wake(9500 * kMs, 3200, 3100), 3200);
    EXPECT_EQ(clock.soundAt(3400), 2200);
}

// The speed steps every face offers: one step at a time, stopping at either
// end; a speed that is not a step stays.
TEST(RealtimeClock, SpeedStepsGoOneAtATimeAndStopAtTheEnds) {
    struct Row {
        const char* name;
        int from, faster, slower;
    };
    static constexpr Row rows[] = {
        {"slowest", 1, 2, 1}, {"middle", 2, 4, 1}, {"next to fastest", 4, 8, 2}, {"fastest", 8, 8, 4}, {"not a step", 3, 3, 3},
    };
    for (const Row& r : rows) {
        EXPECT_EQ(RealtimeClock::fasterThan(r.from), r.faster) << r.name;
        EXPECT_EQ(RealtimeClock::slowerThan(r.from), r.slower) << r.name;
    }
}

}  // namespace
}  // namespace kd
