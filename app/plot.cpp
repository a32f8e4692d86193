#include "app/plot.h"

#include "machine/rules.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>
#include <cmath>
#include <functional>
#include <ostream>

#include "view/fonts.h"

namespace kd {

namespace {

constexpr int kWidth = 1200, kHeight = 960;
// Per-game hit chances by mode; after a probability-change jackpot the next
// run is in that mode, after an ordinary one in normal mode.
constexpr double kNormalHit = rules::kHitNormal.value(), kPcHit = rules::kHitPc.value(), kPcShare = rules::kJackpotToPc.value();

struct Frame {
    QRectF r;
    double x0, x1, y0, y1;
    QPointF at(double x, double y) const {
        return {r.left() + (x - x0) / (x1 - x0) * r.width(), r.bottom() - (y - y0) / (y1 - y0) * r.height()};
    }
};

double niceStep(double span, int ticks) {
    const double raw = span / ticks;
    const double mag = std::pow(10.0, std::floor(std::log10(raw)));
    for (double m : {1.0, 2.0, 5.0, 10.0})
        if (raw <= m * mag) return m * mag;
    return 10 * mag;
}

void axes(QPainter& p, const Frame& f, const QString& title, const QString& xLabel, const QString& yLabel) {
    p.setPen(QColor(0xDD, 0xDD, 0xDD));
    const double xs = niceStep(f.x1 - f.x0, 8), ys = niceStep(f.y1 - f.y0, 6);
    QFont small = p.font();
    small.setPixelSize(13);
    p.setFont(small);
    for (double x = std::ceil(f.x0 / xs) * xs; x <= f.x1; x += xs) {
        p.setPen(QColor(0xE4, 0xE4, 0xE4));
        p.drawLine(f.at(x, f.y0), f.at(x, f.y1));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(f.at(x, f.y0).x() - 50, f.r.bottom() + 4, 100, 18), Qt::AlignHCenter, QString::number(x, 'g', 7));
    }
    for (double y = std::ceil(f.y0 / ys) * ys; y <= f.y1; y += ys) {
        p.setPen(QColor(0xE4, 0xE4, 0xE4));
        p.drawLine(f.at(f.x0, y), f.at(f.x1, y));
        p.setPen(Qt::darkGray);
        p.drawText(QRectF(f.r.left() - 110, f.at(f.x0, y).y() - 9, 104, 18), Qt::AlignRight, QString::number(y, 'g', 7));
    }
    p.setPen(QPen(Qt::black, 1.2));
    p.drawRect(f.r);
    QFont big = p.font();
    big.setPixelSize(20);
    big.setBold(true);
    p.setFont(big);
    p.drawText(QRectF(f.r.left(), f.r.top() - 34, f.r.width(), 28), Qt::AlignLeft, title);
    p.setFont(small);
    p.drawText(QRectF(f.r.left(), f.r.bottom() + 22, f.r.width(), 20), Qt::AlignHCenter, xLabel);
    p.save();
    p.translate(f.r.left() - 100, f.r.center().y());
    p.rotate(-90);
    p.drawText(QRectF(-150, -20, 300, 20), Qt::AlignHCenter, yLabel);
    p.restore();
}

void slump(QPainter& p, const QRectF& area, const PlotData& d) {
    const auto [lo, hi] = std::minmax_element(d.points.begin(), d.points.end());
    const double y0 = std::min(0.0, d.points.empty() ? 0.0 : static_cast<double>(*lo));
    const double y1 = std::max(1.0, d.points.empty() ? 1.0 : static_cast<double>(*hi));
    const double pad = (y1 - y0) * 0.05 + 1;
    const double games = static_cast<double>(d.points.size() * static_cast<std::size_t>(d.stride));
    const Frame f{area, 0, std::max(1.0, games), y0 - pad, y1 + pad};
    axes(p, f, QStringLiteral("スランプグラフ  points by total spins"), QStringLiteral("総回転数 total spins"),
         QStringLiteral("ポイント points"));
    p.setPen(QPen(QColor(0x99, 0x99, 0x99), 1, Qt::DashLine));
    p.drawLine(f.at(f.x0, 0), f.at(f.x1, 0));
    QPainterPath path;
    for (std::size_t i = 0; i < d.points.size(); ++i) {
        const QPointF pt = f.at(static_cast<double>((i + 1) * static_cast<std::size_t>(d.stride)), static_cast<double>(d.points[i]));
        i == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setPen(QPen(QColor(0xD0, 0x20, 0x30), 1.6));
    p.drawPath(path);
    if (d.points.size() == 1) {  // a path of one point draws nothing
        p.setBrush(QColor(0xD0, 0x20, 0x30));
        p.drawEllipse(f.at(static_cast<double>(d.stride), static_cast<double>(d.points[0])), 3.0, 3.0);
        p.setBrush(Qt::NoBrush);
    }
}

void gaps(QPainter& p, const QRectF& area, const PlotData& d) {
    // Bins of 10 spins up to where the normal-mode tail thins out.
    constexpr int kBin = 10, kBins = 40;
    std::vector<double> counts(kBins, 0);
    for (std::int64_t g : d.gaps) counts[static_cast<std::size_t>(std::min<std::int64_t>((g - 1) / kBin, kBins - 1))] += 1;
    const double n = static_cast<double>(d.gaps.size());
    // Predicted count per bin: a mixture of two geometric laws.
    auto cdf = [](double k, double q) { return 1 - std::pow(1 - q, k); };
    std::vector<double> predicted(kBins);
    for (int b = 0; b < kBins; ++b) {
        const double a = b * kBin, z = b == kBins - 1 ? 1e12 : (b + 1) * kBin;
        const double share = kPcShare * (cdf(z, kPcHit) - cdf(a, kPcHit)) + (1 - kPcShare) * (cdf(z, kNormalHit) - cdf(a, kNormalHit));
        predicted[static_cast<std::size_t>(b)] = n * share;
    }
    const double top = std::max(*std::max_element(counts.begin(), counts.end()),
                                *std::max_element(predicted.begin(), predicted.end())) * 1.08 + 1;
    const Frame f{area, 0, kBins * kBin, 0, top};
    axes(p, f, QStringLiteral("大当たり間の回転数  spins between jackpots (%1 jackpots)").arg(d.gaps.size()),
         QStringLiteral("回転数 spins (last bin: %1 and more)").arg((kBins - 1) * kBin + 1),
         QStringLiteral("大当たり jackpots"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x6E, 0xD0, 200));
    for (int b = 0; b < kBins; ++b)
        p.drawRect(QRectF(f.at(b * kBin + 0.6, counts[static_cast<std::size_t>(b)]), f.at((b + 1) * kBin - 0.6, 0)));
    QPainterPath curve;
    for (int b = 0; b < kBins; ++b) {
        const QPointF pt = f.at(b * kBin + kBin / 2.0, predicted[static_cast<std::size_t>(b)]);
        b == 0 ? curve.moveTo(pt) : curve.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE0, 0x80, 0x10), 2.4));
    p.drawPath(curve);
    p.setPen(Qt::black);
    // The caption spells the mixture the way players know it (34/70, not 17/35).
    static_assert(rules::kJackpotToPc == rules::Fraction{34, 70} && rules::kHitPc == rules::Fraction{8, 63} &&
                  rules::kHitNormal == rules::Fraction{25, 1512});
    p.drawText(QRectF(f.r.right() - 420, f.r.top() + 8, 410, 40), Qt::AlignRight,
               QStringLiteral("bars: observed   line: predicted by the odds\n34/70 × Geo(8/63) + 36/70 × Geo(25/1512)"));
}

}  // namespace

