/*
 * Joins two sources into one picture of the recorded days. reload() caches what the store holds
 * about other days, with today taken out, and columns(), lifetime() and collection() add today
 * from the keeper's live book at each call. The painter and the text functions both draw on those
 * three, so they show the same numbers. Because the cache holds nothing of today, a repaint is
 * enough while a day is being played, but reload() must run once the set of stored days changes.
 * Painting and mouse handling share collectionItemRect(), which keeps clicks on the drawn kinds.
 */
#include "view/days_panel.h"

#include <QMouseEvent>
#include <QPainter>
#include <QPainterPath>
#include <algorithm>

#include "days/kind_chance.h"
#include "view/fonts.h"
#include "view/panel_style.h"

namespace kd::view {

namespace {

using namespace panel;
const QColor kLine(0xFF, 0xD2, 0x3F);

// At most `most` points, each the last of its stretch of games.
std::vector<std::int64_t> thin(const std::vector<std::int64_t>& all, std::size_t most) {
    // Past this return there are more values than points, so the step exceeds one and no index
    // repeats. With 300 values and 120 points, the first index is 300 / 120 - 1 = 1, the second
    // 600 / 120 - 1 = 4 and the last 299, so the final value of the day is kept.
    if (all.size() <= most) return all;
    std::vector<std::int64_t> out;
    out.reserve(most);
    for (std::size_t i = 1; i <= most; ++i) out.push_back(all[i * all.size() / most - 1]);
    return out;
}

constexpr std::size_t kSlumpPoints = 120;
// The width is 400 - 2 * 10 = 380 for the three boxes, which stand 8 px apart: 52 + 296 = 348,
// then 356 + 100 = 456, then 464 down to 8 px above the panel's bottom.
constexpr double kMargin = 10, kInner = DaysPanel::kWidth - 2 * kMargin;
const QRectF kDaysBox{kMargin, 52, kInner, 296};
const QRectF kLifetimeBox{kMargin, 356, kInner, 100};
const QRectF kCollectionBox{kMargin, 464, kInner, DaysPanel::kHeight - 464 - 8};

}  // namespace

// The number is a row's position in the list and not a calendar distance: rowTexts() and
// paintEvent() pass the row index, with 0 for the live day.
QString dayLabel(int back) {
    if (back == 0) return QStringLiteral("本日");
    if (back == 1) return QStringLiteral("前日");
    return QStringLiteral("%1日前").arg(back);
}

DaysPanel::DaysPanel(DayKeeper& keeper, QWidget* owner)
    : QWidget(owner, Qt::Tool | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint),
      keeper_(keeper) {
    setWindowTitle(QStringLiteral("過去のデータ - kd"));
    setFixedSize(kWidth, kHeight);
    // Qt no longer clears the background with this set, so paintEvent() has to fill the whole
    // rectangle itself.
    setAttribute(Qt::WA_OpaquePaintEvent);
    // Without tracking, move events arrive only while a button is held, and the hand cursor would
    // not appear on hovering.
    setMouseTracking(true);
}

// The cache is read again at each show, so refresh() may ignore a hidden panel without losing
// anything.
void DaysPanel::showEvent(QShowEvent*) { reload(); }

void DaysPanel::reload() {
    before_.clear();
    allBefore_.clear();
    seenBefore_ = {};
    DayStore* store = keeper_.store();
    // While the record is not open (off from the start, or before the first
    // game), the file is only read, never made.
    DayStore::Opened reading;
    // `reading` is declared outside this block because it owns the store that `store` then points
    // to; it has to live until the last read below.
    if (!store) {
        reading = DayStore::openToRead(keeper_.path());
        store = reading.store.get();
    }
    if (store) {
        const std::int64_t today = keeper_.dayId();
        // One more row is asked for than is kept, since today may be among them. With kRows at 8,
        // today is skipped and seven remain; if today is not stored yet, the check on the size
        // stops at seven. That leaves the first row for the live day.
        for (const DaySummary& d : store->days(kRows)) {
            if (d.id == today) continue;
            if (static_cast<int>(before_.size()) == kRows - 1) break;
            before_.push_back({true, d, thin(store->slump(d.id), kSlumpPoints)});
        }
        // The totals need each stored day and not just the rows shown, so this list is read
        // separately. Today is left out here too, or lifetime() would count it twice.
        for (const DaySummary& d : store->days())
            if (d.id != today) allBefore_.push_back(d);
        seenBefore_ = store->seen();
        // The counts come summed over the whole record, so today's stored share is subtracted;
        // collection() adds the live count instead. If 5 are stored in all and 2 of them are
        // today's, 3 stay here, and a live count of 3 gives 6. An id of 0 has nothing to subtract.
        if (today != 0) {
            const KindCounts mine = store->seen(today);
            for (std::size_t k = 0; k < seenBefore_.size(); ++k) seenBefore_[k] -= mine[k];
        }
    }
    update();
}

void DaysPanel::refresh() {
    if (isVisible()) update();
}

// Today comes first, then at most seven earlier days, then absent columns as padding, so the
// result has exactly kRows entries and the index is the number of days back.
std::vector<DaysPanel::Column> DaysPanel::columns() const {
    std::vector<Column> out;
    const DayBook& b = keeper_.book();
    out.push_back({b.begun(), b.summary(), thin(b.slump(), kSlumpPoints)});
    for (const Column& c : before_) out.push_back(c);
    while (static_cast<int>(out.size()) < kRows) out.push_back({});
    return out;
}

Lifetime DaysPanel::lifetime() const {
    std::vector<DaySummary> all = allBefore_;
    // A day that has not begun is left out, so it does not enter the lifetime figures as an empty
    // day.
    if (keeper_.book().begun()) all.push_back(keeper_.book().summary());
    return lifetimeOf(all);
}

KindCounts DaysPanel::collection() const {
    KindCounts c = seenBefore_;
    const KindCounts& today = keeper_.book().seen();
    for (std::size_t k = 0; k < c.size(); ++k) c[k] += today[k];
    return c;
}

QStringList DaysPanel::rowTexts() const {
    QStringList out;
    const auto cols = columns();
    for (std::size_t n = 0; n < cols.size(); ++n) {
        const Column& c = cols[n];
        const QString label = dayLabel(static_cast<int>(n));
        if (!c.present) {
            out << label + QStringLiteral(" -");
            continue;
        }
        out << QStringLiteral("%1 %2 %3 %4 %5 %6 %7 %8")
                   .arg(label)
                   .arg(c.day.games)
                   .arg(c.day.pcHits())
                   .arg(c.day.ordinaryHits())
                   .arg(c.day.longestDrought)
                   .arg(c.day.points())
                   .arg(c.day.firstHits)
                   .arg(c.day.longestStreak);
    }
    return out;
}

QStringList DaysPanel::collectionLines() const {
    QStringList out;
    const KindCounts c = collection();
    // Counts are looked up by the kind's enum value, which must therefore be a valid index into
    // KindCounts.
    for (const GameKindRow& k : kGameKinds)
        out << QString::fromStdString(collectionLine(k.kind, c[static_cast<std::size_t>(k.kind)]));
    return out;
}

QString DaysPanel::lifetimeText() const {
    const Lifetime l = lifetime();
    // QString reads two-digit markers whole, so %10 and %11 are not taken for %1 with a digit
    // after it. The arguments must stay in the order of the numbers.
    return QStringLiteral("%1 days, %2 games, %3 jackpots (%4 pc, %5 ordinary), best %6, worst %7, deepest fall %8, "
                          "longest drought %9, %10 first hits, longest streak %11")
        .arg(l.days)
        .arg(l.games)
        .arg(l.pcHits + l.ordinaryHits)
        .arg(l.pcHits)
        .arg(l.ordinaryHits)
        .arg(l.bestPoints)
        .arg(l.worstPoints)
        .arg(l.deepestFall)
        .arg(l.longestDrought)
        .arg(l.firstHits)
        .arg(l.longestStreak);
}

// Waiting reads the same as Keeping, as recording: only Off and Failed get a text of their own.
// The header's colour in paintEvent() makes the same split and has to change along with this.
QString DaysPanel::stateText(const DayKeeper& k) {
    switch (k.state()) {
        case DayKeeper::State::Off: return QStringLiteral("記録オフ  record off");
        case DayKeeper::State::Failed: return QStringLiteral("記録停止  record stopped");
        case DayKeeper::State::Waiting:
        case DayKeeper::State::Keeping: break;
    }
    return QStringLiteral("記録中  recording");
}

QString DaysPanel::stateText() const { return stateText(keeper_); }

// Nine kinds go down each of two columns, by enum value. A column is (380 - 24) / 2 = 178 px wide.
// Kind 10 gives column 1 and row 1, so its left is 10 + 8 + 186 = 204 and its top 464 + 26 + 27 =
// 517. Nine rows end at 269 of the box's 272 px, and a value of 18 or more would land outside it.
QRectF DaysPanel::collectionItemRect(GameKind kind) {
    const std::size_t k = static_cast<std::size_t>(kind);
    const double half = (kCollectionBox.width() - 24) / 2, itemH = 27;
    return {kCollectionBox.left() + 8 + double(k / 9) * (half + 8), kCollectionBox.top() + 26 + double(k % 9) * itemH,
            half, itemH};
}

// Gives nothing in the 8 px gap between the columns or outside the items. QRectF counts its edges
// as inside, so a point on the border of two items goes to the one listed first.
std::optional<GameKind> DaysPanel::kindAt(QPointF p) {
    for (const GameKindRow& k : kGameKinds)
        if (collectionItemRect(k.kind).contains(p)) return k.kind;
    return std::nullopt;
}

// Only a left press on a kind is used up here; other presses go on to QWidget.
void DaysPanel::mousePressEvent(QMouseEvent* e) {
    if (e->button() == Qt::LeftButton)
        if (const auto k = kindAt(e->position())) {
            emit kindChosen(*k);
            return;
        }
    QWidget::mousePressEvent(e);
}

void DaysPanel::mouseMoveEvent(QMouseEvent* e) {
    // A kind is a link: the hand says so.
    setCursor(kindAt(e->position()) ? Qt::PointingHandCursor : Qt::ArrowCursor);
    QWidget::mouseMoveEvent(e);
}

void DaysPanel::paintEvent(QPaintEvent*) {
    QPainter p(this);
    p.fillRect(rect(), kBack);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);

