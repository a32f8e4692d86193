/*
 * Decides at each paint which flashing lights stand still and what they look like meanwhile.
 * holds() turns the running stages that flash too fast into bits, and the getters return a steady
 * value for a held widget or the model's own value for the rest. The machine is only read, and
 * holds are worked out afresh on each call, so a change of speed or stage shows at the next paint.
 */
#include "sim/gentle.h"

#include <algorithm>

namespace kd {

bool titleFlashing(const Machine& m) { return m.timers().enabled(Stage::Ttai2); }

Color shownTitleColor(const Machine& m, std::size_t k, bool gentle) {
    if (gentle && titleFlashing(m)) return kTitleLit;
    return m.window().Tai[k].color;
}

namespace {
// Compares addresses, not contents: callers must pass the window's own widget, as a copy would
// never match.
template <class T, std::size_t N>
bool among(const T& w, const std::array<T, N>& all) {
    return &w >= all.data() && &w < all.data() + N;
}
}  // namespace

bool GentleView::fast(Stage s) const {
    const Scheduler& t = m_.timers();
    // At x1 a 100 ms stage makes 5 flashes a second and is held; 300 ms makes 1.67 and is not, but
    // at x2 it makes 3.33 and is. Exactly 3 is allowed.
    return t.enabled(s) && flashesPerSecond(t.interval(s), speed_) > kGentleFlashesPerSecond;
}

std::uint32_t GentleView::holds() const {
    if (!on_) return 0;
    std::uint32_t h = 0;
    if (fast(Stage::Ttai2)) h |= kTitle;
    if (fast(Stage::Sp) || fast(Stage::Hitiv2)) h |= kFrames;
    if (fast(Stage::Pre2)) h |= kDisc;
    if (fast(Stage::Sun1)) h |= kSpears;
    if (fast(Stage::Act1)) h |= kRing;
    if (fast(Stage::Tkaku)) h |= kPcLabel;
    return h;
}

Color GentleView::color(const Label& l) const {
    if (among(l, m_.window().Tai) && holding(kTitle)) return kTitleLit;
    return l.color;
}

Color GentleView::back(const Label& l) const {
    if (among(l, m_.window().Waku2) && holding(kFrames)) return kFrameGreen;
    return l.back;
}

bool GentleView::visible(const Label& l) const {
    if (&l == &m_.window().Kaku && holding(kPcLabel)) return true;
    return l.visible;
}

bool GentleView::visible(const PictureBox& b) const {
    if (among(b, m_.window().Sun) && holding(kSpears)) return true;
    return b.visible;
}

const Picture* GentleView::picture(const PictureBox& b) const {
    const Window& w = m_.window();
    // Held on the colouring the ring's first tick gives it.
    if (&b == &w.niji0 && holding(kRing)) return w.niji[1];
    return b.picture;
}

Color GentleView::fill(const Disc& d) const {
    if (&d == &m_.window().T2 && holding(kDisc)) return kLampYellow;
    return d.fill;
}

std::vector<Rect> GentleView::heldAreas() const {
    const Window& w = m_.window();
    // Lists the areas whether held or not, because a hold that has just ended needs its repaint
    // too.
    std::vector<Rect> areas;
    for (const Label& l : w.Tai) areas.push_back(l.r);
    for (const Label& l : w.Waku2) areas.push_back(l.r);
    for (const PictureBox& b : w.Sun) areas.push_back(b.r);
    areas.push_back(w.niji0.r);
    areas.push_back(w.T2.r);
    areas.push_back(w.Kaku.r);
    return areas;
}

}  // namespace kd
