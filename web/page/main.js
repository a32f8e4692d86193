// The web edition: the machine (WebAssembly, the desktop's own core, with its
// real-time clock and its sound decisions) woken by one timer armed for the
// next due tick, painted on one canvas (through an OffscreenCanvas where the
// browser has one), with the desktop's keys, touch, the data lamp, a live
// region for screen readers and the cues performed on Web Audio.
//
// Query: ?seed=S plays the timeline of `kd --simulate --seed S` (S read by the
// core's one seed parser, as the command line reads it); ?manual leaves the clock to a test
// (window.kd.frame(wallMs)).
import { Painter, pixelRect, cssFont, families, WIDTH, HEIGHT } from "./paint.js?v=@KD_VERSION@";
import { Sound } from "./sound.js?v=@KD_VERSION@";
import { Lamp } from "./lamp.js?v=@KD_VERSION@";
import { DayRecord } from "./days.js?v=@KD_VERSION@";
import { newsText, english } from "./words.js?v=@KD_VERSION@";
import { pictures as loadPictures } from "./pictures.js?v=@KD_VERSION@";
import { ScreenAwake, fullscreenButton, shareSeed } from "./habits.js?v=@KD_VERSION@";
import { setupJumps } from "./jump.js?v=@KD_VERSION@";

const VERSION = "@KD_VERSION@";
const CUE_FILES = ["sto.mp3", "ri.mp3", "kal.mp3", "kal2.mp3", "sai.mp3"];
const HOMEPAGE = "../homepage/index.html";
const README = "readme.html";
const FONT_WAIT_MS = 3000;     // then the system's faces stand in
const END_CONFIRM_MS = 4000;   // a touch End asks again for this long
// Paints at least this far apart: never two in one frame of a 60 Hz
// display.
const PAINT_GAP_MS = 1000 / 60 + 1;
const NEWS_MOMENT_MS = 40;
const BEHIND_FIRST_MS = 100;   // the other pictures and the sounds wait this after the first frame     // news this close together is said as one
const GENTLE_KEY = "kd-gentle";

const params = new URLSearchParams(location.search);
const manual = params.has("manual");
const $ = (id) => document.getElementById(id);

// 64 random bits as a decimal string: a JavaScript number holds only 53.
function freshSeed() {
  const a = new Uint32Array(2);
  crypto.getRandomValues(a);
  return ((BigInt(a[0]) << 32n) | BigInt(a[1])).toString();
}

// The faces, or the system's after a while: blocked fonts never stop the game.
function loadFonts() {
  const all = Promise.all(families().map((f) => document.fonts.load(`16px ${f}`, "あ").catch(() => [])));
  return Promise.race([all, new Promise((r) => setTimeout(r, FONT_WAIT_MS))]);
}

function fail(ja, en) { window.kdFail(ja, en); }

// The document parsed and its stylesheet in (loaded or failed): the module
// starts ahead of both, and the faces it waits for are declared there.
function documentReady() {
  const parsed = document.readyState === "loading"
    ? new Promise((r) => document.addEventListener("DOMContentLoaded", r, { once: true })) : Promise.resolve();
  return parsed.then(() => {
    const link = document.querySelector('link[rel="stylesheet"]');
    if (!link || link.dataset.done) return undefined;
    return new Promise((r) => {
      link.addEventListener("load", r, { once: true });
      link.addEventListener("error", r, { once: true });
    });
  });
}

