// Stage-timer rules on the virtual clock.
#include <gtest/gtest.h>

#include <array>
#include <functional>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "machine/stages.h"

namespace kd {
namespace {

struct Tick {
    Millis at;
    Stage stage;
    bool operator==(const Tick&) const = default;
};

// A scheduler whose handlers are lambdas given per stage; every tick is logged.
struct Fixture {
    Scheduler t;
    std::vector<Tick> log;
    std::map<Stage, std::function<void()>> on;
    void run(Millis until) {
        t.runUntil(until, [&](Stage s) {
            log.push_back({t.now(), s});
            if (auto it = on.find(s); it != on.end()) it->second();
        });
    }
};

// The engine knows no machine: it runs whatever table of stages it is given,
// here three of a toy's own, with their intervals, ties and kinds.
enum class Toy : std::uint8_t { Fast, Slow, Once };
constexpr std::array<StageRow<Toy>, 3> kToy{{
    {Toy::Fast, "Fast", 10, StageKind::Repeating},
    {Toy::Slow, "Slow", 20, StageKind::Repeating},
    {Toy::Once, "Once", 25, StageKind::OneShot},
}};

TEST(Scheduler, RunsAnyStageTableItIsGiven) {
    BasicScheduler<kToy> t;
    for (Toy s : {Toy::Slow, Toy::Fast, Toy::Once}) t.enable(s);
    std::vector<std::pair<Millis, Toy>> log;
    t.runUntil(40, [&](Toy s) {
        log.emplace_back(t.now(), s);
        if (s == Toy::Once) t.disable(Toy::Once);
    });
    // At 20 and 40 Slow, scheduled first, runs before Fast.
    EXPECT_EQ(log, (std::vector<std::pair<Millis, Toy>>{
                       {10, Toy::Fast}, {20, Toy::Slow}, {20, Toy::Fast}, {25, Toy::Once}, {30, Toy::Fast},
                       {40, Toy::Slow}, {40, Toy::Fast}}));
    ASSERT_TRUE(t.lastProgress().stage);
    EXPECT_EQ(*t.lastProgress().stage, Toy::Once) << "repeating stages move nothing on";
    EXPECT_EQ(t.lastProgress().at, 25);
}

TEST(Scheduler, EnablingNeverTicksAtOnceAndFirstTickComesOneIntervalLater) {
    Fixture f;
    f.t.enable(Stage::Timer8);  // 1500 ms
    f.run(1499);
    EXPECT_TRUE(f.log.empty());
    f.run(1500);
    EXPECT_EQ(f.log, (std::vector<Tick>{{1500, Stage::Timer8}}));
    f.run(4500);
    EXPECT_EQ(f.log.size(), 3u) << "a stage that stays enabled ticks every interval";
}

TEST(Scheduler, StageEnabledByAHandlerStartsCountingFromThatTick) {
    Fixture f;
    f.on[Stage::Hit1] = [&] { f.t.enable(Stage::Tkaku2); f.t.disable(Stage::Hit1); };
    f.t.enable(Stage::Hit1);
    f.run(10000);
    EXPECT_EQ(f.log, (std::vector<Tick>{{2000, Stage::Hit1}, {5000, Stage::Tkaku2}, {8000, Stage::Tkaku2}}));
}

TEST(Scheduler, SettingTheIntervalOfAnEnabledStageRestartsItsCountdown) {
    Fixture f;
    f.t.enable(Stage::Timer2);  // 30 ms
    f.run(20);
    f.t.setInterval(Stage::Timer2, 500);
    f.run(519);
    EXPECT_TRUE(f.log.empty());
    f.run(520);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].at, 520);
}

TEST(Scheduler, SettingTheIntervalOfADisabledStageOnlyTakesEffectWhenEnabled) {
    Fixture f;
    f.t.setInterval(Stage::Timer4, 1700);
    f.run(100);
    f.t.enable(Stage::Timer4);
    f.run(2000);
    EXPECT_EQ(f.log, (std::vector<Tick>{{1800, Stage::Timer4}, }));
}

TEST(Scheduler, EnablingAnEnabledStageKeepsItsPhase) {
    Fixture f;
    f.t.enable(Stage::Tkaku);  // 1000
    f.run(700);
    f.t.enable(Stage::Tkaku);
    f.run(1000);
    ASSERT_EQ(f.log.size(), 1u);
    EXPECT_EQ(f.log[0].at, 1000);
}

