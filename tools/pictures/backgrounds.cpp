// Twenty background illustrations, 710 x 710. Every scene is drawn freely and
// then passed through a veil that keeps the text areas of the window (the
// title strip at the top and the statistics board at the bottom left) light
// and only moderately saturated, so blue, red and purple text stays readable.
#include "common.h"
#include "pictures.h"

#include <algorithm>
#include <cmath>
#include <functional>
#include <utility>
#include <vector>

namespace pics {

namespace {

// Side of the square canvas, used both as width and as height. The scenes are laid out in these
// units, so it has to agree with the 710 by 710 passed in background().
constexpr double W = 710.0;

using Stops = std::vector<std::pair<double, QColor>>;

// The stop positions are fractions of y0 to y1, not canvas heights. Where the last stop lies below
// 1, Qt's default pad spread carries its colour on: a stop at 0.6 over 0 to 430 stays constant
// from y = 258 down. It paints with fillRect, so the painter's current pen and brush survive the
// call.
void vgrad(QPainter& p, const Stops& stops, double y0 = 0, double y1 = W) {
    QLinearGradient g(0, y0, 0, y1);
    for (const auto& [t, c] : stops) g.setColorAt(t, c);
    p.fillRect(QRectF(0, y0, W, y1 - y0), g);
}

// With a transparent edge colour this is a soft halo, with an opaque one a shaded disc; the
// evening sun uses one of each. It leaves the pen switched off and its gradient as the brush, so a
// caller sets a new brush before the next shape.
void glow(QPainter& p, QPointF c, double r, QColor core, QColor edge) {
    QRadialGradient g(c, r);
    g.setColorAt(0, core);
    g.setColorAt(1, edge);
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(c, r, r);
}

// A landscape silhouette between x = 0 and W whose top follows noise.
QPainterPath ridge(std::uint32_t seed, double base, double amp, double scale, double bottom = W, int octaves = 4) {
    // A larger noise value raises the outline, because amp is subtracted from base and y grows
    // downwards. No Rng is involved, so adding or removing a ridge does not shift the random draws
    // of the rest of the scene.
    QPainterPath path;
    path.moveTo(0, bottom);
    // The 4-unit steps end at x = 712, just past the right edge, so the silhouette leaves no
    // uncovered sliver there.
    for (double x = 0; x <= W + 4; x += 4) path.lineTo(x, base - amp * fbm(x / scale, seed, octaves));
    path.lineTo(W, bottom);
    path.closeSubpath();
    return path;
}

// Leaves the pen off and b as the brush. Several scenes depend on the missing pen when they go on
// drawing shapes straight afterwards.
void fill(QPainter& p, const QPainterPath& path, const QBrush& b) {
    p.setPen(Qt::NoPen);
    p.setBrush(b);
    p.drawPath(path);
}

// Takes canvas heights, unlike the fractions in vgrad, so two shapes given the same arguments
// match in colour at the same height wherever their outlines lie.
QLinearGradient vlin(double y0, double y1, QColor a, QColor b) {
    QLinearGradient g(0, y0, 0, y1);
    g.setColorAt(0, a);
    g.setColorAt(1, b);
    return g;
}

// Draws the same seven puffs twice, first in the shade colour moved by (3, 6), then in the main
// colour, so the shade shows as a rim at the lower right. The caller's rng is not advanced; the
// shape depends on the position and width alone.
void cloud(QPainter& p, Rng& rng, double cx, double cy, double w, QColor c, QColor shade) {
    p.setPen(Qt::NoPen);
    const int n = 7;
    for (int pass = 0; pass < 2; ++pass) {
        // Seeding again from the position at the start of each pass makes both passes draw
        // identical radii and offsets. One generator shared by the two passes would give the shade
        // a different outline from the cloud. The sum must not be negative, since it is converted
        // to an unsigned seed.
        Rng local(static_cast<std::uint64_t>(cx * 131 + cy * 17));
        p.setBrush(pass == 0 ? shade : c);
        for (int i = 0; i < n; ++i) {
            const double t = (i + 0.5) / n;
            const double bx = cx - w / 2 + t * w;
            // The sine makes the middle puffs largest. For w = 200 the middle one has radius 50
            // and the outer ones about 30, before the random factor of 0.8 to 1.2.
            const double r = w * (0.12 + 0.13 * std::sin(t * kPi)) * local.range(0.8, 1.2);
            const double by = cy - r * 0.6 + local.range(-4, 4);
            p.drawEllipse(QPointF(bx + (pass == 0 ? 3 : 0), by + (pass == 0 ? 6 : 0)), r, r * 0.85);
        }
        // A flat bar across the full width closes the gaps between the puffs and gives the cloud a
        // level base.
        p.drawRoundedRect(QRectF(cx - w / 2, cy - w * 0.08 + (pass == 0 ? 6 : 0), w, w * 0.14), w * 0.07, w * 0.07);
    }
    (void)rng;
}

void stars(QPainter& p, Rng& rng, int n, QRectF area, QColor c, double maxR) {
    p.setPen(Qt::NoPen);
    for (int i = 0; i < n; ++i) {
        const QPointF at(rng.range(area.left(), area.right()), rng.range(area.top(), area.bottom()));
        const double r = rng.range(0.6, maxR);
        p.setBrush(withAlpha(c, static_cast<int>(rng.range(140, 255))));
        // The biggest stars become sparkles and the others plain dots. With maxR = 2.0 the radii
        // run from 0.6 to 2.0, and those above 1.6 are drawn as sparkles. maxR should stay above
        // 0.6, the lower end of the range.
        if (r > maxR * 0.8)
            p.drawPath(sparkle(at, r * 3.2));
        else
            p.drawEllipse(at, r, r);
    }
}

// x is the trunk's centre, base the height of its foot and h the full height of the tree. All
// parts scale with h. The default snow colour is an invalid QColor, which serves as the mark for a
// tree without snow.
void pine(QPainter& p, double x, double base, double h, QColor c, QColor snow = QColor()) {
    p.setPen(Qt::NoPen);
    p.setBrush(mix(c, Qt::black, 0.3));
    p.drawRect(QRectF(x - h * 0.035, base - h * 0.18, h * 0.07, h * 0.18));
    // Tiers go from the tip downwards, each wider and overlapping the one above. The first spans
    // base - h to base - 0.51h with half width 0.14h, the last base - 0.4h to base - 0.12h with
    // half width 0.35h. The trunk is 0.18h tall, so its top is hidden behind the last tier.
    for (int k = 0; k < 4; ++k) {
        const double top = base - h + k * h * 0.2;
        const double bot = base - h * 0.12 - (3 - k) * h * 0.13;
        const double half = h * (0.14 + 0.07 * k);
        QPainterPath tri;
        tri.moveTo(x, top);
        tri.lineTo(x + half, bot);
        tri.lineTo(x - half, bot);
        tri.closeSubpath();
        p.setBrush(c);
        p.drawPath(tri);
        if (snow.isValid()) {
            QPainterPath cap;
            cap.moveTo(x, top);
            // Both cap corners lie on the tier's slanted sides, because the width and the depth
            // use the same factor 0.45. The curve back bends upwards at the centre, and changing
            // only one of the factors would push the snow off the edge.
            cap.lineTo(x + half * 0.45, top + (bot - top) * 0.45);
            cap.quadTo(x, top + (bot - top) * 0.3, x - half * 0.45, top + (bot - top) * 0.45);
            cap.closeSubpath();
            p.setBrush(snow);
            p.drawPath(cap);
        }
    }
}

void roundTree(QPainter& p, Rng& rng, double x, double base, double h, QColor leaf, QColor trunk) {
    p.setPen(Qt::NoPen);
    p.setBrush(trunk);
    p.drawRect(QRectF(x - h * 0.05, base - h * 0.45, h * 0.1, h * 0.45));
    // Six clumps sit about 60 degrees apart around the crown, alternately darker and lighter than
    // the leaf colour. The plain ellipse drawn last covers the middle, so the tinted clumps remain
    // as a shaded rim.
    for (int i = 0; i < 6; ++i) {
        const double a = i * kPi / 3 + rng.range(0, 0.5);
        const QPointF c(x + std::cos(a) * h * 0.18, base - h * 0.68 + std::sin(a) * h * 0.14);
        p.setBrush(mix(leaf, i % 2 ? Qt::white : Qt::black, 0.12));
        p.drawEllipse(c, h * 0.22, h * 0.2);
    }
    p.setBrush(leaf);
    p.drawEllipse(QPointF(x, base - h * 0.7), h * 0.25, h * 0.23);
}

// Built upright around the origin, 2 * size long, then rotated and moved. In Qt the transform
// added last acts first on the points, so the petal turns about its own centre before it is moved
// to c. Positive angles turn clockwise on the screen.
QPainterPath petal(QPointF c, double size, double angleDeg) {
    QPainterPath path;
    path.moveTo(0, -size);
    path.cubicTo(size * 0.9, -size * 0.6, size * 0.6, size * 0.7, 0, size);
    path.cubicTo(-size * 0.6, size * 0.7, -size * 0.9, -size * 0.6, 0, -size);
    QTransform t;
    t.translate(c.x(), c.y());
    t.rotate(angleDeg);
    return t.map(path);
}

void blossom(QPainter& p, QPointF c, double r, QColor petalColor, QColor centre) {
    p.setPen(Qt::NoPen);
    p.setBrush(petalColor);
    for (int i = 0; i < 5; ++i) {
        const double a = i * 72.0;
        // The petal's own rotation counts from straight up, while cosine and sine count from the
        // right, hence the 90 degrees. For i = 0 the petal is centred at 0.55r directly above c
        // and reaches from c to 1.1r.
        const double rad = (a - 90) * kPi / 180;
        p.drawPath(petal(QPointF(c.x() + std::cos(rad) * r * 0.55, c.y() + std::sin(rad) * r * 0.55), r * 0.55, a));
    }
    p.setBrush(centre);
    p.drawEllipse(c, r * 0.2, r * 0.2);
}

// ---- the scenes ----

void sunsetSea(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(255, 236, 205)}, {0.35, QColor(255, 206, 160)}, {0.6, QColor(250, 160, 130)}}, 0, 430);
    glow(p, QPointF(470, 410), 190, QColor(255, 240, 190, 200), QColor(255, 200, 150, 0));
    glow(p, QPointF(470, 410), 64, QColor(255, 252, 225), QColor(255, 226, 150));
    for (int i = 0; i < 4; ++i)
        cloud(p, rng, 120 + i * 170, 240 + (i % 2) * 60, 150, QColor(255, 214, 200, 210), QColor(236, 150, 150, 150));
    // Drawn before the sea, whose gradient starts at 430 and so covers the last two units of this
    // ridge and gives a straight horizon.
    fill(p, ridge(11, 425, 40, 90, 432), QColor(176, 120, 150));
    vgrad(p, {{0, QColor(244, 168, 140)}, {0.4, QColor(170, 150, 190)}, {1, QColor(120, 150, 200)}}, 430, W);
    p.setPen(Qt::NoPen);
    // Sun glitter that widens and fades towards the viewer. The first streak lies at y = 440 with
    // half width 20 and alpha 200; the last at about y = 694 with half width 98 to 176 and alpha
    // 52. The alpha would turn negative after 80 streaks.
    for (int i = 0; i < 60; ++i) {
        const double y = 440 + i * 4.3;
        const double half = 20 + i * 2.2 * rng.range(0.6, 1.2);
        p.setBrush(QColor(255, 236, 180, static_cast<int>(200 - i * 2.5)));
        p.drawRoundedRect(QRectF(470 - half + rng.range(-20, 20), y, half * 2 * rng.range(0.3, 0.8), 2.2), 1, 1);
    }
    p.setPen(QPen(QColor(90, 60, 90), 2.2, Qt::SolidLine, Qt::RoundCap));
    for (int i = 0; i < 5; ++i) {
        const QPointF b(300 + i * 34 + rng.range(-8, 8), 300 + rng.range(-30, 20));
        const double s = rng.range(6, 10);
        QPainterPath bird;
        bird.moveTo(b.x() - s, b.y() - s * 0.5);
        bird.quadTo(b.x() - s * 0.4, b.y() - s * 0.7, b.x(), b.y());
        bird.quadTo(b.x() + s * 0.4, b.y() - s * 0.7, b.x() + s, b.y() - s * 0.5);
        // The wings are an open path, and Qt would close and fill it if a brush were still set
        // from the glitter above.
        p.setBrush(Qt::NoBrush);
        p.drawPath(bird);
    }
}

