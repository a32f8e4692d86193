// The picture families of the window, each drawn into QImages.
#pragma once

#include <QImage>

namespace pics {

// Reel symbol `number` (0-13) at w x h pixels, opaque.
QImage symbol(int number, int w, int h);

// Background illustration `index` (0-19), 710 x 710, opaque.
QImage background(int index);

// Spear A (0, 175 x 150) or B (1, 245 x 221), binary alpha.
QImage spear(int which);
// The glowing jewelled ring, 450 x 450, binary alpha.
QImage jewelRing();
// The small ring on a plain ground, 100 x 100, opaque.
QImage smallRing();
// Rainbow ring, 200 x 200, binary alpha; red outside when redOutside.
QImage rainbowRing(bool redOutside);

// Mini-character `index` (0-5) at w x h, running to the left, binary alpha.
QImage runner(int index, int w, int h);

// The application icon at size x size, with alpha.
QImage appIcon(int size);

}  // namespace pics
