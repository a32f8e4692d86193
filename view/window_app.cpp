#include "view/window_app.h"

#include <QApplication>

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
    QApplication app(argc, argv);
    view::watchSignals(app);
    app.setApplicationName(QStringLiteral("kd"));
    // The installed .desktop file's id: Wayland docks and task bars take the
    // window's icon and name from it (the app id).
    app.setDesktopFileName(QStringLiteral("example.kdpachinko.kd"));
    app.setWindowIcon(view::appIcon());

    Session session(options.seed ? *options.seed : freshSeed());
    const std::unique_ptr<SystemCues> cues = makeSystemCues();
    session.setPerformer(cues.get());
    Machine& machine = session.machine();

    XdgDesktop desktop;
    Shell shell(desktop);
    view::MainWindow window(machine, shell);
    // Sound keeps real time: its voices run on the window's clock.
    session.setSoundClock(&window.driver().clock());
    view::Controls controls(window, machine, cues.get());
    controls.setSpeed(options.speed);
    controls.setMuted(options.mute);
    view::JumpControls jumps(session, window, controls, cues.get());
    const auto stats = view::WakeStats::fromEnvironment(window.driver(), machine);
    std::optional<JumpResult> jumped;
    if (options.fromGame) jumped = jumps.jumpToGame(*options.fromGame);
    if (options.fromEvent)
        if (const auto kind = parseGameKind(*options.fromEvent))
            jumped = jumps.jumpToNext(*kind, int(std::min<std::int64_t>(options.nth, 1 << 30)));
    // Said on the terminal too: the window stays where it stood.
    if (jumped && !jumped->arrived() && !jumped->message.empty()) std::cerr << "kd: " << jumped->message << '\n';
    window.centre();
    window.show();
    return app.exec();
}
}  // namespace kd