void nightCity(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(190, 176, 230)}, {0.45, QColor(150, 124, 200)}, {0.7, QColor(236, 160, 190)}}, 0, 520);
    stars(p, rng, 70, QRectF(0, 0, W, 260), QColor(255, 255, 240), 1.8);
    glow(p, QPointF(560, 150), 80, QColor(255, 250, 220, 150), QColor(255, 250, 220, 0));
    p.setBrush(QColor(255, 250, 226));
    p.drawEllipse(QPointF(560, 150), 36, 36);
    // The crescent is not cut out but painted over: a slightly smaller disc in a sky-like colour,
    // moved by (17, -10), hides the upper right of the moon. If the sky gradient changes, this
    // colour has to follow.
    p.setBrush(QColor(170, 150, 215));
    p.drawEllipse(QPointF(577, 140), 32, 32);
    // The far row is paler and reaches higher, with roofs between 250 and 380; the near row is
    // darker, with roofs between 320 and 450. Drawing the far one first lets its tops show above
    // the near one.
    for (int layer = 0; layer < 2; ++layer) {
        const QColor body = layer == 0 ? QColor(128, 106, 176) : QColor(84, 66, 132);
        double x = -10;
        while (x < W) {
            const double bw = rng.range(34, 80);
            const double top = layer == 0 ? rng.range(250, 380) : rng.range(320, 450);
            p.setPen(Qt::NoPen);
            p.setBrush(body);
            p.drawRect(QRectF(x, top, bw, 520 - top));
            if (rng.uni() < 0.3) p.drawRect(QRectF(x + bw / 2 - 2, top - 26, 4, 26));
            if (layer == 1) {
                // Windows exist in the near row alone. An unlit window draws nothing and so shows
                // the wall. The limits keep the grid inside the wall and above the strip that is
                // drawn later at y = 518.
                for (double wy = top + 10; wy < 505; wy += 14)
                    for (double wx = x + 6; wx < x + bw - 8; wx += 11)
                        if (rng.uni() < 0.45) {
                            p.setBrush(rng.uni() < 0.8 ? QColor(255, 230, 150) : QColor(255, 190, 140));
                            p.drawRect(QRectF(wx, wy, 5, 7));
                        }
            }
            x += bw + rng.range(0, 8);
        }
    }
    vgrad(p, {{0, QColor(200, 150, 200)}, {1, QColor(232, 214, 240)}}, 520, W);
    for (int i = 0; i < 140; ++i) {
        const double y = rng.range(524, 700);
        p.setBrush(QColor(255, 232, 160, static_cast<int>(rng.range(70, 170))));
        p.drawRoundedRect(QRectF(rng.range(0, W), y, rng.range(6, 26), 2), 1, 1);
    }
    // Covers the seam at y = 520, where the building feet meet the water.
    p.setBrush(QColor(96, 76, 140));
    p.drawRect(QRectF(0, 518, W, 5));
}