async function main() {
  // The pictures and the faces load while the core compiles; the sounds
  // wait for the first frame.
  const images = loadPictures();
  const sound = new Sound(CUE_FILES, `sounds.pack?v=${VERSION}`);
  const ready = documentReady();
  const fonts = ready.then(loadFonts);
  let Kd;
  try {
    const createKd = (await import(`./kd_web.js?v=${VERSION}`)).default;
    // The module compiled by the page's first script, if it could start it.
    const compiled = window.kdCore ? await window.kdCore : null;
    Kd = await createKd({
      locateFile: (f) => `${f}?v=${VERSION}`,
      ...(compiled && {
        instantiateWasm(imports, done) {
          WebAssembly.instantiate(compiled, imports).then((instance) => done(instance, compiled))
            .catch((e) => fail("kd の中核 (WebAssembly) を読み込めませんでした",
              `the core (WebAssembly) could not load: ${e.message ?? e}`));
          return {};
        },
      }),
    });
  } catch (e) {
    fail("kd の中核 (WebAssembly) を読み込めませんでした", `the core (WebAssembly) could not load: ${e.message ?? e}`);
    return;
  }
  sound.fadeMs = Kd.fadeMs;
  await ready;
  const stage = $("stage");
  const canvas = $("screen");
  const controls = $("controls");

  // ---- the seed, read as `kd --seed S` reads it ----
  const asked = params.has("seed") ? params.get("seed") : freshSeed();
  const seed = Kd.readSeed(asked);
  if (!seed) {
    fail(`「${asked}」はシードではありません。シードは 0 から 18446744073709551615 までの整数です`,
      `'${asked}' is not a seed: a seed is a whole number from 0 to 18446744073709551615`);
    return;
  }
  $("seedtext").textContent = `シード (seed) ${seed}`;
  const replay = new URL(location.href);
  replay.search = `?seed=${seed}`;
  $("replay").href = replay.pathname + replay.search;
  $("again").href = replay.pathname + replay.search;
  // A seed drawn here goes into the address too, so that a reload, a
  // bookmark or a copied address plays this same machine.
  if (!params.has("seed")) {
    const here = new URL(location.href);
    here.searchParams.set("seed", seed);
    history.replaceState(history.state, "", here.pathname + here.search + here.hash);
  }

  const game = new Kd.Game(seed);
  // The core decides the sound by the lengths the page has decoded.
  for (const [f, ms] of sound.lengths) game.setSoundLength(f, ms);
  sound.onLength = (f, ms) => game.setSoundLength(f, ms);
  const pictureList = JSON.parse(game.pictures());
  let model = JSON.parse(game.widgets());
  let version = game.version();
  // Pictures by index, filled in as they come: the first frame waits
  // only for what is on show; the rest come in behind it.
  const pictures = pictureList.map(() => null);
  const fill = (files) => Promise.all(pictureList.map(async (p, i) => {
    if (p.file && files.has(p.file)) pictures[i] = await images.image(p.file);
  }));
  const onShow = new Set([model.background, ...model.stack.filter((w) => w.visible && w.kind === "picture")
    .map((w) => w.picture)].filter((i) => i >= 0).map((i) => pictureList[i].file));
  // The pictures on show decode while the painter, the buttons and the
  // read-me link are made; what is measured in the faces waits for them.
  const shown = Promise.all([fonts, fill(onShow)]);

  // Where the browser has one, the screen is painted through an
  // OffscreenCanvas kept here on the main thread: what is painted into it
  // goes to the display as it is, with no frame of the whole document (its
  // style, layout, paint and commit) for every step of the reels. Measured
  // at x1 in headless Chromium, that was nearly half of the renderer's work.
  const offscreen = typeof canvas.transferControlToOffscreen === "function" &&
    typeof OffscreenCanvasRenderingContext2D === "function";
  const painter = new Painter(offscreen ? canvas.transferControlToOffscreen() : canvas, pictures);
  painter.skip.add("oyomi");  // a real link stands there

  // ---- buttons and the read-me link, placed by the same twips ----
  const buttons = {};
  for (const b of model.buttons) {
    const el = document.createElement("button");
    el.type = "button";
    el.id = b.name;
    el.textContent = b.caption;
    const r = pixelRect(b.r);
    Object.assign(el.style, { left: r.x + "px", top: r.y + "px", width: r.w + "px", height: r.h + "px",
      font: cssFont(b.font).replace(/^900/, "700") });
    el.disabled = !b.enabled;
    controls.append(el);
    buttons[b.name] = el;
  }
  if (buttons.Command1) buttons.Command1.setAttribute("aria-label", "ホームページ (homepage)");
  // The same three, full size, for fingers (shown on touch screens).
  const touch = {};
  for (const b of model.buttons) {
    const el = document.createElement("button");
    el.type = "button";
    el.id = "touch-" + b.name;
    // End's question shares the cell of its caption: asking moves nothing.
    const caption = document.createElement("span");
    caption.className = "caption";
    caption.textContent = b.caption;
    el.append(caption);
    if (b.name === "End") {
      const ask = document.createElement("span");
      ask.className = "ask";
      ask.lang = "ja";
      ask.innerHTML = "本当に終了?<br><span lang=\"en\">(End?)</span>";
      el.append(ask);
    }
    el.disabled = !b.enabled;
    $("touchbar").append(el);
    touch[b.name] = el;
  }
  const oyomiIndex = model.stack.findIndex((w) => w.name === "oyomi");
  const oyomi = model.stack[oyomiIndex];
  const link = document.createElement("a");
  link.id = "oyomi";
  link.href = README;
  link.target = "_blank";
  link.rel = "noopener";
  link.textContent = oyomi.text;
  link.hidden = true;
  controls.append(link);

  await shown;
  painter.fitAutoSize(model);
  // A caption wider than its button is made smaller to fit inside its frame
  // (the desktop narrows it; the bundled faces have no condensed cut).
  for (const el of Object.values(buttons)) {
    const room = el.clientWidth - 6;
    if (el.scrollWidth > room) {
      const px = parseFloat(getComputedStyle(el).fontSize);
      el.style.fontSize = Math.max(px / 2, Math.floor(px * room / el.scrollWidth * 10) / 10) + "px";
    }
  }
  {
    const r = painter.labelRect(oyomi);
    Object.assign(link.style, { left: r.x + "px", top: r.y + "px", height: r.h + "px",
      font: cssFont(oyomi.font), lineHeight: r.h + "px", color: "#" + oyomi.color.toString(16).padStart(6, "0") });
    link.hidden = !oyomi.visible;
  }

  // ---- layout: the whole stage fits the viewport ----
  const lamp = new Lamp($("lamp"));
  const days = new DayRecord($("days"), JSON.parse(Kd.kindChances()));
  // The lamp says when the record is off or stopped.
  lamp.note = days.note();
  days.onChange = () => {
    lamp.note = days.note();
    if (lamp.visible) lamp.show(JSON.parse(game.lamp()));
  };
  const coarse = matchMedia("(pointer: coarse)");
  function layout() {
    const small = Math.min(innerWidth, innerHeight) < 560;
    const isTouch = coarse.matches || small;
    const portrait = isTouch && innerHeight > innerWidth;
    document.body.classList.toggle("touch", isTouch);
    document.body.classList.toggle("portrait", portrait);
    // On touch the bar's buttons stand in for the stage's, which are too
    // small to tap: those only show the machine as it looks.
    controls.inert = isTouch;
    const room = $("room");
    let s;
    if (portrait) {
      s = room.clientWidth / WIDTH;
    } else {
      const side = isTouch ? (lamp.visible ? 272 : 132) : lamp.visible ? 312 : 0;
      $("touchbar").style.flexDirection = isTouch ? "column" : "";
      s = Math.min((room.clientWidth - side) / WIDTH, room.clientHeight / HEIGHT);
    }
    if (portrait) $("touchbar").style.flexDirection = "";
    s = s > 0 ? s : 1;
    stage.style.transform = `scale(${s})`;
    stage.style.setProperty("--unscale", String(1 / s));
    stage.style.marginRight = `${WIDTH * (s - 1)}px`;
    stage.style.marginBottom = `${HEIGHT * (s - 1)}px`;
    painter.resize(s, window.devicePixelRatio || 1);
    painter.paint(model, null);
  }

  // ---- what a screen reader hears and reads ----
  const newsEl = $("news");
  newsEl.lang = english() ? "en" : "ja";
  let newsTurn = 0;
  function say(text) {
    // A repeated text is said again: the region changes every time.
    newsEl.textContent = text + (++newsTurn % 2 ? "" : "\u00a0");
  }
  // What comes within one moment (NEWS_MOMENT_MS of the machine's time, e.g.
  // a reach and its notice 2 ms apart) is said as one text: a second change
  // of the region so soon would cut the first short.
  let pending = null, pendingTimer = 0;
  function flushNews() {
    clearTimeout(pendingTimer);
    if (!pending) return;
    const keys = pending.keys;
    pending = null;
    say(keys.map(newsText).join(english() ? ". " : "。"));
  }
  function announce(keys) {
    const now = game.now();
    if (pending && now - pending.at >= NEWS_MOMENT_MS) flushNews();
    if (keys.length) {
      if (!pending) {
        pending = { at: now, keys: [] };
        // Nothing more may run soon (paused, idle): said on the wall clock then.
        pendingTimer = setTimeout(flushNews, Math.ceil(NEWS_MOMENT_MS / speed) + 20);
      }
      pending.keys.push(...keys);
    }
  }
  const sayNotice = (ja, en) => say(english() ? en : ja);
  const boardList = $("board-list");
  let boardShown = "";
  // Each caption of the board with the number on its right, as the window
  // shows them side by side; the pairs found once, the numbers read when
  // the board changes.
  const boardIndex = (() => {
    const labels = model.stack.filter((w) => w.kind === "label" && w.name.startsWith("Date1(")).map((w) => ({ w, i: w.name }));
    const pairs = [];
    for (const c of labels) {
      if (/^-?\d/.test(c.w.text)) continue;
      const v = labels.filter(({ w }) => /^-?\d/.test(w.text) && w.r[1] === c.w.r[1] && w.r[0] > c.w.r[0])
        .sort((a, b) => a.w.r[0] - b.w.r[0])[0];
      if (v) pairs.push([c.i, v.i, c.w.r]);
    }
    // In the board's reading order: row by row, left to right.
    return pairs.sort((a, b) => a[2][1] - b[2][1] || a[2][0] - b[2][0]).map(([c, v]) => [c, v]);
  })();
  const boardNames = new Set(boardIndex.flat());
  function boardText() {
    const byName = new Map();
    for (const w of model.stack) if (w.kind === "label") byName.set(w.name, w);
    const pairs = boardIndex.filter(([c]) => byName.get(c).visible).map(([c, v]) => [byName.get(c).text, byName.get(v).text]);
    const key = pairs.join("|");
    if (key === boardShown) return;
    boardShown = key;
    boardList.replaceChildren(...pairs.flatMap(([c, v]) => {
      const dt = document.createElement("dt"), dd = document.createElement("dd");
      dt.textContent = c;
      dd.textContent = v;
      return [dt, dd];
    }));
  }

  // ---- the clock ----
  // The page gives the core its wall time; the core's clock says what runs.
  let wallNow = () => performance.now();
  let started = false, ended = false, hiddenPause = false, userPause = false;
  let speed = 1, muted = false;
  const stats = { frames: 0, wakes: 0, holds: 0, paints: 0, busyMs: 0 };
  // The screen stays on while the machine plays (not paused, hidden or ended).
  const awake = new ScreenAwake();

  function virtualNow() { return game.virtualAt(wallNow()); }

  function syncButtons() {
    for (const b of model.buttons) {
      const on = (b.name === "Start" ? game.startEnabled() : b.enabled) && !ended;
      // Written only when it changes: this runs on every step.
      if (buttons[b.name].disabled === on) buttons[b.name].disabled = touch[b.name].disabled = !on;
    }
  }

  let jumps = null;  // jumps, stops and the gallery (jump.js)
  function afterRun() {
    if (jumps) jumps.afterRun();
    // Mostly nothing: "[]" is not parsed.
    const cues = game.takeCues();
    if (cues !== "[]") sound.perform(JSON.parse(cues));
    const news = game.takeNews();
    announce(news !== "[]" ? JSON.parse(news) : []);
    syncButtons();
    const v = game.version();
    if (v !== version) {
      version = v;
      // Only what changed comes over: the widgets in the changed areas.
      const c = JSON.parse(game.takeChanges());
      model.background = c.background;
      model.buttons = c.buttons;
      for (const [i, w] of c.stack) model.stack[i] = w;
      link.hidden = !model.stack[oyomiIndex].visible;
      queuePaint(c.dirty);
      if (c.stack.some(([, w]) => boardNames.has(w.name))) boardText();
    }
    if (lamp.visible && game.takeLampChanged()) lamp.show(JSON.parse(game.lamp()));
    const dayGames = game.takeDayGames();
    if (dayGames !== "[]") days.take(dayGames);
  }

  // Painted offscreen, the timer may run the core more often than the
  // display shows frames (at x8 about 150 times a second): a change that
  // comes sooner than a display frame after the last paint is gathered with
  // those after it and painted once that frame is over. Timed, not woken by
  // animation frames, which would bring a frame of the document each time.
  let queued = null, queuedAll = false, paintTimer = 0, lastPaint = -Infinity;
  function paintQueued() {
    paintTimer = 0;
    lastPaint = performance.now();
    const dirty = queuedAll ? null : queued;
    queued = null;
    queuedAll = false;
    if (painter.paint(model, dirty)) ++stats.paints;
  }
  function queuePaint(dirty) {
    const now = performance.now();
    if (!offscreen || manual || (!paintTimer && now - lastPaint >= PAINT_GAP_MS)) {
      lastPaint = now;
      if (painter.paint(model, dirty)) ++stats.paints;
      return;
    }
    if (dirty) (queued ??= []).push(...dirty);
    else queuedAll = true;
    paintTimer ||= setTimeout(paintQueued, Math.max(0, Math.ceil(lastPaint + PAINT_GAP_MS - now)));
  }

  // One frame: the core runs every tick its clock says is due, each at its
  // exact virtual time, then the page paints what changed.
  function frame() {
    const t0 = performance.now();
    ++stats.frames;
    if (started && !ended && game.wakeAt(wallNow())) {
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
    if (manual || !started || ended || framePending) return;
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

  // ---- controls ----
  const barButtons = ["lamp-toggle", "pause", "slower", "faster", "mute", "gentle"].map($);
  function applySound() { sound.setMuted(muted || !game.audible()); $("mute").setAttribute("aria-pressed", String(muted)); }
  // The steps are the core's: one at a time, none past either end.
  function setSpeed(f) {
    if (f === speed || ended) return;
    speed = f;
    game.setSpeed(f, wallNow());
    $("speed").textContent = "×" + f;
    $("slower").disabled = Kd.slowerThan(f) === f;
    $("faster").disabled = Kd.fasterThan(f) === f;
    applySound();
    arm();
  }
  function applyPause() {
    const on = userPause || hiddenPause;
    awake.want(started && !ended && !on);
    game.setPaused(on, wallNow());
    sound.setPaused(on);
    $("pause").setAttribute("aria-pressed", String(userPause));
    $("pause").textContent = userPause ? "再開" : "一時停止";
    $("pause").setAttribute("aria-label", userPause ? "再開 (resume)" : "一時停止 (pause)");
    arm();
  }
  function togglePause() {
    if (!started || ended) return;  // nothing runs before Start or after End
    userPause = !userPause;
    applyPause();
    if (!userPause && jumps) jumps.resumed();
  }
  function toggleLamp() {
    if (ended) return;
    lamp.toggle();
    $("lamp-toggle").setAttribute("aria-pressed", String(lamp.visible));
    if (lamp.visible) lamp.show(JSON.parse(game.lamp()));
    layout();
  }
  function toggleMute() { if (!ended) { muted = !muted; applySound(); } }

  // Gentle on the eyes: the core holds the title's all-flash lit. The user's
  // choice is remembered; without one, the system's reduced-motion setting.
  const reduce = matchMedia("(prefers-reduced-motion: reduce)");
  const stored = () => localStorage.getItem(GENTLE_KEY);
  let gentle = false;
  let laidOut = false;  // the first layout paints the first frame
  function setGentle(on) {
    gentle = on;
    game.setGentle(on);
    $("gentle").setAttribute("aria-pressed", String(on));
    model = JSON.parse(game.widgets());
    if (laidOut) painter.paint(model, null);
  }
  setGentle(stored() !== null ? stored() === "1" : reduce.matches);
  reduce.addEventListener("change", () => { if (stored() === null) setGentle(reduce.matches); });
  function toggleGentle() {
    if (ended) return;  // as the other play keys
    localStorage.setItem(GENTLE_KEY, gentle ? "0" : "1");
    setGentle(!gentle);
  }

  function clickStart() {
    if (started || ended) return;
    started = true;
    // Sound may begin only in a gesture: the context is made here, and each
    // cue decodes as it arrives, so the first game is heard.
    sound.unlock();
    // Nothing runs before Start, so the virtual clock starts at the click:
    // the page follows the very timeline of `kd --simulate --seed S`.
    game.anchor(wallNow());
    $("pause").disabled = false;
    awake.want(!userPause && !hiddenPause);
    game.clickStart();
    afterRun();
    arm();
    return sound.ready;
  }
  function clickEnd() {
    if (ended) return;
    // A page cannot close its tab: the machine stops and says it has ended.
    ended = true;
    days.end();
    game.setPaused(true, wallNow());
    sound.setPaused(true);
    syncButtons();
    for (const el of barButtons) el.disabled = true;
    disarmEnd();
    awake.want(false);
    $("ended").hidden = false;
    $("again").focus();
  }
  // On touch, End asks again before it ends: a stray tap near Start must
  // not end the machine.
  let endArmed = 0;
  function disarmEnd() {
    clearTimeout(endArmed);
    endArmed = 0;
    touch.End.classList.remove("confirm");
  }
  function touchEnd() {
    if (endArmed) {
      disarmEnd();
      clickEnd();
      return;
    }
    touch.End.classList.add("confirm");
    endArmed = setTimeout(disarmEnd, END_CONFIRM_MS);
  }
  const openHomepage = () => window.open(HOMEPAGE, "_blank", "noopener");
  buttons.Start.addEventListener("click", clickStart);
  buttons.End.addEventListener("click", clickEnd);
  buttons.Command1.addEventListener("click", openHomepage);
  touch.Start.addEventListener("click", clickStart);
  touch.End.addEventListener("click", touchEnd);
  touch.Command1.addEventListener("click", openHomepage);
  $("lamp-toggle").addEventListener("click", toggleLamp);
  const toggleDays = () => days.toggle().then((on) => $("days-toggle").setAttribute("aria-pressed", String(on)));
  $("days-toggle").addEventListener("click", toggleDays);
  addEventListener("pagehide", () => days.end());
  $("pause").addEventListener("click", togglePause);
  $("faster").addEventListener("click", () => setSpeed(Kd.fasterThan(speed)));
  $("slower").addEventListener("click", () => setSpeed(Kd.slowerThan(speed)));
  $("mute").addEventListener("click", toggleMute);
  $("gentle").addEventListener("click", toggleGentle);
  fullscreenButton($("fullscreen"));
  const replayUrl = new URL($("replay").getAttribute("href"), location.href).href;
  $("share").addEventListener("click", () => shareSeed(replayUrl, seed, sayNotice));
  $("share").disabled = false;

  document.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    // As on the desktop, Space and Enter press the focused button or link.
    const t = e.target;
    if ((e.key === " " || e.key === "Enter") && t instanceof Element && t.closest("button, a, input, select, textarea"))
      return;
    let done = true;
    switch (e.key) {
      case " ": togglePause(); break;
      case "+": case "=": setSpeed(Kd.fasterThan(speed)); break;
      case "-": setSpeed(Kd.slowerThan(speed)); break;
      case "m": case "M": toggleMute(); break;
      case "d": case "D": toggleLamp(); break;
      case "g": case "G": toggleGentle(); break;
      case "p": case "P": toggleDays(); break;
      case "F1": window.open(README, "_blank", "noopener"); break;
      case "r": case "R": jumps.toNext("reach"); break;
      case "j": case "J": jumps.toNext("jackpot"); break;
      default: done = false;
    }
    if (done) e.preventDefault();
  });
  // A hidden tab pauses the machine and its sound; back, it goes on from there.
  document.addEventListener("visibilitychange", () => { hiddenPause = document.hidden; applyPause(); });
  window.addEventListener("resize", layout);
  coarse.addEventListener("change", layout);

  jumps = setupJumps({
    game, seed, wallNow: () => wallNow(), started: () => started, ended: () => ended, start: clickStart, afterRun, arm,
    setPause(on) { if (started && !ended && userPause !== on) togglePause(); },
  });
  for (const el of barButtons) el.disabled = false;
  $("pause").disabled = true;  // until Start: nothing runs to pause
  $("slower").disabled = true;
  layout();
  laidOut = true;
  boardText();
  document.body.classList.add("ready");
  $("loading").hidden = true;
  const firstPaint = performance.now();

  // Behind the first frame: the other pictures (one repaint once all are
  // in) and the sounds. The pictures are asked for a few at a time, each
  // batch in a task of its own after the page is ready: making one takes the
  // page's thread a millisecond or so, and a click on Start should not wait
  // for all of them.
  const nextTask = () => new Promise((r) => setTimeout(r, 0));
  // A moment after the first frame has gone to the screen (two animation
  // frames on, and the browser's presenting it, which lags them; in a hidden
  // tab, which has no animation frames, a moment): nothing else is on the
  // line while it is shown.
  const shownFirst = Promise.race([
    new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(() => setTimeout(r, BEHIND_FIRST_MS)))),
    new Promise((r) => setTimeout(r, 250 + BEHIND_FIRST_MS)),
  ]);
  const rest = (async () => {
    await shownFirst;
    const files = [...new Set(pictureList.map((p) => p.file))];
    const batches = [];
    for (let i = 0; i < files.length; i += 4) {
      await nextTask();
      batches.push(fill(new Set(files.slice(i, i + 4))));
    }
    await Promise.all(batches);
    painter.paint(model, null);
  })();
  const sounds = shownFirst.then(() => sound.prefetch());
  // Installable and offline: the service worker caches this version, once
  // the page has what it needs (its copying competes with the first load).
  if ("serviceWorker" in navigator && !manual) Promise.all([rest, sounds]).then(registerWorker);

  // For tests and the benchmark.
  window.kd = {
    Kd, game, seed, stats, sound, days, firstPaint, painter, pixelRect, version: VERSION, awake,
    allPictures: rest,  // every picture in (and painted)
    model: () => model,
    virtualNow,
    jumps,
    start: clickStart,
    frame(wallMs) { wallNow = () => wallMs; frame(); },
    // Frames at the given wall times, all in one call.
    driveFrames(times) { for (const t of times) { wallNow = () => t; frame(); } },
    settle: () => afterRun(),  // drains cues and repaints after a run made from outside
    useWallClock() { wallNow = () => performance.now(); game.anchor(wallNow()); },
    repaint() { painter.paint(model, null); },
    // The clock run exactly to virtual ms, then a full repaint (the pixel
    // tests); the wall clock goes on from there.
    runTo(ms) {
      game.runUntil(ms);
      afterRun();
      painter.paint(model, null);
      game.anchor(wallNow());
    },
  };
  jumps.openFromQuery();
  document.documentElement.dataset.ready = "1";
}

