#include "ui/view/window_app.h"

#include <QApplication>
#include <QWidget>

namespace kd {
int runWindow(int argc, char** argv, const Options&) {
    QApplication app(argc, argv);
    QWidget w;
    w.setWindowTitle("kd");
    w.setFixedSize(703, 666);
    w.show();
    return app.exec();
}
}  // namespace kd
