// Super reach performances: flashing frames and the rainbow ring around a
// slow middle reel; the hit, the super revival and the one-off miss.
#include <cstdlib>

#include "machine/machine.h"
#include "machine/rules.h"

namespace kd {

// |L + o| mod 14: for L = 0, o = -1 this is 1, not 13.
int Machine::offSymbol() const { return std::abs(w_.Ind[0] + w_.Ind[4]) % rules::kSymbols; }

void Machine::superOpening(Stage second) {
    slowScroll();
    t_.enable(Stage::Sp);
    t_.enable(Stage::Act1);
    w_.setVisible(w_.niji0, true);
    t_.enable(second);
}

void Machine::superClosing() {
    t_.disable(Stage::Sp);
    t_.disable(Stage::Act1);
    w_.setVisible(w_.niji0, false);
    hideFrames();  // colours stay as the last flash left them
}

void Machine::sp() { flashFrames(true); }

void Machine::act1() { w_.show(w_.niji0, w_.niji0.picture == w_.niji[1] ? w_.niji[2] : w_.niji[1]); }

void Machine::hit3() {
    superOpening(Stage::Hit32);
    t_.disable(Stage::Hit3);
}

void Machine::hit32() {
    t_.enable(Stage::Hit33);
    t_.disable(Stage::Hit32);
}

void Machine::hit33() {
    if (!middleShowsLeft()) return;
    stopMiddle();
    landMiddleOnLeft();
    t_.disable(Stage::Hit33);
    superClosing();
    Settle(HitRow);
}

void Machine::hit4() {
    superOpening(Stage::Hit42);
    t_.disable(Stage::Hit4);
}

void Machine::hit42() {
    t_.enable(Stage::Hit43);
    t_.disable(Stage::Hit42);
}

void Machine::hit43() {
    if (w_.Waku[1].picture != w_.Youso[offSymbol()]) return;
    stopMiddle();
    t_.disable(Stage::Sp);
    t_.disable(Stage::Act1);
    w_.setVisible(w_.niji0, false);
    t_.enable(Stage::Hit44);
    hideFrames();
    t_.disable(Stage::Hit43);
}

void Machine::hit44() {
    t_.enable(Stage::Timer2);  // fast spin
    t_.enable(Stage::Hit45);
    t_.disable(Stage::Hit44);
}

void Machine::hit45() {
    w_.show(w_.Waku[1], w_.Waku[0].picture);
    t_.disable(Stage::Timer2);
    landMiddleOnLeft();
    t_.disable(Stage::Hit45);
    Settle(HitRow);
}

void Machine::out2() {
    superOpening(Stage::Out22);
    t_.disable(Stage::Out2);
}

void Machine::out22() {
    t_.enable(Stage::Out23);
    t_.disable(Stage::Out22);
}

void Machine::out23() {
    if (w_.Waku[1].picture != w_.Youso[offSymbol()]) return;
    stopMiddle();
    superClosing();
    t_.disable(Stage::Out23);
    endMiss(MissRow);
}

}  // namespace kd
