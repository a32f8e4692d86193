#pragma once
// Gentle on the eyes: how the faces show the machine's flashing lights when
// the player asks for less flashing. A presentation filter: the machine's
// timeline, draws and window model are untouched; only what a face paints
// changes. A light that one of the machine's stages swaps faster than
// kGentleFlashesPerSecond at the present speed holds steady while that
// stage runs:
//   the title's all-flash (Ttai2, 100 ms)       holds lit;
//   the super reach frames (Sp, 70 ms) and
//   the jackpot frames (Hitiv2, 700 ms)         hold green;
//   the premium lamp's disc (Pre2, 100 ms)      holds yellow;
//   the spear flicker (Sun1, 100 ms)            shows all five pictures still;
//   the rainbow ring (Act1, 300 ms)             holds its first colouring;
//   「確変中」 (Tkaku, 1000 ms)                  stays shown.
// Slower lights (the title's chase, and at x1 the ring, the jackpot frames
// and 「確変中」) show as the machine sets them. Both faces paint through
// this filter, so the window and the page flash alike.
#include <cstddef>
#include <cstdint>
#include <vector>

#include "machine/machine.h"

namespace kd {

// At most three flashes (each on and off) in any one second.
inline constexpr double kGentleFlashesPerSecond = 3;

// True while the machine runs the title's all-flash (from a reach until the
// next game starts).
bool titleFlashing(const Machine& m);

// The colour a face paints for title label `k` (0..6), gentle on or off
// (the all-flash is too fast at every speed).
Color shownTitleColor(const Machine& m, std::size_t k, bool gentle);

class GentleView {
public:
    // What the filter holds, one bit each.
    enum Hold : std::uint32_t {
        kTitle = 1,
        kFrames = 2,
        kDisc = 4,
        kSpears = 8,
        kRing = 16,
        kPcLabel = 32,
    };

    explicit GentleView(const Machine& m) : m_(m) {}

    void setOn(bool on) { on_ = on; }
    bool on() const { return on_; }
    // The speed of the face's clock (1 = real time): a light that is gentle at
    // x1 may not be at x8.
    void setSpeed(double speed) { speed_ = speed; }
    double speed() const { return speed_; }

    // The lights held now (0 when off). A face repaints heldAreas() when this
    // changes, since a hold can end with no change to the model.
    std::uint32_t holds() const;

    // What a face paints for each widget.
    Color color(const Label& l) const;
    Color back(const Label& l) const;
    bool visible(const Label& l) const;
    bool visible(const PictureBox& b) const;
    const Picture* picture(const PictureBox& b) const;
    Color fill(const Disc& d) const;

    // Every widget this filter can change, where it stands.
    std::vector<Rect> heldAreas() const;

    // Flashes a second of a light swapped on every tick of a stage of this
    // interval, at this speed.
    static double flashesPerSecond(int intervalMs, double speed) { return speed * 1000.0 / intervalMs / 2; }

private:
    bool fast(Stage s) const;
    bool holding(Hold h) const { return (holds() & h) != 0; }

    const Machine& m_;
    bool on_ = false;
    double speed_ = 1;
};

}  // namespace kd
