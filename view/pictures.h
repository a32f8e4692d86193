#pragma once
// The window's pictures, decoded from the program's resources (which stay
// compressed in the binary), and their stretched copies for the boxes that
// show them.
#include <QImage>
#include <QPixmap>
#include <QSize>
#include <cstddef>
#include <cstdint>
#include <map>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "model/model.h"

namespace kd::view {

// Small pictures (symbols, spears, rings, characters: ~4 MB in all) are
// decoded when first needed, or ahead of need by decodeNext() while the
// window waits, so a notice never waits for its decoding. Large ones (the
// twenty backgrounds, 2 MB each decoded) are decoded only when shown, and
// only the one on show is kept: a background decodes in 1-7 ms, once per
// background change, which repaints the whole window anyway.
class PictureCache {
public:
    explicit PictureCache(const Window& w);

    // The decoded picture; null when it could not be read (a missing or broken
    // file paints as nothing). Valid until a different large picture is asked for.
    const QImage& image(const Picture* p);
    // Decodes one small picture not yet decoded; false when none is left.
    bool decodeNext();
    // Puts another image in place of a picture for good (tests paint known colours).
    void replace(const Picture* p, QImage image);

    // The picture stretched smoothly to `devicePixels`; null when there is none.
    // A few sizes are kept per picture (a reel's symbol at rest, stopped and enlarged).
    const QPixmap& stretched(const Picture* p, QSize devicePixels);

    // Bytes held: decoded pictures, and stretched copies.
    std::size_t decodedBytes() const;
    std::size_t stretchedBytes() const;
    // Pictures too large to keep decoded when not on show.
    static bool large(const Picture& p);

private:
    struct Decoded {
        QImage image;
        bool replaced = false;  // put in by replace(): never dropped
    };
    struct Copy {
        QPixmap pixmap;
        std::uint64_t used = 0;  // when last asked for
    };
    void dropLargeExcept(const Picture* keep);
    void dropCopiesOf(const Picture* p);

    std::vector<const Picture*> pending_;
    std::unordered_map<const Picture*, Decoded> images_;
    std::map<std::tuple<const Picture*, int, int>, Copy> stretched_;
    std::uint64_t uses_ = 0;
};

}  // namespace kd::view