// The offer of a new version: taken on request, or put away until the next
// visit.
function offerUpdate(worker) {
  if (document.getElementById("update")) return;
  const en = english();
  const box = document.createElement("div");
  box.id = "update";
  box.lang = en ? "en" : "ja";
  box.setAttribute("role", "status");
  const text = document.createElement("span");
  text.textContent = en ? "An update of kd is ready." : "kd の更新があります。";
  const take = document.createElement("button");
  take.type = "button";
  take.id = "update-take";
  take.textContent = en ? "Reload" : "再読み込み";
  take.addEventListener("click", () => worker.postMessage("update"));
  const later = document.createElement("button");
  later.type = "button";
  later.id = "update-later";
  later.textContent = "×";
  later.setAttribute("aria-label", en ? "Not now" : "あとで");
  later.addEventListener("click", () => box.remove());
  box.append(text, take, later);
  document.body.append(box);
  navigator.serviceWorker.addEventListener("controllerchange", () => location.reload());
}

async function registerWorker() {
  try {
    // The worker stands at the site's root, to keep the root and the
    // homepage offline too; one registered here by an older version steps
    // aside for it.
    for (const r of await navigator.serviceWorker.getRegistrations())
      if (new URL(r.scope).pathname === location.pathname.replace(/[^/]*$/, "")) await r.unregister();
    const reg = await navigator.serviceWorker.register("../sw.js", { scope: "../", updateViaCache: "none" });
    if (reg.waiting && navigator.serviceWorker.controller) offerUpdate(reg.waiting);
    reg.addEventListener("updatefound", () => {
      const w = reg.installing;
      w?.addEventListener("statechange", () => {
        if (w.state === "installed" && navigator.serviceWorker.controller) offerUpdate(w);
      });
    });
  } catch (e) {
    console.info("kd: no offline copy:", e.message);
  }
}

main().catch((e) => {
  console.error(e);
  fail("kd を始められませんでした: " + e.message, "kd could not start: " + e.message);
});
