#include "stats/luck_meter.h"

#include <algorithm>

namespace kd {

namespace {
constexpr double kTail = 1e-20;
constexpr double kNegligible = 1e-200;
// The exact law's rounding: below it an entry of pointsLawByMode is noise.
constexpr double kNoise = 1e-16;
}  // namespace

LuckMeter::LuckMeter() {
    p_[0] = {1};  // no points, the first game in normal mode
    p_[1] = {0};
}

// Drops the tails of the law in next_ (indexed from lo_) that together hold
// less than kTail, and keeps the rest as the meter's law.
void LuckMeter::keep() {
    const std::size_t size = next_[0].size();
    auto at = [&](std::size_t k) { return next_[0][k] + next_[1][k]; };
    std::size_t first = 0, last = size;
    for (double s = 0; first + 1 < last && (s += at(first)) < kTail; ++first) lostBelow_ += at(first);
    for (double s = 0; last - 1 > first && (s += at(last - 1)) < kTail; --last) {}
    for (int m = 0; m < kModes; ++m) std::swap(p_[m], next_[m]);
    first_ = first;
    size_ = last - first;
    lo_ += static_cast<std::int64_t>(first);
}

void LuckMeter::step() {
    int low = 0, high = 0;
    for (const GameOutcome& o : gameOutcomes()) low = std::min(low, o.points), high = std::max(high, o.points);
    const std::size_t size = size_ + static_cast<std::size_t>(high - low);
    for (auto& v : next_) v.assign(size, 0);
    for (const GameOutcome& o : gameOutcomes()) {
        const double* from = p_[o.from].data() + first_;
        double* to = next_[o.to].data() + (o.points - low);
        const double chance = o.chance;
        for (std::size_t k = 0; k < size_; ++k) to[k] += chance * from[k];
    }
    // Chances far below any that counts go to zero: the lattice of -11a + 370b
    // leaves tiny ones beside large ones, and subnormal numbers are slow.
    for (auto& v : next_)
        for (double& x : v) x = x < kNegligible ? 0 : x;
    lo_ += low;
    keep();
    ++games_;
}

void LuckMeter::jump(std::int64_t games) {
    std::array<Law, kModes> law = pointsLawByMode(games);
    lostBelow_ = 0;
    lo_ = law[0].lo;
    for (int m = 0; m < kModes; ++m) {
        for (double& x : law[m].pmf) x = x < kNoise ? 0 : x;
        next_[m] = std::move(law[m].pmf);
    }
    keep();
    games_ = games;
}

void LuckMeter::advance(std::int64_t games) {
    if (games - games_ > kJumpGames) jump(games);
    while (games_ < games) step();
}

double LuckMeter::droughtAtMost(std::int64_t games, std::int64_t longest) {
    if (longest >= games) return 1;
    if (!drought_ || drought_->longest() != longest || drought_->games() > games) drought_.emplace(longest);
    drought_->advanceTo(games);
    return drought_->chance();
}

Luck LuckMeter::at(std::int64_t games, std::int64_t points, std::int64_t longestDrought) {
    advance(games);
    Luck l;
    l.games = games_;
    long double below = lostBelow_;
    for (std::size_t k = 0; k < size_ && lo_ + static_cast<std::int64_t>(k) < points; ++k)
        below += p_[0][first_ + k] + p_[1][first_ + k];
    l.pointsBetterThan = std::clamp(static_cast<double>(below), 0.0, 1.0);
    l.droughtLongerThan = longestDrought <= 1 ? 0 : droughtAtMost(games_, longestDrought - 1);
    return l;
}

}  // namespace kd
