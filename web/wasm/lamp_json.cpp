/*
 * Turns a data lamp model into one JSON object for the page. Counts come from a single figures()
 * result, and the printed and true odds from the rules constants; observed odds, luck, history and
 * slump are then asked of the model. The writer is fed strictly in output order, so each key must
 * be followed by its value and each opened object or array closed before its parent continues.
 */
#include "web/wasm/lamp_json.h"

#include <optional>

#include "machine/rules.h"
#include "stats/game_kinds.h"
#include "stats/game_log.h"
#include "stats/luck_meter.h"
#include "web/wasm/json.h"

namespace kd::web {

std::string lampJson(const DataLampModel& lamp) {
    const LampFigures& f = lamp.figures();
    JsonWriter o;
    o.beginObject().member("currentSpins", f.currentSpins).member("totalSpins", f.totalSpins);
    o.member("pcHits", f.pcHits).member("ordinaryHits", f.ordinaryHits);
    o.member("relotteries", f.relotteries).member("points", f.points).member("pcMode", flag(f.pcMode));
    o.member("longestDrought", f.longestDrought).member("currentStreak", f.currentStreak);
    o.member("longestStreak", f.longestStreak).member("firstHits", f.firstHits);
    o.member("lastFirstHitSpins", f.lastFirstHitSpins).member("printedNormal", rules::kPrintedNormalOdds);
    o.member("printedPc", rules::kPrintedPcOdds).member("trueNormal", rules::kHitNormal.inverse());
    o.member("truePc", rules::kHitPc.inverse());
    // The same odds as the window writes them.
    o.key("oddsText").beginObject().member("printedNormal", oddsText(rules::kPrintedNormalOdds));
    o.member("printedPc", oddsText(rules::kPrintedPcOdds)).member("trueNormal", trueOddsText(rules::kHitNormal.inverse()));
    o.member("truePc", trueOddsText(rules::kHitPc.inverse()));
    // false asks for the odds seen in normal mode, true for those in pc mode.
    o.member("observedNormal", oddsText(lamp.observedOdds(false))).member("observedPc", oddsText(lamp.observedOdds(true)));
    o.endObject();
    // These keys repeat two inside oddsText, but sit at the top level and hold numbers instead of
    // text.
    for (bool pc : {false, true}) {
        o.key(pc ? "observedPc" : "observedNormal");
        // With no observed odds the key still appears, holding null, so a reader must test for it
        // before doing arithmetic.
        if (const auto odds = lamp.observedOdds(pc))
            o.number(*odds);
        else
            o.null();
    }
    // The luck meter: shares of days as long below and level with the
    // day's points and its longest drought, and the core's two lines;
    // null before the first game ends.
    o.key("luck");
    if (const std::optional<Luck> luck = lamp.luck()) {
        const LuckLines lines = luckLines(*luck);
        o.beginObject().member("games", luck->games).member("pointsBetterThan", luck->pointsBetterThan);
        o.member("pointsLevelWith", luck->pointsLevelWith).member("droughtLongerThan", luck->droughtLongerThan);
        // Inside luck, "points" is a line from luckLines(), unlike the top-level "points" figure.
        o.member("droughtLevelWith", luck->droughtLevelWith).member("points", lines.points);
        o.member("drought", lines.drought).endObject();
    } else {
        o.null();
    }
    o.key("history").beginArray();
    for (const LampHit& h : lamp.history()) {
        o.beginObject().member("game", h.game).member("spins", h.spins).member("kind", toString(h.kind));
        o.member("relottery", flag(h.relottery)).member("performance", toString(h.performance));
        o.member("pcMode", flag(h.pcMode)).endObject();
    }
    o.endArray().key("slump").beginArray();
    // Each point is a bare pair, spins first: 120 spins at -500 points gives [120,-500].
    for (const SlumpPoint& p : lamp.slump()) o.beginArray().number(p.spins).number(p.points).endArray();
    o.endArray().endObject();
    return o.take();
}

}  // namespace kd::web
