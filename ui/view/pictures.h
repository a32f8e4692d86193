#pragma once
// The window's pictures, decoded once from the program's resources, and their
// stretched copies for the boxes that show them.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <map>
#include <tuple>
#include <unordered_map>

#include "ui/model.h"

namespace kd::view {

class PictureCache {
public:
    // Decodes every picture the window holds. A missing or broken file gives a
    // null image, which paints as nothing.
    explicit PictureCache(const Window& w);

    // The decoded picture; null when it could not be read.
    const QImage& image(const Picture* p) const;
    // Puts another image in place of a picture (tests paint known colours).
    void replace(const Picture* p, QImage image);

    // The picture stretched smoothly to `devicePixels`; null when there is none.
    const QPixmap& stretched(const Picture* p, QSize devicePixels);

    int loaded() const;  // pictures that decoded

private:
    std::unordered_map<const Picture*, QImage> images_;
    std::map<std::tuple<const Picture*, int, int>, QPixmap> stretched_;
};

}  // namespace kd::view
