#include "stats/luck_meter.h"

#include <algorithm>
#include <cmath>

namespace kd {

namespace {
constexpr double kTail = 1e-20;
constexpr double kNegligible = 1e-200;
// The exact law's rounding: below it an entry of pointsLawByMode is noise.
constexpr double kNoise = 1e-16;
}  // namespace

namespace {

// How far one game moves the points, from its worst to its best end: the
// rows keep this many zeros on either side of the law, so that a game reads
// every end's source without a bound to check.
std::size_t spread() {
    int low = 0, high = 0;
    for (const GameOutcome& o : gameOutcomes()) low = std::min(low, o.points), high = std::max(high, o.points);
    return static_cast<std::size_t>(high - low);
}

}  // namespace

LuckMeter::LuckMeter() {
    const std::size_t margin = spread();
    for (auto& v : p_) v.assign(2 * margin + 1, 0);
    p_[0][margin] = 1;  // no points, the first game in normal mode
    first_ = margin;
    size_ = 1;
}

// Drops the tails of the law in next_ at [from, to) (its entry `from` at
// lo_) that together hold less than kTail, and keeps the rest as the meter's
// law; next_ has `spread()` zeros on either side of [from, to).
void LuckMeter::keep(std::size_t from, std::size_t to) {
    auto at = [&](std::size_t k) { return next_[0][k] + next_[1][k]; };
    std::size_t first = from, last = to;
    for (double s = 0; first + 1 < last && (s += at(first)) < kTail; ++first) lostBelow_ += at(first);
    for (double s = 0; last - 1 > first && (s += at(last - 1)) < kTail; --last) {}
    for (int m = 0; m < kModes; ++m) {
        auto& v = next_[m];
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(from), v.begin() + static_cast<std::ptrdiff_t>(first), 0.0);
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(last), v.begin() + static_cast<std::ptrdiff_t>(to), 0.0);
        std::swap(p_[m], v);
    }
    lo_ += static_cast<std::int64_t>(first - from);
    first_ = first;
    size_ = last - first;
}

void LuckMeter::step() {
    int low = 0;
    for (const GameOutcome& o : gameOutcomes()) low = std::min(low, o.points);
    const std::size_t margin = spread(), size = size_ + margin;
    for (int m = 0; m < kModes; ++m) {
        auto& v = next_[m];
        if (v.size() < size + 2 * margin) v.resize(size + 2 * margin);
        std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(margin), 0.0);
        std::fill(v.begin() + static_cast<std::ptrdiff_t>(margin + size),
                  v.begin() + static_cast<std::ptrdiff_t>(2 * margin + size), 0.0);
        // Entry k of the new law gets each end into mode m of a game from
        // entry k - (points - low) of the old, the ends in their order;
        // the old law's zeros stand for what lies outside it.
        const double* from[3 * kModes];
        double chance[3 * kModes];
        std::size_t ends = 0;
        for (const GameOutcome& o : gameOutcomes())
            if (o.to == m) {
                from[ends] = p_[o.from].data() + first_ - static_cast<std::size_t>(o.points - low);
                chance[ends++] = o.chance;
            }
        double* to = v.data() + margin;
        // Chances far below any that counts go to zero: the lattice of
        // -11a + 370b leaves tiny ones beside large ones, and subnormal
        // numbers are slow.
        if (ends == 3) {
            const double *a = from[0], *b = from[1], *c = from[2];
            const double ca = chance[0], cb = chance[1], cc = chance[2];
            for (std::size_t k = 0; k < size; ++k) {
                const double x = ca * a[k] + cb * b[k] + cc * c[k];
                to[k] = x < kNegligible ? 0 : x;
            }
        } else {
            for (std::size_t k = 0; k < size; ++k) {
                double x = 0;
                for (std::size_t e = 0; e < ends; ++e) x += chance[e] * from[e][k];
                to[k] = x < kNegligible ? 0 : x;
            }
        }
    }
    lo_ += low;
    keep(margin, margin + size);
    ++games_;
}

void LuckMeter::jump(std::int64_t games) {
    std::array<Law, kModes> law = pointsLawByMode(games);
    const std::size_t margin = spread(), size = law[0].pmf.size();
    lostBelow_ = 0;
    lo_ = law[0].lo;
    for (int m = 0; m < kModes; ++m) {
        next_[m].assign(size + 2 * margin, 0);
        for (std::size_t k = 0; k < law[m].pmf.size(); ++k) {
            const double x = law[m].pmf[k];
            next_[m][margin + k] = x < kNoise ? 0 : x;
        }
    }
    keep(margin, margin + size);
    games_ = games;
}

void LuckMeter::advance(std::int64_t games) {
    if (games - games_ > kJumpGames) jump(games);
    while (games_ < games) step();
}

double LuckMeter::droughtAtMost(std::int64_t games, std::int64_t longest) {
    if (longest >= games) return 1;
    // The meter asks for l - 1 and l: one carried sweep for each parity.
    auto& d = drought_[static_cast<std::size_t>(longest & 1)];
    if (!d || d->longest() != longest || d->games() > games) d.emplace(longest);
    d->advanceTo(games);
    return d->chance();
}

Luck LuckMeter::at(std::int64_t games, std::int64_t points, std::int64_t longestDrought) {
    advance(games);
    Luck l;
    l.games = games_;
    long double below = lostBelow_;
    for (std::size_t k = 0; k < size_ && lo_ + static_cast<std::int64_t>(k) < points; ++k)
        below += p_[0][first_ + k] + p_[1][first_ + k];
    l.pointsBetterThan = std::clamp(static_cast<double>(below), 0.0, 1.0);
    if (const std::int64_t k = points - lo_; k >= 0 && k < static_cast<std::int64_t>(size_))
        l.pointsLevelWith = p_[0][first_ + static_cast<std::size_t>(k)] + p_[1][first_ + static_cast<std::size_t>(k)];
    l.droughtLongerThan = longestDrought <= 1 ? 0 : droughtAtMost(games_, longestDrought - 1);
    const double atMost = longestDrought >= games_ ? 1 : droughtAtMost(games_, longestDrought);
    l.droughtLevelWith = std::max(0.0, atMost - l.droughtLongerThan);
    return l;
}

namespace {

std::string share(const char* word, double chance, double level, std::int64_t games) {
    std::string s = word;
    s += ' ';
    s += std::to_string(static_cast<int>(std::floor(std::clamp(chance, 0.0, 1.0) * 100)));
    s += " %";
    const long levelPercent = std::lround(std::clamp(level, 0.0, 1.0) * 100);
    if (levelPercent >= 1) s += ", level with " + std::to_string(levelPercent) + " %";
    s += " of days of " + std::to_string(games) + (games == 1 ? " game" : " games");
    return s;
}

}  // namespace

LuckLines luckLines(const Luck& l) {
    return {"ポイント (points): " + share("better than", l.pointsBetterThan, l.pointsLevelWith, l.games),
            "最大ハマリ (longest drought): " + share("longer than", l.droughtLongerThan, l.droughtLevelWith, l.games)};
}

}  // namespace kd
