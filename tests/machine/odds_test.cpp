// The machine's odds over long seeded runs, within about four standard errors,
// and the board's invariants checked at every settled hit and finished reach.
#include <cmath>

#include "machine/rules.h"
#include "tests/support/board_check.h"
#include "sim/run.h"
#include "tests/support/rig.h"

namespace kd::test {
namespace {

// |observed - p| within four standard errors of a proportion over n trials.
void expectShare(std::int64_t hits, std::int64_t n, double p, const char* what) {
    // Keeps the division below from dividing by zero. A failed ASSERT_GT returns from this helper
    // only, so the calling test goes on to its next check.
    ASSERT_GT(n, 0) << what;
    const double observed = static_cast<double>(hits) / static_cast<double>(n);
    // With p = 0.1 and n = 10000 this is 0.003, so observed shares from 0.088 to 0.112 pass.
    const double se = std::sqrt(p * (1 - p) / static_cast<double>(n));
    EXPECT_NEAR(observed, p, 4 * se) << what << ": " << hits << " of " << n;
}

struct Tally {
    // Index 0 is normal mode, index 1 probability-change mode.
    std::int64_t games[2]{}, reaches[2]{}, hits[2]{};
    std::int64_t lampOnMiss = 0, lampOnHit = 0, ringOnHit = 0;
    std::int64_t selepicWithoutCause = 0;
};

// The games are played once, in SetUpTestSuite, and the tests only read the shared results, so
// they can run in any order.
class LongRun : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        window_ = new Window;
        // A fixed seed gives the same draws on every run, so a share does not pass one time and
        // fail the next by chance.
        random_ = new SeededRandom(20261214);
        cues_ = new SilentCues;
        machine_ = new Machine(*window_, *random_, *cues_);
        check_ = new BoardCheck(*machine_);
        machine_->clickStart();
        Tally& t = tally_;
        Machine& m = *machine_;
        bool reachIsHit = false;
        Millis lastCause = -1;
        auto onTick = [&](Stage s) {
            check_->after(s, m);
            // The mode changes only after a hit has settled, so a game, its reach and its hit are
            // all counted under the same index.
            const int mode = m.pcMode() ? 1 : 0;
            switch (s) {
                case Stage::Timer8: ++t.games[mode]; break;
                // Timer5 also ticks in games without a reach; Timer7 being armed tells them apart.
                case Stage::Timer5: if (m.timers().enabled(Stage::Timer7)) ++t.reaches[mode]; break;
                case Stage::Timer7:
                    // Timer7 holds the lottery and leaves Hit enabled on a win. The result is kept
                    // for Pre1, which may tick up to 4000 ms later.
                    reachIsHit = m.timers().enabled(Stage::Hit);
                    if (reachIsHit) ++t.hits[mode];
                    break;
                case Stage::Pre1: (reachIsHit ? t.lampOnHit : t.lampOnMiss)++; break;
                case Stage::Out12: case Stage::Out23:
                    // These polls can tick without acting. The tick that stops the reel also
                    // disables the stage, and only that one ends the miss.
                    if (!m.timers().enabled(s)) lastCause = m.now();
                    break;
                case Stage::Hitiv3: lastCause = m.now(); break;
                case Stage::Selepic:
                    // A new background must come exactly 1500 ms after the latest finished miss or
                    // jackpot.
                    if (m.now() != lastCause + 1500) ++t.selepicWithoutCause;
                    break;
                default: break;
            }
        };
        stats_ = runGames(m, kGames, onTick);
        // Premium ring: counted by Sun2 on hits only; its count is the board's.
        t.ringOnHit = count(*window_, row::PremiumRing);
    }
    static void TearDownTestSuite() {
        // Deleted in reverse order of creation, so nothing goes before an object that was built on
        // it.
        delete check_;
        delete machine_;
        delete cues_;
        delete random_;
        delete window_;
    }
    static constexpr std::int64_t kGames = 300000;
    static inline Window* window_;
    static inline SeededRandom* random_;
    static inline SilentCues* cues_;
    static inline Machine* machine_;
    static inline BoardCheck* check_;
    static inline Tally tally_;
    static inline RunStats stats_;
    static std::int64_t board(int r) { return count(*window_, r); }
};

TEST_F(LongRun, NeverStalls) {
    EXPECT_FALSE(stats_.stalled);
    EXPECT_EQ(board(row::TotalSpins), kGames);
}

