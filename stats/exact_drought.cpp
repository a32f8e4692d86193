#include <algorithm>
#include <cmath>
#include <limits>

#include "stats/exact_detail.h"

namespace kd {

using namespace exact_detail;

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

namespace exact_detail {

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

}  // namespace exact_detail

double longestDroughtAtMost(std::int64_t games, std::int64_t longest) {
    return longest >= games ? 1 : noSpellLonger(games, longest);
}
}  // namespace kd
