// Spears, rings and rainbow rings.
#include "common.h"
#include "pictures.h"

#include <cmath>

namespace pics {

namespace {

// Shared outline colour: shape, blade, gemDot and the tassel strands stroke with it, so a change
// here alters both spears and the stones of the rings.
const QColor kInk(34, 22, 30);

// Runs the gradient along y, because the spears are drawn lying along the x axis. Stop 0 is the
// upper edge at -halfWidth and stop 1 the lower one. The coordinates are the painter's own, so the
// shading turns with the weapon when spear rotates it; beyond the ends the end colours continue.
QLinearGradient across(double halfWidth, std::initializer_list<std::pair<double, QColor>> stops) {
    QLinearGradient g(0, -halfWidth, 0, halfWidth);
    for (const auto& [t, c] : stops) g.setColorAt(t, c);
    return g;
}

// The pen is centred on the path, so the default ink of 1.6 reaches 0.8 beyond the outline. Pen
// and brush stay set afterwards, and callers must set their own before drawing anything else.
void shape(QPainter& p, const QPainterPath& path, const QBrush& b, double ink = 1.6) {
    p.setPen(QPen(kInk, ink, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(b);
    p.drawPath(path);
}

// hw has to match the half width of the piece, or the highlight and shadow miss its edges: a shaft
// ring of half width 5.4 takes goldAcross(5.4).
QLinearGradient goldAcross(double hw) {
    return across(hw, {{0, QColor(255, 244, 170)}, {0.35, QColor(240, 190, 60)}, {0.7, QColor(170, 110, 10)},
                       {1, QColor(120, 70, 0)}});
}

// A blade from x0 to tip, widest at xw; upper half light steel, lower half
// shaded, a ridge along the middle.
void blade(QPainter& p, double x0, double xw, double tip, double hw, bool slender) {
    // Everything is built around y = 0, with the upper half at negative y. The first curve swells
    // from a point at x0 to full width at xw, the second closes to a point at tip.
    QPainterPath upper, lower;
    upper.moveTo(x0, 0);
    upper.cubicTo(x0 + (xw - x0) * 0.3, -hw * 0.9, xw - (xw - x0) * 0.2, -hw, xw, -hw);
    // A slender blade starts to taper sooner, because the control point that holds the full width
    // sits 25 % of the way to the tip instead of 45 %.
    upper.cubicTo(xw + (tip - xw) * (slender ? 0.25 : 0.45), -hw, tip - (tip - xw) * 0.25, -hw * 0.25, tip, 0);
    upper.closeSubpath();
    QTransform flip;
    flip.scale(1, -1);
    lower = flip.map(upper);
    QLinearGradient up(0, -hw, 0, 0);
    up.setColorAt(0, QColor(250, 252, 255));
    up.setColorAt(0.6, QColor(196, 208, 224));
    up.setColorAt(1, QColor(236, 242, 250));
    QLinearGradient lo(0, 0, 0, hw);
    lo.setColorAt(0, QColor(150, 162, 182));
    lo.setColorAt(1, QColor(86, 96, 118));
    shape(p, upper.united(lower), Qt::NoBrush);
    p.setPen(Qt::NoPen);
    p.setBrush(up);
    p.drawPath(upper);
    p.setBrush(lo);
    p.drawPath(lower);
    p.setPen(QPen(QColor(255, 255, 255), 1.2));
    p.drawLine(QPointF(x0 + 4, 0), QPointF(tip - 3, 0));
    p.setPen(QPen(kInk, 1.6, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(Qt::NoBrush);
    // The two fills have covered the inner half of the outline, so it is stroked again on top.
    // Uniting the halves gives one outer contour; stroking them one by one would ink the ridge as
    // well.
    p.drawPath(upper.united(lower));
}

void gemDot(QPainter& p, QPointF c, double r, QColor col) {
    // The highlight lies about 0.5 r up and left of the centre. The opposite rim is then about 1.5
    // r away, past the gradient's 1.3 r, and keeps the darkest colour.
    QRadialGradient g(c + QPointF(-r * 0.35, -r * 0.35), r * 1.3);
    g.setColorAt(0, Qt::white);
    g.setColorAt(0.35, col.lighter(130));
    g.setColorAt(1, col.darker(220));
    p.setPen(QPen(kInk, 1.2));
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// Spear A: a leaf-bladed lance with a wooden shaft and a red tassel.
void lanceA(QPainter& p, double L) {
    // x runs from the butt at 0 to the tip at L, about 203 for this spear. Positions mostly scale
    // with L while thicknesses are fixed units. Later parts cover the ends of earlier ones, so the
    // drawing order matters.
    const double hw = 4.2;
    // shaft
    shape(p, [&] {
        QPainterPath s;
        // The shaft ends at 0.6 L + 6, about 128, hidden under the socket that spans 0.58 L to
        // 0.68 L, about 118 to 138.
        s.addRoundedRect(QRectF(6, -hw, L * 0.6, 2 * hw), hw, hw);
        return s;
    }(), across(hw, {{0, QColor(230, 180, 120)}, {0.45, QColor(170, 110, 60)}, {1, QColor(100, 60, 30)}}));
    for (double x : {L * 0.18, L * 0.36}) {
        shape(p, [&] {
            QPainterPath s;
            s.addRect(QRectF(x, -hw - 1.2, 7, 2 * hw + 2.4));
            return s;
        }(), goldAcross(hw + 1.2), 1.2);
    }
    // butt spike
    QPainterPath butt;
    butt.moveTo(0, 0);
    butt.lineTo(10, -hw - 1);
    butt.lineTo(10, hw + 1);
    butt.closeSubpath();
    shape(p, butt, goldAcross(hw));
    // tassel hanging from the socket, fanned out
    auto strand = [L](int i) {
        QPainterPath path;
        path.moveTo(L * 0.6, 3);
        // Ends move back towards the butt as i grows and the middle strand reaches lowest: y is
        // 23.4 for i = 0, 31 for i = 3 and 23.4 for i = 6. Odd strands get 4 extra, which makes
        // the fringe uneven.
        const QPointF end(L * 0.6 + 8 - i * 4.2, 27 + (i % 2) * 4 - std::abs(i - 3) * 1.2);
        path.quadTo(QPointF(L * 0.6 + 2 - i * 1.2, 14), end);
        return path;
    };
    p.setBrush(Qt::NoBrush);
    // All dark strokes go down before the coloured ones; in a single loop each strand's ink would
    // cut into the colour of its neighbour. Widths 4.2 and 2.2 leave 1 unit of ink on each side.
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen(kInk, 4.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand(i));
    }
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen(i % 2 ? QColor(220, 30, 40) : QColor(255, 96, 80), 2.2, Qt::SolidLine, Qt::RoundCap));
        p.drawPath(strand(i));
    }
    // Covers the point where the strands meet. The socket and its collar are painted over it next,
    // so only its lower part shows.
    gemDot(p, QPointF(L * 0.6, 5), 4, QColor(240, 180, 30));
    // socket
    QPainterPath socket;
    socket.moveTo(L * 0.58, -hw - 1.5);
    socket.lineTo(L * 0.68, -hw * 0.8);
    socket.lineTo(L * 0.68, hw * 0.8);
    socket.lineTo(L * 0.58, hw + 1.5);
    socket.closeSubpath();
    shape(p, socket, goldAcross(hw + 1.5));
    shape(p, [&] {
        QPainterPath s;
        s.addRoundedRect(QRectF(L * 0.585, -hw - 3, 5, 2 * hw + 6), 2, 2);
        return s;
    }(), goldAcross(hw + 3), 1.2);
    // The blade starts at 0.67 L, inside the socket's end at 0.68 L, so the joint has no gap.
    blade(p, L * 0.67, L * 0.78, L, L * 0.085, false);
}

// Spear B: a winged partisan with a lacquered shaft, gems and a ribbon.
void partisanB(QPainter& p, double L) {
    const double hw = 4.8;
    // ribbon fluttering back from the guard
    QPainterPath ribbon;
    // The ribbon goes first so that the shaft and guard lie over it and hide where it is fastened.
    ribbon.moveTo(L * 0.55, 0);
    ribbon.cubicTo(L * 0.45, 26, L * 0.38, -6, L * 0.28, 22);
    ribbon.lineTo(L * 0.31, 34);
    ribbon.cubicTo(L * 0.40, 10, L * 0.46, 40, L * 0.56, 8);
    ribbon.closeSubpath();
    shape(p, ribbon, [] {
        QLinearGradient g(0, 0, 0, 34);
        g.setColorAt(0, QColor(170, 120, 255));
        g.setColorAt(1, QColor(90, 40, 170));
        return g;
    }());
    // shaft
    shape(p, [&] {
        QPainterPath s;
        // Both ends are covered later: the start at 12 by the pommel, which spans 0 to 20, and the
        // far end by the guard.
        s.addRoundedRect(QRectF(12, -hw, L * 0.56, 2 * hw), hw, hw);
        return s;
    }(), across(hw, {{0, QColor(130, 110, 200)}, {0.4, QColor(60, 40, 120)}, {1, QColor(24, 14, 50)}}));
    // x takes 0.12, 0.205, 0.29, 0.375 and 0.46 L; the next, 0.545 L, fails the test, so there are
    // five bands whatever the length. Each leans 4 units forward from top to bottom, as if wound
    // round the shaft.
    for (double x = L * 0.12; x < L * 0.52; x += L * 0.085) {
        QPainterPath band;
        band.moveTo(x, -hw - 1);
        band.lineTo(x + 6, -hw - 1);
        band.lineTo(x + 10, hw + 1);
        band.lineTo(x + 4, hw + 1);
        band.closeSubpath();
        shape(p, band, goldAcross(hw + 1), 1.0);
    }
    // pommel with a gem
    shape(p, [] {
        QPainterPath s;
        s.addEllipse(QPointF(10, 0), 10, 10);
        return s;
    }(), goldAcross(10));
    gemDot(p, QPointF(10, 0), 5, QColor(40, 120, 255));
    // wings: two hooked blades sweeping back from the guard
    for (int side : {-1, 1}) {
        // side flips the sign of every y, the gradient's end included, so both wings run from
        // light at the shaft to dark at the tips.
        QPainterPath wing;
        wing.moveTo(L * 0.60, side * 5);
        wing.cubicTo(L * 0.63, side * 22, L * 0.60, side * 34, L * 0.53, side * 40);
        wing.cubicTo(L * 0.58, side * 28, L * 0.60, side * 18, L * 0.56, side * 9);
        wing.closeSubpath();
        QLinearGradient g(0, 0, 0, side * 40);
        g.setColorAt(0, QColor(236, 242, 252));
        g.setColorAt(1, QColor(120, 132, 156));
        shape(p, wing, g);
    }
    // guard
    QPainterPath guard;
    guard.moveTo(L * 0.55, -12);
    guard.quadTo(L * 0.62, -16, L * 0.66, -7);
    guard.lineTo(L * 0.66, 7);
    guard.quadTo(L * 0.62, 16, L * 0.55, 12);
    guard.quadTo(L * 0.58, 0, L * 0.55, -12);
    // The guard's curves bulge to about 13.2 units on either side of the axis, so a half width of
    // 14 spreads the whole gold gradient over it.
    shape(p, guard, goldAcross(14));
    gemDot(p, QPointF(L * 0.61, 0), 6.5, QColor(230, 30, 60));
    blade(p, L * 0.655, L * 0.72, L, L * 0.055, true);
    // fuller down the blade
    p.setPen(QPen(QColor(80, 90, 120), 2.2, Qt::SolidLine, Qt::RoundCap));
    // A dark line with a light one 1 unit above it reads as a groove. Both lie on top of the ridge
    // that blade draws, so they have to come after it.
    p.drawLine(QPointF(L * 0.69, 0), QPointF(L * 0.86, 0));
    p.setPen(QPen(QColor(200, 230, 255), 1.0, Qt::SolidLine, Qt::RoundCap));
    p.drawLine(QPointF(L * 0.69, -1), QPointF(L * 0.86, -1));
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(sparkle(QPointF(L * 0.93, -6), 9));
}

// The jewelled ring in a 450 x 450 design space; `halo` adds the glow.
void drawRing(QPainter& p, bool halo) {
    // The centre is 21 units below the middle of the design space, which leaves room above the
    // band for the big stone and its prongs, whose tips reach y = 69.
    const QPointF c(225, 246);
    const double R = 150, r = 112;
    if (halo) {
        QRadialGradient g(c, R + 62);
        // Stops are radii divided by the glow's 212: the glow starts at 89.6 inside the hole, is
        // strong from the inner rim at 112 to the outer rim at 150, and fades out at 212. Inside
        // the first stop the colour stays transparent, so the middle of the hole is clear.
        g.setColorAt(r / (R + 62) * 0.8, QColor(255, 240, 160, 0));
        g.setColorAt(r / (R + 62), QColor(255, 236, 140, 200));
        g.setColorAt(R / (R + 62), QColor(255, 226, 120, 230));
        g.setColorAt(1, QColor(255, 250, 210, 0));
        p.setPen(Qt::NoPen);
        p.setBrush(g);
        p.drawEllipse(c, R + 62, R + 62);
        // rays
        for (int i = 0; i < 12; ++i) {
            const double a = (i * 30 + 15) * kPi / 180;
            const double len = i % 2 ? 222 : 200;
            QPainterPath ray;
            // Each ray is a thin kite: it starts 4 units outside the band, is widest at radius 170
            // and ends at 200 or 222 in turn. The pen is still off from the glow.
            ray.moveTo(c + QPointF(std::cos(a) * (R + 4), std::sin(a) * (R + 4)));
            ray.lineTo(c + QPointF(std::cos(a + 0.05) * (R + 20), std::sin(a + 0.05) * (R + 20)));
            ray.lineTo(c + QPointF(std::cos(a) * len, std::sin(a) * len));
            ray.lineTo(c + QPointF(std::cos(a - 0.05) * (R + 20), std::sin(a - 0.05) * (R + 20)));
            ray.closeSubpath();
            p.setBrush(QColor(255, 252, 220));
            p.drawPath(ray);
        }
    }
    // Two circles in one path leave a hole, because a QPainterPath fills by the odd-even rule
    // unless told otherwise.
    QPainterPath band;
    band.addEllipse(c, R, R);
    band.addEllipse(c, r, r);
    QConicalGradient metal(c, 40);
    const QColor lights[2] = {QColor(255, 246, 190), QColor(150, 96, 10)};
    // Nine stops alternate light and dark round the circle. Stops 0 and 8 are both light, so no
    // seam shows where the conical gradient meets itself.
    for (int i = 0; i <= 8; ++i) metal.setColorAt(i / 8.0, i % 2 ? lights[1] : lights[0]);
    p.setPen(QPen(QColor(90, 50, 0), 3));
    p.setBrush(metal);
    p.drawPath(band);
    // a rounded profile: light inner rim, darker outer rim
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 250, 220, 200), 3));
    p.drawEllipse(c, r + 4, r + 4);
    p.setPen(QPen(QColor(120, 70, 0, 160), 4));
    p.drawEllipse(c, R - 4, R - 4);
    p.setPen(QPen(QColor(110, 66, 0, 200), 2));
    // The grooves lie at radii 142 and 120, just clear of the small gems, which are centred on 131
    // with radius 9 and so span 122 to 140.
    p.drawEllipse(c, (R + r) / 2 + 11, (R + r) / 2 + 11);
    p.drawEllipse(c, (R + r) / 2 - 11, (R + r) / 2 - 11);
    // a row of small gems round the band
    const QColor stones[4] = {QColor(230, 30, 60), QColor(40, 110, 255), QColor(30, 200, 110), QColor(230, 240, 255)};
    for (int i = 0; i < 16; ++i) {
        // Slot 0 is at the top, since y grows downwards, and the slots go clockwise. Three of the
        // 16 are left out, so 13 gems run from -45 to 225 degrees.
        const double deg = -90 + i * 22.5;
        if (i == 0 || i == 1 || i == 15) continue;  // the big stone sits there
        const double a = deg * kPi / 180;
        const QPointF q = c + QPointF(std::cos(a), std::sin(a)) * ((R + r) / 2);
        gemDot(p, q, 9, stones[i % 4]);
    }
    // the big stone on top in a crown setting
    const QPointF top = c + QPointF(0, -(R + r) / 2 - 6);
    // The prongs come before the stone, which hides their feet and leaves the tips showing. The
    // tips spread outwards and drop by 6 per step: 40 above the stone's centre in the middle, 28
    // at the sides.
    for (int k = -2; k <= 2; ++k) {
        QPainterPath prong;
        prong.moveTo(top + QPointF(k * 15 - 6, 18));
        prong.lineTo(top + QPointF(k * 17, -40 + std::abs(k) * 6));
        prong.lineTo(top + QPointF(k * 15 + 6, 18));
        prong.closeSubpath();
        shape(p, prong, goldAcross(40), 2);
    }
    QPainterPath stone;
    const double sr = 40;
    for (int i = 0; i < 8; ++i) {
        // The half step of 22.5 degrees gives the octagon a flat top and bottom. The facet loop
        // below uses the same angles and the same 0.92 squash, so its lines meet these corners;
        // change both together.
        const double a = (i * 45 + 22.5) * kPi / 180;
        const QPointF q = top + QPointF(std::cos(a) * sr, std::sin(a) * sr * 0.92);
        if (i == 0)
            stone.moveTo(q);
        else
            stone.lineTo(q);
    }
    stone.closeSubpath();
    QRadialGradient sg(top + QPointF(-12, -14), sr * 1.4);
    sg.setColorAt(0, QColor(255, 255, 255));
    sg.setColorAt(0.3, QColor(255, 120, 170));
    sg.setColorAt(0.75, QColor(210, 20, 90));
    sg.setColorAt(1, QColor(110, 0, 40));
    shape(p, stone, sg, 2.5);
    // facets
    QPainterPath table;
    for (int i = 0; i < 8; ++i) {
        const double a = (i * 45 + 22.5) * kPi / 180;
        const QPointF q = top + QPointF(std::cos(a) * sr * 0.5, std::sin(a) * sr * 0.46);
        if (i == 0)
            table.moveTo(q);
        else
            table.lineTo(q);
        p.setPen(QPen(QColor(255, 200, 220, 150), 1.2));
        p.drawLine(q, top + QPointF(std::cos(a) * sr, std::sin(a) * sr * 0.92));
    }
    table.closeSubpath();
    p.setPen(QPen(QColor(255, 220, 235, 200), 1.2));
    p.setBrush(QColor(255, 160, 200, 110));
    // The table, half the stone's size, is filled after the loop so that it lies over the inner
    // ends of the facet lines.
    p.drawPath(table);
    p.setPen(Qt::NoPen);
    p.setBrush(Qt::white);
    p.drawPath(sparkle(top + QPointF(-14, -16), 16, 0.16));
    if (halo) {
        // These sparkles rely on the white brush and the disabled pen set for the one on the
        // stone.
        p.drawPath(sparkle(c + QPointF(-R * 0.72, R * 0.62), 22, 0.14));
        p.drawPath(sparkle(c + QPointF(R * 0.8, -R * 0.2), 14, 0.14));
    }
}

}  // namespace

