#pragma once
// What happens in a game, as the machine's handlers decide it. Records, the
// data lamp, exports and checks listen here instead of reading it back from
// the board or the stage flags.
#include <cstdint>

namespace kd {

enum class Performance : std::uint8_t { None, Normal, Revival, Super, SuperRevival, Group, GroupRevival };
enum class Jackpot : std::uint8_t { None, ProbabilityChange, Ordinary };
// At most one notice runs in a game (the reach lottery picks one); the
// premium lamp may come on beside it.
enum class Notice : std::uint8_t { None, Spear, PremiumRing, MiniCharacters };

// Each call comes from inside the handler that decides it; when a listener
// hears it, the board already shows it.
class GameEvents {
public:
    virtual ~GameEvents() = default;
    // Timer8 started game `number` (the total spins, this game included).
    virtual void gameStarted(std::int64_t /*number*/, bool /*pcMode*/) {}
    // The right reel stopped on the left one's symbol.
    virtual void reachFormed() {}
    // The reach lottery's verdict, and the performance that will play it out.
    virtual void lotteryDrawn(bool /*hit*/, Performance) {}
    // Right after it: the notice the lottery armed, and whether the premium
    // lamp will light.
    virtual void noticesArmed(Notice, bool /*premiumLamp*/) {}
    // A hit settled: its kind, whether the re-lottery promoted it, and the
    // spins since the previous jackpot (this game included).
    virtual void jackpotWon(Jackpot, bool /*relottery*/, std::int64_t /*spins*/) {}
    // Probability-change mode switched on or off.
    virtual void modeChanged(bool /*pcMode*/) {}
    // The next game is armed: this one is over, jackpot paid.
    virtual void gameEnded(std::int64_t /*points*/) {}
};

}  // namespace kd