// The picture as PNG on `out`; false when it could not be encoded.
static bool writePng(const QImage& img, std::ostream& out) {
    QByteArray png;
    QBuffer buffer(&png);
    if (!buffer.open(QIODevice::WriteOnly) || !img.save(&buffer, "PNG")) return false;
    out.write(png.constData(), png.size());
    return true;
}

bool writePlot(const PlotData& data, std::ostream& out) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    // The proportional gothic compiled into the program, as in the window.
    view::registerEmbeddedFonts();
    QFont font(QStringLiteral("kd PGothic"));
    font.setPixelSize(14);
    p.setFont(font);
    slump(p, QRectF(130, 60, kWidth - 170, 330), data);
    gaps(p, QRectF(130, 520, kWidth - 170, 360), data);
    p.end();
    return writePng(img, out);
}

}  // namespace kd

namespace kd {

namespace {

// Bars of equal width over the values' range; `curve`, if given, is drawn over
// them as expected counts per bar.
void histogram(QPainter& p, const QRectF& area, const std::vector<std::int64_t>& values, const QString& title,
               const QString& xLabel, const std::function<double(double, double)>& curve = {}) {
    constexpr int kBars = 40;
    std::int64_t lo = 0, hi = 1;
    if (!values.empty()) {
        const auto [a, b] = std::minmax_element(values.begin(), values.end());
        lo = *a;
        hi = std::max(*b, *a + 1);
    }
    const double width = static_cast<double>(hi - lo) / kBars;
    std::vector<double> counts(kBars, 0);
    for (std::int64_t v : values)
        counts[static_cast<std::size_t>(std::min<double>(kBars - 1, std::floor(static_cast<double>(v - lo) / width)))] += 1;
    std::vector<double> expected(kBars, 0);
    if (curve)
        for (int b = 0; b < kBars; ++b)
            expected[static_cast<std::size_t>(b)] = curve(static_cast<double>(lo) + b * width, static_cast<double>(lo) + (b + 1) * width);
    const double top = std::max(*std::max_element(counts.begin(), counts.end()),
                                *std::max_element(expected.begin(), expected.end())) * 1.08 + 1;
    const Frame f{area, static_cast<double>(lo), static_cast<double>(lo) + kBars * width, 0, top};
    axes(p, f, title, xLabel, QStringLiteral("runs"));
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x6E, 0xD0, 200));
    for (int b = 0; b < kBars; ++b) {
        const double x0 = static_cast<double>(lo) + b * width;
        p.drawRect(QRectF(f.at(x0 + width * 0.04, counts[static_cast<std::size_t>(b)]), f.at(x0 + width * 0.96, 0)));
    }
    if (!curve) return;
    QPainterPath path;
    for (int b = 0; b < kBars; ++b) {
        const QPointF pt = f.at(static_cast<double>(lo) + (b + 0.5) * width, expected[static_cast<std::size_t>(b)]);
        b == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xE0, 0x80, 0x10), 2.4));
    p.drawPath(path);
}

}  // namespace