// Draws the weapon lying along x and turns it onto the picture's diagonal, tip at the upper right.
// Any value of which other than 0 gives spear B.
QImage spear(int which) {
    const int w = which == 0 ? 175 : 245, h = which == 0 ? 150 : 221;
    QImage img = supersampled(w, h, 4, [&](QPainter& p) {
        const double angle = std::atan2(h, w) * 180 / kPi;
        // Shorter than the diagonal so the ends stay clear of the corners: for spear A the
        // diagonal is about 230.5 and L about 202.8, which leaves some 13.8 at each end.
        const double L = std::hypot(w, h) * (which == 0 ? 0.88 : 0.9);
        // The order matters: the origin moves to the picture's centre, the axes turn (negative is
        // anticlockwise here), and the last shift runs along the turned axis, putting the weapon's
        // midpoint on the centre.
        p.translate(w / 2.0, h / 2.0);
        p.rotate(-angle);
        p.translate(-L / 2, 0);
        if (which == 0)
            lanceA(p, L);
        else
            partisanB(p, L);
    });
    // Has to be the last step, since any blending after it could bring partly transparent pixels
    // back.
    binaryAlpha(img);
    return img;
}

QImage jewelRing() {
    QImage img = supersampled(450, 450, 2, [](QPainter& p) { drawRing(p, true); });
    binaryAlpha(img, true);
    return img;
}

