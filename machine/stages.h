#pragma once
// The machine's stages: every behaviour is the handler of one of these named
// millisecond timers. This table is the one place that names them and gives
// their opening intervals; the scheduler is built on it.
#include <array>
#include <cstdint>
#include <string_view>

#include "engine/scheduler.h"

namespace kd {

enum class Stage : std::uint8_t {
    // spin cycle and reels
    Timer8, Timer1, Timer2, Timer3, Timer4, Timer5, Timer6, Timer22,
    // reach lottery
    Timer7, Hit, Out,
    // settlement, jackpot, probability-change mode
    Resel1, Resel2, Hitiv1, Hitiv2, Hitiv3, Tkaku2, Tkaku,
    // normal reach performances
    Hit1, Hit11, Hit12, Hit2, Hit20, Hit21, Hit22, Hit23, Out1, Out11, Out12,
    // super reach performances
    Hit3, Hit32, Hit33, Hit4, Hit42, Hit43, Hit44, Hit45, Out2, Out22, Out23, Sp, Act1,
    // notices
    Sun1, Sun2, Gungo, Pre1, Pre2,
    // title lights and background
    Ttai, Ttai2, Selepic,
    // reach music
    rimu,
};

inline constexpr std::size_t kStageCount = 51;

using StageInfo = StageRow<Stage>;

inline constexpr std::array<StageInfo, kStageCount> kStages{{
    {Stage::Timer8, "Timer8", 1500, StageKind::OneShot},
    {Stage::Timer1, "Timer1", 30, StageKind::Repeating},
    {Stage::Timer2, "Timer2", 30, StageKind::Repeating},
    {Stage::Timer3, "Timer3", 30, StageKind::Repeating},
    {Stage::Timer4, "Timer4", 2000, StageKind::OneShot},
    {Stage::Timer5, "Timer5", 1000, StageKind::OneShot},
    {Stage::Timer6, "Timer6", 1000, StageKind::OneShot},
    {Stage::Timer22, "Timer22", 40, StageKind::OneShot},
    {Stage::Timer7, "Timer7", 1, StageKind::Poll},
    {Stage::Hit, "Hit", 1, StageKind::Poll},
    {Stage::Out, "Out", 1, StageKind::Poll},
    {Stage::Resel1, "Resel1", 1500, StageKind::OneShot},
    {Stage::Resel2, "Resel2", 1500, StageKind::OneShot},
    {Stage::Hitiv1, "Hitiv1", 1500, StageKind::OneShot},
    {Stage::Hitiv2, "Hitiv2", 700, StageKind::Repeating},
    {Stage::Hitiv3, "Hitiv3", 6600, StageKind::OneShot},
    {Stage::Tkaku2, "Tkaku2", 3000, StageKind::OneShot},
    {Stage::Tkaku, "Tkaku", 1000, StageKind::Repeating},
    {Stage::Hit1, "Hit1", 2000, StageKind::OneShot},
    {Stage::Hit11, "Hit11", 3000, StageKind::OneShot},
    {Stage::Hit12, "Hit12", 1, StageKind::Poll},
    {Stage::Hit2, "Hit2", 2000, StageKind::OneShot},
    {Stage::Hit20, "Hit20", 3000, StageKind::OneShot},
    {Stage::Hit21, "Hit21", 1, StageKind::Poll},
    {Stage::Hit22, "Hit22", 1000, StageKind::OneShot},
    {Stage::Hit23, "Hit23", 1000, StageKind::OneShot},
    {Stage::Out1, "Out1", 2000, StageKind::OneShot},
    {Stage::Out11, "Out11", 3000, StageKind::OneShot},
    {Stage::Out12, "Out12", 1, StageKind::Poll},
    {Stage::Hit3, "Hit3", 2000, StageKind::OneShot},
    {Stage::Hit32, "Hit32", 3000, StageKind::OneShot},
    {Stage::Hit33, "Hit33", 1, StageKind::Poll},
    {Stage::Hit4, "Hit4", 2000, StageKind::OneShot},
    {Stage::Hit42, "Hit42", 3000, StageKind::OneShot},
    {Stage::Hit43, "Hit43", 1, StageKind::Poll},
    {Stage::Hit44, "Hit44", 1000, StageKind::OneShot},
    {Stage::Hit45, "Hit45", 1000, StageKind::OneShot},
    {Stage::Out2, "Out2", 2000, StageKind::OneShot},
    {Stage::Out22, "Out22", 3000, StageKind::OneShot},
    {Stage::Out23, "Out23", 1, StageKind::Poll},
    {Stage::Sp, "Sp", 70, StageKind::Repeating},
    {Stage::Act1, "Act1", 300, StageKind::Repeating},
    {Stage::Sun1, "Sun1", 100, StageKind::Repeating},
    {Stage::Sun2, "Sun2", 2000, StageKind::OneShot},
    {Stage::Gungo, "Gungo", 10, StageKind::Repeating},
    {Stage::Pre1, "Pre1", 1000, StageKind::OneShot},
    {Stage::Pre2, "Pre2", 100, StageKind::Repeating},
    {Stage::Ttai, "Ttai", 700, StageKind::Repeating},
    {Stage::Ttai2, "Ttai2", 100, StageKind::Repeating},
    {Stage::Selepic, "Selepic", 1500, StageKind::OneShot},
    {Stage::rimu, "rimu", 1000, StageKind::Repeating},
}};

// The reels' stops, each after the one before: the left reel's Timer4 after
// the game's start, the right's Timer5, then the middle's Timer6. Timer8
// sets them at the start of every game, by the mode.
struct StopIntervals {
    int left, right, middle;
};
inline constexpr StopIntervals kNormalStops{1700, 800, 800};
inline constexpr StopIntervals kPcStops{1000, 600, 600};

constexpr std::size_t index(Stage s) { return static_cast<std::size_t>(s); }
constexpr const StageInfo& info(Stage s) { return kStages[index(s)]; }
constexpr std::string_view name(Stage s) { return info(s).name; }

using Scheduler = BasicScheduler<kStages>;

}  // namespace kd
