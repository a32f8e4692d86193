#include <algorithm>
#include <cmath>
#include <complex>
#include <numbers>

#include "stats/exact_detail.h"

namespace kd {

using namespace exact_detail;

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

}  // namespace

namespace exact_detail {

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


}  // namespace exact_detail

std::array<Law, kModes> pointsLawByMode(std::int64_t games) {
    std::vector<Law> laws = *sumLaws(games, pointsOfOutcomes(), true, nullptr);
    return {std::move(laws[0]), std::move(laws[1])};
}
}  // namespace kd
