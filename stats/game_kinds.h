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
    std::string_view japanese;  // what the gallery and the jump menu call it
    std::string_view english;   // said beside the Japanese
    // The past days' collection names it as the board and the lamp do,
    // shorter where they are (プレミアムK, ノーマル復活).
    std::string_view caption;
};

inline constexpr std::array<GameKindRow, 17> kGameKinds{{
    {GameKind::Jackpot, "jackpot", "jackpot", "大当たり", "jackpot", "大当たり"},
    {GameKind::PcJackpot, "pc-jackpot", "jackpot", "確変大当たり", "probability-change jackpot", "確変当たり"},
    {GameKind::OrdinaryJackpot, "ordinary-jackpot", "jackpot", "通常大当たり", "ordinary jackpot", "通常当たり"},
    {GameKind::Relottery, "relottery", "relottery", "再抽選", "re-lottery", "再抽選"},
    {GameKind::PcMode, "pc-mode", "mode", "確変中", "a game in probability-change mode", "確変中のゲーム"},
    {GameKind::Reach, "reach", "reach", "リーチ", "reach", "リーチ"},
    {GameKind::Miss, "miss", "result", "リーチはずれ", "reach that misses", "リーチはずれ"},
    {GameKind::NormalReach, "normal-reach", "performance", "ノーマルリーチ", "normal reach", "ノーマルリーチ"},
    {GameKind::Revival, "revival", "performance", "復活", "revival", "ノーマル復活"},
    {GameKind::Super, "super", "performance", "スーパーリーチ", "super reach", "スーパーリーチ"},
    {GameKind::SuperRevival, "super-revival", "performance", "スーパー復活", "super revival", "スーパー復活"},
    {GameKind::Group, "group", "performance", "キャラ群スーパー", "character-group super reach", "キャラ群スーパー"},
    {GameKind::GroupRevival, "group-revival", "performance", "キャラ群復活", "character-group revival", "キャラ群復活"},
    {GameKind::Spear, "spear", "notice", "槍予告", "spear notice", "槍予告"},
    {GameKind::PremiumRing, "premium-ring", "notice", "プレミアムリング", "premium ring", "プレミアムリング"},
    {GameKind::MiniCharacters, "mini-characters", "notice", "キャラ群予告", "mini-characters", "キャラ群予告"},
    {GameKind::PremiumLamp, "premium-lamp", "premium_lamp", "プレミアムランプ", "premium lamp", "プレミアムK"},
}};

std::optional<GameKind> parseGameKind(std::string_view name);
std::string_view toString(GameKind k);
const GameKindRow& gameKindRow(GameKind k);
// What the faces call a kind: Japanese, and English beside it.
std::string_view japaneseName(GameKind k);
std::string_view englishName(GameKind k);
// The collection's caption of a kind, as the board and the lamp name it.
std::string_view kindCaption(GameKind k);
// The names joined with ", " (for messages and the help).
std::string gameKindList();
bool matches(const GameRecord& g, GameKind k);

}  // namespace kd
