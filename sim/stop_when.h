#pragma once
// Stop conditions: the player ticks what should pause the machine, and this
// listener says so at the very tick where the event shows on the window (a
// reach at Timer5, a jackpot at its Settle, the premium lamp at Pre1, a super
// reach at its opening, ...). The face pauses; a jump stops there too. It
// only listens: the machine's run is the same with or without it.
#include <cstdint>
#include <optional>
#include <string>

#include "machine/events.h"
#include "machine/stages.h"
#include "model/model.h"

namespace kd {

struct StopConditions {
    bool reach = false;
    bool superReach = false;    // a super or character-group super reach opens
    bool jackpot = false;
    bool pcMode = false;        // probability-change mode switches on
    bool premiumLamp = false;
    bool premiumRing = false;
    std::optional<std::int64_t> drought;     // the Nth spin without a jackpot starts
    std::optional<std::int64_t> game;        // game N starts
    std::optional<std::int64_t> pointsLow;   // points fall to X or below (X <= 0 as a rule)
    std::optional<std::int64_t> pointsHigh;  // points rise to Y or above
    bool any() const {
        return reach || superReach || jackpot || pcMode || premiumLamp || premiumRing || drought || game ||
               pointsLow || pointsHigh;
    }
    bool operator==(const StopConditions&) const = default;
};

enum class StopReason : std::uint8_t {
    Reach, SuperReach, Jackpot, PcMode, PremiumLamp, PremiumRing, Drought, Game, PointsLow, PointsHigh
};

// What the window and the page show while paused: "停止: 大当たり (stopped: jackpot)".
std::string stopText(StopReason r, const StopConditions& c);

// Settings as one line of text ("reach,jackpot,drought=500,low=-2000"), so
// the window's settings file and the page's localStorage keep the same
// form; unknown words are skipped.
std::string toText(const StopConditions& c);
StopConditions stopConditionsFrom(std::string_view text);

class StopWhen final : public GameEvents {
public:
    explicit StopWhen(const Window& w) : w_(w) {}

    void set(const StopConditions& c);
    const StopConditions& conditions() const { return c_; }

    // After every tick that ran (whoever runs the ticks calls it): the
    // moments that are a stage's tick rather than an event are seen here.
    void tick(Stage s);
    // A stop asked for by the last tick, if any; take() clears it.
    bool pending() const { return pending_.has_value(); }
    std::optional<StopReason> take();

    void gameStarted(std::int64_t number, bool pcMode) override;
    void reachFormed() override;
    void lotteryDrawn(bool hit, Performance p) override;
    void noticesArmed(Notice n, bool premiumLamp) override;
    void jackpotWon(Jackpot, bool, std::int64_t) override;
    void modeChanged(bool pcMode) override;
    void gameEnded(std::int64_t points) override;

private:
    void ask(StopReason r) {
        if (!pending_) pending_ = r;
    }
    void checkPoints();

    const Window& w_;
    StopConditions c_;
    std::optional<StopReason> pending_;
    // Armed by the lottery, shown by a later stage's tick.
    bool awaitLamp_ = false, awaitRing_ = false, awaitSuper_ = false;
    std::int64_t lastPoints_ = 0;
};

}  // namespace kd