void forest(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(250, 252, 226)}, {0.6, QColor(214, 238, 200)}, {1, QColor(180, 220, 170)}});
    p.setPen(Qt::NoPen);
    // Light shafts that fall to the left and widen from 24 units at the top to 70 at the bottom.
    // They are painted before the trees, so the trunks and crowns cover them.
    for (int i = 0; i < 6; ++i) {
        QPainterPath ray;
        const double x0 = 480 + i * 30;
        ray.moveTo(x0, -10);
        ray.lineTo(x0 + 24, -10);
        ray.lineTo(x0 - 260 + i * 20, 720);
        ray.lineTo(x0 - 330 + i * 20, 720);
        ray.closeSubpath();
        p.setBrush(QColor(255, 255, 220, 40));
        p.drawPath(ray);
    }
    const QColor layers[4] = {QColor(186, 214, 176), QColor(140, 190, 140), QColor(96, 160, 104), QColor(60, 122, 76)};
    // Rows run from far to near, each 75 units lower, 40 units taller and darker than the one
    // before, so the drawing order gives the depth.
    for (int l = 0; l < 4; ++l) {
        const double base = 330 + l * 75;
        const double h = 120 + l * 40;
        for (double x = -20 + l * 13; x < W + 40; x += h * 0.34 + rng.range(0, 20)) {
            // Keeps the front row away from the statistics board at the lower left. The loop
            // header still advances x and takes its random number, so the skip does not stall the
            // loop.
            if (l == 3 && x < 360) continue;  // a clearing in front
            pine(p, x, base + rng.range(-10, 10), h * rng.range(0.8, 1.1), layers[l]);
        }
        p.setBrush(layers[l]);
        // Ground in the colour of the row, so that the paler rows behind do not show between the
        // trunks.
        p.drawRect(QRectF(0, base - 2, W, W - base));
    }
    fill(p, ridge(23, 610, 50, 180, W + 2), vlin(540, W, QColor(206, 232, 150), QColor(176, 214, 120)));
    for (int i = 0; i < 90; ++i) {
        const QPointF c(rng.range(0, W), rng.range(600, 705));
        const QColor cs[3] = {QColor(255, 255, 255), QColor(255, 236, 120), QColor(250, 200, 230)};
        blossom(p, c, rng.range(4, 7), cs[rng.below(3)], QColor(240, 180, 40));
    }
}

void starfield(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(150, 160, 220)}, {0.5, QColor(120, 110, 190)}, {1, QColor(190, 150, 210)}});
    for (int i = 0; i < 14; ++i) {
        const QPointF c(rng.range(0, W), rng.range(120, 650));
        const QColor cs[3] = {QColor(255, 170, 220, 70), QColor(150, 230, 255, 70), QColor(255, 230, 170, 60)};
        glow(p, c, rng.range(70, 170), cs[i % 3], QColor(255, 255, 255, 0));
    }
    // the milky way: a band of faint stars
    for (int i = 0; i < 500; ++i) {
        const double t = rng.uni();
        const double x = t * W;
        // The band climbs from y = 600 at the left edge to 180 at the right. Multiplying the
        // offset by a second random number crowds the stars around the centre line and thins them
        // out towards 60 units away.
        const double y = 600 - t * 420 + rng.range(-60, 60) * rng.uni();
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(255, 255, 255, static_cast<int>(rng.range(60, 200))));
        p.drawEllipse(QPointF(x, y), 0.9, 0.9);
    }
    stars(p, rng, 160, QRectF(0, 0, W, W), QColor(255, 255, 235), 2.4);
    // a ringed planet
    const QPointF pc(520, 330);
    // The gradient's centre is moved up and to the left of the planet for a highlight on that
    // side. Parts of the planet more than 70 units from that centre take the last, darkest colour.
    QRadialGradient g(pc + QPointF(-20, -22), 70);
    g.setColorAt(0, QColor(255, 236, 200));
    g.setColorAt(0.7, QColor(236, 170, 120));
    g.setColorAt(1, QColor(180, 110, 110));
    p.save();
    p.translate(pc);
    p.rotate(-18);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 236, 210, 200), 7));
    // Qt counts arc angles in sixteenths of a degree, counter-clockwise from the right. This half
    // runs from the left end through the lower edge and is drawn before the planet, which hides
    // its middle.
    p.drawArc(QRectF(-110, -26, 220, 52), 180 * 16, 180 * 16);
    p.restore();
    p.setPen(Qt::NoPen);
    p.setBrush(g);
    p.drawEllipse(pc, 58, 58);
    p.save();
    p.translate(pc);
    p.rotate(-18);
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(255, 236, 210, 220), 7));
    // The negative span takes the other way round, through the upper edge, and this half lies in
    // front of the planet. Both halves need the same rectangle and rotation to meet at the ends.
    p.drawArc(QRectF(-110, -26, 220, 52), 180 * 16, -180 * 16);
    p.restore();
    p.setBrush(QColor(240, 240, 255));
    p.drawEllipse(QPointF(180, 420), 16, 16);
    p.setBrush(QColor(200, 200, 230));
    p.drawEllipse(QPointF(186, 416), 5, 4);
}

void sakura(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(255, 246, 248)}, {0.55, QColor(255, 226, 236)}, {1, QColor(236, 244, 255)}});
    fill(p, ridge(41, 560, 60, 260, W + 2), vlin(500, W, QColor(214, 236, 196), QColor(190, 224, 170)));
    // trunk and branches from the right
    p.setPen(QPen(QColor(110, 76, 70), 34, Qt::SolidLine, Qt::RoundCap));
    QPainterPath trunk;
    trunk.moveTo(650, 720);
    trunk.cubicTo(620, 560, 660, 430, 600, 330);
    p.setBrush(Qt::NoBrush);
    p.drawPath(trunk);
    struct Branch {
        // a and b are the ends of the branch, c1 is the control point of its curve and w the pen
        // width.
        QPointF a, c1, b;
        double w;
    };
    // The starting points lie on or near the trunk or the first branch, so the round pen caps
    // merge into the wood. Moving the trunk means moving these too.
    const Branch branches[] = {{{600, 330}, {520, 300}, {400, 260}, 16}, {{600, 340}, {640, 260}, {700, 200}, 14},
                               {{520, 300}, {470, 360}, {380, 380}, 9},  {{620, 450}, {560, 430}, {500, 470}, 10},
                               {{430, 270}, {400, 230}, {350, 210}, 7}};
    for (const Branch& b : branches) {
        p.setPen(QPen(QColor(110, 76, 70), b.w, Qt::SolidLine, Qt::RoundCap));
        QPainterPath path;
        path.moveTo(b.a);
        path.quadTo(b.c1, b.b);
        p.drawPath(path);
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 260; ++i) {
        const QPointF c(rng.range(330, 720), rng.range(180, 500));
        // Trims the rectangle of candidates to an elliptical crown around (560, 320), 266 units to
        // each side and 190 up and down. The corner (330, 180) gives about 216 and is dropped. A
        // dropped blossom uses up no numbers for size or colour.
        if (std::hypot((c.x() - 560) / 1.4, c.y() - 320) > 190) continue;
        const QColor cs[3] = {QColor(255, 210, 226), QColor(255, 186, 208), QColor(255, 236, 242)};
        blossom(p, c, rng.range(7, 12), cs[rng.below(3)], QColor(220, 90, 130));
    }
    for (int i = 0; i < 70; ++i) {
        p.setBrush(QColor(255, 190, 214, 220));
        p.drawPath(petal(QPointF(rng.range(0, W), rng.range(150, 700)), rng.range(3, 6), rng.range(0, 360)));
    }
}

void mountains(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(214, 232, 252)}, {0.5, QColor(240, 246, 255)}});
    for (int i = 0; i < 3; ++i)
        cloud(p, rng, 150 + i * 220, 180 + i * 20, 130, QColor(255, 255, 255, 230), QColor(210, 220, 240, 200));
    // far range with snow
    const QPainterPath far = ridge(51, 420, 220, 150, W + 2, 5);
    fill(p, far, vlin(200, 430, QColor(150, 170, 210), QColor(176, 194, 226)));
    p.save();
    // Snow is confined to the far range. Within the clip everything above y = 300 turns white,
    // then a second ridge is painted over it to make the snow line ragged. The restore below
    // removes the clip, without which the nearer ranges would be cut off as well.
    p.setClipPath(far);
    p.fillRect(QRectF(0, 0, W, 300), QColor(250, 252, 255));
    // Must use the same gradient as the far range itself; otherwise this patch would stand out
    // instead of looking like bare rock below the snow.
    fill(p, ridge(52, 330, 40, 60, W + 2), vlin(200, 430, QColor(150, 170, 210), QColor(176, 194, 226)));
    p.restore();
    fill(p, ridge(53, 470, 120, 110), vlin(340, 520, QColor(120, 150, 190), QColor(150, 176, 206)));
    fill(p, ridge(54, 560, 70, 160), vlin(480, W, QColor(120, 170, 130), QColor(170, 210, 150)));
    for (double x = 380; x < W; x += rng.range(24, 40)) pine(p, x, 560 + rng.range(0, 60), rng.range(70, 110), QColor(70, 120, 90));
    fill(p, ridge(55, 640, 30, 200), vlin(600, W, QColor(190, 220, 160), QColor(206, 232, 176)));
}

