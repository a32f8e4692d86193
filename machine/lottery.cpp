// Reach lottery: hit or miss, then the notice, the performance and the middle
// reel's target. The outcome is fixed here; the performances only play it out.
#include "machine/machine.h"
#include "machine/rules.h"

namespace kd {

using namespace rules;

void Machine::timer7() {
    const int n = pcMode() ? kHitDrawPc : kHitDrawNormal;
    t_.enable(Draw(n) == kHitValue ? Stage::Hit : Stage::Out);
    t_.disable(Stage::Timer7);
}

// The super reach performances stop one symbol off the left: -1 or +1.
void Machine::writeOffset() { w_.Ind[4] = Draw(kOffsetDraw) == kOffsetBelowValue ? -1 : 1; }

void Machine::out() {
    const int r = Draw(kMissDraw);
    if (r <= kLastNormalMiss) {  // normal reach miss
        if (Draw(kMissNoticeDraw) == kMissNoticeValue) {
            t_.enable(Stage::Sun1);
            t_.enable(Stage::Sun2);
        }
        int target = Draw(kSymbols);
        const int left = w_.Ind[0];
        if (target == left) target = left != 0 ? target - 1 : target + 1;  // never the left symbol
        w_.Ind[4] = static_cast<std::int16_t>(target);
        t_.enable(Stage::Out1);
        perform(Performance::Normal, false);
    } else if (r <= kLastSpearMiss) {  // super reach miss, spear notice
        t_.enable(Stage::Sun1);
        t_.enable(Stage::Sun2);
        writeOffset();
        MissRow = row::SuperMisses;
        t_.enable(Stage::Out2);
        perform(Performance::Super, false);
    } else {  // character-group super reach miss
        t_.enable(Stage::Gungo);
        writeOffset();
        MissRow = row::GroupMisses;
        t_.enable(Stage::Out2);
        perform(Performance::Group, false);
    }
    t_.disable(Stage::Out);
}

void Machine::hit() {
    // Premium lamp on one hit reach in five, after 1, 3 or 4 seconds.
    const int p = Draw(kPremiumLampDraw);
    int lampMs = 0;
    for (const LampDelay& d : kPremiumLampDelays)
        if (p == d.value) lampMs = d.ms;
    if (lampMs != 0) {
        t_.setInterval(Stage::Pre1, lampMs);
        t_.enable(Stage::Pre1);
    }
    const int r = Draw(kHitPerformanceDraw);
    Performance played = Performance::None;
    if (r == kNormalHitValue) {
        t_.enable(Stage::Hit1);
        played = Performance::Normal;
    } else if (r == kNormalRevivalValue) {
        w_.Ind[4] = static_cast<std::int16_t>(Draw(kSymbols));
        t_.enable(Stage::Hit2);
        played = Performance::Revival;
    } else if (r == kPremiumRingValue) {
        const std::array<const Picture*, 5> rings{w_.ame[0], w_.ame[1], w_.ame[1], w_.ame[0], w_.ame[1]};
        for (int k = 0; k < 5; ++k) w_.show(w_.Sun[k], rings[k]);
        t_.enable(Stage::Sun1);
        t_.enable(Stage::Sun2);
        t_.enable(Stage::Hit3);
        HitRow = row::SuperHits;
        played = Performance::Super;
    } else if (r <= kLastSpearHit) {
        t_.enable(Stage::Sun1);
        t_.enable(Stage::Sun2);
        t_.enable(Stage::Hit3);
        HitRow = row::SuperHits;
        played = Performance::Super;
    } else if (r <= kLastSpearRevival) {
        t_.enable(Stage::Sun1);
        t_.enable(Stage::Sun2);
        writeOffset();
        t_.enable(Stage::Hit4);
        HitRow = row::SuperHits;
        played = Performance::SuperRevival;
    } else if (r <= kLastGroupHit) {
        t_.enable(Stage::Gungo);
        t_.enable(Stage::Hit3);
        HitRow = row::GroupHits;
        played = Performance::Group;
    } else {
        t_.enable(Stage::Gungo);
        writeOffset();
        t_.enable(Stage::Hit4);
        HitRow = row::GroupHits;
        played = Performance::GroupRevival;
    }
    t_.disable(Stage::Hit);
    perform(played, true);
}

}  // namespace kd
