#include "app/plot.h"

#include "machine/rules.h"

#include <QBuffer>
#include <QByteArray>
#include <QFont>
#include <QImage>
#include <QPainter>
#include <QPainterPath>
#include <QThreadPool>
#include <QtGlobal>
#include <fcntl.h>
#include <unistd.h>
#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <optional>
#include <ostream>

#include "app/report_outputs.h"
#include "sim/signals.h"
#include "stats/exact.h"
#include "view/fonts.h"

namespace kd {

namespace {

constexpr int kWidth = 1200, kHeight = 960;
// Memory the painter may take beyond the picture, and per point of a path
// it strokes (measured under ulimit -v: a slump path of 200,000 points,
// antialiased, needs some 80 MB), with a margin.
constexpr std::size_t kPaintingRoom = std::size_t(32) << 20;
constexpr std::size_t kRoomPerPoint = 512;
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

namespace {

bool threadRefused = false;  // the toolkit could not start a thread

// The last words of a plot that cannot go on: one line, the temporaries
// removed, status 4, at once (the toolkit's own shutdown would wait for
// what it could not start).
[[noreturn]] void endPlot(const QByteArray& why) {
    const QByteArray line = "kd: --plot: the plot could not be drawn: " + why + '\n';
    sig::removeTemporaries();
    [[maybe_unused]] const ssize_t n = ::write(STDERR_FILENO, line.constData(), static_cast<std::size_t>(line.size()));
    _exit(kExitWriteFailed);
}

void onPlotMessage(QtMsgType type, const QMessageLogContext&, const QString& message) {
    if (message.startsWith(QLatin1String("QThread::start: Thread creation error"))) threadRefused = true;
    if (type == QtFatalMsg) endPlot(message.section(QLatin1Char('\n'), 0, 0).toLocal8Bit());
}

// The raster engine hands big fills to the toolkit's thread pool and waits
// for them: a pool that cannot start a thread would keep it waiting for
// ever. So the pool gets one thread, kept for good, seen to start before
// any painting; every fill then runs there in turn (the picture is the same).
void poolStarted() {
    static bool started = false;
    if (started) return;
    QThreadPool* pool = QThreadPool::globalInstance();
    pool->setExpiryTimeout(-1);
    pool->setMaxThreadCount(1);
    threadRefused = false;
    pool->start([] {});
    // Its task would never run, and the toolkit waits for it when it ends.
    if (threadRefused) endPlot("no thread could be started to paint it (out of memory or threads)");
    pool->waitForDone();
    started = true;
}

// A white page of the plot's size, or nothing (with the reason) when there
// is no memory for it or no thread to paint with.
std::optional<QImage> canvas(std::size_t points = 0) {
    poolStarted();
    // The toolkit's painter does not check every allocation it makes (a long
    // path stroked with too little memory crashes), so the plot is painted
    // only with room to spare; without a limit on memory this always holds.
    if (void* room = std::malloc(kPaintingRoom + points * kRoomPerPoint)) {
        std::free(room);
    } else {
        ReportOutputs::plotFailure() = "not enough memory to paint it";
        return std::nullopt;
    }
    QImage img(kWidth, kHeight, QImage::Format_RGB32);
    if (img.isNull()) {
        ReportOutputs::plotFailure() = "not enough memory for the picture";
        return std::nullopt;
    }
    img.fill(Qt::white);
    return img;
}

// The picture as PNG on `out`; false when it could not be encoded.
bool writePng(const QImage& img, std::ostream& out) {
    QByteArray png;
    QBuffer buffer(&png);
    // The PNG library prints its own errors on stderr; kd says its line.
    const int err = ::dup(STDERR_FILENO);
    const int null = ::open("/dev/null", O_WRONLY | O_CLOEXEC);
    if (err >= 0 && null >= 0) ::dup2(null, STDERR_FILENO);
    const bool saved = buffer.open(QIODevice::WriteOnly) && img.save(&buffer, "PNG");
    if (err >= 0 && null >= 0) ::dup2(err, STDERR_FILENO);
    if (err >= 0) ::close(err);
    if (null >= 0) ::close(null);
    if (!saved) {
        ReportOutputs::plotFailure() = "it could not be encoded as PNG (out of memory?)";
        return false;
    }
    out.write(png.constData(), png.size());
    return true;
}

}  // namespace

void quietPlotMessages() { qInstallMessageHandler(onPlotMessage); }

bool writePlot(const PlotData& data, std::ostream& out) {
    std::optional<QImage> page = canvas(data.points.size());
    if (!page) return false;
    QImage& img = *page;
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

// Bars, and over them as a line (if given) what a law says they should be.
void bars(QPainter& p, const QRectF& area, const LawBins& bins, const std::vector<double>& heights,
          const std::vector<double>& line, const QString& title, const QString& xLabel, const QString& yLabel) {
    const double top = std::max(*std::max_element(heights.begin(), heights.end()),
                                line.empty() ? 0.0 : *std::max_element(line.begin(), line.end())) * 1.08;
    const Frame f{area, bins.edge(0), bins.edge(bins.count), 0, top > 0 ? top : 1};
    axes(p, f, title, xLabel, yLabel);
    p.setPen(Qt::NoPen);
    p.setBrush(QColor(0x3C, 0x6E, 0xD0, 200));
    for (int b = 0; b < bins.count; ++b)
        p.drawRect(QRectF(f.at(bins.edge(b + 0.04), heights[static_cast<std::size_t>(b)]), f.at(bins.edge(b + 0.96), 0)));
    p.setBrush(Qt::NoBrush);
    if (line.empty()) return;
    QPainterPath path;
    for (int b = 0; b < bins.count; ++b) {
        const QPointF pt = f.at(bins.edge(b + 0.5), line[static_cast<std::size_t>(b)]);
        b == 0 ? path.moveTo(pt) : path.lineTo(pt);
    }
    p.setPen(QPen(QColor(0xE0, 0x80, 0x10), 2.4));
    p.drawPath(path);
}

// A study's values as bars; the exact law, if known, as the runs it expects per bar.
void histogram(QPainter& p, const QRectF& area, const std::vector<std::int64_t>& values, const Law* exact,
               const QString& title, const QString& xLabel) {
    std::int64_t lo = 0, hi = 1;
    if (!values.empty()) {
        const auto [a, b] = std::minmax_element(values.begin(), values.end());
        lo = *a;
        hi = *b;
    }
    const LawBins bins(lo, hi);
    std::vector<double> counts(static_cast<std::size_t>(bins.count), 0);
    for (std::int64_t v : values) counts[static_cast<std::size_t>(bins.of(v))] += 1;
    std::vector<double> line;
    if (exact && !values.empty()) {
        line = massPerBin(bins, *exact);
        for (double& x : line) x *= static_cast<double>(values.size());
    }
    bars(p, area, bins, counts, line, title, xLabel, QStringLiteral("runs"));
}

// Values kept as counts as bars; their law as the values it expects per bar.
void histogram(QPainter& p, const QRectF& area, const Tally& values, const Law& exact, const QString& title,
               const QString& xLabel, const QString& yLabel) {
    std::int64_t lo = 0, hi = 1;
    if (values.n > 0) {
        const auto first = std::find_if(values.counts.begin(), values.counts.end(), [](std::int64_t c) { return c > 0; });
        lo = first - values.counts.begin();
        hi = static_cast<std::int64_t>(values.counts.size()) - 1;
    }
    const LawBins bins(lo, hi);
    std::vector<double> counts(static_cast<std::size_t>(bins.count), 0);
    for (std::size_t v = 0; v < values.counts.size(); ++v)
        if (const int b = bins.of(static_cast<std::int64_t>(v)); b >= 0)
            counts[static_cast<std::size_t>(b)] += static_cast<double>(values.counts[v]);
    std::vector<double> line;
    if (values.n > 0) {
        line = massPerBin(bins, exact);
        for (double& x : line) x *= static_cast<double>(values.n);
    }
    bars(p, area, bins, counts, line, title, xLabel, yLabel);
}

// The program's own font on a white page, for a plot to go on.
void blankPlot(QPainter& p, QImage& img) {
    p.begin(&img);
    p.setRenderHint(QPainter::Antialiasing);
    view::registerEmbeddedFonts();
    QFont font(QStringLiteral("kd PGothic"));
    font.setPixelSize(14);
    p.setFont(font);
}

}  // namespace

bool writeStudyPlot(const StudyPlotData& d, std::ostream& out) {
    std::optional<QImage> page = canvas();
    if (!page) return false;
    QImage& img = *page;
    QPainter p;
    blankPlot(p, img);
    const QString line = d.exact ? QStringLiteral(" (line: the exact law)") : QString();
    const auto runs = static_cast<qsizetype>(d.finalPoints.size());
    // Two columns of three, as the exact laws are drawn.
    auto area = [](int i) { return QRectF(i % 2 == 0 ? 130 : 730, 60 + 310 * static_cast<double>(i / 2), 440, 220); };
    histogram(p, area(0), d.finalPoints, d.exact ? &d.exact->finalPoints : nullptr,
              QStringLiteral("最終ポイント  final points (%1 runs)").arg(runs), QStringLiteral("points") + line);
    histogram(p, area(1), d.deepestFall, d.exact ? &d.exact->deepestFall : nullptr,
              QStringLiteral("deepest fall below the start (%1 runs)").arg(runs),
              QStringLiteral("points below the start") + line);
    histogram(p, area(2), d.longestDrought, d.exact ? &d.exact->longestDrought : nullptr,
              QStringLiteral("longest drought (%1 runs)").arg(runs), QStringLiteral("games without a jackpot") + line);
    histogram(p, area(3), d.firstHits, d.firstHitsLaw, QStringLiteral("初当たり  first hits (%1 runs)").arg(runs),
              QStringLiteral("first hits in the day") + (d.firstHitsLaw ? line : QString()));
    // The streaks and spells have their laws whatever the day: the line is always there.
    const QString always = QStringLiteral(" (line: the exact law)");
    const Tally none;
    const Tally& streaks = d.streaks ? *d.streaks : none;
    const Tally& between = d.between ? *d.between : none;
    histogram(p, area(4), streaks, streakLaws().jackpots,
              QStringLiteral("連チャン  jackpots per first hit (%1 streaks)").arg(streaks.n),
              QStringLiteral("jackpots in the streak") + always, QStringLiteral("streaks"));
    histogram(p, area(5), between, streakLaws().between,
              QStringLiteral("大当たり間  spins between (%1 spells)").arg(between.n),
              QStringLiteral("spins to the next jackpot") + always, QStringLiteral("spells"));
    const QString day = d.hours > 0 ? QStringLiteral("%1 hours").arg(d.hours) : QStringLiteral("%1 games").arg(d.games);
    p.setPen(Qt::black);
    p.drawText(QRectF(130, 943, 1040, 16), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("a study of %1 runs of %2 from Start; every streak and spell the runs began, played on "
                              "past the day's end to its own end")
                   .arg(runs)
                   .arg(day));
    p.end();
    return writePng(img, out);
}

bool writeExactPlot(const ExactDay& day, std::ostream& out) {
    std::optional<QImage> page = canvas();
    if (!page) return false;
    QImage& img = *page;
    QPainter p;
    blankPlot(p, img);
    struct Panel {
        const Law* law;
        QString title, xLabel;
    };
    const Panel panels[] = {
        {&day.finalPoints, QStringLiteral("最終ポイント  final points, ahead %1 %").arg(day.ahead * 100, 0, 'f', 2),
         QStringLiteral("points")},
        {&day.deepestFall, QStringLiteral("deepest fall below the start"), QStringLiteral("points below the start")},
        {&day.longestDrought, QStringLiteral("longest drought"), QStringLiteral("games without a jackpot")},
        {&day.jackpots, QStringLiteral("大当たり  jackpots"), QStringLiteral("jackpots")},
        {&day.pcJackpots, QStringLiteral("確変  probability-change jackpots"), QStringLiteral("jackpots")},
    };
    for (std::size_t i = 0; i < std::size(panels); ++i) {
        const Panel& pn = panels[i];
        // The middle 99.98 % of the law, so that far tails do not squeeze it.
        const LawBins bins(pn.law->quantile(1e-4), pn.law->quantile(1 - 1e-4));
        const QRectF area(i % 2 == 0 ? 130 : 730, 60 + 310 * static_cast<double>(i / 2), 440, 220);
        bars(p, area, bins, massPerBin(bins, *pn.law), {}, pn.title, pn.xLabel, QStringLiteral("chance"));
    }
    // The streak per first hit, not cut by the day's end, in the sixth place.
    const Law& streak = streakLaws().jackpots;
    const LawBins streakBins(streak.lo, streak.quantile(1 - 1e-4));
    bars(p, QRectF(730, 680, 440, 220), streakBins, massPerBin(streakBins, streak), {},
         QStringLiteral("連チャン  jackpots per first hit (継続 %1 %)").arg(streakLaws().continuation * 100, 0, 'f', 2),
         QStringLiteral("jackpots in the streak"), QStringLiteral("chance"));
    p.setPen(Qt::black);
    p.drawText(QRectF(130, 943, 1040, 16), Qt::AlignRight | Qt::AlignVCenter,
               QStringLiteral("exact laws of a day of %1 games from Start (the streak: per first hit), worked out "
                              "from the odds, not sampled")
                   .arg(day.games));
    p.end();
    return writePng(img, out);
}

}  // namespace kd
