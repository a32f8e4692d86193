// Shared drawing helpers of the picture generator.
#pragma once

#include <QColor>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QString>

#include <cstdint>

namespace pics {

// splitmix64: the same numbers on every machine, unlike std distributions.
class Rng {
public:
    explicit Rng(std::uint64_t seed) : s_(seed) {}
    std::uint64_t next() {
        std::uint64_t z = (s_ += 0x9E3779B97F4A7C15ull);
        z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
        z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
        return z ^ (z >> 31);
    }
    double uni() { return static_cast<double>(next() >> 11) * (1.0 / 9007199254740992.0); }
    double range(double a, double b) { return a + (b - a) * uni(); }
    int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

private:
    std::uint64_t s_;
};

inline constexpr double kPi = 3.14159265358979323846;

QImage newImage(int w, int h, QColor fill = Qt::transparent);
QColor mix(const QColor& a, const QColor& b, double t);
QColor withAlpha(QColor c, int alpha);
QColor hsv(double hueDeg, double s, double v, int alpha = 255);

// Fonts loaded from their files, so the output does not depend on fontconfig.
QFont sansBold();
QFont serifBold();

// Outline of a text, scaled (keeping its aspect) to fit into box and centred there.
QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& box, double stretchX = 1.0);

// Smooth 1-D value noise in [0, 1] and a few octaves of it.
double noise1(double x, std::uint32_t seed);
double fbm(double x, std::uint32_t seed, int octaves = 4);

// A four-pointed sparkle.
QPainterPath sparkle(QPointF c, double r, double waist = 0.18);
QPainterPath star(QPointF c, double outer, double inner, int points, double rotDeg = -90);

// Draws at `scale` times the size and shrinks smoothly: antialiased inside.
template <class Draw>
QImage supersampled(int w, int h, int scale, Draw draw) {
    QImage big = newImage(w * scale, h * scale);
    {
        QPainter p(&big);
        p.setRenderHint(QPainter::Antialiasing);
        p.scale(scale, scale);
        draw(p);
    }
    return big.scaled(w, h, Qt::IgnoreAspectRatio, Qt::SmoothTransformation);
}

// GIF keeps one transparent colour only: make every pixel opaque or clear.
// With dither, half-transparent pixels (a glow) become an ordered stipple.
void binaryAlpha(QImage& img, bool dither = false);

}  // namespace pics
