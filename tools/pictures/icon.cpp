// The application icon: a golden K on a faceted red jewel in a gold bezel.
// Drawn per size; the smallest sizes drop the facet lines and get a heavier
// outline so the letter stays legible.
#include "common.h"
#include "pictures.h"

#include <cmath>

namespace pics {

namespace {

// A regular octagon with flat top and bottom: a star whose points and
// notches lie on one circle.
QPainterPath octagon(QPointF c, double r) { return star(c, r, r, 4, 22.5); }

void drawIcon(QPainter& p, int size) {
    const bool tiny = size <= 24;
    const double S = 256;
    const QPointF c(S / 2, S / 2);
    // gold bezel
    QLinearGradient gold(0, 0, S, S);
    gold.setColorAt(0, QColor(255, 248, 190));
    gold.setColorAt(0.35, QColor(236, 180, 40));
    gold.setColorAt(0.65, QColor(150, 92, 0));
    gold.setColorAt(1, QColor(240, 190, 70));
    p.setPen(QPen(QColor(70, 36, 0), tiny ? 14 : 6));
    p.setBrush(gold);
    p.drawPath(octagon(c, tiny ? 124 : 122));
    // the jewel
    const double jr = tiny ? 100 : 102;
    QRadialGradient red(c + QPointF(-34, -40), jr * 1.5);
    red.setColorAt(0, QColor(255, 150, 150));
    red.setColorAt(0.35, QColor(235, 30, 40));
    red.setColorAt(0.8, QColor(150, 0, 16));
    red.setColorAt(1, QColor(90, 0, 10));
    p.setPen(QPen(QColor(80, 0, 10), tiny ? 6 : 3));
    p.setBrush(red);
    p.drawPath(octagon(c, jr));
    if (!tiny) {
        const QPainterPath table = octagon(c, jr * 0.58);
        p.setPen(QPen(QColor(255, 170, 170, 150), size >= 64 ? 2.2 : 3.5));
        for (int i = 0; i < 8; ++i) {
            const double a = (i * 45 + 22.5) * kPi / 180;
            p.drawLine(QPointF(c.x() + jr * 0.58 * std::cos(a), c.y() + jr * 0.58 * std::sin(a)),
                       QPointF(c.x() + jr * std::cos(a), c.y() + jr * std::sin(a)));
        }
        p.setBrush(QColor(255, 90, 100, 90));
        p.drawPath(table);
    }
    // the letter
    const QPainterPath k = fittedText("K", serifBold(), tiny ? QRectF(48, 36, 160, 184) : QRectF(62, 50, 132, 156));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(40, 0, 0, 140));
    p.drawPath(k.translated(tiny ? 0 : 6, tiny ? 0 : 7));
    p.setPen(QPen(QColor(60, 20, 0), tiny ? 22 : 12, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    p.drawPath(k);
    QLinearGradient kg(0, 50, 0, 206);
    kg.setColorAt(0, QColor(255, 255, 210));
    kg.setColorAt(0.45, QColor(255, 214, 60));
    kg.setColorAt(0.55, QColor(220, 140, 0));
    kg.setColorAt(1, QColor(255, 200, 60));
    p.setPen(Qt::NoPen);
    p.setBrush(kg);
    p.drawPath(k);
    if (size >= 32) {
        // shine across the upper jewel and a sparkle
        p.save();
        p.setClipPath(octagon(c, jr));
        QLinearGradient shine(0, c.y() - jr, 0, c.y());
        shine.setColorAt(0, QColor(255, 255, 255, 110));
        shine.setColorAt(1, QColor(255, 255, 255, 0));
        p.setBrush(shine);
        p.drawEllipse(QRectF(c.x() - jr * 1.3, c.y() - jr * 1.9, jr * 2.6, jr * 1.75));
        p.restore();
        p.setBrush(Qt::white);
        p.drawPath(sparkle(QPointF(196, 62), 26, 0.16));
    }
}

}  // namespace

QImage appIcon(int size) {
    return supersampled(size, size, size <= 64 ? 8 : 4, [size](QPainter& p) {
        p.scale(size / 256.0, size / 256.0);
        drawIcon(p, size);
    });
}

}  // namespace pics
