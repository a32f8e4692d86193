#pragma once
// The main window "kd": a fixed-size client area holding the canvas, the three
// push buttons in front of it, the icon and the custom pointer. It runs the
// session in real time through the driver.
#include <QPushButton>
#include <QWidget>
#include <memory>
#include <utility>
#include <vector>

#include "host/shell/commands.h"
#include "sim/session.h"
#include "view/canvas.h"
#include "view/driver.h"
#include "view/pictures.h"

namespace kd::view {

class MainWindow : public QWidget {
    Q_OBJECT

public:
    // Fits the auto-size labels of the session's window model to their fonts.
    // Tests give the driver a wall clock they move by hand.
    MainWindow(Session& session, Shell& shell, QWidget* parent = nullptr, Driver::Clock clock = {});
    ~MainWindow() override;

    Canvas& canvas() { return *canvas_; }
    PictureCache& pictures() { return *pictures_; }
    Driver& driver() { return *driver_; }
    QPushButton& startButton() { return *start_; }
    QPushButton& endButton() { return *end_; }
    QPushButton& command1Button() { return *command1_; }
    Shell& shell() { return shell_; }
    Session& session() { return session_; }

    // Centres the window, frame included, on its screen's available area,
    // keeping its top left on screen; again once the frame is known.
    void centre();

    // The whole client area drawn at `scale` times its size (1: as built),
    // every widget in proportion; the machine and its model are untouched.
    void setScale(qreal scale);
    qreal scale() const { return canvas_->scale(); }
    // The largest scale, in twentieths, at which the window, frame included,
    // fits its screen's available area; 1 when it fits as it is.
    qreal fittingScale() const;

signals:
    // The window manager has put its frame on the window (once).
    void framed();

protected:
    void closeEvent(QCloseEvent* e) override;
    void moveEvent(QMoveEvent* e) override;

private:
    QPushButton* makeButton(const Button& b);

    Session& session_;
    Shell& shell_;
    std::unique_ptr<PictureCache> pictures_;
    Canvas* canvas_;
    Driver* driver_;
    QPushButton* start_;
    QPushButton* end_;
    QPushButton* command1_;
    std::vector<std::pair<QPushButton*, QRect>> buttonRects_;  // each button's place at full size
    QSize centredFor_;  // the outer size the last centring used; empty once framed
};

// The application icon, from its largest image down, and the pointer made of
// its 32-pixel image (the default pointer when the icon is missing).
QIcon appIcon();
QCursor iconCursor();

}  // namespace kd::view
