/*
 * Builds the model, machine, window and controls as locals, each from those before it, then hands
 * over to Qt's event loop; leaving the function destroys them in reverse.
 */
#include "ui/view/window_app.h"

#include <QApplication>

#include "host/sound/system_cues.h"
#include "machine/machine.h"
#include "machine/random.h"
#include "ui/view/lifecycle.h"
#include "ui/view/main_window.h"
#include "ui/view/run_stats.h"
#include "ui/view/controls.h"

namespace kd {
int runWindow(int argc, char** argv, const Options& options) {
    if (!view::prepareLifecycle()) return 1;
    QApplication app(argc, argv);
    view::watchSignals(app);
    app.setApplicationName(QStringLiteral("kd"));
    app.setWindowIcon(view::appIcon());

    Window model;
    // A given seed is used even when it is 0; a fresh one is drawn only when none was given.
    SeededRandom random(options.seed ? *options.seed : SeededRandom::freshSeed());
    const std::unique_ptr<SystemCues> cues = makeSystemCues();
    Machine machine(model, random, *cues);

    view::MainWindow window(machine);
    // Must be declared after the window: its destructor deletes panels parented to the window,
    // which would otherwise already be gone.
    view::Controls controls(window, machine, cues.get());
    // A factor not in kSpeeds is ignored, leaving the speed as it was.
    controls.setSpeed(options.speed);
    controls.setMuted(options.mute);
    const auto stats = view::RunStats::fromEnvironment(window.driver(), machine);
    window.centre();
    window.show();
    return app.exec();
}
}  // namespace kd
