// Six mini-characters running to the left. Each is drawn in the shape of the
// box the window shows it in and squeezed to the stored picture size, so that
// the stretched picture in the window looks as drawn.
#include "common.h"
#include "pictures.h"

#include <cmath>

namespace pics {

namespace {

// Shared ink for the outlines that limb and blob draw, and for the pupils.
const QColor kInk(40, 26, 36);

// The value picks more than headgear: in drawRunner it also decides cape, scarf tails, ears, hair,
// chest badge and where the body stands. A new value therefore needs every test of k.hat checked,
// not only the switch.
enum class Hat { Cap, FrogHood, Headband, Wizard, Bunny, Crown };

// The rows of kLooks fill these fields by position, so reordering them silently swaps colours.
struct Look {
    double boxW, boxH;  // the window's box for this character, in pixels
    Hat hat;
    QColor skin, hair, shirt, shirtDark, pants, shoe, hatColor, accent;
    // Wizard and Bunny, whose headgear rises more than two head radii above the head's centre,
    // have the smallest share, 0.17.
    double headScale;   // head radius as a share of the height
    bool speedLines;
};

// The row number is the index passed to runner, so the order of rows matters. FrogHood draws no
// hair, so its hair colour has no effect.
const Look kLooks[6] = {
    {117, 105, Hat::Cap, QColor(255, 218, 186), QColor(120, 70, 40), QColor(250, 90, 60), QColor(200, 50, 40),
     QColor(60, 100, 200), QColor(250, 250, 250), QColor(230, 40, 40), QColor(255, 255, 255), 0.215, true},
    {91, 113, Hat::FrogHood, QColor(255, 222, 196), QColor(0, 0, 0), QColor(90, 200, 90), QColor(50, 150, 60),
     QColor(90, 200, 90), QColor(250, 220, 70), QColor(100, 210, 100), QColor(255, 240, 150), 0.2, false},
    {105, 111, Hat::Headband, QColor(250, 210, 176), QColor(50, 40, 60), QColor(40, 170, 200), QColor(20, 120, 160),
     QColor(40, 60, 110), QColor(60, 60, 80), QColor(255, 210, 40), QColor(255, 210, 40), 0.2, true},
    {81, 119, Hat::Wizard, QColor(255, 224, 200), QColor(250, 236, 170), QColor(150, 90, 230), QColor(100, 50, 180),
     QColor(120, 70, 200), QColor(120, 70, 40), QColor(120, 60, 210), QColor(255, 230, 80), 0.17, false},
    {65, 121, Hat::Bunny, QColor(255, 226, 206), QColor(255, 250, 250), QColor(255, 150, 190), QColor(230, 100, 150),
     QColor(255, 255, 255), QColor(255, 120, 160), QColor(255, 255, 255), QColor(255, 170, 200), 0.17, false},
    {109, 113, Hat::Crown, QColor(255, 220, 190), QColor(150, 90, 50), QColor(70, 120, 230), QColor(40, 70, 170),
     QColor(250, 250, 255), QColor(120, 50, 40), QColor(255, 200, 40), QColor(220, 30, 50), 0.2, true},
};

// Strokes the path twice: the wider ink pass stays visible as a rim of 1.2 units on each side of
// the coloured one. The brush is off because Qt would otherwise fill the area an open curve
// encloses. Pen and brush stay changed afterwards.
void limb(QPainter& p, const QPainterPath& path, QColor c, double width) {
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(kInk, width + 2.4, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
    p.setPen(QPen(c, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.drawPath(path);
}

// Fills and outlines in one call and leaves its pen and brush set, so callers that then draw
// directly must set their own. An ink of 0 gives Qt's cosmetic pen, one device pixel wide at any
// scale.
void blob(QPainter& p, const QPainterPath& path, const QBrush& b, double ink = 1.4) {
    p.setPen(QPen(kInk, ink, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
    p.setBrush(b);
    p.drawPath(path);
}

QPainterPath ellipse(QPointF c, double rx, double ry) {
    QPainterPath e;
    e.addEllipse(c, rx, ry);
    return e;
}

// b is a control point that the curve does not reach: the middle lies at (a + 2b + c) / 4. For the
// front leg, x runs from -0.12 over -0.75 to -0.7 body widths, which puts the knee near -0.58.
QPainterPath bent(QPointF a, QPointF b, QPointF c) {
    QPainterPath path;
    path.moveTo(a);
    path.quadTo(b, c);
    return path;
}

// The outline is built around the origin with the toe towards negative x, then moved to the ankle.
// Since y points down, a negative angle tips the toe downwards, as on the kicked-up back foot.
// Restoring puts the caller's coordinates, pen and brush back.
void shoe(QPainter& p, QPointF at, double size, double angleDeg, QColor c) {
    p.save();
    p.translate(at);
    p.rotate(angleDeg);
    QPainterPath s;
    s.moveTo(size * 0.5, -size * 0.45);
    s.quadTo(-size * 0.9, -size * 0.6, -size * 1.05, size * 0.1);
    s.lineTo(size * 0.55, size * 0.3);
    s.closeSubpath();
    QLinearGradient g(0, -size * 0.6, 0, size * 0.3);
    g.setColorAt(0, c.lighter(120));
    g.setColorAt(1, c.darker(140));
    blob(p, s, g);
    p.restore();
}

// Paints from back to front, and overlap comes solely from the order of calls: far limbs, body,
// near limbs, ears, head, hair, face, hat. Moving a step changes what hides what. Sizes are in box
// units; runner has already set the scale to the stored picture.
void drawRunner(QPainter& p, const Look& k) {
    const double W = k.boxW, H = k.boxH;
    // Lets the small constants below be written as if the box were 116 high; it runs from about
    // 0.91 for a height of 105 to 1.04 for 121.
    const double u = H / 116.0;
    const double headR = H * k.headScale;
    const double legLen = H * 0.2;
    const double bodyH = H * 0.22;
    // King and headband runner stand left of centre to make room for the cape or scarf tails
    // trailing to the right.
    const double cx = W * (k.hat == Hat::Crown || k.hat == Hat::Headband ? 0.44 : 0.5);
    const double ground = H - 3 * u;
    const QColor limbSkin = k.skin;

    if (k.speedLines) {
        p.setPen(QPen(QColor(255, 255, 255), 3.4 * u, Qt::SolidLine, Qt::RoundCap));
        for (int i = 0; i < 3; ++i) {
            // The three lines climb in steps of 0.16 of the height, each starting 5u further left.
            // A 2.2u light stroke over a 4.4u ink stroke leaves a 1.1u rim.
            const double y = ground - H * (0.2 + i * 0.16);
            p.setPen(QPen(kInk, 4.4 * u, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(W - 4 * u - i * 5 * u, y), QPointF(W - 16 * u - i * 5 * u, y));
            p.setPen(QPen(QColor(230, 240, 255), 2.2 * u, Qt::SolidLine, Qt::RoundCap));
            p.drawLine(QPointF(W - 4 * u - i * 5 * u, y), QPointF(W - 16 * u - i * 5 * u, y));
        }
    }

    // From here to the restore at the end the origin is the ground point below the body: negative
    // y is up and negative x is forward. The speed lines come earlier, so they stay level.
    p.save();
    p.translate(cx, ground);
    // The turn is about the ground point, so the head moves left while the front foot drops: a
    // foot 20 units ahead sinks by 20 * sin 9°, about 3.1 units. The margin kept below the ground
    // line takes up this drop.
    p.rotate(-9);  // leaning into the run
    const QPointF hip(0, -legLen);
    const double bodyTop = -legLen - bodyH;
    // The torso follows the head size unless the box is too narrow. Of the present looks only
    // Bunny is limited by its box: 65 * 0.36 = 23.4 against about 25.7 from the head.
    const double bw = std::min(W * 0.36, headR * 1.25);
    // The head is 0.95 radii tall from its centre but sits only 0.82 above the torso's top, so it
    // overlaps by 0.13 radii and no neck is needed.
    const QPointF head(-bw * 0.05, bodyTop - headR * 0.82);

    // cape of the king, flowing behind
    if (k.hat == Hat::Crown) {
        // The cape starts in front of the body's middle line, and the torso painted later covers
        // that edge. It reaches 1.9 body widths back.
        QPainterPath cape;
        cape.moveTo(-bw * 0.2, bodyTop + 2 * u);
        cape.cubicTo(bw * 0.9, bodyTop + bodyH * 0.2, bw * 1.5, bodyTop + bodyH * 0.4, bw * 1.9, bodyTop + bodyH * 1.2);
        cape.cubicTo(bw * 1.5, bodyTop + bodyH * 1.25, bw * 1.3, bodyTop + bodyH * 1.05, bw * 1.0, bodyTop + bodyH * 1.3);
        cape.cubicTo(bw * 0.6, bodyTop + bodyH, bw * 0.4, bodyTop + bodyH * 0.9, bw * 0.3, bodyTop + bodyH * 0.8);
        cape.closeSubpath();
        QLinearGradient g(0, bodyTop, bw * 1.9, bodyTop + bodyH);
        g.setColorAt(0, QColor(250, 70, 80));
        g.setColorAt(1, QColor(150, 10, 30));
        blob(p, cape, g);
    }
    // scarf tails of the headband runner
    if (k.hat == Hat::Headband) {
        for (int t = 0; t < 2; ++t) {
            QPainterPath tail;
            // The knot lies just inside the head's outline, so the head painted later hides where
            // both tails begin. The tails fan out from there, ending at -2u and 8u.
            const QPointF knot(head.x() + headR * 0.9, head.y() - headR * 0.35);
            tail.moveTo(knot);
            tail.cubicTo(knot + QPointF(12 * u, -6 * u + t * 6 * u), knot + QPointF(20 * u, 6 * u + t * 4 * u),
                         knot + QPointF(30 * u, -2 * u + t * 10 * u));
            limb(p, tail, k.hatColor, 4.5 * u);
        }
    }

    // back leg, kicked up behind
    const double lw = std::max(5.0 * u, bw * 0.26);
    limb(p, bent(hip + QPointF(bw * 0.12, 0), QPointF(bw * 0.55, -legLen * 0.25), QPointF(bw * 0.85, -legLen * 0.5)),
         k.pants.darker(115), lw);
    // A darker factor of 115 cuts the brightness to about 87 percent, which sets the far leg and
    // foot apart from the near ones.
    shoe(p, QPointF(bw * 0.92, -legLen * 0.5), 5.5 * u, -40, k.shoe.darker(115));
    // back arm, swinging forward
    limb(p, bent(QPointF(bw * 0.05, bodyTop + 5 * u), QPointF(-bw * 0.35, bodyTop + bodyH * 0.75),
                 QPointF(-bw * 0.75, bodyTop + bodyH * 0.35)),
         k.shirtDark, lw * 0.9);
    // The hand is centred slightly beyond the sleeve's end, so it covers the rounded cap of the
    // stroke.
    blob(p, ellipse(QPointF(-bw * 0.78, bodyTop + bodyH * 0.32), lw * 0.55, lw * 0.55), limbSkin.darker(110));

    // body
    QPainterPath body;
    // The extra 3u carries the torso below the hip, so belt and front leg overlap it without a
    // gap.
    body.addRoundedRect(QRectF(-bw / 2, bodyTop, bw, bodyH + 3 * u), bw * 0.4, bw * 0.4);
    QLinearGradient bg(-bw / 2, 0, bw / 2, 0);
    bg.setColorAt(0, k.shirt.lighter(118));
    bg.setColorAt(1, k.shirtDark);
    blob(p, body, bg);
    if (k.hat == Hat::FrogHood)
        blob(p, ellipse(QPointF(-bw * 0.08, bodyTop + bodyH * 0.6), bw * 0.3, bodyH * 0.32), k.accent, 0);
    if (k.hat == Hat::Wizard || k.hat == Hat::Crown) {
        p.setPen(Qt::NoPen);
        p.setBrush(k.accent);
        p.drawPath(star(QPointF(-bw * 0.08, bodyTop + bodyH * 0.5), bw * 0.2, bw * 0.09, 5));
    }
    // belt
    p.setPen(Qt::NoPen);
    p.setBrush(k.pants.darker(150));
    // One unit is left free at each side because the torso's outline reaches 0.7 units inwards and
    // would otherwise be painted over.
    p.drawRect(QRectF(-bw / 2 + 1, -legLen - 1 * u, bw - 2, 3 * u));

    // front leg, reaching forward
    limb(p, bent(hip + QPointF(-bw * 0.12, 0), QPointF(-bw * 0.75, -legLen * 0.55), QPointF(-bw * 0.7, -3 * u)),
         k.pants, lw);
    shoe(p, QPointF(-bw * 0.72, -3 * u), 6 * u, 0, k.shoe);
    // front arm, swinging back
    limb(p, bent(QPointF(-bw * 0.05, bodyTop + 5 * u), QPointF(bw * 0.55, bodyTop + bodyH * 0.75),
                 QPointF(bw * 0.85, bodyTop + bodyH * 0.2)),
         k.shirt, lw * 0.9);
    blob(p, ellipse(QPointF(bw * 0.88, bodyTop + bodyH * 0.16), lw * 0.55, lw * 0.55), limbSkin);

    // hat parts behind the head
    if (k.hat == Hat::Bunny) {
        // Ear bases start 0.7 radii above the head's centre, inside the head, which is painted
        // afterwards and hides them. The second ear is 0.15 radii shorter at the top.
        for (int e = 0; e < 2; ++e) {
            QPainterPath ear;
            const double ex = head.x() + (e == 0 ? -headR * 0.25 : headR * 0.35);
            const double top = head.y() - headR * 2.45 + e * headR * 0.15;
            ear.moveTo(ex - headR * 0.2, head.y() - headR * 0.7);
            ear.cubicTo(ex - headR * 0.42, top + headR * 0.5, ex + headR * 0.05, top - headR * 0.1, ex + headR * 0.2,
                        top + headR * 0.25);
            ear.cubicTo(ex + headR * 0.4, top + headR * 0.8, ex + headR * 0.28, head.y() - headR, ex + headR * 0.2,
                        head.y() - headR * 0.7);
            ear.closeSubpath();
            blob(p, ear, k.hatColor);
            // Shrinks the ear around a point inside it to get the inner ear, half as wide and
            // three quarters as high. Qt applies the last call first, so the pivot goes to the
            // origin, is scaled and goes back; scaling alone would shift the shape.
            QTransform t;
            t.translate(ex, head.y() - headR * 1.4);
            t.scale(0.5, 0.75);
            t.translate(-ex, -(head.y() - headR * 1.4));
            blob(p, t.map(ear), k.accent, 0);
        }
    }

    // head
    QRadialGradient hg(head + QPointF(-headR * 0.3, -headR * 0.35), headR * 1.3);
    hg.setColorAt(0, k.skin.lighter(108));
    hg.setColorAt(1, k.skin.darker(112));
    const QPainterPath headPath = ellipse(head, headR, headR * 0.95);
    if (k.hat == Hat::FrogHood) {
        // the hood frames the face
        blob(p, ellipse(head, headR * 1.08, headR * 1.04), k.hatColor);
        // The face is moved forward inside the hood, leaving a rim of 0.16 radii on the left and
        // 0.4 on the right, so the head seems turned to the left.
        blob(p, ellipse(head + QPointF(-headR * 0.12, headR * 0.12), headR * 0.8, headR * 0.72), hg);
        for (int e = 0; e < 2; ++e) {
            const QPointF ec = head + QPointF(-headR * 0.55 + e * headR * 0.75, -headR * 0.95);
            blob(p, ellipse(ec, headR * 0.3, headR * 0.3), k.hatColor);
            blob(p, ellipse(ec + QPointF(0, -headR * 0.02), headR * 0.2, headR * 0.2), Qt::white, 1.0);
            blob(p, ellipse(ec + QPointF(-headR * 0.05, 0), headR * 0.09, headR * 0.1), kInk, 0);
        }
    } else {
        blob(p, headPath, hg);
    }
    // hair
    if (k.hat == Hat::Cap || k.hat == Hat::Headband || k.hat == Hat::Crown || k.hat == Hat::Wizard) {
        // One curve goes over the skull from back to front, then four points return as a zigzag
        // fringe, alternating between 0.3 and 0.55 radii above the centre. Headgear painted later
        // covers the upper part.
        QPainterPath hair;
        hair.moveTo(head + QPointF(headR * 0.98, headR * 0.1));
        hair.cubicTo(head + QPointF(headR * 1.1, -headR * 1.2), head + QPointF(-headR * 1.0, -headR * 1.3),
                     head + QPointF(-headR * 0.95, -headR * 0.2));
        for (int i = 0; i < 4; ++i)
            hair.lineTo(head + QPointF(-headR * 0.7 + i * headR * 0.4, -headR * (i % 2 ? 0.55 : 0.3)));
        hair.lineTo(head + QPointF(headR * 0.75, headR * 0.35));
        hair.closeSubpath();
        blob(p, hair, k.hair);
    }
    if (k.hat == Hat::Bunny) {
        blob(p, ellipse(head + QPointF(headR * 0.2, -headR * 0.72), headR * 0.7, headR * 0.3), k.hair);
    }

    // face, looking left
    const double eyeY = head.y() + headR * 0.02;
    for (int e = 0; e < 2; ++e) {
        // The eyes sit at -0.58 and -0.08 radii, so their middle is left of the head's centre and
        // the face looks that way.
        const QPointF ec(head.x() - headR * (e == 0 ? 0.58 : 0.08), eyeY);
        p.setPen(Qt::NoPen);
        p.setBrush(kInk);
        p.drawEllipse(ec, headR * 0.12, headR * 0.19);
        p.setBrush(Qt::white);
        p.drawEllipse(ec + QPointF(-headR * 0.03, -headR * 0.07), headR * 0.05, headR * 0.06);
    }
    // Relies on the pen still being off from the eye loop; a blob call placed in between would
    // outline the cheeks. The front cheek is narrower, in keeping with the turned head.
    p.setBrush(QColor(255, 140, 150, 170));
    p.drawEllipse(QPointF(head.x() - headR * 0.72, eyeY + headR * 0.32), headR * 0.13, headR * 0.08);
    p.drawEllipse(QPointF(head.x() + headR * 0.12, eyeY + headR * 0.32), headR * 0.17, headR * 0.1);
    QPainterPath mouth;
    const QPointF m(head.x() - headR * 0.36, eyeY + headR * 0.42);
    mouth.moveTo(m + QPointF(-headR * 0.14, 0));
    mouth.lineTo(m + QPointF(headR * 0.14, 0));
    mouth.quadTo(m + QPointF(headR * 0.1, headR * 0.26), m + QPointF(-headR * 0.02, headR * 0.24));
    mouth.quadTo(m + QPointF(-headR * 0.14, headR * 0.2), m + QPointF(-headR * 0.14, 0));
    blob(p, mouth, QColor(220, 60, 80), 1.0);
    // The mouth's blob left an ink pen set, which would outline the tongue.
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(255, 150, 160));
    p.drawEllipse(m + QPointF(-headR * 0.02, headR * 0.17), headR * 0.07, headR * 0.05);

    // hats in front
    switch (k.hat) {
    case Hat::Cap: {
        QPainterPath dome;
        dome.moveTo(head + QPointF(-headR * 0.9, -headR * 0.3));
        dome.cubicTo(head + QPointF(-headR * 0.9, -headR * 1.35), head + QPointF(headR * 1.0, -headR * 1.35),
                     head + QPointF(headR * 1.0, -headR * 0.25));
        dome.quadTo(head + QPointF(0, -headR * 0.5), head + QPointF(-headR * 0.9, -headR * 0.3));
        QLinearGradient g(0, head.y() - headR, 0, head.y());
        g.setColorAt(0, k.hatColor.lighter(125));
        g.setColorAt(1, k.hatColor.darker(125));
        blob(p, dome, g);
        QPainterPath brim;
        // The brim points in the running direction, to 1.55 radii from the centre, and is painted
        // over the dome's front edge.
        brim.moveTo(head + QPointF(-headR * 0.6, -headR * 0.42));
        brim.quadTo(head + QPointF(-headR * 1.5, -headR * 0.5), head + QPointF(-headR * 1.55, -headR * 0.28));
        brim.quadTo(head + QPointF(-headR * 1.1, -headR * 0.22), head + QPointF(-headR * 0.55, -headR * 0.28));
        brim.closeSubpath();
        blob(p, brim, k.hatColor.darker(130));
        blob(p, ellipse(head + QPointF(headR * 0.05, -headR * 0.88), headR * 0.22, headR * 0.18), k.accent, 1.0);
        break;
    }
    case Hat::Headband: {
        QPainterPath band;
        // Both edges bow upwards so that the band seems to wrap round the head; at the middle it
        // is about a quarter of a radius high.
        band.moveTo(head + QPointF(-headR * 0.96, -headR * 0.42));
        band.quadTo(head + QPointF(0, -headR * 0.72), head + QPointF(headR * 0.98, -headR * 0.38));
        band.lineTo(head + QPointF(headR * 0.98, -headR * 0.14));
        band.quadTo(head + QPointF(0, -headR * 0.46), head + QPointF(-headR * 0.98, -headR * 0.18));
        band.closeSubpath();
        blob(p, band, k.hatColor);
        blob(p, ellipse(head + QPointF(-headR * 0.35, -headR * 0.44), headR * 0.16, headR * 0.12), QColor(200, 210, 220),
             1.0);
        break;
    }
    case Hat::Wizard: {
        QPainterPath cone;
        cone.moveTo(head + QPointF(-headR * 1.05, -headR * 0.45));
        cone.cubicTo(head + QPointF(-headR * 0.3, -headR * 1.6), head + QPointF(headR * 0.4, -headR * 2.2),
                     head + QPointF(headR * 1.35, -headR * 2.35));
        cone.cubicTo(head + QPointF(headR * 0.8, -headR * 1.9), head + QPointF(headR * 0.9, -headR * 1.2),
                     head + QPointF(headR * 1.05, -headR * 0.45));
        cone.closeSubpath();
        QLinearGradient g(head.x() - headR, 0, head.x() + headR, 0);
        g.setColorAt(0, k.hatColor.lighter(135));
        g.setColorAt(1, k.hatColor.darker(130));
        blob(p, cone, g);
        // The brim comes after the cone to cover its lower edge. The second star below uses the
        // cone's tip coordinates, so the two must change together.
        blob(p, ellipse(head + QPointF(0, -headR * 0.5), headR * 1.3, headR * 0.22), k.hatColor.darker(115));
        p.setPen(QPen(kInk, 1.0));
        p.setBrush(k.accent);
        p.drawPath(star(head + QPointF(headR * 0.15, -headR * 1.25), headR * 0.3, headR * 0.13, 5));
        p.drawPath(star(head + QPointF(headR * 1.35, -headR * 2.35), headR * 0.2, headR * 0.09, 5));
        break;
    }
    case Hat::Crown: {
        QPainterPath crown;
        // Base line of the crown; the points are measured upwards from it.
        const double cy = head.y() - headR * 0.62;
        crown.moveTo(head.x() - headR * 0.7, cy);
        crown.lineTo(head.x() - headR * 0.8, cy - headR * 0.75);
        crown.lineTo(head.x() - headR * 0.4, cy - headR * 0.38);
        crown.lineTo(head.x() - headR * 0.05, cy - headR * 0.9);
        crown.lineTo(head.x() + headR * 0.3, cy - headR * 0.38);
        crown.lineTo(head.x() + headR * 0.75, cy - headR * 0.75);
        crown.lineTo(head.x() + headR * 0.68, cy);
        crown.closeSubpath();
        QLinearGradient g(0, cy - headR * 0.9, 0, cy);
        g.setColorAt(0, QColor(255, 250, 190));
        g.setColorAt(0.5, k.hatColor);
        g.setColorAt(1, QColor(190, 120, 0));
        blob(p, crown, g);
        // These offsets repeat the x positions of the crown's three tips and must follow them. The
        // exact comparison works because dx holds the same literal; it picks the taller middle
        // tip, 0.9 instead of 0.75.
        for (double dx : {-0.8, -0.05, 0.75})
            blob(p, ellipse(QPointF(head.x() + headR * dx, cy - headR * (dx == -0.05 ? 0.9 : 0.75)), headR * 0.09,
                            headR * 0.09),
                 QColor(255, 255, 255), 0.8);
        blob(p, ellipse(QPointF(head.x() - headR * 0.02, cy - headR * 0.25), headR * 0.13, headR * 0.13), k.accent, 0.8);
        break;
    }
    case Hat::FrogHood:
    case Hat::Bunny:
        break;
    }
    p.restore();
}

}  // namespace

// The index must be 0 to 5, as it goes straight into kLooks. Scaling x and y separately squeezes
// the box into the picture: for Cap at 64 by 64, the factors are 64 / 117 = 0.55 and 64 / 105 =
// 0.61, which the window's stretching undoes.
QImage runner(int index, int w, int h) {
    const Look& k = kLooks[index];
    QImage img = supersampled(w, h, 4, [&](QPainter& p) {
        p.scale(w / k.boxW, h / k.boxH);
        drawRunner(p, k);
    });
    // Must follow the smooth shrinking, since that is what creates the half-transparent edge
    // pixels removed here.
    binaryAlpha(img);
    return img;
}

}  // namespace pics
