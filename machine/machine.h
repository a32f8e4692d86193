#pragma once
// The machine: the stage handlers and the state they share. It owns the
// stage timers; the window model, the random source and the sound cues are
// given to it, so the window, the tests and the simulator run the very same
// handlers.
#include <array>
#include <cstdint>
#include <string_view>
#include <vector>

#include "machine/cues.h"
#include "machine/events.h"
#include "machine/random.h"
#include "machine/rules.h"
#include "machine/stages.h"
#include "model/model.h"

namespace kd {

// Reel geometry, twips.
Rect restGeometry(int reel);
Rect stoppedGeometry(const Rect& current);
inline constexpr Rect kReachSmall{4710, 3780, 1275, 1275};
inline constexpr Rect kReachLarge{4480, 3550, 1755, 1755};

// Interval of Timer2 while the middle reel scrolls slowly during a reach, and
// during a re-lottery's fast spin; 30 ms otherwise.
inline constexpr int kStepMs = 30;
inline constexpr int kReachScrollMs = 500;
inline constexpr int kRelotteryStepMs = 100;

class Machine {
public:
    Machine(Window& window, Random& random, Cues& cues);
    Machine(const Machine&) = delete;
    Machine& operator=(const Machine&) = delete;

    Window& window() { return w_; }
    const Window& window() const { return w_; }
    Scheduler& timers() { return t_; }
    const Scheduler& timers() const { return t_; }
    Millis now() const { return t_.now(); }
    bool pcMode() const { return t_.enabled(Stage::Tkaku); }

    // Tells `listener` what happens in every game from now on; it must
    // outlive the machine or be removed with ignore().
    void listen(GameEvents& listener) { listeners_.push_back(&listener); }
    void ignore(GameEvents& listener);

    // The Start button: runs once for the life of the window.
    void clickStart();
    // When it was clicked, in virtual ms since the window opened (0 before).
    Millis startedAt() const { return startedAt_; }

    // Runs one stage's handler (the scheduler calls this on each tick).
    // Here, with the reel step, so that the loop that runs the ticks builds
    // them in: reel steps are most ticks by far, and go straight to their
    // small handler instead of through the jump table of all the others.
    // Each reel has a path of its own, its counter and pictures at fixed
    // places rather than at ones worked out from the stage on every step.
    void operator()(Stage s) {
        if (s == Stage::Timer1) {
            stepReel<0>();
        } else if (s == Stage::Timer2) {
            stepReel<1>();
        } else if (s == Stage::Timer3) {
            stepReel<2>();
        } else {
            dispatch(s);
            // A game ends with the tick that arms the next one, whatever else
            // that tick still does (pays the jackpot, say); a reel step never
            // arms it.
            if (gameOver_) endGame();
        }
    }

    void runUntil(Millis t) { t_.runUntil(t, *this); }

    // Spin positions: only ReelStep(k) mod 14 is ever seen, so the counters are
    // kept in 0..13; the symbols they show are those of an unbounded count,
    // which would overflow a 32-bit integer after about two years of play.
    std::array<std::int32_t, 3> ReelStep{};
    std::int16_t HitRow = 0;
    std::int16_t MissRow = 0;
    std::int32_t TaiStep = 0;  // kept mod 7 for the same reason

private:
    // The machine's own names for its primitives (the draw, the two cue
    // calls, the settlement), capitalised as the stage handlers that use them
    // were first written; our helpers below are camelCase.
    int Draw(int n) { return r_.draw(n); }
    void PlayCue(std::string_view file) { c_.play(file); }
    void CloseCue(std::string_view file) { c_.close(file); }
    void Settle(int row);

    bool middleShowsLeft() const { return w_.Waku[1].picture == w_.Waku[0].picture; }
    void showSymbol(int reel, int symbol) {  // Ind and picture together
        w_.Ind[static_cast<std::size_t>(reel)] = static_cast<std::int16_t>(symbol);
        w_.show(w_.Waku[static_cast<std::size_t>(reel)], w_.Youso[static_cast<std::size_t>(symbol)]);
    }
    void enlarge(int reel);
    void writeOffset();
    int offSymbol() const;
    void slowScroll();
    void stopMiddle();  // disable Timer2, back to 30 ms
    void landMiddleOnLeft();
    void showFrames();
    void hideFrames();
    void flashFrames(bool onlyKnownColours);
    void superOpening(Stage second);
    void superClosing();
    void endMiss(int row);
    // Arms the next game: the one in progress is over once this tick ends.
    void nextGame();
    void perform(Performance p, bool hit);
    template <class F>
    void tell(F f) {
        for (GameEvents* l : listeners_) f(*l);
    }
    void dispatch(Stage s);
    void endGame();

    // spin cycle
    void timer8();
    template <int k>
    void stepReel() {
        constexpr std::size_t i = k;
        showSymbol(k, ReelStep[i]);
        if (k == 1 && t_.interval(Stage::Timer2) == kReachScrollMs) reachScrollStep();
        const std::int32_t next = ReelStep[i] + 1;  // kept in 0..13: a wrap, not a division
        ReelStep[i] = next == rules::kSymbols ? 0 : next;
    }
    void reachScrollStep();
    void timer22();
    void timer4();
    void timer5();
    void timer6();
    // reach lottery
    void timer7();
    void hit();
    void out();
    // settlement, jackpot, mode
    void resel1();
    void resel2();
    void hitiv1();
    void hitiv2();
    void hitiv3();
    void tkaku2();
    void tkaku();
    // normal reach
    void hit1();
    void hit11();
    void hit12();
    void hit2();
    void hit20();
    void hit21();
    void hit22();
    void hit23();
    void out1();
    void out11();
    void out12();
    // super reach
    void hit3();
    void hit32();
    void hit33();
    void hit4();
    void hit42();
    void hit43();
    void hit44();
    void hit45();
    void out2();
    void out22();
    void out23();
    void sp();
    void act1();
    // notices
    void sun1();
    void sun2();
    void gungo();
    void pre1();
    void pre2();
    // title lights, background
    void ttai();
    void ttai2();
    void selepic();
    // reach music
    void rimu();

    Window& w_;
    Random& r_;
    Cues& c_;
    Scheduler t_;
    std::vector<GameEvents*> listeners_;
    bool gameOver_ = false;
    Millis startedAt_ = 0;
};

}  // namespace kd