void desert(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(255, 246, 220)}, {0.5, QColor(255, 222, 170)}});
    glow(p, QPointF(200, 300), 160, QColor(255, 250, 220, 220), QColor(255, 230, 180, 0));
    p.setBrush(QColor(255, 250, 228));
    p.drawEllipse(QPointF(200, 300), 50, 50);
    // pyramids far away
    for (auto [x, s] : {std::pair{470.0, 120.0}, std::pair{590.0, 80.0}}) {
        QPainterPath pyr;
        pyr.moveTo(x - s, 420);
        pyr.lineTo(x, 420 - s * 0.85);
        pyr.lineTo(x + s, 420);
        pyr.closeSubpath();
        fill(p, pyr, QColor(226, 180, 120));
        QPainterPath side;
        // The shaded face shares the tip and the right corner with the whole pyramid and begins a
        // quarter of s right of the centre, which makes the light seem to come from the left,
        // where the sun stands.
        side.moveTo(x, 420 - s * 0.85);
        side.lineTo(x + s, 420);
        side.lineTo(x + s * 0.25, 420);
        side.closeSubpath();
        fill(p, side, QColor(200, 150, 100));
    }
    const QColor dunes[4] = {QColor(244, 206, 150), QColor(236, 186, 120), QColor(246, 214, 160), QColor(250, 228, 184)};
    for (int l = 0; l < 4; ++l) {
        // Nearer dunes start lower and have longer waves, from 140 up to 260 units. Two octaves
        // instead of the usual four keep the outlines smooth.
        const QPainterPath d = ridge(61 + l, 430 + l * 75, 60, 140 + l * 40, W + 2, 2);
        fill(p, d, vlin(380 + l * 75, W, dunes[l], mix(dunes[l], QColor(200, 140, 90), 0.35)));
    }
    // a cactus
    p.setBrush(QColor(90, 150, 90));
    p.setPen(QPen(QColor(60, 110, 70), 2));
    // The trunk comes first and the arms after it, with the short horizontal pieces overlapping
    // both trunk and arm so that the parts connect.
    p.drawRoundedRect(QRectF(560, 470, 26, 150), 13, 13);
    p.drawRoundedRect(QRectF(530, 510, 18, 60), 9, 9);
    p.drawRoundedRect(QRectF(530, 555, 40, 16), 8, 8);
    p.drawRoundedRect(QRectF(600, 490, 18, 70), 9, 9);
    p.drawRoundedRect(QRectF(576, 545, 40, 16), 8, 8);
    (void)rng;
}

void underwater(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(206, 246, 255)}, {0.5, QColor(110, 200, 226)}, {1, QColor(80, 160, 200)}});
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 8; ++i) {
        QPainterPath ray;
        const double x0 = 60 + i * 85 + rng.range(-20, 20);
        ray.moveTo(x0, 0);
        ray.lineTo(x0 + 36, 0);
        ray.lineTo(x0 + 130, W);
        ray.lineTo(x0 + 50, W);
        ray.closeSubpath();
        p.setBrush(QColor(255, 255, 255, 36));
        p.drawPath(ray);
    }
    fill(p, ridge(71, 640, 50, 200, W + 2), vlin(580, W, QColor(240, 226, 180), QColor(226, 206, 160)));
    // seaweed and coral at the right
    for (int i = 0; i < 7; ++i) {
        const double x = 430 + i * 42;
        QPainterPath weed;
        weed.moveTo(x, 660);
        // The sway shifts with i, so neighbouring plants bend differently. The height is drawn
        // anew for each point, and the tip at k = 8 ends 192 to 272 units above the root.
        for (int k = 1; k <= 8; ++k) weed.lineTo(x + std::sin(k * 0.9 + i) * 12, 660 - k * rng.range(24, 34));
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(i % 2 ? QColor(60, 160, 110) : QColor(90, 190, 120), 9, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.drawPath(weed);
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 5; ++i) {
        const QPointF c(470 + i * 50, 650);
        p.setBrush(i % 2 ? QColor(255, 150, 130) : QColor(255, 190, 120));
        // The minus binds before the remainder, and in C++ the remainder keeps the sign of the
        // dividend. For k = 0 to 4 the vertical offsets are 0, -10, -20, 0 and -10, so the lobes
        // rise from the sea bed and none sinks below it.
        for (int k = 0; k < 5; ++k) p.drawEllipse(c + QPointF((k - 2) * 9, -k % 3 * 10), 10, 18);
    }
    // fish
    for (int i = 0; i < 9; ++i) {
        const QPointF c(rng.range(200, 640), rng.range(220, 520));
        const double s = rng.range(12, 22);
        const QColor cs[3] = {QColor(255, 200, 80), QColor(255, 150, 110), QColor(250, 250, 250)};
        const QColor col = cs[i % 3];
        QPainterPath fish;
        fish.addEllipse(c, s, s * 0.55);
        fish.moveTo(c + QPointF(s * 0.8, 0));
        fish.lineTo(c + QPointF(s * 1.6, -s * 0.5));
        fish.lineTo(c + QPointF(s * 1.6, s * 0.5));
        fish.closeSubpath();
        p.setBrush(col);
        // The tail begins at 0.8s, inside the body, which ends at s. Under the default odd-even
        // fill the overlap would be a hole; simplified() merges the two outlines into one. The eye
        // is on the left, so the fish swims left.
        p.drawPath(fish.simplified());
        p.setBrush(QColor(40, 40, 60));
        p.drawEllipse(c + QPointF(-s * 0.5, -s * 0.1), s * 0.1, s * 0.1);
    }
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 40; ++i) {
        const QPointF c(rng.range(0, W), rng.range(60, 600));
        const double r = rng.range(2, 8);
        p.setPen(QPen(QColor(255, 255, 255, 170), 1.5));
        p.drawEllipse(c, r, r);
    }
}

void autumn(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(255, 248, 228)}, {0.6, QColor(255, 228, 186)}});
    fill(p, ridge(81, 420, 80, 200), vlin(340, W, QColor(220, 190, 140), QColor(230, 200, 150)));
    fill(p, ridge(82, 530, 60, 220), vlin(460, W, QColor(236, 210, 150), QColor(240, 220, 170)));
    const QColor leaves[4] = {QColor(238, 120, 50), QColor(250, 170, 50), QColor(226, 84, 50), QColor(250, 206, 90)};
    for (int i = 0; i < 7; ++i) {
        // The trees start near x = 300, to the right of most of the board, and overlap from left
        // to right in drawing order.
        const double x = 300 + i * 65 + rng.range(-15, 15);
        roundTree(p, rng, x, 520 + rng.range(-20, 30), rng.range(150, 230), leaves[i % 4], QColor(120, 80, 60));
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 80; ++i) {
        const QPointF c(rng.range(0, W), rng.range(170, 700));
        p.setBrush(withAlpha(leaves[rng.below(4)], 230));
        p.drawPath(star(c, rng.range(5, 9), rng.range(2.5, 4), 5, rng.range(0, 72)));
    }
}

