#pragma once
// Kinds of game a player looks for (kd --record --event KIND): one row for
// each value a per-game record (and so its --csv row) can show, so every
// value in the CSV can be asked for. The help and the read-me list this table.
#include <array>
#include <optional>
#include <string>
#include <string_view>

#include "stats/game_log.h"

namespace kd {

enum class GameKind : std::uint8_t {
    Jackpot,          // any jackpot
    PcJackpot,        // jackpot "probability-change"
    OrdinaryJackpot,  // jackpot "ordinary"
    Relottery,        // an ordinary hit promoted by the re-lottery
    PcMode,           // a game started in probability-change mode
    Reach,            // any reach
    Miss,             // a reach that missed
    NormalReach,      // performance "normal"
    Revival,          // performance "revival"
    Super,            // performance "super"
    SuperRevival,     // performance "super-revival"
    Group,            // performance "group" (character-group super reach, straight)
    GroupRevival,     // performance "group-revival"
    Spear,            // notice "spear"
    PremiumRing,      // notice "premium-ring"
    MiniCharacters,   // notice "mini-characters" (any character-group reach)
    PremiumLamp,      // the premium lamp lit
};

struct GameKindRow {
    GameKind kind;
    std::string_view name;    // as --event takes it
    std::string_view column;  // the --csv column that shows it
};

inline constexpr std::array<GameKindRow, 17> kGameKinds{{
    {GameKind::Jackpot, "jackpot", "jackpot"},
    {GameKind::PcJackpot, "pc-jackpot", "jackpot"},
    {GameKind::OrdinaryJackpot, "ordinary-jackpot", "jackpot"},
    {GameKind::Relottery, "relottery", "relottery"},
    {GameKind::PcMode, "pc-mode", "mode"},
    {GameKind::Reach, "reach", "reach"},
    {GameKind::Miss, "miss", "result"},
    {GameKind::NormalReach, "normal-reach", "performance"},
    {GameKind::Revival, "revival", "performance"},
    {GameKind::Super, "super", "performance"},
    {GameKind::SuperRevival, "super-revival", "performance"},
    {GameKind::Group, "group", "performance"},
    {GameKind::GroupRevival, "group-revival", "performance"},
    {GameKind::Spear, "spear", "notice"},
    {GameKind::PremiumRing, "premium-ring", "notice"},
    {GameKind::MiniCharacters, "mini-characters", "notice"},
    {GameKind::PremiumLamp, "premium-lamp", "premium_lamp"},
}};

std::optional<GameKind> parseGameKind(std::string_view name);
std::string_view toString(GameKind k);
// The names joined with ", " (for messages and the help).
std::string gameKindList();
bool matches(const GameRecord& g, GameKind k);

}  // namespace kd
