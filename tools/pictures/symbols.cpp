// Reel symbols: slot-machine tiles with a big numeral. Drawn in a 200 x 200
// design space and squeezed to the stored size, so that a reel, which
// stretches every symbol to a square, shows them undistorted.
#include "common.h"
#include "pictures.h"

#include <cmath>

namespace pics {

namespace {

// Side of the square design space. Some coordinates below are plain numbers that assume 200, so
// changing S alone would pull the drawing apart.
constexpr double S = 200.0;

bool isChange(int n) { return n == 1 || n == 3 || n == 5 || n == 7 || n == 9; }

// Face hue of each symbol: reds and oranges for the probability-change ones,
// blues, teals and greens for the ordinary ones.
double faceHue(int n) {
    // Indexed directly with no range check, so n must be 0 to 13. Values are hues in degrees.
    static const double hues[14] = {200, 355, 222, 6, 140, 338, 178, 0, 238, 16, 160, 195, 118, 212};
    return hues[n];
}

// Fills the whole tile, so it must be drawn first; it also leaves no pixel uncovered for symbol's
// conversion to an opaque format.
void metalRim(QPainter& p, bool gold) {
    QLinearGradient g(0, 0, S, S);
    if (gold) {
        g.setColorAt(0.00, QColor(255, 246, 180));
        g.setColorAt(0.22, QColor(222, 168, 40));
        g.setColorAt(0.45, QColor(132, 82, 6));
        g.setColorAt(0.62, QColor(250, 214, 110));
        g.setColorAt(0.85, QColor(160, 100, 10));
        g.setColorAt(1.00, QColor(92, 54, 0));
    } else {
        g.setColorAt(0.00, QColor(250, 252, 255));
        g.setColorAt(0.22, QColor(172, 184, 200));
        g.setColorAt(0.45, QColor(84, 96, 116));
        g.setColorAt(0.62, QColor(226, 232, 242));
        g.setColorAt(0.85, QColor(110, 122, 140));
        g.setColorAt(1.00, QColor(54, 62, 78));
    }
    p.fillRect(QRectF(0, 0, S, S), g);
    // a thin dark edge so neighbouring reels do not melt together
    p.setPen(QPen(QColor(30, 20, 10), 3));
    p.setBrush(Qt::NoBrush);
    // The inset of 1.5 is half the pen width, so the line covers exactly the outer 3 units and
    // none of it is cut off.
    p.drawRect(QRectF(1.5, 1.5, S - 3, S - 3));
    // rivets in the corners
    for (QPointF c : {QPointF(9, 9), QPointF(S - 9, 9), QPointF(9, S - 9), QPointF(S - 9, S - 9)}) {
        QRadialGradient r(c + QPointF(-1.2, -1.2), 4.5);
        r.setColorAt(0, Qt::white);
        r.setColorAt(0.5, gold ? QColor(230, 180, 60) : QColor(190, 200, 215));
        r.setColorAt(1, gold ? QColor(110, 66, 0) : QColor(70, 80, 96));
        p.setPen(Qt::NoPen);
        p.setBrush(r);
        p.drawEllipse(c, 4.2, 4.2);
    }
}

void drawSymbol(QPainter& p, int n) {
    const bool change = isChange(n);
    const double hue = faceHue(n);
    metalRim(p, change);

    const QRectF faceRect(15, 15, S - 30, S - 30);
    QPainterPath face;
    face.addRoundedRect(faceRect, 20, 20);

    // inset bevel: dark above-left, light below-right
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0, 0, 0, 110));
    // Both bevel copies are shifted by 2.5 and then mostly covered by the face, leaving only thin
    // slivers along its edges. They have to be drawn before it.
    p.drawRoundedRect(faceRect.translated(-2.5, -2.5), 20, 20);
    p.setBrush(QColor(255, 255, 255, 150));
    p.drawRoundedRect(faceRect.translated(2.5, 2.5), 20, 20);

    QRadialGradient fg(QPointF(S * 0.38, S * 0.32), S * 0.75);
    fg.setColorAt(0.0, hsv(hue, change ? 0.62 : 0.45, 1.0));
    fg.setColorAt(0.45, hsv(hue, 0.95, 0.78));
    // The rim's hue drifts from the centre's, and the sum may pass 359: symbol 1 hands 355 + 8 =
    // 363 to hsv.
    fg.setColorAt(1.0, hsv(hue + (change ? 8 : -10), 1.0, 0.30));
    p.setBrush(fg);
    p.drawPath(face);

