#include "view/window_app.h"

#include <QApplication>
#include <QByteArray>
#include <algorithm>

#include "days/keeper.h"
#include "host/shell/commands.h"
#include "host/shell/desktop.h"
#include "host/sound/system_cues.h"
#include "sim/seed.h"
#include "sim/session.h"
#include "view/lifecycle.h"
#include "view/main_window.h"
#include "view/wake_stats.h"
#include "view/controls.h"
#include "view/jump_menu.h"

#include <iostream>

namespace kd {
int runWindow(int argc, char** argv, const WindowSettings& options) {
    if (!view::prepareLifecycle()) return 1;
    // Qt draws no window below ratio 1: with QT_SCALE_FACTOR under 1 the
    // window came out smaller but painted unscaled, its top left only. Such
    // a factor is the window's own scale instead (the data lamp and menus
    // keep their size); the variable is kept for the programs kd starts.
    const QByteArray factorSet = qgetenv("QT_SCALE_FACTOR");
    bool factorOk = false;
    const double factor = factorSet.toDouble(&factorOk);
    const qreal ownScale = factorOk && factor > 0 && factor < 1 ? std::max(0.25, factor) : 1;
    if (ownScale != 1) qunsetenv("QT_SCALE_FACTOR");
    view::guardStartUp(true);
    QApplication app(argc, argv);
    view::guardStartUp(false);
    if (ownScale != 1) qputenv("QT_SCALE_FACTOR", factorSet);
    view::watchSignals(app);
    app.setApplicationName(QStringLiteral("kd"));
    // The installed .desktop file's id: Wayland docks and task bars take the
    // window's icon and name from it (the app id).
    app.setDesktopFileName(QStringLiteral("example.kdpachinko.kd"));
    app.setWindowIcon(view::appIcon());

    Session session(options.seed ? *options.seed : freshSeed());
    // The record of days listens beside the machine; it is written from the
    // end of the first game on, and never read by the machine.
    DayKeeper days(session.machine(), session.seed(), DayStore::defaultPath(), view::Controls::recordDaysSetting());
    const std::unique_ptr<SystemCues> cues = makeSystemCues();
    session.setPerformer(cues.get());

    XdgDesktop desktop;
    Shell shell(desktop);
    view::MainWindow window(session, shell);
    // Sound keeps real time: its voices run on the window's clock.
    session.setSoundClock(&window.driver().clock());
    view::Controls controls(window, session, cues.get());
    controls.setSpeed(options.speed);
    controls.setMuted(options.mute);
    controls.attachDays(days);
    controls.setOwnScale(ownScale);
    view::JumpControls jumps(session, window, controls, cues.get());
    // The cues tell of their device on their own thread; the window takes it
    // up on its own: the mark, and the cues cut short by the loss.
    cues->watchDevice([&controls, &jumps, &cues] {
        QMetaObject::invokeMethod(
            &controls,
            [&controls, &jumps, &cues] {
                controls.deviceChanged();
                if (cues->device() == SystemCues::Device::Open) jumps.resumeSounds();
            },
            Qt::QueuedConnection);
    });
    controls.deviceChanged();
    const auto stats = view::WakeStats::fromEnvironment(window.driver(), session);
    std::optional<JumpResult> jumped;
    if (options.fromGame) jumped = jumps.jumpToGame(*options.fromGame);
    if (options.fromEvent)
        if (const auto kind = parseGameKind(*options.fromEvent))
            jumped = jumps.jumpToNext(*kind, int(std::min<std::int64_t>(options.nth, 1 << 30)));
    // Said on the terminal too: the window stays where it stood.
    if (jumped && !jumped->arrived() && !jumped->message.empty()) std::cerr << "kd: " << jumped->message << '\n';
    window.centre();
    window.show();
    const int status = app.exec();
    cues->watchDevice({});
    days.end();
    return status;
}
}  // namespace kd