QImage smallRing() {
    QImage img = supersampled(100, 100, 4, [](QPainter& p) {
        // The ground is filled before the scaling, so its rectangle is in final pixels, and it
        // covers the whole picture.
        p.fillRect(QRectF(0, 0, 100, 100), QColor(40, 20, 72));
        p.scale(100 / 450.0, 100 / 450.0);
        // Follows the scaling, so 14 is in design units and lifts the ring by about 3 pixels.
        p.translate(0, -14);
        drawRing(p, false);
    });
    return img.convertToFormat(QImage::Format_RGB32);
}

QImage rainbowRing(bool redOutside) {
    static const QColor bands[7] = {QColor(255, 36, 36), QColor(255, 140, 0),  QColor(255, 226, 0), QColor(40, 200, 60),
                                    QColor(30, 130, 255), QColor(60, 60, 210), QColor(160, 64, 230)};
    QImage img = supersampled(200, 200, 4, [&](QPainter& p) {
        const QPointF c(100, 100);
        const double outer = 97, inner = 50;
        const double step = (outer - inner) / 7;
        p.setPen(Qt::NoPen);
        for (int i = 0; i < 7; ++i) {
            // Band 0 is the outermost. With redOutside false the index runs backwards, so violet
            // comes first.
            const QColor col = bands[redOutside ? i : 6 - i];
            QPainterPath ring;
            // Each band is a pair of circles filled odd-even, 47 / 7 or about 6.7 wide. The inner
            // circle of one is the outer circle of the next, and the last ends at the inner radius
            // of 50.
            ring.addEllipse(c, outer - i * step, outer - i * step);
            ring.addEllipse(c, outer - (i + 1) * step, outer - (i + 1) * step);
            p.setBrush(col);
            p.drawPath(ring);
        }
        // gloss on the upper left and a soft shade below
        QPainterPath all;
        all.addEllipse(c, outer, outer);
        all.addEllipse(c, inner, inner);
        p.save();
        p.setClipPath(all);
        QLinearGradient g(0, 0, 200, 200);
        g.setColorAt(0, QColor(255, 255, 255, 120));
        g.setColorAt(0.45, QColor(255, 255, 255, 0));
        g.setColorAt(0.75, QColor(0, 0, 0, 0));
        g.setColorAt(1, QColor(0, 0, 0, 60));
        p.setBrush(g);
        p.drawRect(QRectF(0, 0, 200, 200));
        // Dropping the clip here lets the white rims below be drawn at full width; clipped, they
        // would lose the half that lies outside the ring.
        p.restore();
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(255, 255, 255), 2.2));
        p.drawEllipse(c, outer, outer);
        p.drawEllipse(c, inner, inner);
        p.setPen(QPen(QColor(255, 255, 255, 200), 3, Qt::SolidLine, Qt::RoundCap));
        // Angles are in sixteenths of a degree, anticlockwise from three o'clock: the arc goes
        // from 100 to 160 degrees, along the upper left.
        p.drawArc(QRectF(c.x() - outer + 8, c.y() - outer + 8, 2 * outer - 16, 2 * outer - 16), 100 * 16, 60 * 16);
        p.setPen(Qt::NoPen);
        p.setBrush(Qt::white);
        p.drawPath(sparkle(QPointF(40, 44), 12));
    });
    binaryAlpha(img);
    return img;
}

}  // namespace pics