    p.save();
    p.setClipPath(face);
    const QPointF mid(S / 2, S / 2 + 4);
    if (change) {
        // sunburst rays and a star behind the numeral
        for (int i = 0; i < 24; i += 2) {
            QPainterPath ray;
            ray.moveTo(mid);
            ray.arcTo(QRectF(mid.x() - 170, mid.y() - 170, 340, 340), i * 15.0, 15.0);
            ray.closeSubpath();
            p.setBrush(QColor(255, 240, 190, 46));
            p.drawPath(ray);
        }
        QRadialGradient sg(mid, 82);
        sg.setColorAt(0, QColor(255, 250, 200, 170));
        sg.setColorAt(1, QColor(255, 200, 60, 40));
        p.setBrush(sg);
        p.drawPath(star(mid, 84, 40, 8, -90 + 22.5));
    } else {
        // concentric rings and a soft halo
        p.setBrush(Qt::NoBrush);
        for (int i = 0; i < 7; ++i) {
            p.setPen(QPen(QColor(255, 255, 255, 30), 5));
            // Radii go from 22 to 124 in steps of 17; the clip trims the outer rings to the face.
            const double r = 22 + i * 17;
            p.drawEllipse(mid, r, r);
        }
        QRadialGradient hg(mid, 70);
        hg.setColorAt(0, QColor(255, 255, 255, 90));
        hg.setColorAt(1, QColor(255, 255, 255, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(hg);
        p.drawEllipse(mid, 70, 70);
    }
    p.restore();

    // the numeral
    const QString text = QString::number(n);
    // Two digits get a wider, lower box. Both boxes are centred on (100, 102), so the numerals
    // line up from symbol to symbol.
    const QRectF box = n >= 10 ? QRectF(27, 34, 146, 136) : QRectF(42, 28, 116, 148);
    const QPainterPath num = fittedText(text, sansBold(), box, n >= 10 ? 0.86 : 1.0);
    p.setBrush(QColor(0, 0, 0, 120));
    p.drawPath(num.translated(5, 6));
    const QColor outline = change ? QColor(70, 8, 0) : QColor(6, 22, 70);
    // The numeral is built from wide to narrow: this stroke reaches 6.5 beyond the glyph, the
    // light one 2.5, which leaves a dark band of 4. The final fill covers the inner halves of
    // both, so the order cannot change.
    p.setPen(QPen(outline, 13, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(num);
    p.setPen(QPen(change ? QColor(255, 236, 150) : QColor(200, 236, 255), 5, Qt::SolidLine, Qt::RoundCap,
                  Qt::RoundJoin));
    p.drawPath(num);
    // Spans the box rather than the glyph, so the colour break near the middle falls at the same
    // height for all numerals sharing a box.
    QLinearGradient ng(0, box.top(), 0, box.bottom());
    if (change) {
        ng.setColorAt(0.0, QColor(255, 255, 220));
        ng.setColorAt(0.35, QColor(255, 222, 60));
        ng.setColorAt(0.55, QColor(236, 150, 0));
        ng.setColorAt(1.0, QColor(255, 210, 70));
    } else {
        ng.setColorAt(0.0, QColor(255, 255, 255));
        ng.setColorAt(0.45, QColor(226, 244, 255));
        ng.setColorAt(0.55, QColor(150, 200, 240));
        ng.setColorAt(1.0, QColor(232, 248, 255));
    }
    p.setPen(Qt::NoPen);
    p.setBrush(ng);
    p.drawPath(num);

    // glossy shine over the upper half of the face
    p.save();
    // The ellipse is wider than the tile and ends at y = 85, so the clip is what keeps the shine
    // off the metal rim. Coming after the numeral, it glazes that too.
    p.setClipPath(face);
    QLinearGradient shine(0, faceRect.top(), 0, faceRect.top() + 85);
    shine.setColorAt(0, QColor(255, 255, 255, 120));
    shine.setColorAt(1, QColor(255, 255, 255, 10));
    p.setBrush(shine);
    p.drawEllipse(QRectF(-40, -120, S + 80, 205));
    p.restore();

    if (change) {
        // The sparkles have no outline because restore brings back the disabled pen set for the
        // numeral's fill.
        p.setBrush(QColor(255, 255, 240));
        p.drawPath(sparkle(QPointF(40, 42), 15));
        p.drawPath(sparkle(QPointF(164, 158), 11));
        p.drawPath(sparkle(QPointF(158, 44), 7));
    } else {
        p.setBrush(QColor(255, 255, 255, 220));
        p.drawPath(sparkle(QPointF(42, 44), 10));
    }
}

}  // namespace

// number goes unchecked to faceHue and must be 0 to 13.
QImage symbol(int number, int w, int h) {
    QImage img = supersampled(w, h, 4, [&](QPainter& p) {
        // The axes scale separately: a 90 x 95 tile uses 0.45 and 0.475, so the whole design
        // always fills the picture.
        p.scale(w / S, h / S);
        drawSymbol(p, number);
    });
    return img.convertToFormat(QImage::Format_RGB32);
}

}  // namespace pics
