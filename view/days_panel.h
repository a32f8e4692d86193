#pragma once
// 過去のデータ: the days before this one as a hall's data counter lists
// them (本日, 前日, 2日前 …: spins, jackpots, the longest drought, points,
// first hits and the longest streak, and a small slump graph each), the
// lifetime totals and the collection of every kind seen, with its exact
// chance. A tool window beside the data lamp; it
// reads the record when it is shown and paints today's row live. A kind of
// the collection, clicked, opens the gallery at that kind.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>
#include <vector>

#include "days/keeper.h"

namespace kd::view {

class DaysPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 400, kHeight = 744;
    static constexpr int kRows = 8;  // 本日 and seven days before it

    DaysPanel(DayKeeper& keeper, QWidget* owner);

    // Reads the days before this one again (on show, and after a day was written).
    void reload();
    // Today's row and the totals changed: repaints when shown.
    void refresh();

    // What the rows show, for tests: "前日 200 3 2 150 -1234 2 3" (label,
    // spins, pc and ordinary jackpots, longest drought, points, first hits,
    // longest streak); "前日 -" for none.
    QStringList rowTexts() const;
    // The collection, one line a kind: "プレミアムリング: 2 times, 1 in 1,209.6 normal games".
    QStringList collectionLines() const;
    // The lifetime totals as one line.
    QString lifetimeText() const;
    // The record's state as the panel and the data lamp say it.
    QString stateText() const;
    static QString stateText(const DayKeeper& keeper);

    // Where a kind stands in the collection, and which kind is at a point.
    static QRectF collectionItemRect(GameKind k);
    static std::optional<GameKind> kindAt(QPointF p);

signals:
    // A kind of the collection was clicked: the gallery shows it.
    void kindChosen(GameKind kind);

protected:
    void showEvent(QShowEvent* e) override;
    void paintEvent(QPaintEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;
    void mouseMoveEvent(QMouseEvent* e) override;

private:
    struct Column {
        bool present = false;
        DaySummary day;
        std::vector<std::int64_t> slump;  // at most a few hundred points
    };
    std::vector<Column> columns() const;
    Lifetime lifetime() const;
    KindCounts collection() const;

    DayKeeper& keeper_;
    std::vector<Column> before_;  // 前日 onwards, newest first
    std::vector<DaySummary> allBefore_;  // every day before this one, for the lifetime totals
    KindCounts seenBefore_{};
};

// The label of the n-th day back: 本日, 前日, 2日前 …
QString dayLabel(int back);

}  // namespace kd::view
