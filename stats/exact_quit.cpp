#include <algorithm>
#include <cmath>
#include <vector>

#include "stats/exact_detail.h"
#include "stats/exact_streak.h"

namespace kd {

namespace {

// Far tails of a side without a bound are dropped below this, a game.
constexpr double kQuitTail = 1e-20;
// The direct solve's band is kept whole; past this the day is played game by game.
constexpr double kQuitBandBytes = 1.5e9;

// A law on integers that grows to take whatever value it is given.
class GrowingLaw {
public:
    void add(std::int64_t value, double chance) {
        if (chance == 0) return;
        if (pmf_.empty()) {
            lo_ = value;
            pmf_.push_back(0);
        } else if (value < lo_) {
            pmf_.insert(pmf_.begin(), static_cast<std::size_t>(lo_ - value), 0.0);
            lo_ = value;
        } else if (value >= lo_ + static_cast<std::int64_t>(pmf_.size())) {
            pmf_.resize(static_cast<std::size_t>(value - lo_ + 1), 0.0);
        }
        pmf_[static_cast<std::size_t>(value - lo_)] += chance;
    }
    Law law(double lost) const {
        Law l;
        l.lo = lo_;
        l.pmf = pmf_;
        l.lost = lost;
        return l;
    }

private:
    std::int64_t lo_ = 0;
    std::vector<double> pmf_;
};

// The three ends of a game that land in one mode: where each comes from
// and with what chance.
struct Into {
    int from[3];
    std::size_t shift[3];  // the end's points minus the lowest end's
    double chance[3];
};

void gameInto(double* __restrict to, const double* __restrict a, const double* __restrict b,
              const double* __restrict c, double ca, double cb, double cc, std::size_t n) {
    for (std::size_t k = 0; k < n; ++k) to[k] = ca * a[k] + cb * b[k] + cc * c[k];
}

// The day as a chain on (points, mode of the next game), game by game: a
// game moves the chance of every point still in play by its three ends; what
// lands on a bound or past it is the day's end there. Per game the cost is
// the width of the points still in play.
std::optional<QuitDay> quitByGames(std::int64_t games, const QuitRule& rule, const std::atomic<bool>* stop) {
    int low = 0, high = 0;
    for (const GameOutcome& o : gameOutcomes()) low = std::min(low, o.points), high = std::max(high, o.points);
    const auto margin = static_cast<std::size_t>(high - low);
    Into into[kModes]{};
    {
        int ends[kModes] = {};
        for (const GameOutcome& o : gameOutcomes()) {
            Into& t = into[o.to];
            t.from[ends[o.to]] = o.from;
            t.shift[ends[o.to]] = static_cast<std::size_t>(o.points - low);
            t.chance[ends[o.to]++] = o.chance;
        }
    }
    // In play: values lo .. lo + len - 1, at p[m][margin + i], with `margin`
    // zeros on either side.
    std::vector<double> p[kModes], next[kModes];
    std::int64_t lo = 0;
    std::size_t len = 1;
    for (auto& v : p) v.assign(2 * margin + 1, 0);
    p[0][margin] = 1;
    QuitDay d;
    d.cap = games;
    d.rule = rule;
    GrowingLaw end;
    double lost = 0, inPlay = 1;
    long double expectedGames = 0;
    for (std::int64_t n = 0; n < games; ++n) {
        if ((n & 255) == 0 && exact_detail::stopped(stop)) return std::nullopt;
        if (inPlay < kQuitTail) {  // the day is over but for a chance that counts for nothing
            lost += inPlay;
            inPlay = 0;
            for (auto& v : p) std::fill(v.begin(), v.end(), 0.0);
            len = 0;
            break;
        }
        expectedGames += inPlay;
        const std::size_t wide = len + margin;
        for (int m = 0; m < kModes; ++m) {
            if (next[m].size() < wide + 2 * margin) next[m].resize(wide + 2 * margin);
            const Into& t = into[m];
            // New entry k (value lo + low + k) takes each end from old entry k - shift.
            auto src = [&](int e) { return p[t.from[e]].data() + margin - t.shift[e]; };
            gameInto(next[m].data(), src(0), src(1), src(2), t.chance[0], t.chance[1], t.chance[2], wide);
        }
        const std::int64_t newLo = lo + low;
        // What reaches a bound ends the day there.
        std::size_t first = 0, last = wide;
        if (rule.win) {
            const std::int64_t from = std::clamp<std::int64_t>(*rule.win - newLo, 0, static_cast<std::int64_t>(wide));
            for (auto k = static_cast<std::size_t>(from); k < wide; ++k) {
                const double x = next[0][k] + next[1][k];
                d.win += x;
                end.add(newLo + static_cast<std::int64_t>(k), x);
            }
            last = static_cast<std::size_t>(from);
        }
        if (rule.loss) {
            const std::int64_t to = std::clamp<std::int64_t>(-*rule.loss - newLo + 1, 0, static_cast<std::int64_t>(last));
            for (std::size_t k = 0; k < static_cast<std::size_t>(to); ++k) {
                const double x = next[0][k] + next[1][k];
                d.loss += x;
                end.add(newLo + static_cast<std::int64_t>(k), x);
            }
            first = static_cast<std::size_t>(to);
        }
        // A side without a bound keeps only what counts.
        if (!rule.loss)
            for (double s = 0; first < last && (s += next[0][first] + next[1][first]) < kQuitTail; ++first)
                lost += next[0][first] + next[1][first];
        if (!rule.win)
            for (double s = 0; last > first && (s += next[0][last - 1] + next[1][last - 1]) < kQuitTail; --last)
                lost += next[0][last - 1] + next[1][last - 1];
        len = last - first;
        lo = newLo + static_cast<std::int64_t>(first);
        // The chance still in play, in four running sums (a vector's lanes).
        double lanes[4] = {};
        for (int m = 0; m < kModes; ++m) {
            auto& v = p[m];
            if (v.size() < len + 2 * margin) v.resize(len + 2 * margin);
            std::fill(v.begin(), v.begin() + static_cast<std::ptrdiff_t>(margin), 0.0);
            std::copy(next[m].begin() + static_cast<std::ptrdiff_t>(first),
                      next[m].begin() + static_cast<std::ptrdiff_t>(last), v.begin() + static_cast<std::ptrdiff_t>(margin));
            std::fill(v.begin() + static_cast<std::ptrdiff_t>(margin + len), v.end(), 0.0);
            const double* x = v.data() + margin;
            std::size_t k = 0;
            for (; k + 4 <= len; k += 4)
                for (std::size_t l = 0; l < 4; ++l) lanes[l] += x[k + l];
            for (; k < len; ++k) lanes[0] += x[k];
        }
        inPlay = (lanes[0] + lanes[1]) + (lanes[2] + lanes[3]);
    }
    for (std::size_t k = 0; k < len; ++k) {
        const double x = p[0][margin + k] + p[1][margin + k];
        d.atCap += x;
        end.add(lo + static_cast<std::int64_t>(k), x);
    }
    d.games = static_cast<double>(expectedGames);
    d.pointsAtEnd = end.law(lost);
    d.points = d.pointsAtEnd.mean();
    return d;
}

// With both bounds the points in play are a finite chain that ends with
// certainty, and G = e_start (I - P)^-1, the expected visits to each
// (points, mode) before the end, gives everything at once: the chance of
// ending on each value (G times the chance of a step to it), the expected
// games (the sum of G). I - P is banded (a game moves the points down at most
// the cost, up at most the payout), an M-matrix, so its LU needs no pivots.
// The cap: for v_0 = 1, v_k = (I - P)^-1 v_(k-1) > 0 we have P v_k = v_k -
// v_(k-1) <= rho v_k with rho = 1 - min(v_(k-1) / v_k), so the chance of still
// playing after n games is at most rho^n v_k(start) / min v_k. Empty when the
// cap may count (the day is then played game by game) or the band would be
// too large.
std::optional<QuitDay> quitBySolve(std::int64_t games, const QuitRule& rule, double& capBound) {
    const std::int64_t X = *rule.win, Y = *rule.loss;
    const std::int64_t values = X + Y - 1;  // -Y + 1 .. X - 1
    int low = 0, high = 0;
    for (const GameOutcome& o : gameOutcomes()) low = std::min(low, o.points), high = std::max(high, o.points);
    const auto n = static_cast<std::size_t>(values * kModes);
    const auto kl = static_cast<std::size_t>(-low * kModes + 1), ku = static_cast<std::size_t>(high * kModes + 1);
    const std::size_t width = kl + ku + 1;
    if (static_cast<double>(n) * static_cast<double>(width) * sizeof(double) > kQuitBandBytes) return std::nullopt;
    auto index = [&](std::int64_t points, int mode) { return static_cast<std::size_t>((points + Y - 1) * kModes + mode); };
    // Row i keeps columns i - kl .. i + ku at band[i * width + (j - i + kl)].
    std::vector<double> band(n * width, 0.0);
    auto a = [&](std::size_t i, std::size_t j) -> double& { return band[i * width + (j + kl - i)]; };
    for (std::size_t i = 0; i < n; ++i) a(i, i) = 1;
    for (std::int64_t x = -Y + 1; x < X; ++x)
        for (const GameOutcome& o : gameOutcomes()) {
            const std::int64_t y = x + o.points;
            if (y >= X || y <= -Y) continue;
            a(index(x, o.from), index(y, o.to)) -= o.chance;
        }
    // LU in place, no pivots: L's unit diagonal is not kept.
    for (std::size_t k = 0; k < n; ++k) {
        const double pivot = a(k, k);
        const std::size_t last = std::min(n - 1, k + ku);
        for (std::size_t i = k + 1; i <= std::min(n - 1, k + kl); ++i) {
            double& l = a(i, k);
            if (l == 0) continue;
            l /= pivot;
            double* __restrict row = &a(i, k + 1);
            const double* __restrict top = &a(k, k + 1);
            const double f = l;
            for (std::size_t j = 0; j < last - k; ++j) row[j] -= f * top[j];
        }
    }
    auto solve = [&](std::vector<double>& b) {  // A x = b, in place
        for (std::size_t i = 0; i < n; ++i) {
            double s = b[i];
            for (std::size_t j = i > kl ? i - kl : 0; j < i; ++j) s -= a(i, j) * b[j];
            b[i] = s;
        }
        for (std::size_t i = n; i-- > 0;) {
            double s = b[i];
            for (std::size_t j = i + 1; j <= std::min(n - 1, i + ku); ++j) s -= a(i, j) * b[j];
            b[i] = s / a(i, i);
        }
    };
    // The cap's bound first: past it, nothing else is needed.
    std::vector<double> v(n, 1.0), before;
    double rho = 1;
    for (int k = 0; k < 4; ++k) {
        before = v;
        solve(v);
        double worst = 1;
        for (std::size_t i = 0; i < n; ++i) worst = std::min(worst, before[i] / v[i]);
        rho = 1 - worst;
    }
    const double low_v = *std::min_element(v.begin(), v.end());
    capBound = std::exp(static_cast<double>(games) * std::log(rho)) * v[index(0, 0)] / low_v;
    if (!(capBound < kQuitTail)) return std::nullopt;
    // G: A^T g = e_start, through U^T then L^T.
    std::vector<double> g(n, 0.0);
    g[index(0, 0)] = 1;
    for (std::size_t i = 0; i < n; ++i) {
        g[i] /= a(i, i);
        const double gi = g[i];
        if (gi != 0)
            for (std::size_t j = i + 1; j <= std::min(n - 1, i + ku); ++j) g[j] -= a(i, j) * gi;
    }
    for (std::size_t i = n; i-- > 0;) {
        const double gi = g[i];
        if (gi != 0)
            for (std::size_t j = i > kl ? i - kl : 0; j < i; ++j) g[j] -= a(i, j) * gi;
    }
    QuitDay d;
    d.cap = games;
    d.rule = rule;
    GrowingLaw end;
    long double expected = 0;
    for (std::int64_t x = -Y + 1; x < X; ++x)
        for (int m = 0; m < kModes; ++m) expected += std::max(0.0, g[index(x, m)]);
    // Only the values within a game of a bound can end the day.
    for (std::int64_t x = -Y + 1; x < X; ++x)
        for (const GameOutcome& o : gameOutcomes()) {
            const std::int64_t y = x + o.points;
            if (y < X && y > -Y) continue;
            const double c = std::max(0.0, g[index(x, o.from)]) * o.chance;
            (y >= X ? d.win : d.loss) += c;
            end.add(y, c);
        }
    d.games = static_cast<double>(expected);
    d.pointsAtEnd = end.law(capBound);
    d.solved = true;
    d.points = d.pointsAtEnd.mean();
    return d;
}

}  // namespace

std::optional<QuitDay> quitDay(std::int64_t games, const QuitRule& rule, const std::atomic<bool>* stop) {
    if (rule.win && rule.loss) {
        double capBound = 1;
        if (auto d = quitBySolve(games, rule, capBound)) return d;
    }
    return quitByGames(games, rule, stop);
}

}  // namespace kd