TEST_F(LongRun, ReachFormsAt25Over168And8Over21PerGame) {
    // The right reel copies the left on one draw in 12, else it matches by chance one time in 14:
    // 1/12 + 11/12 * 1/14 = 25/168. In probability-change mode the copy draw is from 3: 1/3 + 2/3
    // * 1/14 = 8/21.
    expectShare(tally_.reaches[0], tally_.games[0], 25.0 / 168, "normal mode");
    expectShare(tally_.reaches[1], tally_.games[1], 8.0 / 21, "probability-change mode");
}

TEST_F(LongRun, AReachHitsAtOneInNineAndOneInThree) {
    expectShare(tally_.hits[0], tally_.reaches[0], 1.0 / rules::kHitDrawNormal, "normal mode");
    expectShare(tally_.hits[1], tally_.reaches[1], 1.0 / rules::kHitDrawPc, "probability-change mode");
}

TEST_F(LongRun, AGameHitsAt25Over1512And8Over63) {
    // The reach share times the hit share: 25/168 * 1/9 = 25/1512 and 8/21 * 1/3 = 8/63.
    expectShare(tally_.hits[0], tally_.games[0], rules::kHitNormal.value(), "normal mode, about 1/60.5");
    expectShare(tally_.hits[1], tally_.games[1], rules::kHitPc.value(), "probability-change mode, about 1/7.9");
}

TEST_F(LongRun, ShareOfHitsLeadingToProbabilityChangeIs34Over70) {
    const auto pc = board(row::PcHits), ordinary = board(row::OrdinaryHits);
    // Five of the 14 symbols give the mode directly, and one in five of the other nine is
    // promoted: 5/14 + 9/14 * 1/5 = 34/70.
    expectShare(pc, pc + ordinary, rules::kJackpotToPc.value(), "probability-change hits");
    // A promoted hit is counted under PcHits, so the ordinary symbols drawn are the ordinary hits
    // plus the promotions.
    expectShare(board(row::Relotteries), ordinary + board(row::Relotteries), 1.0 / rules::kRelotteryDraw, "promotions of ordinary symbols");
}

TEST_F(LongRun, PerformancesFollowTheHitAndOutTables) {
    const auto hits = board(row::NormalHits) + board(row::SuperHits) + board(row::GroupHits);
    const auto misses = board(row::NormalMisses) + board(row::SuperMisses) + board(row::GroupMisses);
    EXPECT_EQ(hits, board(row::PcHits) + board(row::OrdinaryHits));
    // Revivals count in the row of their own kind, so draws 0 (normal hit) and 1 (revival)
    // together make 2 of 20.
    expectShare(board(row::NormalHits), hits, 2.0 / 20, "normal reach hits");
    expectShare(board(row::SuperHits), hits, 6.0 / 20, "super reach hits");
    expectShare(board(row::GroupHits), hits, 12.0 / 20, "character-group hits");
    expectShare(board(row::NormalMisses), misses, 12.0 / 20, "normal reach misses");
    expectShare(board(row::SuperMisses), misses, 6.0 / 20, "super reach misses");
    expectShare(board(row::GroupMisses), misses, 2.0 / 20, "character-group misses");
}

TEST_F(LongRun, PremiumLampAndRingOnlyOnHits) {
    const auto hits = tally_.hits[0] + tally_.hits[1];
    EXPECT_EQ(tally_.lampOnMiss, 0);
    // Three of the 15 lamp draws light it: 5, 8 and 13.
    expectShare(tally_.lampOnHit, hits, 1.0 / 5, "premium lamp per hit reach");
    expectShare(tally_.ringOnHit, hits, 1.0 / 20, "premium ring per hit reach");
    EXPECT_EQ(board(row::PremiumLamp), tally_.lampOnHit);
}

TEST_F(LongRun, BoardInvariantsHoldAfterEveryTick) {
    EXPECT_EQ(check_->violations(), 0) << "first: " << check_->first();
    EXPECT_EQ(check_->finishedReaches(), stats_.reaches);
    EXPECT_EQ(check_->settledHits(), board(row::PcHits) + board(row::OrdinaryHits));
}

TEST_F(LongRun, NewBackgroundsOnlyAfterMissesAndJackpots) {
    EXPECT_EQ(tally_.selepicWithoutCause, 0);
}

TEST_F(LongRun, PointsAreElevenPerNormalGameAnd370PerJackpot) {
    const auto jackpots = board(row::PcHits) + board(row::OrdinaryHits);
    // Only normal-mode games cost points: a first game that hits ends at 370 - 11 = 359, or at 370
    // in probability-change mode.
    EXPECT_EQ(board(row::Points), -rules::kGameCost * tally_.games[0] + rules::kJackpotPoints * jackpots);
    EXPECT_EQ(stats_.pcModeGames, tally_.games[1]);
}

}  // namespace
}  // namespace kd::test