bool writeStudyPlot(const StudyPlotData& d, std::ostream& out) {
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    img.fill(Qt::white);
    QPainter p(&img);
    p.setRenderHint(QPainter::Antialiasing);
    QFont font(QStringLiteral("IPAPGothic"));
    font.setPixelSize(14);
    p.setFont(font);
    const double n = static_cast<double>(d.finalPoints.size());
    // Expected runs per bar if the final points were normal with the exact mean and sd.
    auto normal = [&](double a, double b) {
        if (d.exactSd <= 0) return 0.0;
        auto cdf = [&](double x) { return 0.5 * std::erfc(-(x - d.exactMean) / (d.exactSd * std::sqrt(2.0))); };
        return n * (cdf(b) - cdf(a));
    };
    histogram(p, QRectF(130, 60, kWidth - 170, 330), d.finalPoints,
              QStringLiteral("最終ポイント  final points after %1 games (%2 runs)").arg(d.games).arg(d.finalPoints.size()),
              QStringLiteral("points (line: normal curve of the exact mean %1 and sd %2)")
                  .arg(d.exactMean, 0, 'f', 1).arg(d.exactSd, 0, 'f', 1),
              normal);
    histogram(p, QRectF(130, 520, kWidth - 170, 360), d.deepestFall,
              QStringLiteral("deepest fall below the start (%1 runs)").arg(d.deepestFall.size()), QStringLiteral("points below the start"));
    p.end();
    return writePng(img, out);
}

}  // namespace kd
