#include "web/wasm/lamp_json.h"

#include <optional>
#include <sstream>

#include "machine/rules.h"
#include "stats/game_kinds.h"
#include "stats/game_log.h"
#include "stats/luck_meter.h"

namespace kd::web {

std::string lampJson(const DataLampModel& lamp) {
    const LampFigures& f = lamp.figures();
    std::ostringstream o;
    o << "{\"currentSpins\":" << f.currentSpins << ",\"totalSpins\":" << f.totalSpins
      << ",\"pcHits\":" << f.pcHits << ",\"ordinaryHits\":" << f.ordinaryHits
      << ",\"relotteries\":" << f.relotteries << ",\"points\":" << f.points << ",\"pcMode\":" << f.pcMode
      << ",\"longestDrought\":" << f.longestDrought << ",\"currentStreak\":" << f.currentStreak
      << ",\"longestStreak\":" << f.longestStreak << ",\"firstHits\":" << f.firstHits
      << ",\"lastFirstHitSpins\":" << f.lastFirstHitSpins << ",\"printedNormal\":" << rules::kPrintedNormalOdds
      << ",\"printedPc\":" << rules::kPrintedPcOdds << ",\"trueNormal\":" << rules::kHitNormal.inverse()
      << ",\"truePc\":" << rules::kHitPc.inverse();
    for (bool pc : {false, true}) {
        o << (pc ? ",\"observedPc\":" : ",\"observedNormal\":");
        if (const auto odds = lamp.observedOdds(pc))
            o << *odds;
        else
            o << "null";
    }
    // The luck meter: shares of days as long below and level with the
    // day's points and its longest drought, and the core's two lines
    // (no quotes or backslashes in them); null before the first game ends.
    if (const std::optional<Luck> luck = lamp.luck()) {
        const LuckLines lines = luckLines(*luck);
        o << ",\"luck\":{\"games\":" << luck->games << ",\"pointsBetterThan\":" << luck->pointsBetterThan
          << ",\"pointsLevelWith\":" << luck->pointsLevelWith << ",\"droughtLongerThan\":" << luck->droughtLongerThan
          << ",\"droughtLevelWith\":" << luck->droughtLevelWith << ",\"points\":\"" << lines.points
          << "\",\"drought\":\"" << lines.drought << "\"}";
    }
    else
        o << ",\"luck\":null";
    o << ",\"history\":[";
    bool first = true;
    for (const LampHit& h : lamp.history()) {
        if (!first) o << ',';
        first = false;
        o << "{\"game\":" << h.game << ",\"spins\":" << h.spins << ",\"kind\":\"" << toString(h.kind)
          << "\",\"relottery\":" << h.relottery << ",\"performance\":\"" << toString(h.performance)
          << "\",\"pcMode\":" << h.pcMode << '}';
    }
    o << "],\"slump\":[";
    first = true;
    for (const SlumpPoint& p : lamp.slump()) {
        if (!first) o << ',';
        first = false;
        o << '[' << p.spins << ',' << p.points << ']';
    }
    o << "]}";
    return o.str();
}

}  // namespace kd::web
