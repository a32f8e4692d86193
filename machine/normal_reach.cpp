// Normal reach performances: the plain hit, the revival and the miss. Each
// slows the middle reel to the reach scroll, waits, then polls for its stop.
#include "machine/machine.h"
#include "model/board.h"

namespace kd {

void Machine::slowScroll() {
    t_.enable(Stage::Timer2);
    t_.setInterval(Stage::Timer2, kReachScrollMs);
}

void Machine::stopMiddle() {
    t_.disable(Stage::Timer2);
    t_.setInterval(Stage::Timer2, kStepMs);
}

// After a hit the middle reel counts as standing on the left symbol.
void Machine::landMiddleOnLeft() {
    w_.Ind[1] = w_.Ind[0];
    ReelStep[1] = ReelStep[0];
}

void Machine::endMiss(int row) {
    Bump(w_, row, +1);
    t_.enable(Stage::Selepic);
    nextGame();
}

void Machine::hit1() {
    slowScroll();
    t_.enable(Stage::Timer22);
    t_.enable(Stage::Hit11);
    t_.disable(Stage::Hit1);
}

void Machine::hit11() {
    t_.enable(Stage::Hit12);
    t_.disable(Stage::Hit11);
}

void Machine::hit12() {
    if (!middleShowsLeft()) return;
    t_.disable(Stage::Timer2);
    PlayCue(kStopCue);
    t_.setInterval(Stage::Timer2, kStepMs);
    landMiddleOnLeft();
    t_.disable(Stage::Hit12);
    Settle(row::NormalHits);
}

void Machine::hit2() {
    slowScroll();
    t_.enable(Stage::Hit20);
    t_.disable(Stage::Hit2);
}

void Machine::hit20() {
    t_.enable(Stage::Hit21);
    t_.disable(Stage::Hit20);
}

void Machine::hit21() {
    if (w_.Ind[4] != w_.Ind[1]) return;
    stopMiddle();
    t_.enable(Stage::Hit22);
    t_.disable(Stage::Hit21);
}

void Machine::hit22() {
    // When the drawn symbol already is the left one the reel stays put, but the
    // hit must still settle a second later like every other revival: without
    // Hit23 nothing would ever start the next game.
    if (!middleShowsLeft()) t_.enable(Stage::Timer2);  // fast spin
    t_.enable(Stage::Hit23);
    t_.disable(Stage::Hit22);
}

void Machine::hit23() {
    w_.show(w_.Waku[1], w_.Waku[0].picture);
    t_.disable(Stage::Timer2);
    landMiddleOnLeft();
    t_.disable(Stage::Hit23);
    Settle(row::NormalHits);
}

void Machine::out1() {
    slowScroll();
    t_.enable(Stage::Out11);
    t_.disable(Stage::Out1);
}

void Machine::out11() {
    t_.enable(Stage::Out12);
    t_.disable(Stage::Out11);
}

void Machine::out12() {
    if (w_.Ind[4] != w_.Ind[1]) return;
    stopMiddle();
    t_.disable(Stage::Out12);
    endMiss(row::NormalMisses);
}

}  // namespace kd
