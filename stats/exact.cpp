#include "stats/exact.h"

#include <algorithm>
#include <cmath>
#include <complex>
#include <limits>
#include <numbers>

#include "machine/rules.h"

namespace kd {

using namespace rules;

const GameOutcomes& gameOutcomes() {
    static const GameOutcomes table = [] {
        const Fraction hit[kModes] = {kHitNormal, kHitPc};
        const int cost[kModes] = {kGameCost, 0};
        GameOutcomes t{};
        for (int m = 0; m < kModes; ++m) {
            t[3 * m + 0] = {m, m, hit[m].complement().value(), -cost[m], false, false};
            t[3 * m + 1] = {m, 1, (hit[m] * kJackpotToPc).value(), kJackpotPoints - cost[m], true, true};
            t[3 * m + 2] = {m, 0, (hit[m] * kJackpotToPc.complement()).value(), kJackpotPoints - cost[m], true, false};
        }
        return t;
    }();
    return table;
}

// ---- laws ----

double Law::cdf(std::int64_t x) const {
    long double s = 0;
    for (std::size_t k = 0; k < pmf.size() && lo + static_cast<std::int64_t>(k) <= x; ++k) s += pmf[k];
    return static_cast<double>(s);
}

std::int64_t Law::quantile(double q) const {
    long double s = 0;
    for (std::size_t k = 0; k < pmf.size(); ++k) {
        s += pmf[k];
        if (s >= q) return lo + static_cast<std::int64_t>(k);
    }
    return hi();
}

double Law::mean() const {
    long double m = 0;
    for (std::size_t k = 0; k < pmf.size(); ++k) m += pmf[k] * static_cast<long double>(k);
    return static_cast<double>(lo + m);
}

double Law::sd() const {
    long double m = 0, v = 0;
    for (std::size_t k = 0; k < pmf.size(); ++k) m += pmf[k] * static_cast<long double>(k);
    for (std::size_t k = 0; k < pmf.size(); ++k) v += pmf[k] * (k - m) * (k - m);
    return static_cast<double>(std::sqrt(v));
}

LawFigures figuresOf(const Law& law) {
    LawFigures f;
    f.mean = law.mean();
    f.sd = law.sd();
    for (std::size_t k = 0; k < kQuantiles.size(); ++k) f.q[k] = law.quantile(kQuantiles[k]);
    return f;
}

namespace {

bool stopped(const std::atomic<bool>* stop) { return stop && stop->load(std::memory_order_relaxed); }

// ---- moments by matrix powers ----

using Mat = std::array<std::array<double, kModes>, kModes>;

Mat mul(const Mat& a, const Mat& b) {
    Mat c{};
    for (int i = 0; i < kModes; ++i)
        for (int j = 0; j < kModes; ++j)
            for (int k = 0; k < kModes; ++k) c[i][j] += a[i][k] * b[k][j];
    return c;
}
Mat add(const Mat& a, const Mat& b, double kb = 1) {
    Mat c{};
    for (int i = 0; i < kModes; ++i)
        for (int j = 0; j < kModes; ++j) c[i][j] = a[i][j] + kb * b[i][j];
    return c;
}

// A block of games: P(end mode | start mode), and the first and second moment
// of the block's sum on each (start, end) pair.
struct Block {
    Mat p{}, m1{}, m2{};
};
Block then(const Block& b, const Block& c) {
    return {mul(b.p, c.p), add(mul(b.m1, c.p), mul(b.p, c.m1)),
            add(add(mul(b.m2, c.p), mul(b.p, c.m2)), mul(b.m1, c.m1), 2)};
}

// The long-run share of probability-change games.
double pcShare() {
    double in = 0, out = 0;
    for (const GameOutcome& o : gameOutcomes()) {
        if (o.from == 0 && o.to == 1) in += o.chance;
        if (o.from == 1 && o.to == 0) out += o.chance;
    }
    return in / (in + out);
}

}  // namespace

Exact exactMomentsOf(std::int64_t games, const std::array<double, 3 * kModes>& value) {
    const double share[kModes] = {1 - pcShare(), pcShare()};
    double perGame = 0;
    for (std::size_t k = 0; k < value.size(); ++k)
        perGame += share[gameOutcomes()[k].from] * gameOutcomes()[k].chance * value[k];
    Block one;
    for (std::size_t k = 0; k < value.size(); ++k) {
        const GameOutcome& o = gameOutcomes()[k];
        const double d = value[k] - perGame;  // deviation from the long-run mean
        one.p[o.from][o.to] += o.chance;
        one.m1[o.from][o.to] += o.chance * d;
        one.m2[o.from][o.to] += o.chance * d * d;
    }
    Block all;
    for (int i = 0; i < kModes; ++i) all.p[i][i] = 1;
    for (std::int64_t n = games; n > 0; n >>= 1, one = then(one, one))
        if (n & 1) all = then(all, one);
    double bias = 0, square = 0;
    for (int j = 0; j < kModes; ++j) bias += all.m1[0][j], square += all.m2[0][j];
    return {perGame * static_cast<double>(games) + bias, std::sqrt(std::max(0.0, square - bias * bias))};
}

namespace {

// ---- sums by the characteristic function ----

using Cx = std::complex<double>;
using CMat = std::array<std::array<Cx, kModes>, kModes>;

CMat cmul(const CMat& a, const CMat& b) {
    CMat c{};
    for (int i = 0; i < kModes; ++i)
        for (int j = 0; j < kModes; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
    return c;
}

// In-place radix-2 FFT of a power-of-two length; sign -1 or +1 in the exponent.
void fft(std::vector<Cx>& a, int sign) {
    const std::size_t n = a.size();
    for (std::size_t i = 1, j = 0; i < n; ++i) {
        std::size_t bit = n >> 1;
        for (; j & bit; bit >>= 1) j ^= bit;
        j ^= bit;
        if (i < j) std::swap(a[i], a[j]);
    }
    std::vector<Cx> w(n / 2);
    for (std::size_t k = 0; k < n / 2; ++k)
        w[k] = std::polar(1.0, sign * 2 * std::numbers::pi * static_cast<double>(k) / static_cast<double>(n));
    for (std::size_t len = 2; len <= n; len <<= 1) {
        const std::size_t step = n / len;
        for (std::size_t i = 0; i < n; i += len)
            for (std::size_t k = 0; k < len / 2; ++k) {
                const Cx u = a[i + k], v = a[i + k + len / 2] * w[k * step];
                a[i + k] = u + v;
                a[i + k + len / 2] = u - v;
            }
    }
}

// log E[exp(lambda · sum)] over `games` games from normal mode, scaled as it
// goes so that nothing overflows.
double logMgf(std::int64_t games, const std::array<int, 3 * kModes>& value, double lambda) {
    using L = long double;
    using LM = std::array<std::array<L, kModes>, kModes>;
    LM one{};
    for (std::size_t k = 0; k < value.size(); ++k) {
        const GameOutcome& o = gameOutcomes()[k];
        one[o.from][o.to] += o.chance * std::exp(static_cast<L>(lambda) * value[k]);
    }
    auto lmul = [](const LM& a, const LM& b) {
        LM c{};
        for (int i = 0; i < kModes; ++i)
            for (int j = 0; j < kModes; ++j) c[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j];
        return c;
    };
    auto rescale = [](LM& a, L& logScale) {
        L big = 0;
        for (auto& r : a)
            for (L x : r) big = std::max(big, x);
        if (big <= 0) return;
        for (auto& r : a)
            for (L& x : r) x /= big;
        logScale += std::log(big);
    };
    LM all{{{1, 0}, {0, 1}}};
    L logAll = 0, logOne = 0;
    rescale(one, logOne);
    for (std::int64_t n = games; n > 0; n >>= 1) {
        if (n & 1) {
            all = lmul(all, one);
            logAll += logOne;
            rescale(all, logAll);
        }
        one = lmul(one, one);
        logOne *= 2;
        rescale(one, logOne);
    }
    return static_cast<double>(logAll + std::log(all[0][0] + all[0][1]));
}

// The values outside [lo, hi] carry less than `tail` each side, by Chernoff's
// bound over a grid of exponents.
std::pair<std::int64_t, std::int64_t> window(std::int64_t games, const std::array<int, 3 * kModes>& value,
                                             double tail) {
    const int vmin = *std::min_element(value.begin(), value.end());
    const int vmax = *std::max_element(value.begin(), value.end());
    std::int64_t lo = games * vmin, hi = games * vmax;
    double bestHi = static_cast<double>(hi), bestLo = static_cast<double>(lo);
    for (int e = -72; e <= 0; ++e) {
        const double lambda = std::pow(10.0, e / 8.0) * 0.5;
        bestHi = std::min(bestHi, (logMgf(games, value, lambda) - std::log(tail)) / lambda);
        bestLo = std::max(bestLo, (logMgf(games, value, -lambda) - std::log(tail)) / -lambda);
    }
    return {std::max(lo, static_cast<std::int64_t>(std::floor(bestLo))),
            std::min(hi, static_cast<std::int64_t>(std::ceil(bestHi)))};
}

// The law of a sum over the games of an integer `value(outcome)`: its
// characteristic function at every root of unity of the window's size is a
// power of the chain's 2x2 matrix, and one inverse FFT gives the law. The
// chance left outside the window folds back in at most `tail` each side.
// With `byMode`, one law for each mode of the game after the last (P(sum = x,
// next mode = m)), one FFT each; else the law of the sum alone.
std::optional<std::vector<Law>> sumLaws(std::int64_t games, const std::array<int, 3 * kModes>& value, bool byMode,
                                        const std::atomic<bool>* stop) {
    constexpr double kTail = 1e-18;
    const auto [lo, hi] = window(games, value, kTail);
    std::size_t size = 1;
    while (static_cast<std::int64_t>(size) < hi - lo + 1) size <<= 1;
    const auto K = static_cast<std::int64_t>(size);
    std::vector<std::vector<Cx>> phi(byMode ? kModes : 1, std::vector<Cx>(size));
    const std::int64_t shift = ((-lo) % K + K) % K;
    for (std::int64_t k = 0; k <= K / 2; ++k) {
        if ((k & 1023) == 0 && stopped(stop)) return std::nullopt;
        auto root = [&](std::int64_t power) {
            const std::int64_t r = ((k * (power % K)) % K + K) % K;
            return std::polar(1.0, 2 * std::numbers::pi * static_cast<double>(r) / static_cast<double>(K));
        };
        CMat one{};
        for (std::size_t o = 0; o < value.size(); ++o) {
            const GameOutcome& g = gameOutcomes()[o];
            one[g.from][g.to] += g.chance * root(value[o]);
        }
        CMat all{{{1, 0}, {0, 1}}};
        for (std::int64_t n = games; n > 0; n >>= 1, one = cmul(one, one))
            if (n & 1) all = cmul(all, one);
        const Cx turn = root(shift);
        const auto at = static_cast<std::size_t>(k), mirror = static_cast<std::size_t>(K - k);
        if (byMode)
            for (int m = 0; m < kModes; ++m) phi[m][at] = all[0][m] * turn;
        else
            phi[0][at] = (all[0][0] + all[0][1]) * turn;
        for (auto& f : phi)
            if (k > 0 && k < K - k) f[mirror] = std::conj(f[at]);
    }
    std::vector<Law> laws;
    for (auto& f : phi) {
        fft(f, -1);
        Law law;
        law.lo = lo;
        law.pmf.resize(static_cast<std::size_t>(hi - lo + 1));
        for (std::size_t j = 0; j < law.pmf.size(); ++j) law.pmf[j] = std::max(0.0, f[j].real() / static_cast<double>(K));
        // Rounding leaves about 1e-16 on every entry.
        law.lost = 2 * kTail + 1e-15;
        laws.push_back(std::move(law));
    }
    return laws;
}

std::optional<Law> sumLaw(std::int64_t games, const std::array<int, 3 * kModes>& value,
                          const std::atomic<bool>* stop) {
    auto laws = sumLaws(games, value, false, stop);
    if (!laws) return std::nullopt;
    return std::move(laws->front());
}

std::array<int, 3 * kModes> pointsOfOutcomes() {
    std::array<int, 3 * kModes> points{};
    for (std::size_t k = 0; k < points.size(); ++k) points[k] = gameOutcomes()[k].points;
    return points;
}

}  // namespace

// ---- the longest drought ----

template <int Lanes>
DroughtAtMost<Lanes>::DroughtAtMost(std::int64_t longest) : longest_(longest) {
    for (const GameOutcome& o : gameOutcomes()) (o.jackpot ? hitTo_[o.from][o.to] : miss_[o.from]) += o.chance;
    for (int m = 0; m < kModes; ++m)
        for (std::size_t b = 0; b < Lanes; ++b) {
            missRun_[m][b] = std::pow(miss_[m], static_cast<double>(longest + static_cast<std::int64_t>(b)));
            staying_[m][b] = 1;  // miss^n while n <= l
            sliding_[m][b] = 0;
            f_[m][b] = 1;  // no games, no spell
        }
    std::size_t rows = 1;
    while (rows < static_cast<std::size_t>(longest) + Lanes + 2) rows <<= 1;
    mask_ = rows - 1;
    history_.assign(rows * kModes * Lanes, 0);
    for (int m = 0; m < kModes; ++m)
        for (std::size_t b = 0; b < Lanes; ++b) {
            double s = 0;
            for (int j = 0; j < kModes; ++j) s += hitTo_[m][j] * f_[j][b];
            after_[m][b] = s;
            history_[(b & mask_) * kModes * Lanes + static_cast<std::size_t>(m) * Lanes + b] = s;
        }
}

namespace {

// Games from + 1 ... to of DroughtAtMost<Lanes>, on its state.
template <int Lanes>
struct SpellSweep {
    using Row = std::array<double, Lanes>;
    const double* miss;
    const double (*hitTo)[kModes];
    std::int64_t longest;
    Row *f, *after, *sliding, *staying;
    const Row* run;
    double* history;
    std::size_t mask;
};

// Each lane rounds as a row on its own would, whatever the vector unit: no
// multiply-add is fused (the sums slide over 10^5 games and more).
#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC push_options
#pragma GCC optimize("fp-contract=off")
#endif

template <int Lanes>
[[gnu::always_inline]] inline void sweepSpells(const SpellSweep<Lanes>& w, std::int64_t from, std::int64_t to) {
    using Row = std::array<double, Lanes>;
    // The lanes work on copies, which nothing else can alias.
    Row f[kModes], after[kModes], sliding[kModes], staying[kModes], run[kModes];
    for (int m = 0; m < kModes; ++m)
        f[m] = w.f[m], after[m] = w.after[m], sliding[m] = w.sliding[m], staying[m] = w.staying[m], run[m] = w.run[m];
    constexpr std::size_t kRow = kModes * Lanes;
    for (std::int64_t n = from + 1; n <= to; ++n) {
        const double* lagged = w.history + (static_cast<std::size_t>(n - 1 - w.longest) & w.mask) * kRow;
        // Lane b, l = longest + b: a spell as long as l may have ended before
        // this game (n - 1 >= l); else every game so far may have missed.
        // The first holds for no lane, then for more and more, then for all.
        const std::int64_t ended = std::clamp<std::int64_t>(n - w.longest, 0, Lanes);
        for (int m = 0; m < kModes; ++m) {
            const double miss = w.miss[m];
            if (ended == 0) {
                for (std::size_t b = 0; b < Lanes; ++b) {
                    sliding[m][b] = after[m][b] + miss * sliding[m][b];
                    staying[m][b] *= miss;
                    f[m][b] = std::max(0.0, sliding[m][b] + staying[m][b]);
                }
            } else if (ended == Lanes) {
                for (std::size_t b = 0; b < Lanes; ++b) {
                    sliding[m][b] = after[m][b] + miss * sliding[m][b] - run[m][b] * lagged[m * Lanes + b];
                    f[m][b] = std::max(0.0, sliding[m][b]);
                }
            } else {
                for (std::size_t b = 0; b < Lanes; ++b) {
                    double s = after[m][b] + miss * sliding[m][b];
                    if (static_cast<std::int64_t>(b) < ended)
                        s -= run[m][b] * lagged[m * Lanes + b];
                    else
                        staying[m][b] *= miss;
                    sliding[m][b] = s;
                    f[m][b] = std::max(0.0, static_cast<std::int64_t>(b) < ended ? s : s + staying[m][b]);
                }
            }
        }
        for (int m = 0; m < kModes; ++m)
            for (std::size_t b = 0; b < Lanes; ++b) {
                double s = 0;
                for (int j = 0; j < kModes; ++j) s += w.hitTo[m][j] * f[j][b];
                after[m][b] = s;
            }
        for (std::size_t b = 0; b < Lanes; ++b) {
            double* row = w.history + ((static_cast<std::size_t>(n) + b) & w.mask) * kRow;
            for (int m = 0; m < kModes; ++m) row[m * Lanes + b] = after[m][b];
        }
    }
    for (int m = 0; m < kModes; ++m)
        w.f[m] = f[m], w.after[m] = after[m], w.sliding[m] = sliding[m], w.staying[m] = staying[m];
}

// The drought's rows, sixteen at a time: built for wide vector units too
// where the processor has them (their 16 lanes of state then stay in
// registers).
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void sweepSpells16(const SpellSweep<16>& w, std::int64_t from, std::int64_t to) {
    sweepSpells<16>(w, from, to);
}

#if defined(__GNUC__) && !defined(__clang__)
#pragma GCC pop_options
#endif

}  // namespace

template <int Lanes>
void DroughtAtMost<Lanes>::advanceTo(std::int64_t games) {
    const SpellSweep<Lanes> w{miss_, hitTo_, longest_, f_, after_, sliding_, staying_, missRun_, history_.data(), mask_};
    if constexpr (Lanes == 16)
        sweepSpells16(w, games_, games);
    else
        sweepSpells<Lanes>(w, games_, games);
    games_ = std::max(games_, games);
}

template class DroughtAtMost<1>;
template class DroughtAtMost<16>;

namespace {

double noSpellLonger(std::int64_t games, std::int64_t longest) {
    DroughtAtMost<1> d(longest);
    d.advanceTo(games);
    return d.chance();
}

std::optional<Law> droughtLaw(std::int64_t games, const std::atomic<bool>* stop) {
    Law law;
    law.lo = std::min<std::int64_t>(games, 1);
    if (games == 0) {
        law.pmf = {1};
        return law;
    }
    double worstMiss = 0;
    for (const GameOutcome& o : gameOutcomes())
        if (!o.jackpot) worstMiss = std::max(worstMiss, o.chance);
    // A spell longer than l starts at one of the games: P(L > l) <= games · miss^l.
    constexpr double kTail = 1e-14;
    const auto top = std::min<std::int64_t>(
        games, static_cast<std::int64_t>(std::ceil(std::log(kTail / static_cast<double>(games)) / std::log(worstMiss))));
    // The lowest drought worth a row: below it the CDF is under kTail.
    std::int64_t from = 1, to = top;
    while (from < to) {
        const std::int64_t mid = (from + to) / 2;
        if (stopped(stop)) return std::nullopt;
        if (noSpellLonger(games, mid) < kTail)
            from = mid + 1;
        else
            to = mid;
    }
    law.lo = from;
    // Rows go on until the chance above is under kTail: the union bound's
    // top is far more than that, and a row costs O(games), so sixteen go
    // in one pass.
    double below = 0;
    for (std::int64_t l = from; l <= top && 1 - below > kTail;) {
        if (stopped(stop)) return std::nullopt;
        DroughtAtMost<16> rows(l);
        rows.advanceTo(games);
        for (int b = 0; b < 16 && l <= top && 1 - below > kTail; ++b, ++l) {
            const double atMost = l == games ? 1 : rows.chance(b);
            law.pmf.push_back(std::max(0.0, atMost - below));
            below = std::max(below, atMost);
        }
    }
    // Both tails and the rounding of the O(games) sums behind each row: two
    // orders of the same sums differ by about one unit in the last place a
    // game (1.1e-11 apart at 100,000 games), so the bound grows with the day.
    law.lost = 2 * kTail + static_cast<double>(games) * 4 * std::numeric_limits<double>::epsilon();
    return law;
}

// ---- the deepest fall ----

// A bound on the chance that the points ever fall `depth` below where they
// stand, within `games` games, whatever the mode: h(mode)·e^(-λ·points)·ρ^(-n)
// is a martingale for the Perron root ρ and vector h of the chain's matrix at
// e^(-λ), and a fall is measured after a game's cost, before its payout.
double fallBound(std::int64_t games, double depth) {
    int worstCost = 0;
    for (const GameOutcome& o : gameOutcomes()) worstCost = std::max(worstCost, o.jackpot ? 0 : -o.points);
    double best = 0;
    for (int e = -80; e <= 0; ++e) {
        const double lambda = std::pow(10.0, e / 8.0);
        double a[kModes][kModes] = {};
        for (const GameOutcome& o : gameOutcomes()) a[o.from][o.to] += o.chance * std::exp(-lambda * o.points);
        const double half = (a[0][0] + a[1][1]) / 2, gap = (a[0][0] - a[1][1]) / 2;
        const double rho = half + std::sqrt(gap * gap + a[0][1] * a[1][0]);
        const double h0 = a[0][1], h1 = rho - a[0][0];
        const double spread = std::max(h0, h1) / std::min(h0, h1);
        const double logBound = std::log(spread) + static_cast<double>(games) * std::max(0.0, std::log(rho)) -
                                lambda * (depth - worstCost);
        best = std::min(best, logBound);
    }
    return std::exp(best);
}

// The smallest depth that `games` games reach with a chance of at most
// `chance` by fallBound, or every cost of the day if none; `bound` gets the
// bound at that depth.
std::int64_t fallCap(std::int64_t games, int worstCost, double chance, double& bound) {
    std::int64_t lo = 0, hi = games * worstCost;
    while (lo < hi) {
        const std::int64_t mid = (lo + hi) / 2;
        if (fallBound(games, static_cast<double>(mid)) <= chance)
            hi = mid;
        else
            lo = mid + 1;
    }
    bound = lo < games * worstCost ? fallBound(games, static_cast<double>(lo)) : 0;
    return lo;
}

// ---- the fall's backward sweep ----
//
// u_n(m, y): the chance that within n games, the next played in mode m, the
// points fall at least y (y > 0) below where they stand. A game in mode m
// costs c_m, which gets there if y <= c_m; else it misses (chance q_m) and
// the fall still to go is y - c_m, or it pays a jackpot (chance h_m) and
// leaves y - c_m + G to go, in the mode a jackpot decides (the same way in
// either mode). With J_n(x) = sum_m P(jackpot leads to m) u_n(m, x), one
// level is, for k = y - c_m,
//     u_{n+1}(m, k + c_m) = q_m u_n(m, k) + h_m J_n(k + G),
// so a single pass over k serves both modes, and one J feeds both. The sweep
// keeps u_n(m, .) / h_m, which takes h_m out of the pass: four loads, two
// stores and four multiply-adds a k for both modes.
struct Sweep {
    int cost[kModes] = {}, gain = 0;
    double miss[kModes] = {}, hit[kModes] = {}, toMode[kModes] = {};
};

Sweep sweepOf() {
    Sweep s;
    for (const GameOutcome& o : gameOutcomes()) {
        if (!o.jackpot) {
            s.miss[o.from] = o.chance;
            s.cost[o.from] = -o.points;
        } else {
            s.hit[o.from] += o.chance;
            s.gain = o.points + s.cost[o.from];
        }
    }
    for (const GameOutcome& o : gameOutcomes())
        if (o.jackpot && o.from == 0) s.toMode[o.to] = o.chance / s.hit[0];
    return s;
}

// One level over n consecutive k: pOut/qOut at k + c_m, pIn/qIn at k,
// pUp/qUp at k + G. Built for wide vector units too where the processor has
// them.
#if defined(__x86_64__) && defined(__GNUC__) && !defined(__clang__)
__attribute__((target_clones("arch=x86-64-v4", "avx2", "default")))
#endif
void level(double* __restrict pOut, double* __restrict qOut, const double* __restrict pIn,
           const double* __restrict qIn, const double* __restrict pUp, const double* __restrict qUp, std::size_t n,
           double missP, double missQ, double jP, double jQ) {
    for (std::size_t k = 0; k < n; ++k) {
        const double j = jP * pUp[k] + jQ * qUp[k];
        pOut[k] = missP * pIn[k] + j;
        qOut[k] = missQ * qIn[k] + j;
    }
}

// Doubles on a 64-byte boundary, so that a row's entry y sits where y does
// in a vector of 8 and the sweep's loads and stores split no cache line.
class Doubles {
public:
    void assign(std::size_t n) {
        store_.assign(n + 8, 0);
        const auto address = reinterpret_cast<std::uintptr_t>(store_.data());
        data_ = store_.data() + (64 - address % 64) % 64 / sizeof(double);
    }
    double* data() const { return data_; }

private:
    std::vector<double> store_;
    double* data_ = nullptr;
};

// Levels n + 1 ... n + count from level n, count <= kLevels, in tiles of kTile
// k: level i's tile t covers k in [tT - iS, (t+1)T - iS), so all it reads of
// level i - 1 (k and k + G, G <= S) is there already. Only the first and the
// last level are whole rows; each level between keeps the window of one tile
// in the cache: its entries from S below the tile to c_0 past it. So the
// rows are read and written once per count levels, not once a level, and
// every entry is still worked out once.
constexpr int kLevels = 10;
constexpr std::int64_t kTile = 4096;
constexpr std::int64_t kSkew = 376;  // >= G, and a whole number of vectors of 8
static_assert(kSkew >= kJackpotPoints && kSkew % 8 == 0 && kTile % 8 == 0 && kTile >= kSkew + kGameCost);

struct Window {
    Doubles row[kModes];
};

void levels(const Sweep& s, double* const (&in)[kModes], double* const (&out)[kModes], Window (&windows)[kLevels - 1],
            int count, std::int64_t top) {
    const int c0 = s.cost[0], c1 = s.cost[1], G = s.gain;
    const double jP = s.toMode[0] * s.hit[0], jQ = s.toMode[1] * s.hit[1];
    const std::int64_t tiles = (top + kSkew * count) / kTile + 1;
    for (std::int64_t t = 0; t < tiles; ++t)
        for (int i = 1; i <= count; ++i) {
            const std::int64_t lo = t * kTile - kSkew * i, hi = lo + kTile;
            // Where level i - 1 and level i keep position 0.
            double* from[kModes];
            double* to[kModes];
            for (int m = 0; m < kModes; ++m) {
                from[m] = i == 1 ? in[m] : windows[i - 2].row[m].data() - lo;
                to[m] = i == count ? out[m] : windows[i - 1].row[m].data() - (lo - kSkew);
            }
            if (i < count && t > 0)  // the window moves up a tile: its top part is the next one's bottom
                for (int m = 0; m < kModes; ++m)
                    std::copy_n(windows[i - 1].row[m].data() + kTile, kSkew + c0, windows[i - 1].row[m].data());
            const std::int64_t first = std::max<std::int64_t>(lo, 1), end = std::min(hi, top + 1);
            if (first >= hi) continue;
            // Within n + i games a fall of at most c_0 is certain.
            if (first == 1)
                for (int y = 1; y <= c0; ++y) to[0][y] = 1 / s.hit[0];
            if (first < end)
                level(to[0] + first + c0, to[1] + first + c1, from[0] + first, from[1] + first, from[0] + first + G,
                      from[1] + first + G, static_cast<std::size_t>(end - first), s.miss[0], s.miss[1], jP, jQ);
            // Past the top the rows are 0 as far as the next level reads them;
            // a window's slots held other entries.
            if (i < count) {
                const std::int64_t zero = std::max(first, top + 1), past = std::min(hi, top + G + 1);
                if (zero < past) {
                    std::fill(to[0] + zero + c0, to[0] + past + c0, 0.0);
                    std::fill(to[1] + zero + c1, to[1] + past + c1, 0.0);
                }
            }
        }
}

// The law of the deepest fall. Depths past a cap, where fallBound says the
// chance is below 1e-10, are left out, and each level n has a cap of its own
// (fewer games left reach less deep; a run of levels takes the cap of its
// last). Leaving out u_n(m, y) <= 1e-10 costs every later entry at most that
// much: what the sweep works out is the chance of a fall along paths that
// never pass an entry left out, and a path that does falls after it with a
// chance of at most 1e-10, so the errors never add up across levels.
std::optional<Law> fallLaw(std::int64_t games, const std::atomic<bool>* stop) {
    constexpr double kCapChance = 1e-10;
    const Sweep s = sweepOf();
    const int worstCost = std::max(s.cost[0], s.cost[1]);
    double lost = 0;
    // The caps on a grid of games left: a level takes the one of the grid
    // point at or above it (a cap grows with the games left).
    const std::int64_t grid = std::max<std::int64_t>(1024, (games + 31) / 32);
    std::vector<std::int64_t> caps;
    for (std::int64_t j = 0; j * grid < games + grid; ++j) {
        double bound = 0;
        caps.push_back(fallCap(std::min(games, j * grid), worstCost, kCapChance, bound));
        lost = std::max(lost, bound);
    }
    const std::int64_t cap = caps.back();
    auto reach = [&](std::int64_t n) {  // within n games the points cannot fall more than n costs
        return std::min(n * worstCost, caps[static_cast<std::size_t>((n + grid - 1) / grid)]);
    };
    // Room past the top for what a level reads (k + G) and writes (k + c).
    const auto width = static_cast<std::size_t>(reach(games) + s.gain + worstCost + 1);
    Doubles a[kModes], b[kModes];
    for (int m = 0; m < kModes; ++m) a[m].assign(width), b[m].assign(width);
    Window windows[kLevels - 1];
    for (Window& w : windows)
        for (Doubles& d : w.row) d.assign(static_cast<std::size_t>(kSkew + kTile + worstCost));
    double* u[kModes] = {a[0].data(), a[1].data()};
    double* next[kModes] = {b[0].data(), b[1].data()};
    for (std::int64_t n = 0; n < games;) {
        if (stopped(stop)) return std::nullopt;
        const int count = static_cast<int>(std::min<std::int64_t>(kLevels, games - n));
        levels(s, u, next, windows, count, reach(n + count));
        std::swap(u, next);
        n += count;
    }
    Law law;
    law.lo = 0;
    law.pmf.resize(static_cast<std::size_t>(cap + 1));
    // P(D >= 0) = 1; P(D = y) = u(y) - u(y + 1), past the cap 0.
    const double h = s.hit[0];
    for (std::size_t y = 0; y <= static_cast<std::size_t>(cap); ++y) {
        const double atLeast = y == 0 ? 1 : h * u[0][y];
        const double more = y + 1 <= static_cast<std::size_t>(cap) ? h * u[0][y + 1] : 0;
        law.pmf[y] = std::max(0.0, atLeast - more);
    }
    law.lost = lost;
    return law;
}

}  // namespace

std::array<Law, kModes> pointsLawByMode(std::int64_t games) {
    std::vector<Law> laws = *sumLaws(games, pointsOfOutcomes(), true, nullptr);
    return {std::move(laws[0]), std::move(laws[1])};
}

double longestDroughtAtMost(std::int64_t games, std::int64_t longest) {
    return longest >= games ? 1 : noSpellLonger(games, longest);
}

std::optional<ExactDay> exactDay(std::int64_t games, const std::atomic<bool>* stop) {
    ExactDay d;
    d.games = games;
    std::array<int, 3 * kModes> points{}, jackpots{}, pcJackpots{};
    for (std::size_t k = 0; k < points.size(); ++k) {
        const GameOutcome& o = gameOutcomes()[k];
        points[k] = o.points;
        jackpots[k] = o.jackpot;
        pcJackpots[k] = o.pcJackpot;
    }
    auto fp = sumLaw(games, points, stop);
    if (!fp) return std::nullopt;
    d.finalPoints = std::move(*fp);
    d.ahead = 1 - d.finalPoints.cdf(0);
    auto j = sumLaw(games, jackpots, stop);
    auto pj = j ? sumLaw(games, pcJackpots, stop) : std::nullopt;
    auto dr = pj ? droughtLaw(games, stop) : std::nullopt;
    auto fl = dr ? fallLaw(games, stop) : std::nullopt;
    if (!fl) return std::nullopt;
    d.jackpots = std::move(*j);
    d.pcJackpots = std::move(*pj);
    d.longestDrought = std::move(*dr);
    d.deepestFall = std::move(*fl);
    return d;
}

}  // namespace kd
