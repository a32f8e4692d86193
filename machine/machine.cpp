/*
 * Starts play, routes every stage tick except the reel steps to its handler, and tells the
 * listeners of lottery results and finished games. clickStart() and nextGame() both enable Timer8,
 * whose handler starts a game. The lottery handlers call perform() after arming their stages,
 * because it reads the notice back from them. nextGame() only raises gameOver_; operator() calls
 * endGame() once the handler has returned.
 */
#include "machine/machine.h"

#include <algorithm>
#include <cassert>

#include "model/board.h"

namespace kd {

// Keeps references only: the window, random source and cues must outlive the machine.
Machine::Machine(Window& window, Random& random, Cues& cues) : w_(window), r_(random), c_(cues) {}

void Machine::clickStart() {
    if (!w_.Start.enabled) return;
    t_.enable(Stage::Timer8);
    // Makes a second click return early, so startedAt_ keeps the first click's time.
    w_.Start.enabled = false;
    startedAt_ = t_.now();
}

// Drops every entry for this listener, and does nothing if there is none. Not to be called from
// inside a callback: tell() is then still walking the vector that this erases from.
void Machine::ignore(GameEvents& listener) {
    listeners_.erase(std::remove(listeners_.begin(), listeners_.end(), &listener), listeners_.end());
}

void Machine::nextGame() {
    t_.enable(Stage::Timer8);
    gameOver_ = true;
}

void Machine::perform(Performance p, bool hit) {
    tell([&](GameEvents& l) { l.lotteryDrawn(hit, p); });
    // The lottery has armed its notice's stages; the premium ring is the
    // spear notice with the rings put in.
    Notice n = Notice::None;
    if (t_.enabled(Stage::Gungo)) {
        n = Notice::MiniCharacters;
    } else if (t_.enabled(Stage::Sun2)) {
        // hit() puts ame[0] into Sun[0] for the rings, so this one picture tells the two notices
        // apart.
        n = w_.Sun[0].picture == w_.ame[0] ? Notice::PremiumRing : Notice::Spear;
    }
    // hit() enables Pre1 before it calls perform(), so the lamp is announced ahead of lighting.
    const bool lamp = t_.enabled(Stage::Pre1);
    tell([&](GameEvents& l) { l.noticesArmed(n, lamp); });
}

void Machine::endGame() {
    // Lowered so that the next tick does not end the game again.
    gameOver_ = false;
    const std::int64_t points = count(w_, row::Points);
    tell([&](GameEvents& l) { l.gameEnded(points); });
}

// Has no default, so a compiler that warns about unhandled enumerators can point out a stage
// without a case.
void Machine::dispatch(Stage s) {
    switch (s) {
        case Stage::Timer8: return timer8();
        // The reel steps never come here: operator() runs them itself.
        case Stage::Timer1:
        case Stage::Timer2:
        // With NDEBUG the assert vanishes and the tick is dropped.
        case Stage::Timer3: assert(false && "a reel step is not dispatched"); return;
        case Stage::Timer4: return timer4();
        case Stage::Timer5: return timer5();
        case Stage::Timer6: return timer6();
        case Stage::Timer22: return timer22();
        case Stage::Timer7: return timer7();
        case Stage::Hit: return hit();
        case Stage::Out: return out();
        case Stage::Resel1: return resel1();
        case Stage::Resel2: return resel2();
        case Stage::Hitiv1: return hitiv1();
        case Stage::Hitiv2: return hitiv2();
        case Stage::Hitiv3: return hitiv3();
        case Stage::Tkaku2: return tkaku2();
        case Stage::Tkaku: return tkaku();
        case Stage::Hit1: return hit1();
        case Stage::Hit11: return hit11();
        case Stage::Hit12: return hit12();
        case Stage::Hit2: return hit2();
        case Stage::Hit20: return hit20();
        case Stage::Hit21: return hit21();
        case Stage::Hit22: return hit22();
        case Stage::Hit23: return hit23();
        case Stage::Out1: return out1();
        case Stage::Out11: return out11();
        case Stage::Out12: return out12();
        case Stage::Hit3: return hit3();
        case Stage::Hit32: return hit32();
        case Stage::Hit33: return hit33();
        case Stage::Hit4: return hit4();
        case Stage::Hit42: return hit42();
        case Stage::Hit43: return hit43();
        case Stage::Hit44: return hit44();
        case Stage::Hit45: return hit45();
        case Stage::Out2: return out2();
        case Stage::Out22: return out22();
        case Stage::Out23: return out23();
        case Stage::Sp: return sp();
        case Stage::Act1: return act1();
        case Stage::Sun1: return sun1();
        case Stage::Sun2: return sun2();
        case Stage::Gungo: return gungo();
        case Stage::Pre1: return pre1();
        case Stage::Pre2: return pre2();
        case Stage::Ttai: return ttai();
        case Stage::Ttai2: return ttai2();
        case Stage::Selepic: return selepic();
        case Stage::rimu: return rimu();
    }
}

}  // namespace kd
