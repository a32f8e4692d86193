#include "ui/view/pictures.h"

#include <algorithm>

#include "ui/view/fonts.h"

namespace kd::view {

namespace {
QImage decode(const Picture& p) {
    QImage img(qt(p.resource));
    if (img.isNull()) return img;
    // Premultiplied ARGB blends fastest; opaque pictures stay opaque.
    return img.convertToFormat(img.hasAlphaChannel() ? QImage::Format_ARGB32_Premultiplied : QImage::Format_RGB32);
}
const QImage kNoImage;
// Reels, rings and characters change size now and then; a handful of sizes
// per picture is all a run ever needs, so the store is simply emptied if it
// grows past this.
constexpr std::size_t kStretchedMax = 256;
}  // namespace

PictureCache::PictureCache(const Window& w) {
    for (const Picture* p : w.pictures())
        if (p) pending_.push_back(p);
    std::reverse(pending_.begin(), pending_.end());  // taken from the back, in the window's order
}

const QImage& PictureCache::image(const Picture* p) {
    if (!p) return kNoImage;
    auto it = images_.find(p);
    if (it == images_.end()) it = images_.emplace(p, decode(*p)).first;
    return it->second;
}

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
    images_[p] = std::move(image);
    std::erase_if(stretched_, [p](const auto& kv) { return std::get<0>(kv.first) == p; });
}

const QPixmap& PictureCache::stretched(const Picture* p, QSize size) {
    const QImage& src = image(p);
    static const QPixmap none;  // not before the application: a pixmap needs one
    if (src.isNull() || size.isEmpty()) return none;
    const auto key = std::make_tuple(p, size.width(), size.height());
    if (const auto it = stretched_.find(key); it != stretched_.end()) return it->second;
    if (stretched_.size() >= kStretchedMax) stretched_.clear();
    QImage scaled = src.size() == size ? src : src.scaled(size, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
    return stretched_.emplace(key, QPixmap::fromImage(std::move(scaled))).first->second;
}

}  // namespace kd::view
