/*
 * Measures how far the board's counters have grown since the last checked stage and records each
 * mismatch as a violation. Stages it does not check return without a new snapshot, so whatever
 * they add is charged to the next checked one.
 */
#include "tests/support/board_check.h"

#include "machine/rules.h"
#include "model/board.h"

namespace kd {

// Rows below 10 stay zero in rows_, so grown() would return their whole value.
void BoardCheck::snapshot(const Window& w) {
    for (int r = 10; r < 28; ++r) rows_[r] = count(w, r);
}

// Only the first failure's text is kept; later ones just raise the count.
void BoardCheck::fail(const Machine& m, const char* what) {
    if (violations_++ == 0) first_ = std::string(what) + " at " + std::to_string(m.now()) + " ms";
}

void BoardCheck::after(Stage s, const Machine& m) {
    const Window& w = m.window();
    auto grown = [&](std::initializer_list<int> rows) {
        std::int64_t n = 0;
        for (int r : rows) n += count(w, r) - rows_[r];
        return n;
    };
    switch (s) {
        case Stage::Timer8:
            if (grown({row::TotalSpins}) != 1 || grown({row::CurrentSpins}) != 1) fail(m, "spins not counted");
            if (grown({row::Points}) != (m.pcMode() ? 0 : -rules::kGameCost)) fail(m, "game cost wrong");
            break;
        case Stage::Hitiv3:
            // After a reset the growth is minus the old count, so the value itself is compared.
            if (w.Date1[row::CurrentSpins].text != "0") fail(m, "current spins not reset");
            if (grown({row::Points}) != rules::kJackpotPoints) fail(m, "jackpot not paid");
            break;
        case Stage::Hit12: case Stage::Hit23: case Stage::Hit33: case Stage::Hit45:
            // Leaving before the snapshot keeps growth from earlier polls in the comparison made
            // once the stage is disabled.
            if (m.timers().enabled(s)) return;  // still polling
            ++hits_;
            ++reaches_;
            if (grown({row::PcHits, row::OrdinaryHits}) != 1) fail(m, "hit kind not counted once");
            if (grown({row::NormalHits, row::SuperHits, row::GroupHits}) != 1) fail(m, "hit performance not counted once");
            if (grown({row::NormalMisses, row::SuperMisses, row::GroupMisses}) != 0) fail(m, "hit counted as a miss");
            break;
        case Stage::Out12: case Stage::Out23:
            if (m.timers().enabled(s)) return;
            ++reaches_;
            if (grown({row::NormalMisses, row::SuperMisses, row::GroupMisses}) != 1) fail(m, "miss not counted once");
            if (grown({row::PcHits, row::OrdinaryHits, row::NormalHits, row::SuperHits, row::GroupHits}) != 0)
                fail(m, "miss counted as a hit");
            break;
        default:
            return;
    }
    snapshot(w);
}

}  // namespace kd
