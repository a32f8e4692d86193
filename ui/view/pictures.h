#pragma once
// The window's pictures, decoded once from the program's resources, and their
// stretched copies for the boxes that show them.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ui/model.h"

namespace kd::view {

// Pictures are decoded when first needed, or ahead of need by decodeNext()
// while the window waits, so start-up does not wait for twenty backgrounds and
// a later background change does not wait for its decoding.
class PictureCache {
public:
    explicit PictureCache(const Window& w);

    // The decoded picture; null when it could not be read (a missing or broken
    // file paints as nothing).
    const QImage& image(const Picture* p);
    // Decodes one picture not yet decoded; false when none is left.
    bool decodeNext();
    // Puts another image in place of a picture (tests paint known colours).
    void replace(const Picture* p, QImage image);

    // The picture stretched smoothly to `devicePixels`; null when there is none.
    const QPixmap& stretched(const Picture* p, QSize devicePixels);

private:
    std::vector<const Picture*> pending_;
    std::unordered_map<const Picture*, QImage> images_;
    std::map<std::tuple<const Picture*, int, int>, QPixmap> stretched_;
};

}  // namespace kd::view
