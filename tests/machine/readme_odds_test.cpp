// The read-me's odds are the rules' odds: every figure of its odds section
// (Japanese and English), of its notices' expectations and of the data
// lamp's, worked out here from machine/rules.h and found in the text.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>

#include "machine/rules.h"

namespace kd::test {
namespace {

using namespace rules;

std::string readme() {
    std::ifstream in(std::string(KD_SOURCE_DIR) + "/assets/readme/お読みくださいk.txt");
    std::stringstream s;
    s << in.rdbuf();
    return s.str();
}

std::string str(std::int64_t n) { return std::to_string(n); }
std::string frac(Fraction f) { return str(f.num) + "/" + str(f.den); }
std::string frac(std::int64_t n, std::int64_t d) { return str(n) + "/" + str(d); }
std::string fixed(double x, int places) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.*f", places, x);
    return buf;
}
// As few digits as say it exactly: 60.48, 7.875.
std::string exact(double x) {
    char buf[32];
    std::snprintf(buf, sizeof buf, "%.6g", x);
    return buf;
}

// A share of the reaches: those that hit over all that show the sign.
double shareOfHits(double hitChance, double withSignOnHit, double withSignOnMiss) {
    return hitChance * withSignOnHit / (hitChance * withSignOnHit + (1 - hitChance) * withSignOnMiss);
}

TEST(Readme, EveryOddsFigureIsTheRulesOwn) {
    const std::string text = readme();
    ASSERT_FALSE(text.empty());
    // Jackpot to probability-change mode over the whole 14 x 5 outcomes.
    const std::int64_t toPcNum = kPcSymbols * kRelotteryDraw + (kSymbols - kPcSymbols);
    const std::int64_t toPcDen = kSymbols * kRelotteryDraw;
    ASSERT_EQ((Fraction{toPcNum, toPcDen}), kJackpotToPc);
    const std::string toPc = frac(toPcNum, toPcDen), toPcPct = fixed(100 * kJackpotToPc.value(), 1);
    const auto reach = [](int copy, Fraction f) {
        return "1/" + str(copy) + " + (" + frac(copy - 1, copy) + ")×(1/" + str(kSymbols) + ") = " + frac(f);
    };
    const auto reachEn = [](int copy, Fraction f) {
        return "1/" + str(copy) + " + (" + frac(copy - 1, copy) + ")(1/" + str(kSymbols) + ") = " + frac(f);
    };
    // The notices: the spear (the premium ring left out) on a spear super
    // reach, and on a third of the normal misses and on spear super misses;
    // the mini-characters on character-group reaches; the lamp on hits only.
    const double spearOnHit = double(kLastSpearRevival - kPremiumRingValue) / kHitPerformanceDraw;
    const double spearOnMiss = (double(kLastNormalMiss + 1) / kMissDraw) / kMissNoticeDraw +
                               double(kLastSpearMiss - kLastNormalMiss) / kMissDraw;
    const double groupOnHit = double(kHitPerformanceDraw - 1 - kLastSpearRevival) / kHitPerformanceDraw;
    const double groupOnMiss = double(kMissDraw - 1 - kLastSpearMiss) / kMissDraw;
    const double hitN = 1.0 / kHitDrawNormal, hitP = 1.0 / kHitDrawPc;
    const int lampDraws = static_cast<int>(std::size(kPremiumLampDelays));

    const std::string figures[] = {
        // the table, as shown and as drawn
        "大当たり確率 1/" + exact(kPrintedNormalOdds) + " ＆ 1/" + exact(kPrintedPcOdds),
        "通常時 " + frac(kHitNormal) + " ≒ 1/" + fixed(kHitNormal.inverse(), 1),
        "確変中 " + frac(kHitPc) + " ≒ 1/" + fixed(kHitPc.inverse(), 1),
        toPc + " ≒ " + toPcPct + " %",
        "大当たり 1 回 " + str(kJackpotPoints) + " ポイント",
        // how they come about
        "通常時 " + reach(kCopyDrawNormal, kReachNormal) + " ≒ 1/" + fixed(kReachNormal.inverse(), 1),
        "確変中 " + reach(kCopyDrawPc, kReachPc) + " ≒ 1/" + fixed(kReachPc.inverse(), 1),
        "通常時 1/" + str(kHitDrawNormal) + "、確変中 1/" + str(kHitDrawPc),
        "通常時 (" + frac(kReachNormal) + ")×(1/" + str(kHitDrawNormal) + ") = " + frac(kHitNormal) + " ≒ 1/" +
            fixed(kHitNormal.inverse(), 1),
        "確変中 (" + frac(kReachPc) + ")×(1/" + str(kHitDrawPc) + ") = " + frac(kHitPc) + " ≒ 1/" +
            fixed(kHitPc.inverse(), 1),
        frac(kPcSymbols, kSymbols) + " + (" + frac(kSymbols - kPcSymbols, kSymbols) + ")×(1/" + str(kRelotteryDraw) +
            ") = " + toPc + " ≒ " + toPcPct + " %",
        // the notices
        "通常時で約 1/" + fixed(1 / shareOfHits(hitN, spearOnHit, spearOnMiss), 0) + "、確変中で約 1/" +
            fixed(1 / shareOfHits(hitP, spearOnHit, spearOnMiss), 0),
        "当たりの " + fixed(10 * groupOnHit, 0) + " 割に出るのに対してはずれには " + fixed(10 * groupOnMiss, 0) + " 割",
        "通常時で約 " + fixed(100 * shareOfHits(hitN, groupOnHit, groupOnMiss), 0) + " %、確変中で " +
            fixed(100 * shareOfHits(hitP, groupOnHit, groupOnMiss), 0) + " %",
        "当たりの " + fixed(double(kPremiumLampDraw) / lampDraws, 0) + " 回に 1 回",
        // the data lamp: printed beside true
        "（1/" + exact(kPrintedNormalOdds) + " ＆ 1/" + exact(kPrintedPcOdds) + "）と実際の値",
        "（1/" + exact(kHitNormal.inverse()) + " と 1/" + exact(kHitPc.inverse()) + "）",
        // the English half
        "normal " + frac(kHitNormal) + " = about 1/" + fixed(kHitNormal.inverse(), 1),
        "probability-change " + frac(kHitPc) + " = about 1/" + fixed(kHitPc.inverse(), 1),
        toPc + " = about " + toPcPct + " %",
        "normal " + reachEn(kCopyDrawNormal, kReachNormal) + " (about 1/" + fixed(kReachNormal.inverse(), 1) + ")",
        "probability-change " + reachEn(kCopyDrawPc, kReachPc) + " (about 1/" + fixed(kReachPc.inverse(), 1) + ")",
        "1/" + str(kHitDrawNormal) + " in normal mode, 1/" + str(kHitDrawPc) + " in probability-change mode",
        "normal (" + frac(kReachNormal) + ")(1/" + str(kHitDrawNormal) + ") = " + frac(kHitNormal) + " (about 1/" +
            fixed(kHitNormal.inverse(), 1) + ")",
        "probability-change (" + frac(kReachPc) + ")(1/" + str(kHitDrawPc) + ") = " + frac(kHitPc) + " (about 1/" +
            fixed(kHitPc.inverse(), 1) + ")",
        frac(kPcSymbols, kSymbols) + " + (" + frac(kSymbols - kPcSymbols, kSymbols) + ")(1/" + str(kRelotteryDraw) +
            ") = " + toPc + " (about " + toPcPct + " %)",
        fixed(100 * shareOfHits(hitN, groupOnHit, groupOnMiss), 0) + " % of the time in normal mode and " +
            fixed(100 * shareOfHits(hitP, groupOnHit, groupOnMiss), 0) + " % in probability-change mode",
        "the printed ones (1/" + exact(kPrintedNormalOdds) + " ＆ 1/" + exact(kPrintedPcOdds) + ") and the true ones (1/" +
            exact(kHitNormal.inverse()),
        "and 1/" + exact(kHitPc.inverse()) + ")",
    };
    for (const std::string& f : figures) EXPECT_NE(text.find(f), std::string::npos) << "not in the read-me: " << f;
}

}  // namespace
}  // namespace kd::test
