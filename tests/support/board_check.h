#pragma once
// Checks the statistics board's invariants tick by tick: every settled hit
// grows exactly one of the hit-kind rows and one of the hit-performance rows,
// every finished reach exactly one of the six reach rows, every game start
// and jackpot end changes the spins and points as they should.
#include <array>
#include <cstdint>
#include <string>

#include "machine/machine.h"

namespace kd {

class BoardCheck {
public:
    explicit BoardCheck(const Machine& m) { snapshot(m.window()); }
    // Call after every tick's handler.
    void after(Stage s, const Machine& m);
    std::int64_t violations() const { return violations_; }
    const std::string& first() const { return first_; }
    std::int64_t settledHits() const { return hits_; }
    std::int64_t finishedReaches() const { return reaches_; }

private:
    void snapshot(const Window& w);
    void fail(const Machine& m, const char* what);
    std::array<std::int64_t, 28> rows_{};
    std::int64_t violations_ = 0, hits_ = 0, reaches_ = 0;
    std::string first_;
};

}  // namespace kd
