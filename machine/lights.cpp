// Title lights (a chase while games spin, an all-flash during reaches and
// jackpots) and the change of background after misses and jackpots.
#include "machine/machine.h"
#include "machine/rules.h"

namespace kd {

void Machine::ttai() {
    for (Label& l : w_.Tai) w_.setColor(l, kTitleOff);
    w_.setColor(w_.Tai[static_cast<std::size_t>(TaiStep)], kTitleLit);
    TaiStep = TaiStep + 1 == static_cast<std::int32_t>(w_.Tai.size()) ? 0 : TaiStep + 1;
}

void Machine::ttai2() {
    const Color c = w_.Tai[0].color == kTitleOff ? kTitleLit : kTitleOff;
    for (Label& l : w_.Tai) w_.setColor(l, c);
}

void Machine::selepic() {
    static_assert(std::tuple_size_v<decltype(w_.Image1)> == rules::kBackgrounds);
    w_.setBackground(w_.Image1[static_cast<std::size_t>(Draw(rules::kBackgrounds))]);
    t_.disable(Stage::Selepic);
}

}  // namespace kd
