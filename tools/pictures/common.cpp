/*
 * Supplies the colours, fonts, outlines, noise and transparency step used to paint pictures. Text
 * starts as a large glyph outline from a cached font and is then fitted to its box, while noise is
 * built from a hash of position and seed, so equal input gives equal output. The alpha step
 * belongs at the end, because it discards partial transparency.
 */
#include "common.h"

#include <QFontDatabase>
#include <QHash>

#include <algorithm>
#include <cmath>

namespace pics {

QImage newImage(int w, int h, QColor fill) {
    QImage img(w, h, QImage::Format_ARGB32_Premultiplied);
    img.fill(fill);
    return img;
}

QColor mix(const QColor& a, const QColor& b, double t) {
    auto l = [t](int x, int y) { return static_cast<int>(std::lround(x + (y - x) * t)); };
    return QColor(l(a.red(), b.red()), l(a.green(), b.green()), l(a.blue(), b.blue()), l(a.alpha(), b.alpha()));
}

QColor withAlpha(QColor c, int alpha) {
    c.setAlpha(alpha);
    return c;
}

QColor hsv(double hueDeg, double s, double v, int alpha) {
    // fmod keeps the sign, so -30 stays -30 and becomes 330 by the added turn.
    double h = std::fmod(hueDeg, 360.0);
    if (h < 0) h += 360.0;
    return QColor::fromHsvF(static_cast<float>(h / 360.0), static_cast<float>(std::clamp(s, 0.0, 1.0)),
                            static_cast<float>(std::clamp(v, 0.0, 1.0)), static_cast<float>(alpha / 255.0));
}

static QFont loadFont(const char* file, const char* family) {
    static QHash<QString, QString> loaded;
    // Each file is registered once; if that yields no family, the given name is cached instead.
    if (!loaded.contains(file)) {
        const int id = QFontDatabase::addApplicationFont(file);
        const QStringList fams = id >= 0 ? QFontDatabase::applicationFontFamilies(id) : QStringList{};
        loaded.insert(file, fams.isEmpty() ? QString(family) : fams.first());
    }
    QFont f(loaded.value(file));
    f.setBold(true);
    f.setPixelSize(200);
    f.setHintingPreference(QFont::PreferNoHinting);
    return f;
}

QFont sansBold() { return loadFont("/usr/share/fonts/truetype/dejavu/DejaVuSans-Bold.ttf", "DejaVu Sans"); }
QFont serifBold() { return loadFont("/usr/share/fonts/truetype/dejavu/DejaVuSerif-Bold.ttf", "DejaVu Serif"); }

QPainterPath fittedText(const QString& text, const QFont& font, const QRectF& box, double stretchX) {
    QPainterPath raw;
    raw.addText(0, 0, font, text);
    const QRectF b = raw.boundingRect();
    // The tighter direction decides: a 400 by 100 outline in a 100 by 50 box gets min(0.25, 0.5) =
    // 0.25. The text must have a visible outline, or the divisors are zero.
    const double s = std::min(box.width() / (b.width() * stretchX), box.height() / b.height());
    QTransform t;
    t.translate(box.center().x(), box.center().y());
    t.scale(s * stretchX, s);
    t.translate(-b.center().x(), -b.center().y());
    return t.map(raw);
}

static double hash01(std::int64_t i, std::uint32_t seed) {
    std::uint64_t z = static_cast<std::uint64_t>(i) * 0x9E3779B97F4A7C15ull + seed * 0xD1B54A32D192ED03ull;
    z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
    z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
    z ^= z >> 31;
    // The top 53 bits fill a double's precision, giving a value from 0 to just below 1.
    return static_cast<double>(z >> 11) * (1.0 / 9007199254740992.0);
}

double noise1(double x, std::uint32_t seed) {
    const double f = std::floor(x);
    const auto i = static_cast<std::int64_t>(f);
    const double t = x - f;
    // Smoothstep has zero slope at both ends, so neighbouring cells join without a kink.
    const double u = t * t * (3 - 2 * t);
    return hash01(i, seed) * (1 - u) + hash01(i + 1, seed) * u;
}

double fbm(double x, std::uint32_t seed, int octaves) {
    double sum = 0, amp = 0.5, norm = 0, freq = 1;
    for (int o = 0; o < octaves; ++o) {
        sum += amp * noise1(x * freq, seed + static_cast<std::uint32_t>(o) * 7919u);
        norm += amp;
        amp *= 0.5;
        freq *= 2.03;
    }
    // Dividing by the summed weights, 0.9375 for four octaves, keeps the range of noise1; octaves
    // must be at least 1.
    return sum / norm;
}

QPainterPath sparkle(QPointF c, double r, double waist) {
    return star(c, r, r * waist, 4, -90);
}

QPainterPath star(QPointF c, double outer, double inner, int points, double rotDeg) {
    QPainterPath path;
    for (int i = 0; i < points * 2; ++i) {
        // Corners alternate between outer and inner radius; -90 puts the first one at the top.
        const double a = (rotDeg + i * 180.0 / points) * kPi / 180.0;
        const double r = (i % 2 == 0) ? outer : inner;
        const QPointF q(c.x() + r * std::cos(a), c.y() + r * std::sin(a));
        if (i == 0)
            path.moveTo(q);
        else
            path.lineTo(q);
    }
    path.closeSubpath();
    return path;
}

void binaryAlpha(QImage& img, bool dither) {
    static const int bayer[4][4] = {{0, 8, 2, 10}, {12, 4, 14, 6}, {3, 11, 1, 9}, {15, 7, 13, 5}};
    // Undoes premultiplication, so edge pixels made opaque keep their full colour instead of a
    // darkened one.
    img = img.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < img.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(img.scanLine(y));
        for (int x = 0; x < img.width(); ++x) {
            const int a = qAlpha(row[x]);
            // Dither thresholds run from 8 to 248, so alpha 0 always clears and 255 always stays.
            const int threshold = dither ? 16 * bayer[y & 3][x & 3] + 8 : 110;
            row[x] = a > threshold ? (row[x] | 0xFF000000u) : 0u;
        }
    }
}

}  // namespace pics
