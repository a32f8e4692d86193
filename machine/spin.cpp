// Spin cycle: a game starts, three reels step every 30 ms, stop left, right,
// and either the middle one too or, on a reach, hand over to the lottery.
#include "machine/machine.h"
#include "machine/rules.h"
#include "model/board.h"

namespace kd {

Rect restGeometry(int reel) { return {1890 + kReelPitch * reel, 3780, 1275, 1275}; }

// 480 twips larger each way, shifted 230 (not 240): the enlarged picture sits
// 10 twips right of and below the centred position.
Rect stoppedGeometry(const Rect& r) { return {r.left - 230, r.top - 230, r.width + 480, r.height + 480}; }

void Machine::enlarge(int reel) { w_.place(w_.Waku[reel], stoppedGeometry(w_.Waku[reel].r)); }

void Machine::timer8() {
    for (int k = 0; k < 3; ++k) w_.place(w_.Waku[k], restGeometry(k));
    Bump(w_, row::TotalSpins, +1);
    Bump(w_, row::CurrentSpins, +1);
    const StopIntervals& stops = pcMode() ? kPcStops : kNormalStops;
    if (!pcMode()) Bump(w_, row::Points, -rules::kGameCost);
    t_.setInterval(Stage::Timer4, stops.left);
    t_.setInterval(Stage::Timer5, stops.right);
    t_.setInterval(Stage::Timer6, stops.middle);
    t_.enable(Stage::Timer1);
    t_.enable(Stage::Timer2);
    t_.enable(Stage::Timer3);
    t_.enable(Stage::Timer4);
    t_.disable(Stage::Timer8);
    t_.enable(Stage::Ttai);
    t_.disable(Stage::Ttai2);
    const std::int64_t number = count(w_, row::TotalSpins);
    const bool pc = pcMode();
    tell([&](GameEvents& l) { l.gameStarted(number, pc); });
}

// The middle reel's slow scroll during a reach: each step shows the small
// picture, and Timer22 enlarges it shortly after.
void Machine::reachScrollStep() {
    w_.place(w_.Waku[1], kReachSmall);
    t_.enable(Stage::Timer22);
}

void Machine::timer22() {
    w_.place(w_.Waku[1], kReachLarge);
    t_.disable(Stage::Timer22);
}

void Machine::timer4() {
    t_.disable(Stage::Timer1);
    PlayCue(kStopCue);
    const int a = Draw(rules::kSymbols);
    showSymbol(0, a);
    enlarge(0);
    ReelStep[0] = a;
    t_.disable(Stage::Timer4);
    t_.enable(Stage::Timer5);
}

void Machine::timer5() {
    t_.disable(Stage::Timer3);
    PlayCue(kStopCue);
    // The right reel copies the left one outright with chance 1/3 or 1/12;
    // a free draw may match it as well.
    const bool copy = Draw(pcMode() ? rules::kCopyDrawPc : rules::kCopyDrawNormal) == rules::kCopyValue;
    const int a = copy ? ReelStep[0] : Draw(rules::kSymbols);
    showSymbol(2, a);
    enlarge(2);
    ReelStep[2] = a;
    if (w_.Waku[0].picture == w_.Waku[2].picture) {
        t_.enable(Stage::Timer7);
        tell([](GameEvents& l) { l.reachFormed(); });
        PlayCue(kReachCue);
        t_.enable(Stage::rimu);
        t_.disable(Stage::Timer5);
        t_.enable(Stage::Ttai2);
        t_.disable(Stage::Ttai);
    } else {
        t_.enable(Stage::Timer6);
        t_.disable(Stage::Timer5);
    }
}

void Machine::timer6() {
    t_.disable(Stage::Timer2);
    PlayCue(kStopCue);
    const int a = Draw(rules::kSymbols);
    showSymbol(1, a);
    enlarge(1);
    ReelStep[1] = a;
    t_.disable(Stage::Timer6);
    nextGame();
}

}  // namespace kd
