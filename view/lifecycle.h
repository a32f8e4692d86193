#pragma once
// How the window program ends when nobody clicks End: SIGTERM, SIGINT and
// SIGHUP close it like End (status 0; one ignored at start stays ignored); a
// display that cannot be reached or goes away ends it with one line on
// stderr and status 1, never with an abort or a core dump.
// An X display that refuses the first connection is tried again for up to a
// second (the program starts itself again) before that line.
class QCoreApplication;

namespace kd::view {

// Before the application object: false, after one line on stderr, when there
// is plainly no display to open (no DISPLAY, WAYLAND_DISPLAY or
// QT_QPA_PLATFORM). Otherwise catches SIGTERM, SIGINT and SIGHUP from now on
// (one that comes during start-up is acted on once the event loop runs) and turns
// the toolkit's display failures into the one line and status 1.
bool prepareLifecycle();

// Around the application object's making (where the toolkit connects to the
// display): on, a crash there is taken for the display's loss, said in the
// one line with status 1; off, crashes are crashes again.
void guardStartUp(bool on);

// For the headless plots: leaves out Qt's notice that XDG_RUNTIME_DIR is not
// set (normal without logind; Qt then uses a folder of its own).
void quietRuntimeDirNotice();

// After the application object: a caught signal quits its event loop with 0.
void watchSignals(QCoreApplication& app);

}  // namespace kd::view
