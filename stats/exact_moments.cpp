/*
 * Works out the mean and standard deviation of a sum over many games without building its law. One
 * game becomes a block of moments per pair of modes, and blocks are joined by repeated squaring,
 * so the work grows with the logarithm of the games. The first game is played in mode 0.
 */
#include <algorithm>
#include <cmath>

#include "stats/exact.h"

namespace kd {

namespace {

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
// Plays b, then c: (x + y)² = x² + y² + 2xy, hence the 2 on the cross term.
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
    // In the long run both flows balance: share · out = (1 - share) · in.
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
        // Centring keeps the second moment small, so the subtraction at the end loses fewer
        // digits.
        const double d = value[k] - perGame;  // deviation from the long-run mean
        one.p[o.from][o.to] += o.chance;
        one.m1[o.from][o.to] += o.chance * d;
        one.m2[o.from][o.to] += o.chance * d * d;
    }
    Block all;
    for (int i = 0; i < kModes; ++i) all.p[i][i] = 1;
    // Five games, binary 101, join the blocks of 1 and 4; zero games leave the identity, with both
    // results 0.
    for (std::int64_t n = games; n > 0; n >>= 1, one = then(one, one))
        if (n & 1) all = then(all, one);
    double bias = 0, square = 0;
    for (int j = 0; j < kModes; ++j) bias += all.m1[0][j], square += all.m2[0][j];
    // Rounding could leave a tiny negative variance, hence the floor before the root.
    return {perGame * static_cast<double>(games) + bias, std::sqrt(std::max(0.0, square - bias * bias))};
}

}  // namespace kd
