#include <algorithm>
#include <cmath>

#include "machine/rules.h"
#include "stats/exact_detail.h"

namespace kd {

using namespace rules;
using namespace exact_detail;

namespace {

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

}  // namespace

namespace exact_detail {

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

}  // namespace exact_detail

}  // namespace kd
