#pragma once
// The data lamp: a small tool window beside the machine, painted like a
// hall's data counter (dark panel, segment digits). It only reads the
// DataLampModel; whoever feeds the model calls update() when it changed.
#include <QString>
#include <QStringList>
#include <QWidget>
#include <cstdint>
#include <optional>

#include "stats/data_lamp_model.h"

namespace kd::view {

// "1/60.48" (games per jackpot, two decimals); "1/---" before a first jackpot.
QString oddsText(std::optional<double> gamesPerHit);
// The true odds in their shortest exact form: "1/60.48", "1/7.875".
QString trueOddsText(double gamesPerHit);
// Short captions of a hit's kind and performance, as the history shows them.
QString kindText(const LampHit& h);
QString performanceText(Performance p);

class DataLampPanel : public QWidget {
    Q_OBJECT

public:
    static constexpr int kWidth = 400, kHeight = 768;
    static constexpr int kMinHeight = 606;  // down to the history's title and one row

    // A tool window of `owner` (kept above it, no taskbar entry of its own).
    DataLampPanel(const DataLampModel& model, QWidget* owner);

    enum class Figure { CurrentSpins, TotalSpins, PcHits, OrdinaryHits, Relotteries, LongestDrought, Mode,
                        ObservedNormal, ObservedPc, CurrentStreak, LongestStreak, FirstHits, LastFirstHitSpins };
    // The text shown for a figure (tests compare them with the board).
    QString text(Figure f) const;
    // The history as shown, newest first: "<spins> <kind> <performance>".
    QStringList historyLines() const;

    // Beside `main` on its screen, never over it where the screen holds
    // both: right of it if there is room, else left of it, else `main` moves
    // so the two stand side by side, centred. On a screen too narrow for
    // both `main` goes to the screen's right edge and the panel to the left
    // one: it covers as little of the window as the screen allows, and the
    // window's left part (title, board), not the buttons. On a screen
    // shorter than the panel it is as tall as the screen allows (fewer
    // history rows).
    void placeBeside(QWidget& main);

    std::uint64_t paints() const { return paints_; }

    // One short line in the header from beside the machine (the record of
    // days: "記録オフ  record off"); empty for none.
    void setRecordLine(const QString& line);
    const QString& recordLine() const { return recordLine_; }

protected:
    void paintEvent(QPaintEvent* e) override;

private:
    void paintHeader(QPainter& p) const;
    void paintCounters(QPainter& p) const;
    void paintOdds(QPainter& p) const;
    void paintStreaks(QPainter& p) const;
    void paintSlump(QPainter& p) const;
    void paintHistory(QPainter& p) const;

    const DataLampModel& model_;
    std::uint64_t paints_ = 0;
    QString recordLine_;
};

}  // namespace kd::view
