#include "view/canvas.h"

#include <QMouseEvent>
#include <QPaintEvent>
#include <QPainter>
#include <QPainterPath>
#include <QFontMetrics>
#include <algorithm>
#include <cmath>
#include <variant>

#include "view/fonts.h"
#include "view/geometry.h"

namespace kd::view {

namespace {
QColor rgb(Color c) { return QColor(int((c >> 16) & 0xFF), int((c >> 8) & 0xFF), int(c & 0xFF)); }
// The faces have no bold style, so bold is the font engine's emboldened
// outline (FreeType widens each glyph by a 24th of its pixel size). Qt
// emboldens only glyphs it rasterises itself, up to this many device pixels;
// larger ones it draws as outlines, and those are widened here by the same
// amount. Text is laid out and drawn at the device's own pixel size, so a
// glyph is emboldened for the size it is drawn at and carries the same share
// of ink at every device pixel ratio.
constexpr int kLargestEmboldenedGlyph = 64;  // device pixels

// 「確変中」 keeps its yellow and gets a thin dark rim, so it reads on the
// light backgrounds too.
const QColor kRim(0x00, 0x00, 0x00);

// The font as given, narrowed (never shrunk in height) until the text fits
// the box: a board figure that outgrew its box would otherwise lose digits at
// both ends and read as another number.
QFont fitted(QFont font, const QString& text, int room) {
    int advance = QFontMetrics(font).horizontalAdvance(text);
    for (int stretch = 100 * room / std::max(1, advance); advance > room && stretch >= 20; stretch -= 2) {
        font.setStretch(stretch);
        advance = QFontMetrics(font).horizontalAdvance(text);
    }
    return font;
}

void drawLabelText(QPainter& p, const Label& l, Color color, const QRect& r, qreal dpr, bool rimmed) {
    const QString text = qt(l.text);
    const QFont base = qtFont(l.font);
    // Narrowed with a pixel to spare each side, so the ink shows whole.
    const QFont font = QFontMetrics(base).horizontalAdvance(text) > r.width() ? fitted(base, text, r.width() - 2) : base;
    const QFontMetrics fm(font);
    // Auto-size boxes were fitted to the text, so it starts at their left.
    const int x = l.autoSize ? r.left() : r.left() + (r.width() - fm.horizontalAdvance(text)) / 2;
    const QPointF baseline(x * dpr, (r.top() + fm.ascent()) * dpr);

    // In device pixels from here on.
    p.scale(1 / dpr, 1 / dpr);
    QFont device = font;
    device.setPixelSize(std::max(1, int(std::lround(font.pixelSize() * dpr))));
    // Glyphs come in whole pixel sizes: rounded up (15 px at 0.85 is 12.75,
    // drawn at 13) a caption fitted to its box would lose its last glyph.
    // It is narrowed back into the box instead.
    if (const int room = int(std::floor(r.width() * dpr)); QFontMetrics(device).horizontalAdvance(text) > room)
        device = fitted(device, text, room);
    const bool outline = font.weight() >= QFont::Bold && device.pixelSize() > kLargestEmboldenedGlyph;
    if (outline) {
        QPainterPath path;
        path.addText(baseline, device, text);
        p.setRenderHint(QPainter::Antialiasing);
        p.setPen(QPen(rgb(color), device.pixelSize() / 24.0, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(rgb(color));
        p.drawPath(path);
        return;
    }
    p.setFont(device);
    if (rimmed) {
        // The rim: the same glyphs in the dark, a pixel (of the window) out
        // every way, under the caption.
        p.setPen(kRim);
        for (const QPointF off : {QPointF(-1, -1), QPointF(0, -1), QPointF(1, -1), QPointF(-1, 0), QPointF(1, 0),
                                  QPointF(-1, 1), QPointF(0, 1), QPointF(1, 1)})
            p.drawText(baseline + off * dpr, text);
    }
    p.setPen(rgb(color));
    p.drawText(baseline, text);
}

}  // namespace

Canvas::Canvas(Window& model, PictureCache& pictures, QWidget* parent)
    : QWidget(parent), model_(model), pictures_(pictures) {
    setAttribute(Qt::WA_OpaquePaintEvent);  // every pixel is painted: nothing to clear first
    setMouseTracking(true);
    setFixedSize(kClientWidthPx, kClientHeightPx);
}

void Canvas::flush() {
    for (const Rect& r : model_.takeDirty()) updateArea(r);
}

void Canvas::updateArea(const Rect& r) {
    const QRect px = pixelRectOutward(r);
    if (scale_ == 1) {
        update(px);
        return;
    }
    // Outward, a pixel to spare: an antialiased edge may reach into it.
    update(QRect(QPoint(int(std::floor(px.left() * scale_)) - 1, int(std::floor(px.top() * scale_)) - 1),
                 QPoint(int(std::ceil((px.right() + 1) * scale_)), int(std::ceil((px.bottom() + 1) * scale_)))));
}

QRect Canvas::scaled(const QRect& r, qreal scale) {
    const auto at = [scale](int v) { return int(std::lround(v * scale)); };
    return QRect(QPoint(at(r.left()), at(r.top())), QPoint(at(r.left() + r.width()) - 1, at(r.top() + r.height()) - 1));
}

void Canvas::setScale(qreal scale) {
    scale_ = scale;
    setFixedSize(int(std::lround(kClientWidthPx * scale)), int(std::lround(kClientHeightPx * scale)));
    update();
}

void Canvas::paintEvent(QPaintEvent* e) {
    ++paints_;
    lastPainted_ = e->region();
    QPainter p(this);
    // The model's pixels: at scale 1 the event's own area; scaled, the
    // painter scales and the area is taken back to the model's pixels,
    // outward (the event's area still clips what is painted).
    QRegion region = e->region();
    if (scale_ == 1) {
        p.setClipRegion(region);
    } else {
        p.scale(scale_, scale_);
        QRegion model;
        for (const QRect& r : region)
            model += QRect(QPoint(int(std::floor(r.left() / scale_)), int(std::floor(r.top() / scale_))),
                           QPoint(int(std::ceil((r.right() + 1) / scale_)), int(std::ceil((r.bottom() + 1) / scale_))));
        region = model;
    }
    const QRect area = region.boundingRect();
    // The ratio of the device painted on: the screen's, or that of an image
    // the window is rendered into (clips, tests).
    const qreal dpr = p.deviceTransform().m11();

    p.fillRect(area, kBackdrop);
    if (const QImage& bg = pictures_.image(model_.background); !bg.isNull()) {
        if (dpr == 1) {
            p.drawImage(QPoint(0, 0), bg);
        } else {
            if (background_.image != bg.cacheKey() || background_.dpr != dpr) {
                // Nearest pixels, as the painter scales an image without smoothing.
                QImage scaled = bg.scaled(QSize(int(std::lround(bg.width() * dpr)), int(std::lround(bg.height() * dpr))),
                                          Qt::IgnoreAspectRatio, Qt::FastTransformation);
                background_ = {bg.cacheKey(), dpr, QPixmap::fromImage(std::move(scaled))};
                background_.pixmap.setDevicePixelRatio(dpr);
            }
            p.drawPixmap(QPoint(0, 0), background_.pixmap);
        }
    }

    const auto& stack = model_.stacking();
    for (auto it = stack.rbegin(); it != stack.rend(); ++it) {
        if (const auto* box = std::get_if<const PictureBox*>(&*it)) {
            const PictureBox& b = **box;
            const QRect r = pixelRect(b.r);
            if (!(gentle_ ? gentle_->visible(b) : b.visible) || !region.intersects(r)) continue;
            const QRect inner = b.border ? r.adjusted(1, 1, -1, -1) : r;
            const QSize device(int(std::lround(inner.width() * dpr)), int(std::lround(inner.height() * dpr)));
            QPixmap pm = pictures_.stretched(gentle_ ? gentle_->picture(b) : b.picture, device);
            if (!pm.isNull()) {
                pm.setDevicePixelRatio(dpr);
                p.drawPixmap(inner.topLeft(), pm);
            }
            if (b.border) {
                p.fillRect(QRect(r.left(), r.top(), r.width(), 1), kBorder);
                p.fillRect(QRect(r.left(), r.bottom(), r.width(), 1), kBorder);
                p.fillRect(QRect(r.left(), r.top(), 1, r.height()), kBorder);
                p.fillRect(QRect(r.right(), r.top(), 1, r.height()), kBorder);
            }
        } else if (const auto* label = std::get_if<const Label*>(&*it)) {
            const Label& l = **label;
            const QRect r = pixelRect(l.r);
            if (!(gentle_ ? gentle_->visible(l) : l.visible) || !region.intersects(r)) continue;
            if (l.opaque) {
                p.fillRect(r, rgb(gentle_ ? gentle_->back(l) : l.back));
                if (l.text.empty()) continue;
            }
            const Color color = gentle_ ? gentle_->color(l) : l.color;
            if (captionCache_) {
                p.drawImage(r.topLeft(), caption(l, color, r, dpr));
                continue;
            }
            p.save();
            p.setClipRect(r, Qt::IntersectClip);  // a label's text never leaves its box
            drawLabelText(p, l, color, r, dpr, &l == &model_.Kaku);
            p.restore();
        } else if (const auto* disc = std::get_if<const Disc*>(&*it)) {
            const Disc& d = **disc;
            const QRect r = pixelRect(d.r);
            if (!d.visible || !region.intersects(r)) continue;
            p.save();
            p.setRenderHint(QPainter::Antialiasing);
            p.setPen(Qt::NoPen);
            p.setBrush(rgb(gentle_ ? gentle_->fill(d) : d.fill));
            // The circle inscribed in the box (93 x 83 px: 83 across), centred.
            const qreal side = std::min(r.width(), r.height());
            p.drawEllipse(QRectF(r.left() + (r.width() - side) / 2.0, r.top() + (r.height() - side) / 2.0, side, side));
            p.restore();
        }
    }
}

const QImage& Canvas::caption(const Label& l, Color color, const QRect& r, qreal dpr) {
    // Where the text lies depends on the box's size, not its place: whole
    // device pixels apart, the same ink.
    std::string key = l.text;
    key += '\0';
    key += l.font.face;
    key += '\0' + std::to_string(l.font.points) + (l.font.bold ? "b" : "") + (l.font.italic ? "i" : "") +
           (l.font.underline ? "u" : "") + (&l == &model_.Kaku ? "r" : "") + '\0' + std::to_string(color) + '\0' + std::to_string(r.width()) + 'x' +
           std::to_string(r.height()) + (l.autoSize ? "a" : "") + '@' + std::to_string(dpr);
    if (const auto it = captions_.find(key); it != captions_.end()) return it->second;
    if (captions_.size() >= 1024) captions_.clear();  // a bound; a clip shows far fewer
    QImage img(int(std::lround(r.width() * dpr)), int(std::lround(r.height() * dpr)), QImage::Format_ARGB32_Premultiplied);
    img.setDevicePixelRatio(dpr);
    img.fill(Qt::transparent);
    {
        QPainter ip(&img);
        ip.translate(-r.topLeft());
        drawLabelText(ip, l, color, r, dpr, &l == &model_.Kaku);
    }
    return captions_.emplace(std::move(key), std::move(img)).first->second;
}

bool Canvas::overOyomi(const QPointF& pos) const {
    return model_.oyomi.visible && pixelRect(model_.oyomi.r).contains((pos / scale_).toPoint());
}

void Canvas::mousePressEvent(QMouseEvent* e) {
    pressedOnOyomi_ = e->button() == Qt::LeftButton && overOyomi(e->position());
}

void Canvas::mouseReleaseEvent(QMouseEvent* e) {
    // A click is a press and a release on the link, as with a button.
    const bool click = pressedOnOyomi_ && e->button() == Qt::LeftButton && overOyomi(e->position());
    pressedOnOyomi_ = false;
    if (click && onOyomiClicked) onOyomiClicked();
}

void Canvas::mouseMoveEvent(QMouseEvent* e) {
    if (overOyomi(e->position())) {
        setCursor(linkCursor_);
    } else {
        unsetCursor();
    }
}

}  // namespace kd::view