void winter(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(232, 240, 252)}, {0.6, QColor(206, 222, 242)}});
    fill(p, ridge(91, 400, 90, 180), vlin(300, 480, QColor(226, 234, 248), QColor(244, 248, 255)));
    for (double x = 10; x < W; x += rng.range(30, 60)) pine(p, x, 440 + rng.range(-10, 30), rng.range(80, 120), QColor(90, 140, 130), QColor(250, 252, 255));
    fill(p, ridge(92, 520, 50, 240, W + 2), vlin(460, W, QColor(248, 251, 255), QColor(222, 232, 248)));
    // houses with warm windows
    for (int i = 0; i < 3; ++i) {
        const double x = 400 + i * 95;
        const double base = 560 + i * 14;
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(196, 150, 120));
        p.drawRect(QRectF(x, base - 50, 70, 50));
        QPainterPath roof;
        // The roof starts 2 units below the top of the wall so that no gap opens between them, and
        // it juts out 10 units on each side.
        roof.moveTo(x - 10, base - 48);
        roof.lineTo(x + 35, base - 84);
        roof.lineTo(x + 80, base - 48);
        roof.closeSubpath();
        fill(p, roof, QColor(250, 252, 255));
        p.setBrush(QColor(255, 214, 120));
        p.drawRect(QRectF(x + 12, base - 38, 16, 16));
        p.drawRect(QRectF(x + 42, base - 38, 16, 16));
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 150; ++i) {
        p.setBrush(QColor(255, 255, 255, 230));
        const double r = rng.range(1.5, 4);
        p.drawEllipse(QPointF(rng.range(0, W), rng.range(0, W)), r, r);
    }
}

void aurora(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(100, 130, 170)}, {0.6, QColor(120, 160, 190)}, {1, QColor(160, 200, 210)}});
    stars(p, rng, 120, QRectF(0, 0, W, 460), QColor(255, 255, 240), 2.0);
    for (int band = 0; band < 3; ++band) {
        const QColor c = band == 1 ? QColor(200, 130, 255) : QColor(120, 255, 180);
        // Each curtain is built from vertical strips with their own gradient, whose top and length
        // follow two noise curves. The strip width equals the step of 3: wider strips would
        // overlap and show as bright lines, because the colours are translucent.
        for (double x = 0; x < W; x += 3) {
            const double top = 120 + band * 60 + 90 * fbm(x / 160, 101 + band, 3);
            const double len = 120 + 80 * fbm(x / 90, 111 + band, 2);
            QLinearGradient g(0, top, 0, top + len);
            g.setColorAt(0, withAlpha(c, 0));
            // Strongest at 70 percent of the strip and transparent at both ends, which gives a
            // soft upper fade and a firmer lower edge.
            g.setColorAt(0.7, withAlpha(c, 70));
            g.setColorAt(1, withAlpha(c, 0));
            p.fillRect(QRectF(x, top, 3, len), g);
        }
    }
    fill(p, ridge(121, 520, 80, 160, W + 2), vlin(440, W, QColor(236, 244, 252), QColor(206, 222, 240)));
    for (double x = 0; x < W; x += rng.range(40, 80)) pine(p, x, 560 + rng.range(0, 40), rng.range(60, 100), QColor(70, 100, 110), QColor(240, 246, 255));
    fill(p, ridge(122, 620, 30, 200, W + 2), vlin(590, W, QColor(246, 250, 255), QColor(226, 236, 250)));
}

void tropical(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(226, 248, 255)}, {1, QColor(170, 228, 246)}}, 0, 380);
    glow(p, QPointF(140, 150), 110, QColor(255, 255, 230, 230), QColor(255, 255, 230, 0));
    cloud(p, rng, 420, 190, 200, QColor(255, 255, 255, 240), QColor(210, 230, 245, 220));
    cloud(p, rng, 640, 260, 140, QColor(255, 255, 255, 240), QColor(210, 230, 245, 220));
    vgrad(p, {{0, QColor(60, 196, 210)}, {1, QColor(150, 232, 220)}}, 380, 520);
    p.setPen(QPen(QColor(255, 255, 255, 150), 2));
    for (int i = 0; i < 30; ++i) {
        const double y = rng.range(390, 510);
        const double x = rng.range(0, W);
        p.drawLine(QPointF(x, y), QPointF(x + rng.range(10, 40), y));
    }
    fill(p, ridge(131, 540, 30, 200, W + 2), vlin(500, W, QColor(250, 236, 196), QColor(244, 224, 180)));
    p.setPen(QPen(QColor(255, 255, 255, 220), 5, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    QPainterPath foam;
    foam.moveTo(0, 515);
    // Uses the beach's noise seed and horizontal scale, so the foam bends along with the
    // shoreline; the sine adds small ripples. Change those two values here and in the sand ridge
    // together.
    for (double x = 0; x <= W; x += 20) foam.lineTo(x, 515 + 8 * std::sin(x / 40) - 20 * fbm(x / 200, 131));
    p.drawPath(foam);
    // palm tree
    QPainterPath trunk;
    trunk.moveTo(600, 640);
    // The trunk ends at (500, 300), which is also the origin of the fronds and the place around
    // which the coconuts hang. All three have to move together.
    trunk.cubicTo(610, 500, 560, 380, 500, 300);
    p.setPen(QPen(QColor(150, 110, 70), 20, Qt::SolidLine, Qt::RoundCap));
    p.drawPath(trunk);
    p.setPen(QPen(QColor(120, 86, 56), 2));
    for (double t = 0.05; t < 1; t += 0.07) {
        const QPointF q = trunk.pointAtPercent(t);
        p.drawLine(q + QPointF(-9, 0), q + QPointF(9, -4));
    }
    p.setPen(Qt::NoPen);
    for (int i = 0; i < 7; ++i) {
        const double a = (-170 + i * 40) * kPi / 180;
        QPainterPath leaf;
        const QPointF o(500, 300);
        // The fixed 60 added to the height makes the fronds droop. The first, at -170 degrees,
        // ends at about (352, 348), below the crown, although its direction points slightly
        // upwards.
        const QPointF tip = o + QPointF(std::cos(a) * 150, std::sin(a) * 70 + 60);
        const QPointF ctl = o + QPointF(std::cos(a) * 80, std::sin(a) * 80 - 30);
        leaf.moveTo(o);
        leaf.quadTo(ctl + QPointF(0, -14), tip);
        leaf.quadTo(ctl + QPointF(0, 14), o);
        p.setBrush(i % 2 ? QColor(60, 150, 80) : QColor(80, 176, 90));
        p.drawPath(leaf);
    }
    p.setBrush(QColor(130, 90, 50));
    for (QPointF c : {QPointF(494, 312), QPointF(508, 316), QPointF(500, 326)}) p.drawEllipse(c, 8, 8);
}

void fuji(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(255, 244, 222)}, {0.5, QColor(255, 218, 186)}});
    glow(p, QPointF(355, 250), 120, QColor(255, 150, 110, 120), QColor(255, 200, 160, 0));
    p.setBrush(QColor(240, 90, 60));
    p.drawEllipse(QPointF(355, 250), 62, 62);
    QPainterPath mount;
    mount.moveTo(40, 540);
    mount.cubicTo(200, 460, 280, 340, 320, 300);
    mount.lineTo(390, 300);
    mount.cubicTo(430, 340, 510, 460, 680, 540);
    mount.closeSubpath();
    fill(p, mount, vlin(300, 540, QColor(110, 130, 190), QColor(160, 176, 220)));
    QPainterPath snow;
    snow.moveTo(274, 350);
    snow.cubicTo(290, 330, 305, 312, 320, 300);
    snow.lineTo(390, 300);
    snow.cubicTo(405, 312, 420, 330, 436, 350);
    // The snow's lower edge runs from right to left in seven points, x = 436, 409, 382, 355, 328,
    // 301, 274, with heights 356, 384, 368, 384, 362, 384, 356. The last x equals the starting x
    // of the outline, so a new spacing or count has to keep that end.
    for (int i = 0; i <= 6; ++i) snow.lineTo(436 - i * 27, (i % 2) ? 384 : 356 + (i % 3) * 6);
    snow.closeSubpath();
    fill(p, snow, QColor(252, 252, 255));
    cloud(p, rng, 150, 420, 160, QColor(255, 250, 246, 230), QColor(240, 210, 200, 200));
    cloud(p, rng, 560, 440, 180, QColor(255, 250, 246, 230), QColor(240, 210, 200, 200));
    // seigaiha waves
    p.fillRect(QRectF(0, 530, W, 180), QColor(226, 236, 250));
    for (int row = 0; row < 9; ++row) {
        const double y = 540 + row * 22;
        // Odd rows are shifted by 22, half of the 44-unit pattern, so each arch stands between two
        // arches of the row above.
        for (double x = (row % 2) * 22; x < W + 44; x += 44) {
            // Half discs of radius 22, 16.5, 11 and 5.5 in alternating colours leave concentric
            // arcs. The largest has to come first or it would cover the others.
            for (int k = 0; k < 4; ++k) {
                const double r = 22 - k * 5.5;
                p.setPen(Qt::NoPen);
                p.setBrush(k % 2 ? QColor(226, 236, 250) : QColor(150, 184, 226));
                p.drawPie(QRectF(x - r, y - r + 22, 2 * r, 2 * r), 0, 180 * 16);
            }
        }
    }
}

