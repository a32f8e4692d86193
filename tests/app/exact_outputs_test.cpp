// What kd --exact writes: plot bars of whole values and CSV rows that add up,
// for one table of (law, day length) cases.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/exact.h"

namespace kd::test {
namespace {

struct LawCase {
    std::string name;
    const Law* law;
};

// Rule: a bar is a whole number of values, the same for every bar, each
// value of the plotted range in exactly one bar; the CSV lists values of
// chance at least the bound, in order, and with the "beyond" row its
// chances sum to 1.
TEST(ExactOutputs, BarsAreWholeValuesAndCsvChancesSumToOneWithTheBeyondRow) {
    for (std::int64_t games : {1, 12, 100, 3000}) {
        const ExactDay day = *exactDay(games);
        const Law firstHits = *firstHitsLaw(games);
        const QuitDay quit = *quitDay(games, {2000, 1000});
        std::vector<LawCase> cases;
        for (const ExactFigure& f : kExactFigures) cases.push_back({f.key, &(day.*f.law)});
        cases.push_back({"first_hits", &firstHits});
        for (const StreakFigure& f : kStreakFigures) cases.push_back({f.key, &(streakLaws().*f.law)});
        cases.push_back({"quit_points", &quit.pointsAtEnd});
        std::ostringstream csv;
        writeExactCsv(csv, day, firstHits, &quit);
        for (const LawCase& c : cases) {
            SCOPED_TRACE(c.name + " at " + std::to_string(games) + " games");
            const std::int64_t lo = c.law->quantile(1e-4), hi = c.law->quantile(1 - 1e-4);
            const LawBins bins(lo, hi);
            EXPECT_GE(bins.width, 1);
            EXPECT_LE(bins.count, 40);
            EXPECT_LE(bins.lo + (bins.count - 1) * bins.width, hi) << "no bar past the range";
            EXPECT_GT(bins.lo + bins.count * bins.width, hi) << "the bars reach the range's end";
            for (std::int64_t v = lo; v <= hi; ++v) ASSERT_EQ(bins.of(v), (v - lo) / bins.width) << v;
            EXPECT_EQ(bins.of(lo - 1), -1);
            // The CSV rows of this law.
            std::istringstream in(csv.str());
            std::string line;
            long double sum = 0;
            bool beyond = false;
            std::int64_t last = std::numeric_limits<std::int64_t>::min();
            while (std::getline(in, line)) {
                if (line.rfind(c.name + ",", 0) != 0) continue;
                std::istringstream row(line.substr(c.name.size() + 1));
                std::string value, chance;
                std::getline(row, value, ',');
                std::getline(row, chance, ',');
                sum += std::stold(chance);
                if (value == "beyond") {
                    EXPECT_FALSE(beyond) << "one beyond row";
                    beyond = true;
                    continue;
                }
                EXPECT_FALSE(beyond) << "the beyond row comes last";
                const std::int64_t v = std::stoll(value);
                EXPECT_GT(v, last);
                last = v;
                EXPECT_GE(std::stod(chance), csvBound(*c.law)) << v;
            }
            EXPECT_TRUE(beyond);
            EXPECT_NEAR(static_cast<double>(sum), 1, 1e-12 + 2 * c.law->lost);
        }
    }
}

}  // namespace
}  // namespace kd::test