TEST(Scheduler, TiesRunInTheOrderTheStagesWereScheduled) {
    Fixture f;
    // Both due at 3000 and both enabled at 0: Out11 first, then Hit11.
    f.t.enable(Stage::Out11);
    f.t.enable(Stage::Hit11);
    f.run(3000);
    ASSERT_EQ(f.log.size(), 2u);
    EXPECT_EQ(f.log[0].stage, Stage::Out11);
    EXPECT_EQ(f.log[1].stage, Stage::Hit11);
}

TEST(Scheduler, AHandlerThatDisablesItsOwnStageMakesThatTickTheLast) {
    Fixture f;
    f.on[Stage::Sp] = [&] { if (f.t.now() >= 210) f.t.disable(Stage::Sp); };
    f.t.enable(Stage::Sp);  // 70
    f.run(1000);
    EXPECT_EQ(f.log, (std::vector<Tick>{{70, Stage::Sp}, {140, Stage::Sp}, {210, Stage::Sp}}));
}

TEST(Scheduler, AHandlerSeesTheChangesOfTheOneBefore) {
    Fixture f;
    // Both due at 100; the first disables the second, which then never runs.
    f.on[Stage::Sun1] = [&] { f.t.disable(Stage::Pre2); };
    f.t.enable(Stage::Sun1);
    f.t.enable(Stage::Pre2);
    f.run(100);
    EXPECT_EQ(f.log, (std::vector<Tick>{{100, Stage::Sun1}}));
}

TEST(Scheduler, AnIdlePollChecksAgainAfterEveryOtherTickAtTheSameMoment) {
    // The poll acts once a condition set by another stage holds: it must see it
    // at that very millisecond, after the stage that set it.
    Fixture f;
    bool ready = false;
    Millis actedAt = -1;
    f.on[Stage::Timer1] = [&] { ready = f.t.now() >= 300; };
    f.on[Stage::Hit12] = [&] {
        if (!ready) return;
        actedAt = f.t.now();
        f.t.disable(Stage::Hit12);
    };
    f.t.enable(Stage::Timer1);  // 30
    f.t.enable(Stage::Hit12);   // 1
    f.run(1000);
    EXPECT_EQ(actedAt, 300);
    // Sleeping polls are not ticked between other stages' ticks.
    EXPECT_LT(f.log.size(), 80u);
}

TEST(Scheduler, APollThatIsReadyWhenEnabledActsOneMillisecondLater) {
    Fixture f;
    Millis actedAt = -1;
    f.on[Stage::Timer7] = [&] { actedAt = f.t.now(); f.t.disable(Stage::Timer7); };
    f.t.enable(Stage::Timer7);
    f.run(50);
    EXPECT_EQ(actedAt, 1);
}

TEST(Scheduler, APollThatFailedBeforeATickOfItsOwnMomentChecksAgainOneMillisecondLater) {
    // The poll's check at 1 comes before the tick at 1 that makes it ready
    // (scheduled after it): that check has been made, so the next one is at 2.
    Fixture f;
    bool ready = false;
    Millis actedAt = -1;
    f.on[Stage::Timer22] = [&] { ready = true; f.t.disable(Stage::Timer22); };
    f.on[Stage::Hit12] = [&] {
        if (!ready) return;
        actedAt = f.t.now();
        f.t.disable(Stage::Hit12);
    };
    f.t.enable(Stage::Hit12);
    f.t.setInterval(Stage::Timer22, 1);
    f.t.enable(Stage::Timer22);
    f.run(10);
    EXPECT_EQ(actedAt, 2);
    EXPECT_EQ(f.log, (std::vector<Tick>{{1, Stage::Hit12}, {1, Stage::Timer22}, {2, Stage::Hit12}}));
}

TEST(Scheduler, OnlySleepingPollsMeansNothingIsNext) {
    Fixture f;
    f.t.enable(Stage::Out12);  // never acts
    f.run(10);
    EXPECT_FALSE(f.t.next().has_value());
    f.t.enable(Stage::Timer8);  // a click between ticks wakes it
    ASSERT_TRUE(f.t.next().has_value());
    EXPECT_EQ(f.t.next()->stage, Stage::Out12);
}

}  // namespace
}  // namespace kd