void lotusPond(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(200, 236, 226)}, {1, QColor(120, 190, 180)}});
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 16; ++i) {
        const QPointF c(rng.range(0, W), rng.range(0, W));
        for (int k = 1; k <= 3; ++k) {
            p.setPen(QPen(QColor(255, 255, 255, 90 - k * 20), 2));
            p.drawEllipse(c, k * 18.0, k * 7.0);
        }
    }
    // The positions are kept because the flowers are drawn in a later loop, after every pad, and
    // sit on some of these same points.
    std::vector<QPointF> pads;
    for (int i = 0; i < 26; ++i) pads.emplace_back(rng.range(0, W), rng.range(180, 700));
    for (const QPointF& c : pads) {
        const double r = rng.range(30, 58);
        const double notch = rng.range(0, 360);
        p.setPen(QPen(QColor(50, 120, 70), 2));
        p.setBrush(QColor(90, 170, 90));
        // The pie covers 330 degrees and leaves the 30 before the starting angle open as the
        // notch. The height is 0.6 of the width, as if seen at a slant.
        p.drawPie(QRectF(c.x() - r, c.y() - r * 0.6, 2 * r, 1.2 * r), static_cast<int>(notch * 16), 330 * 16);
        p.setPen(QPen(QColor(140, 210, 120), 1.5));
        for (int k = 0; k < 6; ++k) {
            // Veins lie 30 to 305 degrees past the start of the leaf, clear of the notch. The sine
            // is negated because pie angles run counter-clockwise while y grows downwards, and
            // 0.48 is the length 0.8 times the flattening 0.6.
            const double a = (notch + 30 + k * 55) * kPi / 180;
            p.drawLine(c, c + QPointF(std::cos(a) * r * 0.8, -std::sin(a) * r * 0.48));
        }
    }
    for (int i = 0; i < 7; ++i) {
        // Takes every third pad, indices 0 to 18, so the pad count must stay at 19 or more.
        const QPointF c = pads[static_cast<std::size_t>(i * 3)];
        if (c.x() < 340 && c.y() > 500) continue;
        p.setPen(Qt::NoPen);
        for (int ring = 0; ring < 2; ++ring)
            for (int k = 0; k < 7; ++k) {
                // The petals fan out from lower left over the top to lower right. The inner ring
                // is turned by 11 degrees, about half the spacing of 23, and so fills the gaps of
                // the paler outer ring drawn before it.
                const double a = -160 + k * 23.0 + ring * 11;
                p.setBrush(ring ? QColor(255, 170, 200) : QColor(255, 220, 232));
                QTransform t;
                t.translate(c.x(), c.y() - 8);
                t.rotate(a + 90);
                QPainterPath pt = petal(QPointF(0, -18 + ring * 4), 16 - ring * 3, 0);
                p.drawPath(t.map(pt));
            }
        p.setBrush(QColor(250, 210, 90));
        p.drawEllipse(c + QPointF(0, -10), 6, 5);
    }
}

void meadow(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(214, 238, 255)}, {0.6, QColor(240, 250, 255)}});
    cloud(p, rng, 160, 230, 180, QColor(255, 255, 255), QColor(214, 228, 244));
    cloud(p, rng, 520, 280, 220, QColor(255, 255, 255), QColor(214, 228, 244));
    fill(p, ridge(141, 420, 70, 260), vlin(340, W, QColor(170, 216, 130), QColor(190, 226, 140)));
    fill(p, ridge(142, 500, 60, 300), vlin(430, W, QColor(140, 200, 100), QColor(170, 220, 120)));
    fill(p, ridge(143, 600, 40, 260, W + 2), vlin(540, W, QColor(200, 236, 150), QColor(216, 240, 170)));
    // sunflowers on the right
    for (int i = 0; i < 6; ++i) {
        const double x = 420 + i * 50 + rng.range(-10, 10);
        const double top = 420 + (i % 3) * 40 + rng.range(0, 20);
        p.setPen(QPen(QColor(80, 150, 60), 6));
        p.drawLine(QPointF(x, top), QPointF(x, 720));
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(100, 170, 70));
        p.drawPath(petal(QPointF(x + 14, top + 70), 14, 60));
        p.setBrush(QColor(255, 200, 30));
        for (int k = 0; k < 14; ++k) {
            const double a = k * 360.0 / 14;
            const double rad = a * kPi / 180;
            // Adding 90 degrees turns the upright petal so that it points away from the centre.
            // Each one reaches from 10 to 34 units out, and the disc of radius 15 drawn afterwards
            // hides the inner ends.
            p.drawPath(petal(QPointF(x + std::cos(rad) * 22, top + std::sin(rad) * 22), 12, a + 90));
        }
        p.setBrush(QColor(120, 80, 40));
        p.drawEllipse(QPointF(x, top), 15, 15);
    }
    for (int i = 0; i < 100; ++i) {
        const QColor cs[3] = {QColor(255, 255, 255), QColor(255, 240, 140), QColor(220, 200, 255)};
        blossom(p, QPointF(rng.range(0, 400), rng.range(560, 705)), rng.range(3, 5), cs[rng.below(3)], QColor(240, 190, 60));
    }
}

void castle(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(250, 226, 206)}, {0.5, QColor(226, 196, 224)}, {1, QColor(206, 190, 226)}});
    p.setBrush(QColor(255, 252, 236));
    p.drawEllipse(QPointF(150, 250), 44, 44);
    glow(p, QPointF(150, 250), 100, QColor(255, 250, 230, 90), QColor(255, 250, 230, 0));
    fill(p, ridge(151, 520, 60, 200, W + 2), QColor(150, 130, 176));
    const QColor wall(120, 100, 150), roof(80, 66, 110), white(236, 228, 246);
    const double cx = 450;
    p.setPen(Qt::NoPen);
    // stone base
    QPainterPath base;
    base.moveTo(cx - 120, 520);
    base.lineTo(cx - 95, 450);
    base.lineTo(cx + 95, 450);
    base.lineTo(cx + 120, 520);
    base.closeSubpath();
    fill(p, base, QColor(140, 124, 160));
    // tiers, each a white wall under a curved roof
    for (int t = 0; t < 4; ++t) {
        // The walls are 170, 134, 98 and 62 wide and stand at y = 450, 394, 338 and 282. A roof
        // ends 58 above its own wall's foot, for example at 392, while the next wall starts at
        // 394, so the tiers overlap by 2 units.
        const double w = 170 - t * 36;
        const double y = 450 - t * 56;
        p.setBrush(white);
        p.drawRect(QRectF(cx - w / 2, y - 40, w, 40));
        p.setBrush(wall);
        for (double x = cx - w / 2 + 12; x < cx + w / 2 - 10; x += 22) p.drawRect(QRectF(x, y - 30, 8, 12));
        QPainterPath r;
        r.moveTo(cx - w / 2 - 26, y - 34);
        r.quadTo(cx - w / 2, y - 44, cx - w / 2 + 6, y - 58);
        r.lineTo(cx + w / 2 - 6, y - 58);
        r.quadTo(cx + w / 2, y - 44, cx + w / 2 + 26, y - 34);
        r.closeSubpath();
        fill(p, r, roof);
    }
    p.setBrush(QColor(230, 190, 90));
    // The ornaments rest on the top roof, whose ridge lies at y = 224 and reaches 25 units to
    // either side of cx. The fixed 222 must follow any change to the number or spacing of the
    // tiers.
    p.drawEllipse(QPointF(cx - 22, 222), 6, 4);
    p.drawEllipse(QPointF(cx + 22, 222), 6, 4);
    fill(p, ridge(152, 590, 40, 160, W + 2), vlin(540, W, QColor(196, 180, 214), QColor(224, 214, 236)));
    for (double x = 560; x < W; x += rng.range(30, 50)) pine(p, x, 600 + rng.range(0, 30), rng.range(90, 130), QColor(96, 90, 130));
    // petals of light: a few fireflies
    stars(p, rng, 40, QRectF(0, 200, W, 400), QColor(255, 246, 200), 2.0);
}

