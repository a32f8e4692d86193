/*
 * Shows a table with one row per kind, holding its chances, today's count and a play button. The
 * texts come from galleryRowText() and are set once in the constructor; only the count changes
 * later, when refresh() asks the `seen` callback. A button passes its kind to the `play` callback,
 * so the dialog itself runs no game. Rows are addressed by the kind's enum value throughout, so
 * the values must run from 0 without gaps.
 */
#include "view/gallery_dialog.h"

#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

namespace kd::view {

namespace {

QString q(std::string_view s) { return QString::fromUtf8(s.data(), qsizetype(s.size())); }

// "25/30240 (1 in 1,209.6)"
QString chance(const rules::Fraction& f) {
    // A zero chance has no "1 in N" form, so it shows as a dash.
    if (f.num == 0) return QStringLiteral("—");
    return QStringLiteral("%1/%2  (%3)").arg(f.num).arg(f.den).arg(q(oneIn(f)));
}

// The order must match the header labels and the `cells` array. Play stays behind the text columns
// because the fill loop stops at it, and Columns, being last, is the count.
enum Column { Kind, PerNormal, PerReach, LongRun, Seen, Example, Play, Columns };

}  // namespace

GalleryRowText galleryRowText(GameKind k) {
    const KindChance c = chanceOf(k);
    GalleryRowText t;
    t.kind = q(japaneseName(k)) + QStringLiteral("  ") + q(englishName(k));
    t.perNormalGame = chance(c.perNormalGame);
    t.perReach = c.perReach ? chance(*c.perReach) : QStringLiteral("—");
    t.longRun = chance(c.longRun);
    t.instance = q(toString(instanceOf(k)));
    return t;
}

GalleryDialog::GalleryDialog(std::function<std::int64_t(GameKind)> seen, std::function<void(GameKind)> play,
                             QWidget* parent)
    : QDialog(parent), seen_(std::move(seen)), play_(std::move(play)) {
    setWindowTitle(QStringLiteral("演出鑑賞 Gallery - kd"));
    auto* layout = new QVBoxLayout(this);
    auto* intro = new QLabel(
        QStringLiteral("演出ごとの確率と実例。再生すると別の画面でその回転を見せ、今日の台は止まったまま待ちます。\n"
                       "Every performance with its exact chance and a real instance; Play shows it in a window "
                       "of its own while the day waits, paused."),
        this);
    intro->setWordWrap(true);
    layout->addWidget(intro);
    table_ = new QTableWidget(int(kGameKinds.size()), Columns, this);
    table_->setHorizontalHeaderLabels({QStringLiteral("演出  Kind"), QStringLiteral("通常時1回転  Per normal game"),
                                       QStringLiteral("リーチ毎  Per reach"), QStringLiteral("長期  Long run"),
                                       QStringLiteral("今日  Today"), QStringLiteral("実例  Instance"),
                                       QStringLiteral("")});
    table_->verticalHeader()->hide();
    table_->setEditTriggers(QAbstractItemView::NoEditTriggers);
    table_->setSelectionMode(QAbstractItemView::NoSelection);
    for (const GameKindRow& r : kGameKinds) {
        const int row = int(r.kind);
        const GalleryRowText t = galleryRowText(r.kind);
        // The empty text holds the place of the Seen column: refresh() writes into that item
        // without checking that it exists, so it must be created here first.
        const QString cells[] = {t.kind, t.perNormalGame, t.perReach, t.longRun, QString(), t.instance};
        for (int c = 0; c < Play; ++c) table_->setItem(row, c, new QTableWidgetItem(cells[c]));
        auto* button = new QPushButton(QStringLiteral("再生  Play"), table_);
        // The kind is copied into the handler, because `r` is gone once the loop ends.
        connect(button, &QPushButton::clicked, this, [this, k = r.kind] {
            if (play_) play_(k);
        });
        // The table takes ownership of the button, and playButton() finds it again through this
        // cell.
        table_->setCellWidget(row, Play, button);
    }
    table_->resizeColumnsToContents();
    layout->addWidget(table_);
    refresh();
    int width = 40;
    for (int c = 0; c < Columns; ++c) width += table_->columnWidth(c);
    resize(width, 620);
}

// Counts are fetched only when this is called; without a callback they read 0.
void GalleryDialog::refresh() {
    for (const GameKindRow& r : kGameKinds)
        table_->item(int(r.kind), Seen)->setText(QString::number(seen_ ? seen_(r.kind) : 0));
}

void GalleryDialog::showKind(GameKind k) {
    table_->setCurrentCell(int(k), 0);
    table_->scrollToItem(table_->item(int(k), 0), QAbstractItemView::PositionAtCenter);
    // Selection is switched off in the table, so the keyboard focus on the button is what marks
    // the row, and it makes Play ready to press.
    if (QAbstractButton* b = playButton(k)) b->setFocus(Qt::OtherFocusReason);
}

// Null if the cell holds no button, which showKind() checks for.
QAbstractButton* GalleryDialog::playButton(GameKind k) const {
    return qobject_cast<QAbstractButton*>(table_->cellWidget(int(k), Play));
}

}  // namespace kd::view
