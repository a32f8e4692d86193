// Notices: the spear notice (and its premium ring variant), the running
// mini-character group and the premium lamp.
#include "machine/machine.h"
#include "machine/rules.h"
#include "model/board.h"

namespace kd {

namespace {
constexpr int kGroupStep = 130;  // twips per tick, whatever the tick's length
}

void Machine::sun1() {
    for (PictureBox& s : w_.Sun) w_.setVisible(s, false);
    static_assert(std::tuple_size_v<decltype(w_.Sun)> == rules::kSpearBoxes);
    w_.setVisible(w_.Sun[static_cast<std::size_t>(Draw(rules::kSpearBoxes))], true);
}

void Machine::sun2() {
    t_.disable(Stage::Sun1);
    for (PictureBox& s : w_.Sun) w_.setVisible(s, false);
    if (w_.Sun[0].picture == w_.ame[0]) {  // the premium ring ran
        const std::array<const Picture*, 5> spears{w_.Hre[1], w_.Hre[0], w_.Hre[0], w_.Hre[1], w_.Hre[0]};
        for (int k = 0; k < 5; ++k) w_.show(w_.Sun[k], spears[k]);
        Bump(w_, row::PremiumRing, +1);
    }
    t_.disable(Stage::Sun2);
}

void Machine::gungo() {
    // The test is made afresh for each character with Gun(4)'s current left:
    // the run ends right after Gun(4) has left the window (134th tick, i = 5).
    for (int i = 0; i < 6; ++i) {
        const PictureBox& lead = w_.Gun[4];
        if (lead.r.left > -lead.r.width) {
            w_.setVisible(w_.Gun[i], true);
            w_.moveLeft(w_.Gun[i], w_.Gun[i].r.left - kGroupStep);
        } else {
            for (int k = 0; k < 6; ++k) w_.moveLeft(w_.Gun[k], kGunRest[k]);
            t_.disable(Stage::Gungo);
        }
    }
}

void Machine::pre1() {
    t_.enable(Stage::Pre2);
    t_.disable(Stage::Pre1);
    w_.setColor(w_.T, kLetterRed);
    Bump(w_, row::PremiumLamp, +1);
}

void Machine::pre2() { w_.setFill(w_.T2, w_.T2.fill == kLampGrey ? kLampYellow : kLampGrey); }

}  // namespace kd
