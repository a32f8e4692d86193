#pragma once
// The client area's painting: the window model drawn back to front. Paint
// events only read the model; flush() turns the model's changed areas into
// repaints of just those areas.
#include <QImage>
#include <QPixmap>
#include <QWidget>
#include <cstdint>
#include <functional>
#include <map>
#include <string>

#include "model/model.h"
#include "sim/gentle.h"
#include "view/pictures.h"

namespace kd::view {

class Canvas : public QWidget {
    Q_OBJECT

public:
    Canvas(Window& model, PictureCache& pictures, QWidget* parent = nullptr);

    // Repaints what the model changed since the last flush.
    void flush();
    // Repaints the part of the canvas that shows this area of the model.
    void updateArea(const Rect& r);

    // Drawn smaller (or larger) as a whole: every widget keeps its place
    // and proportions in a canvas of the window's size times `scale`.
    void setScale(qreal scale);
    qreal scale() const { return scale_; }
    // A rectangle of the window at full size, where the scaled canvas shows
    // it: each edge scaled and rounded, so boxes that touch still touch.
    static QRect scaled(const QRect& r, qreal scale);

    // Called when the read-me link is clicked.
    std::function<void()> onOyomiClicked;
    // Shown over the read-me link.
    void setLinkCursor(const QCursor& c) { linkCursor_ = c; }
    // What is painted for the flashing lights; unset, the model's own look.
    // (Gentle on the eyes: the filter is the core's.)
    void setPresentation(const GentleView* filter) { gentle_ = filter; }

    // Captions drawn once per text, font, colour, box size and pixel ratio,
    // then copied: a clip paints every frame whole, the window only what
    // changed. (Off in the window: its text is drawn straight.)
    void setCaptionCache(bool on) { captionCache_ = on; }

    // Paint events so far, and the area of the last one (for tests and the bench).
    std::uint64_t paints() const { return paints_; }
    const QRegion& lastPainted() const { return lastPainted_; }

    inline static const QColor kBackdrop{0xF0, 0xF0, 0xF0};  // shows where no background picture is
    inline static const QColor kBorder{0x00, 0x00, 0x00};

protected:
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseReleaseEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    bool overOyomi(const QPointF& p) const;
    const QImage& caption(const Label& l, Color color, const QRect& r, qreal dpr);

    Window& model_;
    PictureCache& pictures_;
    QCursor linkCursor_;
    bool pressedOnOyomi_ = false;
    std::uint64_t paints_ = 0;
    QRegion lastPainted_;
    // The background at the device pixel ratio, made once per picture and
    // ratio: drawn as it stands, where scaling it on every paint cost most
    // of a frame at ratio 2.
    struct ScaledBackground {
        qint64 image = 0;  // the source's QImage::cacheKey()
        qreal dpr = 0;
        QPixmap pixmap;
    } background_;
    bool captionCache_ = false;
    const GentleView* gentle_ = nullptr;
    qreal scale_ = 1;
    std::map<std::string, QImage> captions_;
};

}  // namespace kd::view
