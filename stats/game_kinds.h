#pragma once
// Kinds of game a player looks for (kd --record --event KIND): each one is a
// value that the per-game record (and so the --csv row) shows.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "stats/game_log.h"

namespace kd {

enum class GameKind : std::uint8_t {
    Jackpot,         // any jackpot
    PcJackpot,       // a jackpot that turns probability-change mode on
    Relottery,       // an ordinary hit promoted by the re-lottery
    Revival,         // performance "revival" (normal reach)
    Super,           // performance "super"
    SuperRevival,    // performance "super-revival"
    Group,           // performance "group" (character-group super reach, straight)
    Spear,           // notice "spear"
    PremiumLamp,     // the premium lamp lit
    PremiumRing,     // notice "premium-ring"
    MiniCharacters,  // notice "mini-characters" (any character-group reach)
};

inline constexpr std::array<std::string_view, 11> kGameKindNames{
    "jackpot", "pc-jackpot", "relottery",    "revival",      "super",           "super-revival",
    "group",   "spear",      "premium-lamp", "premium-ring", "mini-characters",
};

std::optional<GameKind> parseGameKind(std::string_view name);
std::string_view toString(GameKind k);
// The names joined with ", " (for messages).
std::string gameKindList();
bool matches(const GameRecord& g, GameKind k);

}  // namespace kd
