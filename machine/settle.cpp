// Settlement of a hit, the re-lottery, the jackpot show and the two stages
// that carry probability-change mode.
#include "machine/machine.h"
#include "machine/rules.h"
#include "model/board.h"

namespace kd {

// Judges the hit by the left reel's symbol, so callers land the middle reel on it first. Each
// branch counts the hit and starts a chain of stages that ends in hitiv3, where the points are
// paid.
void Machine::Settle(int hitRow) {
    // Taken now for the listeners, since hitiv3 sets the count to zero.
    const std::int64_t spins = count(w_, row::CurrentSpins);
    if (rules::isPcSymbol(w_.Ind[0])) {
        t_.enable(Stage::Hitiv1);
        Bump(w_, row::PcHits, +1);
        Bump(w_, hitRow, +1);
        t_.enable(Stage::Tkaku2);
        tell([&](GameEvents& l) { l.jackpotWon(Jackpot::ProbabilityChange, false, spins); });
        return;
    }
    // Of 14 symbols 9 are ordinary, so this path takes 9/14 * 1/5 = 9/70 of all jackpots.
    if (Draw(rules::kRelotteryDraw) == rules::kRelotteryValue) {  // promotion by re-lottery
        t_.enable(Stage::Resel1);
        Bump(w_, row::PcHits, +1);
        Bump(w_, hitRow, +1);
        t_.enable(Stage::Tkaku2);
        Bump(w_, row::Relotteries, +1);
        tell([&](GameEvents& l) { l.jackpotWon(Jackpot::ProbabilityChange, true, spins); });
    } else {
        t_.enable(Stage::Hitiv1);
        Bump(w_, row::OrdinaryHits, +1);
        Bump(w_, hitRow, +1);
        // Read before the mode is ended below, so that modeChanged(false) is told only if it was
        // on.
        const bool wasPc = pcMode();
        // Tkaku toggles Kaku at each tick, so it must stop before Kaku is hidden or the next tick
        // could show it again.
        t_.disable(Stage::Tkaku);
        w_.setVisible(w_.Kaku, false);
        tell([&](GameEvents& l) { l.jackpotWon(Jackpot::Ordinary, false, spins); });
        if (wasPc) tell([](GameEvents& l) { l.modeChanged(false); });
    }
}

void Machine::resel1() {
    for (Stage s : {Stage::Timer1, Stage::Timer2, Stage::Timer3}) {
        t_.enable(s);
        t_.setInterval(s, kRelotteryStepMs);
    }
    PlayCue(kRelotteryCue);
    t_.enable(Stage::Resel2);
    t_.disable(Stage::Resel1);
}

void Machine::resel2() {
    // timer8 starts these reels without setting their step, so the normal one is put back here;
    // otherwise the next game would spin at the re-lottery's pace.
    for (Stage s : {Stage::Timer1, Stage::Timer2, Stage::Timer3}) {
        t_.disable(s);
        t_.setInterval(s, kStepMs);
    }
    t_.disable(Stage::Resel2);
    // A draw of 2 gives symbol 5.
    const int s = rules::kPcSymbolSet[static_cast<std::size_t>(Draw(rules::kPcSymbols))];
    // Pictures only: Ind and ReelStep keep what the fast spin left.
    for (int k = 0; k < 3; ++k) w_.show(w_.Waku[k], w_.Youso[s]);
    t_.enable(Stage::Hitiv1);
}

void Machine::hitiv1() {
    // With the opening intervals of 700 and 6600 ms, the frames flip nine times, the last at 6300,
    // before hitiv3 ends the show.
    t_.enable(Stage::Hitiv2);
    t_.enable(Stage::Hitiv3);
    PlayCue(kJackpotMusic);
    t_.disable(Stage::Hitiv1);
}

void Machine::showFrames() {
    for (Label& f : w_.Waku2) w_.setVisible(f, true);
}

void Machine::hideFrames() {
    for (Label& f : w_.Waku2) w_.setVisible(f, false);
}

// The jackpot flips any colour back to green; the super reach leaves colours
// other than its two alone.
void Machine::flashFrames(bool onlyKnownColours) {
    showFrames();
    for (Label& f : w_.Waku2) {
        if (f.back == kFrameGreen)
            w_.setBack(f, kFrameLight);
        else if (!onlyKnownColours || f.back == kFrameLight)
            w_.setBack(f, kFrameGreen);
    }
}

void Machine::hitiv2() { flashFrames(false); }

void Machine::hitiv3() {
    // A later flash would show the frames again after they are hidden below.
    t_.disable(Stage::Hitiv2);
    t_.disable(Stage::Hitiv3);
    CloseCue(kJackpotMusic);
    setCount(w_, row::CurrentSpins, 0);
    Bump(w_, row::Points, +rules::kJackpotPoints);
    t_.enable(Stage::Selepic);
    // Pre2 keeps toggling the lamp's fill until stopped, so it goes before the grey is set.
    t_.disable(Stage::Pre2);
    w_.setColor(w_.T, kLetterBlack);
    w_.setFill(w_.T2, kLampGrey);
    nextGame();
    for (Label& f : w_.Waku2) {
        w_.setBack(f, kFrameGreen);
        w_.setVisible(f, false);
    }
}

// In a run of such jackpots Tkaku is already enabled and keeps its rhythm, and listeners are not
// told of the mode twice.
void Machine::tkaku2() {
    const bool wasPc = pcMode();
    t_.enable(Stage::Tkaku);
    t_.disable(Stage::Tkaku2);
    if (!wasPc) tell([](GameEvents& l) { l.modeChanged(true); });
}

void Machine::tkaku() { w_.setVisible(w_.Kaku, !w_.Kaku.visible); }

}  // namespace kd
