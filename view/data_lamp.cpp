#include "view/data_lamp.h"

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QScreen>
#include <algorithm>
#include <array>
#include <cmath>

#include "machine/rules.h"
#include "view/fonts.h"
#include "view/panel_style.h"

namespace kd::view {

namespace {

using namespace panel;

const QColor kPcColour = kRed.on;
const QColor kOrdinaryColour = kBlue.on;
const QColor kRelotteryColour = kAmber.on;

// Seven segments a..g as bits 0..6.
int segmentsOf(QChar c) {
    static constexpr std::array<int, 10> digits{0x3F, 0x06, 0x5B, 0x4F, 0x66, 0x6D, 0x7D, 0x07, 0x7F, 0x6F};
    if (c.isDigit()) return digits[static_cast<std::size_t>(c.digitValue())];
    if (c == u'-') return 0x40;
    return 0;
}

QPolygonF bar(QPointF from, QPointF to, double t) {
    // A long hexagon from `from` to `to` (horizontal or vertical), t thick.
    const bool horizontal = from.y() == to.y();
    const double h = t / 2;
    if (horizontal)
        return QPolygonF({from, from + QPointF(h, -h), to + QPointF(-h, -h), to, to + QPointF(-h, h), from + QPointF(h, h)});
    return QPolygonF({from, from + QPointF(h, h), to + QPointF(h, -h), to, to + QPointF(-h, -h), from + QPointF(-h, h)});
}

void drawDigit(QPainter& p, const QRectF& c, int lit, const Led& led) {
    const double t = c.width() * 0.2, gap = t * 0.18;
    const double l = c.left() + t / 2, r = c.right() - t / 2;
    const double top = c.top() + t / 2, mid = c.center().y(), bottom = c.bottom() - t / 2;
    const std::array<QPolygonF, 7> seg{
        bar({l + gap, top}, {r - gap, top}, t),        // a
        bar({r, top + gap}, {r, mid - gap}, t),        // b
        bar({r, mid + gap}, {r, bottom - gap}, t),     // c
        bar({l + gap, bottom}, {r - gap, bottom}, t),  // d
        bar({l, mid + gap}, {l, bottom - gap}, t),     // e
        bar({l, top + gap}, {l, mid - gap}, t),        // f
        bar({l + gap, mid}, {r - gap, mid}, t),        // g
    };
    p.setPen(Qt::NoPen);
    for (std::size_t i = 0; i < seg.size(); ++i) {
        p.setBrush((lit >> i) & 1 ? led.on : led.off);
        p.drawPolygon(seg[i]);
    }
}

// Right-aligned segment digits in `box`, at least `cells` of them; unlit
// cells show their dark segments, as a real display does.
void drawNumber(QPainter& p, const QRectF& box, const QString& text, int cells, const Led& led) {
    const int n = std::max<int>(cells, static_cast<int>(text.size()));
    const double h = box.height();
    double w = h * 0.52, step = w * 1.28;
    if (step * n > box.width()) {
        step = box.width() / n;
        w = step / 1.28;
    }
    p.save();
    p.setRenderHint(QPainter::Antialiasing);
    // The slight lean of a real display.
    const QPointF pivot(box.right(), box.bottom());
    p.translate(pivot);
    p.shear(-0.08, 0);
    p.translate(-pivot);
    for (int i = 0; i < n; ++i) {
        const int k = static_cast<int>(text.size()) - n + i;
        const QRectF cell(box.right() - (n - i) * step + (step - w), box.top(), w, h);
        drawDigit(p, cell, k >= 0 ? segmentsOf(text[k]) : 0, led);
    }
    p.restore();
}

void drawCounter(QPainter& p, const QRectF& r, const QString& caption, const QString& value, int cells, const Led& led,
                 double digitHeight) {
    drawSection(p, r, caption);
    drawNumber(p, QRectF(r.left() + 8, r.bottom() - digitHeight - 9, r.width() - 16, digitHeight), value, cells, led);
}

QString number(std::int64_t v) { return QString::number(v); }

}  // namespace

QString oddsText(std::optional<double> gamesPerHit) { return QString::fromStdString(kd::oddsText(gamesPerHit)); }

QString trueOddsText(double gamesPerHit) { return QString::fromStdString(kd::trueOddsText(gamesPerHit)); }

QString kindText(const LampHit& h) {
    if (h.relottery) return QStringLiteral("再抽選");
    return h.kind == Jackpot::ProbabilityChange ? QStringLiteral("確変") : QStringLiteral("通常");
}

QString performanceText(Performance p) {
    switch (p) {
        case Performance::Normal: return QStringLiteral("ノーマル");
        case Performance::Revival: return QStringLiteral("N復活");
        case Performance::Super: return QStringLiteral("スーパー");
        case Performance::SuperRevival: return QStringLiteral("SP復活");
        case Performance::Group: return QStringLiteral("キャラ群");
        case Performance::GroupRevival: return QStringLiteral("群復活");
        case Performance::None: break;
    }
    return QStringLiteral("-");
}

DataLampPanel::DataLampPanel(const DataLampModel& model, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      model_(model) {
    setWindowTitle(QStringLiteral("データランプ - kd"));
    setFixedSize(kWidth, kHeight);
    setAttribute(Qt::WA_OpaquePaintEvent);
}

QString DataLampPanel::text(Figure f) const {
    const LampFigures& x = model_.figures();
    switch (f) {
        case Figure::CurrentSpins: return number(x.currentSpins);
        case Figure::TotalSpins: return number(x.totalSpins);
        case Figure::PcHits: return number(x.pcHits);
        case Figure::OrdinaryHits: return number(x.ordinaryHits);
        case Figure::Relotteries: return number(x.relotteries);
        case Figure::LongestDrought: return number(x.longestDrought);
        case Figure::Mode: return x.pcMode ? QStringLiteral("確変中") : QStringLiteral("通常");
        case Figure::ObservedNormal: return oddsText(model_.observedOdds(false));
        case Figure::ObservedPc: return oddsText(model_.observedOdds(true));
        case Figure::CurrentStreak: return number(x.currentStreak);
        case Figure::LongestStreak: return number(x.longestStreak);
        case Figure::FirstHits: return number(x.firstHits);
        case Figure::LastFirstHitSpins: return number(x.lastFirstHitSpins);
    }
    return {};
}

QStringList DataLampPanel::historyLines() const {
    QStringList out;
    const auto& h = model_.history();
    for (auto it = h.rbegin(); it != h.rend(); ++it)
        out << QStringLiteral("%1 %2 %3").arg(it->spins).arg(kindText(*it), performanceText(it->performance));
    return out;
}

void DataLampPanel::placeBeside(QWidget& main) {
    constexpr int kGap = 8;
    const QRect m = main.frameGeometry();
    const QScreen* s = main.screen() ? main.screen() : QGuiApplication::primaryScreen();
    const QRect screen = s ? s->availableGeometry() : QRect(m.topLeft(), QSize(m.width() + kWidth + 16, m.height()));
    // The window manager's borders: the lamp's own once it has been shown,
    // else the main window's (the same manager frames both alike).
    const int extraW = std::max(frameGeometry().width() - width(), m.width() - main.width());
    const int extraH = std::max(frameGeometry().height() - height(), m.height() - main.height());
    // As tall as the screen allows: a short screen shows fewer history rows.
    setFixedSize(kWidth, std::clamp(screen.height() - extraH, kMinHeight, kHeight));
    const int w = kWidth + extraW, h = height() + extraH;

    QPoint mainAt = m.topLeft();
    int x = 0;
    if (m.right() + 1 + kGap + w <= screen.right() + 1) {
        x = m.right() + 1 + kGap;  // right of it
    } else if (m.left() - kGap - w >= screen.left()) {
        x = m.left() - kGap - w;  // left of it
    } else if (m.width() + kGap + w <= screen.width()) {
        // Not beside the window where it stands, but the screen holds both
        // side by side: the window moves over and the pair is centred.
        mainAt.setX(screen.left() + (screen.width() - (m.width() + kGap + w)) / 2);
        x = mainAt.x() + m.width() + kGap;
    } else {
        // No room for both: as little over the window as the screen allows.
        // The window goes to the screen's right edge (its left edge kept on
        // screen) and the lamp to the left one, so it covers the window's
        // left part (title and board) rather than the buttons on the right.
        mainAt.setX(std::max(screen.left(), screen.right() + 1 - m.width()));
        x = screen.left();
    }
    if (mainAt != m.topLeft()) main.move(mainAt);
    const int y = std::clamp(m.top(), screen.top(), std::max(screen.top(), screen.bottom() + 1 - h));
    // (x, y) is where the frame goes. The client area is placed, by the main
    // window's frame (the same manager frames both alike): a panel shown
    // again keeps no frame of its own in Qt's sight, and moved by its frame
    // it came back a caption's height too high.
    const QPoint frame = main.geometry().topLeft() - main.frameGeometry().topLeft();
    setGeometry(QRect(QPoint(x, y) + frame, size()));
}

void DataLampPanel::setRecordLine(const QString& line) {
    if (line == recordLine_) return;
    recordLine_ = line;
    setToolTip(line);
    update();
}

// Where each part of the panel stands.
namespace {
constexpr double kMargin = 10, kInner = DataLampPanel::kWidth - 2 * kMargin;
const struct {
    QRectF modeBadge{DataLampPanel::kWidth - kMargin - 118, 12, 118, 32};
    QRectF currentSpins{kMargin, 52, 226, 104};
    QRectF totalSpins{kMargin + 234, 52, kInner - 234, 104};
    QRectF hitCounters{kMargin, 164, kInner, 82};  // four counters in a row
    QRectF odds{kMargin, 254, kInner, 88};
    QRectF streaks{kMargin, 350, kInner, 22};
    QRectF slump{kMargin, 378, kInner, 166};
    QRectF history{kMargin, 552, kInner, DataLampPanel::kHeight - 552 - 8};  // ten rows; fewer on a shorter panel
} kLayout;
}  // namespace

void DataLampPanel::paintEvent(QPaintEvent*) {
    ++paints_;
    QPainter p(this);
    p.fillRect(rect(), kBack);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    paintHeader(p);
    paintCounters(p);
    paintOdds(p);
    paintStreaks(p);
    paintSlump(p);
    paintHistory(p);
}

// The name and the mode lamp.
void DataLampPanel::paintHeader(QPainter& p) const {
    const LampFigures& f = model_.figures();
    drawPanelName(p, kMargin, QStringLiteral("DATA LAMP"), QStringLiteral("データランプ"), 220);
    if (!recordLine_.isEmpty()) {
        p.setFont(gothic(10, false));
        p.setPen(kAmber.on);
        const QRectF line(kMargin + 110, 8, kLayout.modeBadge.left() - kMargin - 116, 16);
        p.drawText(line, Qt::AlignRight | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(recordLine_, Qt::ElideRight, int(line.width())));
    }
    const QRectF badge = kLayout.modeBadge;
    p.setPen(Qt::NoPen);
    p.setBrush(f.pcMode ? QColor(0xD8, 0x1E, 0x2C) : QColor(0x1E, 0x2F, 0x4C));
    p.drawRoundedRect(badge, 6, 6);
    p.setFont(gothic(18));
    p.setPen(f.pcMode ? QColor(0xFF, 0xF4, 0xD0) : QColor(0xA8, 0xC8, 0xFF));
    p.drawText(badge, Qt::AlignCenter, text(Figure::Mode));
}

// The two big counters, then the jackpots by kind, re-lotteries and the
// longest drought.
void DataLampPanel::paintCounters(QPainter& p) const {
    drawCounter(p, kLayout.currentSpins, QStringLiteral("現在回転数"), text(Figure::CurrentSpins), 4, kRed, 62);
    drawCounter(p, kLayout.totalSpins, QStringLiteral("総回転数"), text(Figure::TotalSpins), 5, kAmber, 40);

    const QRectF row = kLayout.hitCounters;
    const double cw = (row.width() - 3 * 6) / 4;
    struct Cell {
        const char* caption;
        Figure figure;
        const Led* led;
    };
    const Cell cells[] = {{"確変", Figure::PcHits, &kRed},
                          {"通常", Figure::OrdinaryHits, &kBlue},
                          {"再抽選", Figure::Relotteries, &kAmber},
                          {"最大ハマリ", Figure::LongestDrought, &kWhite}};
    for (int i = 0; i < 4; ++i)
        drawCounter(p, QRectF(row.left() + i * (cw + 6), row.top(), cw, row.height()), QString::fromUtf8(cells[i].caption),
                    text(cells[i].figure), 3, *cells[i].led, 34);
}

// Odds: printed on the machine, true, and as seen so far.
void DataLampPanel::paintOdds(QPainter& p) const {
    const QRectF odds = kLayout.odds;
    drawSection(p, odds, QStringLiteral("実測確率"));
    p.setFont(gothic(11, false));
    p.setPen(kDim);
    p.drawText(odds.adjusted(0, 7, -10, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("回転数 ÷ 大当たり"));
    const double colX[] = {odds.left() + 12, odds.left() + 78, odds.left() + 170, odds.left() + 262};
    const double colW[] = {64, 90, 90, odds.right() - colX[3] - 8};
    auto cell = [&](int col, double y, const QString& s, const QColor& c, const QFont& font, Qt::Alignment a) {
        p.setFont(font);
        p.setPen(c);
        p.drawText(QRectF(colX[col], y, colW[col], 20), a | Qt::AlignVCenter, s);
    };
    const double hy = odds.top() + 24;
    const QFont head = gothic(11), body = gothic(15);
    cell(1, hy, QStringLiteral("表示"), kDim, head, Qt::AlignRight);
    cell(2, hy, QStringLiteral("真"), kDim, head, Qt::AlignRight);
    cell(3, hy, QStringLiteral("実測"), kDim, head, Qt::AlignRight);
    cell(0, hy + 18, QStringLiteral("通常"), kOrdinaryColour, body, Qt::AlignLeft);
    cell(1, hy + 18, oddsText(rules::kPrintedNormalOdds), kCaption, body, Qt::AlignRight);
    cell(2, hy + 18, trueOddsText(rules::kHitNormal.inverse()), kCaption, body, Qt::AlignRight);
    cell(3, hy + 18, text(Figure::ObservedNormal), kGreen.on, body, Qt::AlignRight);
    cell(0, hy + 40, QStringLiteral("確変"), kPcColour, body, Qt::AlignLeft);
    cell(1, hy + 40, oddsText(rules::kPrintedPcOdds), kCaption, body, Qt::AlignRight);
    cell(2, hy + 40, trueOddsText(rules::kHitPc.inverse()), kCaption, body, Qt::AlignRight);
    cell(3, hy + 40, text(Figure::ObservedPc), kGreen.on, body, Qt::AlignRight);
}

// Streaks, as a hall's lamp shows them: the current 連チャン, the day's
// longest, the first hits and the spins of the last one.
void DataLampPanel::paintStreaks(QPainter& p) const {
    const QRectF r = kLayout.streaks;
    p.setPen(QPen(kEdge, 1));
    p.setBrush(kPanel);
    p.drawRoundedRect(r, 6, 6);
    struct Item {
        const char* caption;
        Figure figure;
    };
    const Item items[] = {{"連チャン", Figure::CurrentStreak},
                          {"最大連チャン", Figure::LongestStreak},
                          {"初当たり", Figure::FirstHits},
                          {"初当たり回転数", Figure::LastFirstHitSpins}};
    const double w = (r.width() - 12) / 4;
    for (int i = 0; i < 4; ++i) {
        const QRectF cell(r.left() + 6 + i * w, r.top(), w - 4, r.height());
        p.setFont(gothic(10, false));
        p.setPen(kDim);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignVCenter, QString::fromUtf8(items[i].caption));
        p.setFont(gothic(13));
        p.setPen(i < 2 ? kRed.on : kAmber.on);
        p.drawText(cell, Qt::AlignRight | Qt::AlignVCenter, text(items[i].figure));
    }
}

// Slump graph: points against total spins.
void DataLampPanel::paintSlump(QPainter& p) const {
    const LampFigures& f = model_.figures();
    const QRectF slump = kLayout.slump;
    drawSection(p, slump, QStringLiteral("スランプグラフ"));
    p.setFont(gothic(12));
    p.setPen(f.points < 0 ? kBlue.on : kAmber.on);
    p.drawText(slump.adjusted(0, 6, -10, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("ポイント %1").arg(f.points));
    // The luck meter's two lines stand between the title and the graph, clear
    // of the plot and its labels.
    constexpr double kLuckLines = 30;
    const QRectF g(slump.left() + 44, slump.top() + 28 + kLuckLines, slump.width() - 54, slump.height() - 48 - kLuckLines);
    const auto& pts = model_.slump();
    std::int64_t lo = 0, hi = 0;
    for (const SlumpPoint& s : pts) {
        lo = std::min(lo, s.points);
        hi = std::max(hi, s.points);
    }
    lo = std::min(lo, f.points);
    hi = std::max(hi, f.points);
    // The edges stand a little beyond the extremes, at whole points, and are
    // labelled with what they are (not with the extremes, which after a game
    // or two would read "0" at both).
    const auto pad = std::max<std::int64_t>(10, std::llround(double(hi - lo) * 0.06));
    const std::int64_t top = hi + pad, bottom = lo - pad;
    const double y0 = double(bottom), y1 = double(top);
    const double x1 = double(std::max<std::int64_t>(f.totalSpins, 1));
    auto at = [&](double spins, double points) {
        return QPointF(g.left() + spins / x1 * g.width(), g.bottom() - (points - y0) / (y1 - y0) * g.height());
    };
    p.setPen(QPen(QColor(0x24, 0x2C, 0x3A), 1));
    p.setBrush(QColor(0x0B, 0x10, 0x18));
    p.drawRect(g);
    p.setPen(QPen(kDim, 1, Qt::DashLine));
    p.drawLine(at(0, 0), at(x1, 0));
    p.setFont(gothic(10, false));
    p.setPen(kDim);
    p.drawText(QRectF(slump.left() + 2, g.top() - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter, number(top));
    // The zero line's label, where it does not run into the edges' labels.
    if (std::abs(at(0, 0).y() - g.top()) >= 14 && std::abs(at(0, 0).y() - g.bottom()) >= 14)
        p.drawText(QRectF(slump.left() + 2, at(0, 0).y() - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter,
                   QStringLiteral("0"));
    p.drawText(QRectF(slump.left() + 2, g.bottom() - 7, 40, 14), Qt::AlignRight | Qt::AlignVCenter, number(bottom));
    p.drawText(QRectF(g.left(), g.bottom() + 2, g.width(), 14), Qt::AlignRight | Qt::AlignTop,
               QStringLiteral("総回転数 %1").arg(f.totalSpins));
    // The luck meter: where the day stands among days as long, from their exact law.
    if (const std::optional<Luck> luck = model_.luck()) {
        const LuckLines lines = luckLines(*luck);
        p.setFont(gothic(9, false));
        const QRectF first(slump.left() + 10, slump.top() + 26, slump.width() - 20, 13);
        p.drawText(first, Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(lines.points));
        p.drawText(first.translated(0, 13), Qt::AlignLeft | Qt::AlignVCenter, QString::fromStdString(lines.drought));
    }
    // Long runs keep each pixel column's lowest and highest point only.
    QPainterPath path;
    const double perColumn = std::max(1.0, double(pts.size()) / g.width());
    auto add = [&](QPointF q) { path.elementCount() == 0 ? path.moveTo(q) : path.lineTo(q); };
    for (std::size_t i = 0; i < pts.size();) {
        const std::size_t end = std::min(pts.size(), i + std::size_t(std::ceil(perColumn)));
        std::size_t lowAt = i, highAt = i;
        for (std::size_t k = i; k < end; ++k) {
            if (pts[k].points < pts[lowAt].points) lowAt = k;
            if (pts[k].points > pts[highAt].points) highAt = k;
        }
        for (std::size_t k : {std::min(lowAt, highAt), std::max(lowAt, highAt)})
            add(at(double(pts[k].spins), double(pts[k].points)));
        i = end;
    }
    if (f.totalSpins > (pts.empty() ? 0 : pts.back().spins)) add(at(double(f.totalSpins), double(f.points)));
    p.setClipRect(g.adjusted(-2, -2, 2, 2));
    p.setBrush(Qt::NoBrush);
    p.setPen(QPen(QColor(0xFF, 0xD2, 0x3F), 1.6));
    p.drawPath(path);
    p.setBrush(QColor(0xFF, 0xD2, 0x3F));
    p.drawEllipse(at(double(f.totalSpins), double(f.points)), 2.5, 2.5);
    p.setClipping(false);
}

// Hit history, newest first, in two columns of ten.
void DataLampPanel::paintHistory(QPainter& p) const {
    const QRectF hist = kLayout.history.adjusted(0, 0, 0, height() - kHeight);
    drawSection(p, hist, QStringLiteral("大当たり履歴"));
    p.setFont(gothic(11, false));
    p.setPen(kDim);
    p.drawText(hist.adjusted(0, 7, -10, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("回転数・種別・演出"));
    const auto& h = model_.history();
    std::int64_t most = 1;
    for (const LampHit& e : h) most = std::max(most, e.spins);
    const double colWidth = (hist.width() - 24) / 2, rowH = 18.2;
    const std::size_t rows = std::size_t(std::clamp((hist.height() - 26) / rowH, 0.0, 10.0));
    for (std::size_t n = 0; n < DataLampModel::kHistory; ++n) {
        if (n % 10 >= rows) continue;
        const double x = hist.left() + 8 + double(n / 10) * (colWidth + 8);
        const double y = hist.top() + 26 + double(n % 10) * rowH;
        p.setFont(gothic(11, false));
        p.setPen(kDim);
        p.drawText(QRectF(x, y, 18, rowH), Qt::AlignRight | Qt::AlignVCenter, QString::number(n + 1));
        if (n >= h.size()) continue;
        const LampHit& e = h[h.size() - 1 - n];
        const QColor kind = e.relottery ? kRelotteryColour : e.kind == Jackpot::ProbabilityChange ? kPcColour : kOrdinaryColour;
        // A bar as long as the drought before the hit, behind its number.
        const QRectF barBox(x + 22, y + 3, 60, rowH - 6);
        QColor fill = kind;
        fill.setAlpha(70);
        p.setPen(Qt::NoPen);
        p.setBrush(fill);
        p.drawRect(QRectF(barBox.left(), barBox.top(), std::max(2.0, barBox.width() * double(e.spins) / double(most)),
                          barBox.height()));
        p.setFont(gothic(13));
        p.setPen(kWhite.on);
        p.drawText(barBox.adjusted(0, -3, -2, 3), Qt::AlignRight | Qt::AlignVCenter, number(e.spins));
        const QRectF tag(x + 88, y + 2, 40, rowH - 4);
        p.setBrush(kind);
        p.drawRoundedRect(tag, 3, 3);
        p.setFont(gothic(11));
        p.setPen(kBack);
        p.drawText(tag, Qt::AlignCenter, kindText(e));
        p.setPen(kCaption);
        p.drawText(QRectF(x + 132, y, colWidth - 132, rowH), Qt::AlignLeft | Qt::AlignVCenter,
                   performanceText(e.performance));
    }
}

}  // namespace kd::view
