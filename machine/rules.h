#pragma once
// The machine's rules in numbers: the size of every draw and what it decides,
// the cost of a game and the payout of a jackpot. The odds that follow from
// them are worked out here at compile time, so every reader (the data lamp,
// the plots, the tests) takes them from one place; the read-me's figures are
// checked against them (tests/machine/readme_odds_test.cpp).
#include <array>
#include <cstdint>
#include <numeric>

namespace kd::rules {

inline constexpr int kSymbols = 14;  // symbols 0..13 on every reel

// Points: a game costs 11 in normal mode and nothing in probability-change
// mode; a jackpot pays 370.
inline constexpr int kGameCost = 11;
inline constexpr int kJackpotPoints = 370;

// The right reel copies the left one outright when Draw(n) == kCopyValue;
// otherwise it draws a free symbol, which may match as well.
inline constexpr int kCopyDrawNormal = 12;
inline constexpr int kCopyDrawPc = 3;
inline constexpr int kCopyValue = 1;

// A reach hits when Draw(n) == kHitValue.
inline constexpr int kHitDrawNormal = 9;
inline constexpr int kHitDrawPc = 3;
inline constexpr int kHitValue = 0;

// A hit on an ordinary symbol is promoted by the re-lottery when
// Draw(kRelotteryDraw) == kRelotteryValue.
inline constexpr int kRelotteryDraw = 5;
inline constexpr int kRelotteryValue = 2;

// Probability-change symbols; the re-lottery lands on
// kPcSymbolSet[Draw(kPcSymbols)].
inline constexpr std::array<int, 5> kPcSymbolSet{1, 3, 5, 7, 9};
inline constexpr int kPcSymbols = static_cast<int>(kPcSymbolSet.size());
constexpr bool isPcSymbol(int s) {
    for (const int p : kPcSymbolSet)
        if (p == s) return true;
    return false;
}
constexpr bool distinctSymbols(const std::array<int, kPcSymbols>& set) {
    for (std::size_t i = 0; i < set.size(); ++i) {
        if (set[i] < 0 || set[i] >= kSymbols) return false;
        for (std::size_t j = 0; j < i; ++j)
            if (set[j] == set[i]) return false;
    }
    return true;
}
static_assert(distinctSymbols(kPcSymbolSet));

// Miss performance, Draw(kMissDraw): up to kLastNormalMiss a normal reach, up
// to kLastSpearMiss a spear super reach, above it a character-group one.
inline constexpr int kMissDraw = 20;
inline constexpr int kLastNormalMiss = 11;
inline constexpr int kLastSpearMiss = 17;
// A normal miss shows the spear notice when Draw(kMissNoticeDraw) == kMissNoticeValue.
inline constexpr int kMissNoticeDraw = 3;
inline constexpr int kMissNoticeValue = 1;

// Hit performance, Draw(kHitPerformanceDraw): 0 normal, 1 normal with a
// revival, 2 premium ring, up to kLastSpearHit spear super reach, up to
// kLastSpearRevival spear revival, up to kLastGroupHit character group, the
// rest character group with a revival.
inline constexpr int kHitPerformanceDraw = 20;
inline constexpr int kNormalHitValue = 0;
inline constexpr int kNormalRevivalValue = 1;
inline constexpr int kPremiumRingValue = 2;
inline constexpr int kLastSpearHit = 5;
inline constexpr int kLastSpearRevival = 7;
inline constexpr int kLastGroupHit = 15;

// Premium lamp on a hit, Draw(kPremiumLampDraw): these values light it after
// these many milliseconds; any other value leaves it off.
inline constexpr int kPremiumLampDraw = 15;
struct LampDelay {
    int value;
    int ms;
};
inline constexpr LampDelay kPremiumLampDelays[] = {{5, 1000}, {8, 3000}, {13, 4000}};

// Draws that choose what is shown, not what happens: a new background after
// a miss or a jackpot, the spear notice's box at each flicker, and the side
// a super reach stops on (Draw(kOffsetDraw) == kOffsetBelowValue: one symbol
// below the left, otherwise one above).
inline constexpr int kBackgrounds = 20;
inline constexpr int kSpearBoxes = 5;
inline constexpr int kOffsetDraw = 2;
inline constexpr int kOffsetBelowValue = 0;

// ---- what follows from them ----

// An exact fraction, always in lowest terms.
struct Fraction {
    std::int64_t num, den;
    constexpr Fraction(std::int64_t n, std::int64_t d) : num(n / std::gcd(n, d)), den(d / std::gcd(n, d)) {}
    constexpr Fraction operator+(Fraction o) const { return {num * o.den + o.num * den, den * o.den}; }
    constexpr Fraction operator*(Fraction o) const { return {num * o.num, den * o.den}; }
    constexpr Fraction complement() const { return {den - num, den}; }
    constexpr bool operator==(const Fraction&) const = default;
    constexpr double value() const { return static_cast<double>(num) / static_cast<double>(den); }
    // Games per event, the way odds are printed: 1/x.
    constexpr double inverse() const { return static_cast<double>(den) / static_cast<double>(num); }
};

// A reach: the right reel copies the left, or its free draw matches.
constexpr Fraction reachChance(int copyDraw) {
    const Fraction copy{1, copyDraw};
    return copy + copy.complement() * Fraction{1, kSymbols};
}
inline constexpr Fraction kReachNormal = reachChance(kCopyDrawNormal);
inline constexpr Fraction kReachPc = reachChance(kCopyDrawPc);
// A game ends in a jackpot.
inline constexpr Fraction kHitNormal = kReachNormal * Fraction{1, kHitDrawNormal};
inline constexpr Fraction kHitPc = kReachPc * Fraction{1, kHitDrawPc};
// A jackpot leads to probability-change mode: a probability-change symbol, or
// an ordinary one promoted by the re-lottery.
inline constexpr Fraction kPcSymbolChance{kPcSymbols, kSymbols};
inline constexpr Fraction kJackpotToPc = kPcSymbolChance + kPcSymbolChance.complement() * Fraction{1, kRelotteryDraw};

static_assert(kReachNormal == Fraction{25, 168});
static_assert(kReachPc == Fraction{8, 21});
static_assert(kHitNormal == Fraction{25, 1512});
static_assert(kHitPc == Fraction{8, 63});
static_assert(kJackpotToPc == Fraction{34, 70});

// The odds printed on the machine's title ("大当たり確率 1/58.14 ＆ 1/7.41"):
// its rated figures, not the ones above.
inline constexpr double kPrintedNormalOdds = 58.14;
inline constexpr double kPrintedPcOdds = 7.41;

}  // namespace kd::rules
