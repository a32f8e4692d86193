/*
 * Turns pictures into decoded images and scaled pixmaps, both kept in maps keyed by the picture's
 * address. stretched() gets its source from image(), which decodes on a miss; decodeNext() fills
 * the same map ahead of need. When an image is dropped or replaced its scaled copies go with it,
 * so a copy never outlives its source.
 */
#include "view/pictures.h"

#include <algorithm>

#include "view/fonts.h"

namespace kd::view {

namespace {
QImage decode(const Picture& p) {
    QImage img(qt(p.resource));
    if (img.isNull()) return img;
    // Premultiplied ARGB blends fastest; opaque pictures stay opaque.
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
const QImage kNoImage;
// Above this, a decoded picture is dropped once another takes its place: the
// backgrounds (710 x 710) are, every other picture is far below.
constexpr std::size_t kLargeBytes = 1 << 20;
constexpr int kSizesPerPicture = 3;
}  // namespace

// Judged from the stated width and height, so nothing is decoded to find out: 710 x 710 x 4 is
// 2,016,400 bytes, over the limit, and 512 x 512 meets it exactly and counts as large.
bool PictureCache::large(const Picture& p) { return std::size_t(p.width) * std::size_t(p.height) * 4 >= kLargeBytes; }

PictureCache::PictureCache(const Window& w) {
    for (const Picture* p : w.pictures())
        if (p && !large(*p)) pending_.push_back(p);
    std::reverse(pending_.begin(), pending_.end());  // taken from the back, in the window's order
}

void PictureCache::dropCopiesOf(const Picture* p) {
    std::erase_if(stretched_, [p](const auto& kv) { return std::get<0>(kv.first) == p; });
}

void PictureCache::dropLargeExcept(const Picture* keep) {
    for (auto it = images_.begin(); it != images_.end();) {
        if (it->first != keep && !it->second.replaced && large(*it->first)) {
            dropCopiesOf(it->first);
            it = images_.erase(it);
        } else {
            ++it;
        }
    }
}

const QImage& PictureCache::image(const Picture* p) {
    if (!p) return kNoImage;
    auto it = images_.find(p);
    if (it == images_.end()) {
        // The old large image goes before the new one is decoded, so the two are not held
        // together.
        if (large(*p)) dropLargeExcept(p);
        // A failed decode is stored as a null image too, so it is not tried again while the entry
        // stays.
        it = images_.emplace(p, Decoded{decode(*p)}).first;
    }
    return it->second.image;
}

// Passes over pictures that image() or replace() has already put in the map. Gives false with the
// decoding that empties the list, not one call later.
bool PictureCache::decodeNext() {
    while (!pending_.empty()) {
        const Picture* p = pending_.back();
        pending_.pop_back();
        if (!images_.count(p)) {
            image(p);
            break;
        }
    }
    return !pending_.empty();
}

void PictureCache::replace(const Picture* p, QImage image) {
    images_[p] = Decoded{std::move(image), true};
    dropCopiesOf(p);
}

const QPixmap& PictureCache::stretched(const Picture* p, QSize size) {
    const QImage& src = image(p);
    static const QPixmap none;  // not before the application: a pixmap needs one
    if (src.isNull() || size.isEmpty()) return none;
    const auto key = std::make_tuple(p, size.width(), size.height());
    if (const auto it = stretched_.find(key); it != stretched_.end()) {
        it->second.used = ++uses_;
        return it->second.pixmap;
    }
    // Keys of one picture sit together: drop its least recently used size.
    const auto first = stretched_.lower_bound(std::make_tuple(p, 0, 0));
    auto last = first;
    int sizes = 0;
    auto oldest = stretched_.end();
    for (; last != stretched_.end() && std::get<0>(last->first) == p; ++last, ++sizes)
        if (oldest == stretched_.end() || last->second.used < oldest->second.used) oldest = last;
    // Room is made before the new size goes in, so a picture has at most three: with uses 5, 9 and
    // 7, a fourth size drops the one marked 5.
    if (sizes >= kSizesPerPicture) stretched_.erase(oldest);
    QImage scaled = src.size() == size ? src : src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return stretched_.emplace(key, Copy{QPixmap::fromImage(std::move(scaled)), ++uses_}).first->second.pixmap;
}

std::size_t PictureCache::decodedBytes() const {
    std::size_t n = 0;
    for (const auto& [p, d] : images_) n += std::size_t(d.image.sizeInBytes());
    return n;
}

std::size_t PictureCache::stretchedBytes() const {
    std::size_t n = 0;
    for (const auto& [k, c] : stretched_) {
        const QPixmap& pm = c.pixmap;
        n += std::size_t(pm.width()) * std::size_t(pm.height()) * std::size_t(std::max(1, pm.depth() / 8));
    }
    return n;
}

}  // namespace kd::view