    // Header: the name, the record's state and its one line of news.
    drawPanelName(p, kMargin, QStringLiteral("PREVIOUS DAYS"), QStringLiteral("過去のデータ"), 200);
    const bool off = keeper_.state() != DayKeeper::State::Keeping && keeper_.state() != DayKeeper::State::Waiting;
    p.setFont(gothic(13));
    p.setPen(off ? kRed.on : kGreen.on);
    p.drawText(QRectF(170, 8, kWidth - 180, 18), Qt::AlignRight | Qt::AlignVCenter, stateText());
    // The notice is shortened in the middle when it is too wide, which keeps both its beginning
    // and its end readable.
    if (!keeper_.notice().empty()) {
        p.setFont(gothic(10, false));
        p.setPen(kAmber.on);
        const QString line = QString::fromStdString(keeper_.notice());
        p.drawText(QRectF(170, 28, kWidth - 180, 16), Qt::AlignRight | Qt::AlignVCenter,
                   p.fontMetrics().elidedText(line, Qt::ElideMiddle, kWidth - 180));
    }

    // The days, a row each: label, spins, jackpots (pc / ordinary), longest
    // drought, points and a small slump graph.
    drawSection(p, kDaysBox, QStringLiteral("日別データ"));
    // ... first hits / longest streak, then the slump graph.
    const double colX[] = {kDaysBox.left() + 8,   kDaysBox.left() + 52,  kDaysBox.left() + 104,
                           kDaysBox.left() + 152, kDaysBox.left() + 192, kDaysBox.left() + 240};
    const double colW[] = {44, 48, 46, 38, 46, 40};
    const double graphX = kDaysBox.left() + 290, graphW = kDaysBox.right() - 8 - graphX;
    // The first row starts at 52 + 24 + 16 = 92, and eight rows of 32 px end at 348, exactly the
    // bottom of the box. Changing kRows or the row height means changing the box as well.
    const double headY = kDaysBox.top() + 24, rowH = 32;
    p.setFont(gothic(10));
    p.setPen(kDim);
    const QString heads[] = {QString(), QStringLiteral("回転数"), QStringLiteral("確変/通常"), QStringLiteral("ハマリ"),
                             QStringLiteral("ポイント"), QStringLiteral("初当/連")};
    for (int i = 1; i < 6; ++i)
        p.drawText(QRectF(colX[i], headY, colW[i] + (i == 2 ? 4 : 0), 14), Qt::AlignRight | Qt::AlignVCenter, heads[i]);
    p.drawText(QRectF(graphX, headY, graphW, 14), Qt::AlignCenter, QStringLiteral("スランプ"));
    const auto cols = columns();
    for (std::size_t n = 0; n < cols.size(); ++n) {
        const Column& c = cols[n];
        const double y = headY + 16 + double(n) * rowH;
        if (n > 0) {
            p.setPen(QPen(kEdge, 1));
            p.drawLine(QPointF(kDaysBox.left() + 6, y), QPointF(kDaysBox.right() - 6, y));
        }
        const QRectF row(0, y, 0, rowH);
        // Sets font and pen on the shared painter and leaves them so; code that draws directly
        // after a call must set its own.
        auto cell = [&](int col, const QString& s, const QColor& colour, int px) {
            p.setFont(gothic(px));
            p.setPen(colour);
            p.drawText(QRectF(colX[col], row.top(), colW[col], rowH), Qt::AlignRight | Qt::AlignVCenter, s);
        };
        p.setFont(gothic(13));
        p.setPen(n == 0 ? kAmber.on : kCaption);
        p.drawText(QRectF(colX[0], row.top(), colW[0], rowH), Qt::AlignLeft | Qt::AlignVCenter, dayLabel(int(n)));
        if (!c.present) {
            cell(1, QStringLiteral("-"), kDim, 13);
            continue;
        }
        cell(1, QString::number(c.day.games), kAmber.on, 15);
        // The three parts are placed from the right edge leftwards: the ordinary count, then the
        // slash moved left by that count's width, then the pc count moved by both widths. The
        // widths are measured in the painter's current font, so this font must be set before
        // measuring.
        p.setFont(gothic(14));
        const QRectF hits(colX[2], row.top(), colW[2], rowH);
        const QString ord = QString::number(c.day.ordinaryHits());
        const double ordW = p.fontMetrics().horizontalAdvance(ord);
        p.setPen(kBlue.on);
        p.drawText(hits, Qt::AlignRight | Qt::AlignVCenter, ord);
        p.setPen(kDim);
        p.drawText(hits.adjusted(0, 0, -ordW, 0), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("/"));
        p.setPen(kRed.on);
        p.drawText(hits.adjusted(0, 0, -ordW - p.fontMetrics().horizontalAdvance(QStringLiteral("/")), 0),
                   Qt::AlignRight | Qt::AlignVCenter, QString::number(c.day.pcHits()));
        cell(3, QString::number(c.day.longestDrought), kCaption, 14);
        cell(4, QString::number(c.day.points()), c.day.points() < 0 ? kBlue.on : kAmber.on, 14);
        cell(5, QStringLiteral("%1/%2").arg(c.day.firstHits).arg(c.day.longestStreak), kCaption, 13);

        // The slump graph: its own scale, the zero line dashed.
        const QRectF g(graphX, y + 4, graphW, rowH - 8);
        p.setPen(QPen(QColor(0x24, 0x2C, 0x3A), 1));
        p.setBrush(QColor(0x0B, 0x10, 0x18));
        p.drawRect(g);
        // Both limits start at zero, so the zero line is inside the graph even on a day that
        // stayed above or below it. Values from -300 to 500 give a span of 800 and put zero at 300
        // / 800 of the height, 9 of 24 px above the bottom.
        std::int64_t lo = 0, hi = 0;
        for (std::int64_t v : c.slump) lo = std::min(lo, v), hi = std::max(hi, v);
        // At least 1, so that a flat or empty day does not divide by zero.
        const double span = double(std::max<std::int64_t>(hi - lo, 1));
        auto at = [&](double i, double v) {
            return QPointF(g.left() + i / double(std::max<std::size_t>(c.slump.size(), 1)) * g.width(),
                           g.bottom() - (v - double(lo)) / span * g.height());
        };
        p.setPen(QPen(kDim, 1, Qt::DashLine));
        p.drawLine(at(0, 0), at(double(c.slump.size()), 0));
        QPainterPath path;
        path.moveTo(at(0, 0));
        // Value i is drawn at i + 1 because the path has its own starting point at zero; the last
        // value thus meets the right edge.
        for (std::size_t i = 0; i < c.slump.size(); ++i) path.lineTo(at(double(i + 1), double(c.slump[i])));
        // The brush still holds the graph's background colour, and drawPath() would fill the
        // curve's shape with it.
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(kLine, 1.3));
        p.drawPath(path);
    }

    // Lifetime totals.
    drawSection(p, kLifetimeBox, QStringLiteral("通算"));
    const Lifetime l = lifetime();
    struct Item {
        QString caption, value;
        QColor colour;
    };
    const Item items[] = {
        {QStringLiteral("日数"), QString::number(l.days), kCaption},
        {QStringLiteral("総回転数"), QString::number(l.games), kAmber.on},
        {QStringLiteral("確変/通常"), QStringLiteral("%1/%2").arg(l.pcHits).arg(l.ordinaryHits), kCaption},
        {QStringLiteral("ポイント"), QString::number(l.points), l.points < 0 ? kBlue.on : kAmber.on},
        {QStringLiteral("最高の日"), QString::number(l.bestPoints), kAmber.on},
        {QStringLiteral("最低の日"), QString::number(l.worstPoints), kBlue.on},
        {QStringLiteral("最大転落"), QString::number(l.deepestFall), kBlue.on},
        {QStringLiteral("最大ハマリ"), QString::number(l.longestDrought), kCaption},
        {QStringLiteral("初当たり"), QString::number(l.firstHits), kCaption},
        {QStringLiteral("最大連チャン"), QString::number(l.longestStreak), kRed.on},
    };
    constexpr int kColumns = 5;
    const double cellW = (kLifetimeBox.width() - 16) / kColumns;
    for (int i = 0; i < int(std::size(items)); ++i) {
        // Ten items fill two rows of five. Item 7 goes to column 2 of the second row, at a top of
        // 356 + 26 + 36 = 418. An eleventh would start a third row below the box.
        const QRectF cell(kLifetimeBox.left() + 8 + (i % kColumns) * cellW, kLifetimeBox.top() + 26 + (i / kColumns) * 36,
                          cellW - 4, 34);
        p.setFont(gothic(10, false));
        p.setPen(kDim);
        p.drawText(cell, Qt::AlignLeft | Qt::AlignTop, items[i].caption);
        p.setFont(gothic(15));
        p.setPen(items[i].colour);
        p.drawText(cell, Qt::AlignRight | Qt::AlignBottom, items[i].value);
    }

    // The collection: each kind, how often seen, and its exact chance.
    drawSection(p, kCollectionBox, QStringLiteral("コレクション"));
    p.setFont(gothic(10, false));
    p.setPen(kDim);
    p.drawText(kCollectionBox.adjusted(0, 7, -10, 0), Qt::AlignRight | Qt::AlignTop, QStringLiteral("回数・通常時の確率"));
    const KindCounts seen = collection();
    for (std::size_t k = 0; k < kGameKinds.size(); ++k) {
        const GameKind kind = kGameKinds[k].kind;
        const QRectF item = collectionItemRect(kind);
        const double x = item.left(), y = item.top(), half = item.width();
        // The count is taken by table position here but by enum value in collectionLines(), so
        // kGameKinds has to list the kinds in enum order.
        const bool have = seen[k] > 0;
        p.setFont(gothic(12));
        p.setPen(have ? kCaption : kDim);
        p.drawText(QRectF(x, y, half, 14), Qt::AlignLeft | Qt::AlignVCenter,
                   QString::fromUtf8(kindCaption(kind).data(), qsizetype(kindCaption(kind).size())));
        p.setPen(have ? kGreen.on : kDim);
        p.drawText(QRectF(x, y, half, 14), Qt::AlignRight | Qt::AlignVCenter, QStringLiteral("×%1").arg(seen[k]));
        p.setFont(gothic(10, false));
        p.setPen(kDim);
        // The chance in a normal game is preferred. A kind without one but with a chance in the
        // other state gets the words for it, and a kind with neither keeps the dash.
        QString chance = QStringLiteral("-");
        if (const auto c = kindChance(kind, false))
            chance = QStringLiteral("1/%1").arg(QString::fromStdString(gamesText(c->inverse())));
        else if (kindChance(kind, true))
            chance = QStringLiteral("確変中のみ");
        p.drawText(QRectF(x, y + 13, half, 12), Qt::AlignRight | Qt::AlignVCenter, chance);
    }
}

}  // namespace kd::view