void kaleidoscope(QPainter& p, Rng& rng) {
    p.fillRect(QRectF(0, 0, W, W), QColor(240, 226, 250));
    const QPointF c(355, 360);
    const QColor cols[4] = {QColor(255, 222, 150), QColor(250, 200, 230), QColor(190, 226, 250), QColor(220, 246, 200)};
    p.setPen(Qt::NoPen);
    // 32 wedges of 11.25 degrees make exactly one turn, and 32 is a multiple of the four colours,
    // so no two neighbours match where the circle closes. The radius of 600 exceeds the roughly
    // 506 units to the farthest corner.
    for (int i = 0; i < 32; ++i) {
        QPainterPath ray;
        ray.moveTo(c);
        ray.arcTo(QRectF(c.x() - 600, c.y() - 600, 1200, 1200), i * 11.25, 11.25);
        ray.closeSubpath();
        p.setBrush(cols[i % 4]);
        p.drawPath(ray);
    }
    for (int ring = 6; ring >= 1; --ring) {
        const double r = ring * 48.0;
        for (int k = 0; k < 12; ++k) {
            // Twelve diamonds per ring, 30 degrees apart. Each ring is turned 15 degrees against
            // the next, so the diamonds sit in the gaps of their neighbours.
            const double a = (k * 30 + ring * 15) * kPi / 180;
            const QPointF q = c + QPointF(std::cos(a) * r, std::sin(a) * r);
            if (q.y() < 200) continue;  // keep the title strip calm
            QPainterPath d;
            const double s = 10 + ring * 3;
            d.moveTo(q + QPointF(0, -s));
            d.lineTo(q + QPointF(s * 0.6, 0));
            d.lineTo(q + QPointF(0, s));
            d.lineTo(q + QPointF(-s * 0.6, 0));
            d.closeSubpath();
            QLinearGradient g(q + QPointF(0, -s), q + QPointF(0, s));
            // The hue argument runs from 50 for the innermost ring to 355 for the outermost, so it
            // does not reach 360.
            const QColor base = hsv(ring * 50 + k * 5, 0.45, 0.95);
            g.setColorAt(0, Qt::white);
            g.setColorAt(1, base);
            p.setBrush(g);
            p.setPen(QPen(mix(base, Qt::black, 0.25), 1.2));
            p.drawPath(d);
        }
    }
    // Besides brightening the centre, this call turns off the outline pen left over from the
    // diamonds, so the large sparkle has no border.
    glow(p, c, 90, QColor(255, 255, 255, 230), QColor(255, 255, 255, 0));
    p.setBrush(QColor(255, 255, 255));
    p.drawPath(sparkle(c, 60, 0.12));
    stars(p, rng, 60, QRectF(0, 0, W, W), QColor(255, 255, 255), 3.0);
}

void rainbowSky(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(170, 210, 250)}, {0.7, QColor(226, 240, 255)}});
    const QColor bands[7] = {QColor(255, 120, 120), QColor(255, 180, 100), QColor(255, 236, 120), QColor(140, 220, 130),
                             QColor(120, 180, 255), QColor(140, 130, 230), QColor(200, 140, 230)};
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 7; ++i) {
        p.setPen(QPen(withAlpha(bands[i], 150), 13));
        // The radius shrinks by 13 per band, the same as the pen width, so the translucent bands
        // touch without overlapping. Change both numbers together.
        const double r = 300 - i * 13;
        p.drawArc(QRectF(400 - r, 560 - r, 2 * r, 2 * r), 10 * 16, 160 * 16);
    }
    cloud(p, rng, 150, 300, 240, QColor(255, 255, 255), QColor(200, 218, 240));
    cloud(p, rng, 560, 210, 200, QColor(255, 255, 255), QColor(200, 218, 240));
    cloud(p, rng, 380, 430, 260, QColor(255, 255, 255), QColor(200, 218, 240));
    fill(p, ridge(171, 600, 50, 220, W + 2), vlin(540, W, QColor(176, 226, 150), QColor(200, 236, 170)));
    p.setPen(QPen(QColor(90, 110, 150), 2.4, Qt::SolidLine, Qt::RoundCap));
    p.setBrush(Qt::NoBrush);
    for (int i = 0; i < 4; ++i) {
        const QPointF b(430 + i * 40, 320 + (i % 2) * 24);
        QPainterPath bird;
        bird.moveTo(b + QPointF(-9, -4));
        bird.quadTo(b + QPointF(-4, -7), b);
        bird.quadTo(b + QPointF(4, -7), b + QPointF(9, -4));
        p.drawPath(bird);
    }
}

void bamboo(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(238, 248, 222)}, {1, QColor(196, 226, 170)}});
    for (int layer = 0; layer < 3; ++layer) {
        const QColor c = layer == 0 ? QColor(196, 224, 170) : layer == 1 ? QColor(140, 196, 120) : QColor(90, 160, 90);
        const double w = 10 + layer * 8;
        // The step is at least 40 even in the front layer, where 20 is taken off, so the loop
        // moves on. The stalks are 10, 18 and 26 wide and get darker from back to front.
        for (double x = rng.range(0, 40); x < W; x += rng.range(60, 120) - layer * 10) {
            if (layer == 2 && x < 340) continue;  // stalks stand back from the board
            // A gradient across the stalk, light on the left and dark on the right, makes the flat
            // rectangle look round. It is built anew for each x because its coordinates belong to
            // the canvas.
            QLinearGradient g(x, 0, x + w, 0);
            g.setColorAt(0, mix(c, Qt::white, 0.25));
            g.setColorAt(1, mix(c, Qt::black, 0.15));
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawRect(QRectF(x, 0, w, W));
            p.setBrush(mix(c, Qt::black, 0.25));
            for (double y = rng.range(0, 80); y < W; y += rng.range(90, 130)) p.drawRect(QRectF(x - 1, y, w + 2, 3));
            for (int k = 0; k < 3; ++k) {
                const double y = rng.range(200, 650);
                for (int j = 0; j < 3; ++j) {
                    QPainterPath leaf;
                    // The first and third leaves of a bunch point left, the second right, each 70
                    // units long. Later ones hang 12 units lower and are a little darker.
                    const double dir = (j % 2 ? 1 : -1);
                    leaf.moveTo(x + w / 2, y);
                    leaf.quadTo(x + w / 2 + dir * 30, y - 14 + j * 6, x + w / 2 + dir * 70, y + j * 12);
                    leaf.quadTo(x + w / 2 + dir * 30, y + 4 + j * 6, x + w / 2, y);
                    p.setBrush(mix(c, Qt::black, 0.05 * j));
                    p.drawPath(leaf);
                }
            }
        }
    }
}

