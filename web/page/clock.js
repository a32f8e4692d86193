// The page's side of the machine's clock: the page gives the core its wall
// time, the core's clock says what runs.
//   createClock({ game, running, manual, offscreen, stats, afterRun }):
//     { wallNow(), setWall(now), virtualNow(), frame(), arm() }
//   running() says whether the machine plays (started and not ended);
//   setWall(now) puts another wall clock in (a test's); arm() is called
//   whenever what is due may have changed.
export function createClock({ game, running, manual, offscreen, stats, afterRun }) {
  let wall = () => performance.now();
  const wallNow = () => wall();

  // One frame: the core runs every tick its clock says is due, each at its
  // exact virtual time, then the page paints what changed.
  function frame() {
    const t0 = performance.now();
    ++stats.frames;
    if (running() && game.wakeAt(wallNow())) {
      ++stats.wakes;
      stats.holds = game.holds();
      afterRun();
    }
    stats.busyMs += performance.now() - t0;
  }
  // Frames come only while something is due: a timer, armed for the next due
  // tick as the desktop driver arms its one timer, runs it once the tick is
  // due. Painted offscreen, the timer runs the frame itself; painted on the
  // page's canvas, it asks for the animation frame that runs it (asked any
  // earlier, the frame can come before the tick and find nothing to do).
  // Nothing enabled, paused or ended: no timer, no frames.
  let timer = 0, framePending = false;
  function loop() {
    framePending = false;
    frame();
    arm();
  }
  function arm() {
    clearTimeout(timer);
    timer = 0;
    if (manual || !running() || framePending) return;
    const wallAhead = game.wallUntilNext(wallNow());
    if (wallAhead < 0) return;
    const request = offscreen ? () => { timer = 0; loop(); }
      : () => { timer = 0; framePending = true; requestAnimationFrame(loop); };
    // Whole milliseconds, rounded up: a timer's delay is cut to whole ones.
    // A frame run by the timer itself always waits for the timer, so that a
    // run of frames due at once still hands each one to the display.
    if (wallAhead <= 0 && !offscreen) request();
    else timer = setTimeout(request, Math.max(0, Math.ceil(wallAhead)));
  }
  return {
    wallNow, frame, arm,
    setWall(now) { wall = now; },
    virtualNow: () => game.virtualAt(wallNow()),
  };
}
