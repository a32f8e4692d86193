// The gallery: every kind's exact chance from the rules' draws, and one real
// instance of each kind, played in a session of its own.
#include <gtest/gtest.h>

#include <cmath>
#include <map>

#include "model/board.h"
#include "sim/gallery.h"
#include "stats/game_log.h"

namespace kd {
namespace {

using rules::Fraction;

// Rule: the chances are the products of the draws, worked out here by hand:
// a reach in a normal game is 25/168 (Timer5), it hits 1 time in 9
// (Timer7); the hit side's Draw(20) gives the premium ring on 1 value and
// the super revival on 2; the premium lamp lights on 3 values of Draw(15);
// an ordinary symbol (9 of 14) is promoted on 1 value of Draw(5).
TEST(Gallery, ChancesEqualTheFractionsOfTheDraws) {
    struct Row {
        GameKind kind;
        Fraction perNormalGame;
        Fraction perReach;
        Fraction perPcGame;  // reach 8/21, hit 1 in 3
        const char* oneIn;
    };
    const Row rows[] = {
        {GameKind::PremiumRing, {25, 168 * 9 * 20}, {1, 9 * 20}, {8, 21 * 3 * 20}, "1 in 1,209.6"},
        {GameKind::PremiumLamp, {25 * 3, 168 * 9 * 15}, {3, 9 * 15}, {8 * 3, 21 * 3 * 15}, "1 in 302.4"},
        {GameKind::SuperRevival, {25 * 2, 168 * 9 * 20}, {2, 9 * 20}, {8 * 2, 21 * 3 * 20}, "1 in 604.8"},
        {GameKind::Relottery, {25 * 9, 168 * 9 * 14 * 5}, {9, 9 * 14 * 5}, {8 * 9, 21 * 3 * 14 * 5}, "1 in 470.4"},
        // misses count too: 8/9 of reaches miss, 12 of 20 misses are normal reaches
        {GameKind::NormalReach, {25 * (1 * 1 + 8 * 12), 168 * 9 * 20}, {1 + 8 * 12, 9 * 20},
         {8 * (1 + 2 * 12), 21 * 3 * 20}, "1 in 12.5"},
        // the spear: a normal miss one time in 3, every super miss, hits 3..7
        {GameKind::Spear, {25 * (8 * (12 + 18) + 15), 168 * 9 * 60}, {8 * 30 + 15, 9 * 60},
         {8 * (2 * 30 + 15), 21 * 3 * 60}, "1 in 14.2"},
    };
    for (const Row& r : rows) {
        const KindChance c = chanceOf(r.kind);
        SCOPED_TRACE(std::string(toString(r.kind)));
        EXPECT_EQ(c.perNormalGame, r.perNormalGame);
        ASSERT_TRUE(c.perReach);
        EXPECT_EQ(*c.perReach, r.perReach);
        EXPECT_EQ(c.perPcGame, r.perPcGame);
        EXPECT_EQ(oneIn(c.perNormalGame), r.oneIn);
    }
    EXPECT_EQ(chanceOf(GameKind::PremiumRing).perNormalGame, (Fraction{1, 30240} * Fraction{25, 1}));
}

// Rule: in the long run the mode is on for the share that balances its
// entries (a normal game's jackpot 25/1512, promoted 34/70) against its exits
// (a probability-change game's jackpot 8/63, ordinary 36/70): worked by
// hand, 20825/190169 of all games; each kind's long-run chance mixes its two
// per-game chances in those shares.
TEST(Gallery, TheLongRunMixesTheModesByTheirShare) {
    EXPECT_EQ(pcModeShare(), (Fraction{20825, 190169}));
    const KindChance pcMode = chanceOf(GameKind::PcMode);
    EXPECT_EQ(pcMode.longRun, (Fraction{20825, 190169}));
    EXPECT_FALSE(pcMode.perReach);
    const double pc = 20825.0 / 190169.0;
    for (const GameKindRow& k : kGameKinds) {
        const KindChance c = chanceOf(k.kind);
        EXPECT_NEAR(c.longRun.value(), (1 - pc) * c.perNormalGame.value() + pc * c.perPcGame.value(), 1e-15)
            << k.name;
    }
}

// Rule: the chances are those the machine plays: over a long seeded run each
// kind's share of normal and of probability-change games lies within four
// standard errors of its fraction, and the games in the mode within four of
// the long-run share (a Markov chain's spread: widened by its runs).
TEST(Gallery, ChancesAgreeWithALongSeededRun) {
    Session s(20261219);
    std::map<GameKind, std::int64_t> normal, pc;
    std::int64_t normalGames = 0, pcGames = 0;
    GameLog log([&](const GameRecord& g) {
        (g.pcMode ? pcGames : normalGames) += 1;
        for (const GameKindRow& k : kGameKinds)
            if (matches(g, k.kind)) ++(g.pcMode ? pc : normal)[k.kind];
    });
    s.listen(log);
    s.clickStart();
    s.runGames(400000);
    s.ignore(log);
    auto within = [](std::int64_t seen, std::int64_t n, double p, const char* what, std::string_view kind) {
        if (p == 0 || p == 1) {
            EXPECT_EQ(double(seen), p * double(n)) << what << ' ' << kind;
            return;
        }
        const double se = std::sqrt(p * (1 - p) / double(n));
        EXPECT_NEAR(double(seen) / double(n), p, 4 * se) << what << ' ' << kind;
    };
    for (const GameKindRow& k : kGameKinds) {
        const KindChance c = chanceOf(k.kind);
        within(normal[k.kind], normalGames, c.perNormalGame.value(), "normal", k.name);
        within(pc[k.kind], pcGames, c.perPcGame.value(), "pc", k.name);
    }
    // A stay in the mode lasts 1/(8/63 * 36/70) = 15.3 games on average, so
    // the share's spread is about sqrt(2 * 15.3) times the plain one.
    const double p = pcModeShare().value(), n = double(normalGames + pcGames);
    EXPECT_NEAR(double(pcGames) / n, p, 4 * std::sqrt(2 * 15.3 * p * (1 - p) / n));
}

// Rule: each kind's instance is the first seed whose first games hold that
// kind, at its first such game; played in a show of its own from that game's
// start to its end, its game events say it is of that kind.
TEST(Gallery, EachInstanceShowsItsKind) {
    for (const GameKindRow& k : kGameKinds) {
        SCOPED_TRACE(std::string(k.name));
        const Instance i = instanceOf(k.kind);
        EXPECT_EQ(instanceOf(k.kind), i) << "the same every time";
        ASSERT_LE(i.game, kInstanceGames);
        EXPECT_EQ(toString(i), "seed " + std::to_string(i.seed) + ", game " + std::to_string(i.game));
        // No earlier seed has one in its first games (brute force).
        for (std::uint64_t s = 1; s < i.seed; ++s) {
            Session earlier(s);
            bool found = false;
            GameLog log([&](const GameRecord& g) { found = found || matches(g, k.kind); });
            earlier.listen(log);
            earlier.clickStart();
            earlier.runGames(kInstanceGames);
            earlier.ignore(log);
            ASSERT_FALSE(found) << "seed " << s;
        }

        GalleryShow show(i);
        Session& ss = show.session();
        EXPECT_EQ(count(ss.window(), row::TotalSpins), i.game - 1) << "opens at the game's start";
        std::vector<GameRecord> seen;
        GameLog log([&](const GameRecord& g) { seen.push_back(g); });
        ss.listen(log);
        while (!show.over()) ss.runUntil(ss.now() + 100);
        ss.ignore(log);
        ASSERT_EQ(seen.size(), 1u);
        EXPECT_EQ(seen[0].number, i.game);
        EXPECT_TRUE(matches(seen[0], k.kind));
    }
}

// Rule: a show plays in a session of its own: the day, paused meanwhile,
// goes on as if it had never been.
TEST(Gallery, AShowLeavesTheDayUntouched) {
    auto trace = [](Session& s, std::int64_t games, bool withShow) {
        std::vector<std::pair<Millis, Stage>> ticks;
        s.clickStart();
        s.runGames(30, [&](Stage st) { ticks.emplace_back(s.now(), st); });
        if (withShow) {
            GalleryShow show(instanceOf(GameKind::PremiumRing));
            while (!show.over()) show.session().runUntil(show.session().now() + 500);
        }
        s.runGames(games, [&](Stage st) { ticks.emplace_back(s.now(), st); });
        return ticks;
    };
    Session plain(270), shown(270);
    EXPECT_EQ(trace(plain, 40, false), trace(shown, 40, true));
    EXPECT_EQ(plain.window().Count, shown.window().Count);
}

}  // namespace
}  // namespace kd
