#pragma once
// 演出鑑賞 (gallery): every kind of game with its exact chance, how often
// it was seen today, and Play, which shows a real instance of it.
#include <QAbstractButton>
#include <QDialog>
#include <QTableWidget>
#include <functional>

#include "sim/gallery.h"

namespace kd::view {

class GalleryDialog : public QDialog {
    Q_OBJECT

public:
    // `seen` says how often the day has shown a kind; `play` plays an instance.
    GalleryDialog(std::function<std::int64_t(GameKind)> seen, std::function<void(GameKind)> play,
                  QWidget* parent = nullptr);
    // The figures as they stand now (seen today).
    void refresh();
    QTableWidget& table() { return *table_; }
    // The Play button of a kind's row.
    QAbstractButton* playButton(GameKind k) const;
    // Brings a kind's row into view, its Play button in focus.
    void showKind(GameKind k);

private:
    std::function<std::int64_t(GameKind)> seen_;
    std::function<void(GameKind)> play_;
    QTableWidget* table_;
};

// The texts of one row, as the dialog shows them.
struct GalleryRowText {
    QString kind, perNormalGame, perReach, longRun, instance;
};
GalleryRowText galleryRowText(GameKind k);

}  // namespace kd::view