void lanterns(QPainter& p, Rng& rng) {
    vgrad(p, {{0, QColor(255, 232, 206)}, {0.45, QColor(246, 190, 170)}, {1, QColor(200, 160, 200)}});
    // fireworks
    for (int f = 0; f < 3; ++f) {
        const QPointF c(200 + f * 180, 230 + (f % 2) * 60);
        const QColor col = f == 0 ? QColor(255, 250, 200) : f == 1 ? QColor(255, 220, 250) : QColor(220, 250, 255);
        p.setPen(QPen(col, 2.4, Qt::SolidLine, Qt::RoundCap));
        for (int k = 0; k < 24; ++k) {
            const double a = k * 15 * kPi / 180;
            // Every second spark is 10 units longer, and the empty radius of 14 keeps the burst
            // open in the middle.
            const double r0 = 14, r1 = 50 + (k % 2) * 10;
            p.drawLine(c + QPointF(std::cos(a) * r0, std::sin(a) * r0), c + QPointF(std::cos(a) * r1, std::sin(a) * r1));
        }
    }
    fill(p, ridge(191, 470, 60, 200, W + 2), QColor(170, 130, 170));
    fill(p, ridge(192, 540, 40, 260, W + 2), vlin(500, W, QColor(226, 196, 214), QColor(240, 222, 232)));
    // strings of lanterns
    for (int s = 0; s < 2; ++s) {
        const double y0 = 300 + s * 110, sag = 60;
        p.setPen(QPen(QColor(110, 70, 80), 2));
        p.setBrush(Qt::NoBrush);
        QPainterPath rope;
        rope.moveTo(330, y0);
        // A quadratic curve goes only halfway towards its control point, so sag is doubled. At the
        // middle of the curve the rope hangs 57.5 below y0; the remaining difference comes from
        // the right end being 10 higher.
        rope.quadTo(530, y0 + sag * 2, W + 10, y0 - 10);
        p.drawPath(rope);
        // Places seven lanterns along the rope, from 0.08 to 0.92 of its length. The body colour
        // below is derived from t as well, so another start or step also changes which lanterns
        // are orange.
        for (double t = 0.08; t < 1; t += 0.14) {
            const QPointF q = rope.pointAtPercent(t);
            const QColor body = (static_cast<int>(t * 100) % 3 == 0) ? QColor(255, 170, 80) : QColor(240, 90, 70);
            // The halo has to come before the body it surrounds, and it also switches off the pen
            // that the ribs of the previous lantern left behind.
            glow(p, q + QPointF(0, 26), 40, withAlpha(QColor(255, 220, 140), 120), QColor(255, 220, 140, 0));
            QRadialGradient g(q + QPointF(-5, 20), 26);
            g.setColorAt(0, QColor(255, 240, 190));
            g.setColorAt(1, body);
            p.setPen(Qt::NoPen);
            p.setBrush(g);
            p.drawEllipse(QRectF(q.x() - 16, q.y() + 8, 32, 38));
            p.setBrush(QColor(60, 40, 40));
            p.drawRect(QRectF(q.x() - 9, q.y() + 5, 18, 5));
            p.drawRect(QRectF(q.x() - 9, q.y() + 43, 18, 5));
            p.setPen(QPen(withAlpha(QColor(120, 50, 40), 120), 1));
            for (int k = 1; k < 4; ++k) p.drawLine(QPointF(q.x() - 15, q.y() + 8 + k * 9.5), QPointF(q.x() + 15, q.y() + 8 + k * 9.5));
        }
    }
    (void)rng;
}

// Lifts dark pixels and tames saturation; strongest where text sits.
void veil(QImage& img) {
    // Smooth step: 0 up to e0, 1 from e1 on, with a soft passage between. For the limits 150 and
    // 300, y = 225 gives 0.5.
    auto smooth = [](double e0, double e1, double x) {
        const double t = std::clamp((x - e0) / (e1 - e0), 0.0, 1.0);
        return t * t * (3 - 2 * t);
    };
    for (int y = 0; y < img.height(); ++y) {
        // Reading the row as QRgb requires a format with 32 bits per pixel, which background()
        // ensures by converting the image first.
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        // The title zone has full strength down to y = 150 and ends at 300. The board zone grows
        // from y = 440 to 540 and fades out between x = 340 and 450. These are pixels of the
        // finished 710 by 710 image, tied to the window layout.
        const double top = 1.0 - smooth(150, 300, y);
        const double boardY = smooth(440, 540, y);
        for (int x = 0; x < img.width(); ++x) {
            const double board = boardY * (1.0 - smooth(340, 450, x));
            // Taking the larger value instead of the sum keeps z between 0 and 1. The brightness
            // floor thus moves from 0.46 to 0.74 and the saturation limit from 0.70 down to 0.40.
            const double z = std::max(top, board);
            const double minLuma = 0.46 + 0.28 * z;
            const double maxSat = 0.70 - 0.30 * z;
            double r = qRed(row[x]) / 255.0, g = qGreen(row[x]) / 255.0, b = qBlue(row[x]) / 255.0;
            const double luma = 0.299 * r + 0.587 * g + 0.114 * b;
            if (luma < minLuma) {
                // Mixes the pixel with white just far enough to reach minLuma exactly; this works
                // because the three weights add up to 1. A luma of 0.48 with a floor of 0.74 gives
                // t = 0.5. The divisor stays positive, since luma is below a floor of at most
                // 0.74.
                const double t = (minLuma - luma) / (1.0 - luma);
                r += (1 - r) * t;
                g += (1 - g) * t;
                b += (1 - b) * t;
            }
            const double mx = std::max({r, g, b}), mn = std::min({r, g, b});
            if (mx > 0 && (mx - mn) / mx > maxSat) {
                // Pulls the weaker channels towards the strongest one, which stays as it is. With
                // a maximum of 1.0, a minimum of 0.2 and a limit of 0.40, k is 0.5 and the minimum
                // becomes 0.6. Channels can only rise here, so the brightness floor reached above
                // still holds; that is why this step comes second.
                const double k = maxSat / ((mx - mn) / mx);
                r = mx - (mx - r) * k;
                g = mx - (mx - g) * k;
                b = mx - (mx - b) * k;
            }
            auto q = [](double v) { return static_cast<int>(std::lround(std::clamp(v, 0.0, 1.0) * 255)); };
            row[x] = qRgb(q(r), q(g), q(b));
        }
    }
}

}  // namespace

// index must be from 0 to 19, as it is used directly to pick from the table. It selects the scene
// and also the random seed, so each picture has its own sequence that does not depend on which
// others were drawn before.
QImage background(int index) {
    using Scene = void (*)(QPainter&, Rng&);
    // The position in this table is the picture's number. Reordering the entries changes which
    // scene an index yields and also the seed it is drawn with.
    static const Scene scenes[20] = {sunsetSea, nightCity, forest,   starfield, sakura,  mountains,    desert,
                                     underwater, autumn,  winter,   aurora,    tropical, fuji,        lotusPond,
                                     meadow,     castle,  kaleidoscope, rainbowSky, bamboo, lanterns};
    QImage img = supersampled(710, 710, 2, [&](QPainter& p) {
        Rng rng(0x6B64000 + static_cast<std::uint64_t>(index) * 7919);
        // An opaque white ground under the scene, so translucent shapes have something defined to
        // blend with.
        p.fillRect(QRectF(0, 0, W, W), Qt::white);
        scenes[index](p, rng);
        // a frosted panel under the statistics board
        p.setPen(QPen(QColor(255, 255, 255, 190), 1.5));
        // Drawn after the scene so that it lies on top, with pen and brush both set because each
        // scene leaves its own behind. It covers x from 4 to 342 and y from 530 to 664, which
        // matches the board zone in veil() and the areas that several scenes leave free.
        p.setBrush(QColor(255, 255, 255, 96));
        p.drawRoundedRect(QRectF(4, 530, 338, 134), 10, 10);
    });
    // Has to happen before veil(), which reads and writes the pixels as 32-bit values and makes
    // every pixel opaque.
    img = img.convertToFormat(QImage::Format_RGB32);
    veil(img);
    return img;
}

}  // namespace pics
