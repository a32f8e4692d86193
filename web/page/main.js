// The web edition: the machine (WebAssembly, the desktop's own core, with its
// real-time clock and its sound decisions) woken by one timer armed for the
// next due tick, painted on one canvas (through an OffscreenCanvas where the
// browser has one), with the desktop's keys, touch, the data lamp, a live
// region for screen readers and the cues performed on Web Audio.
//
// Query: ?seed=S plays the timeline of `kd --simulate --seed S` (S read by the
// core's one seed parser, as the command line reads it); ?manual leaves the clock to a test
// (window.kd.frame(wallMs)).
//
// This file puts the page together and holds its play state (started,
// ended, paused, speed, muted, gentle); the stage (stage.js), the clock
// (clock.js), the keys and buttons (controls.js), what is said (news.js),
// the loading (loading.js) and the offline copy (worker.js) are their own.
import { pixelRect } from "./paint.js?v=@KD_VERSION@";
import { Sound } from "./sound.js?v=@KD_VERSION@";
import { Lamp } from "./lamp.js?v=@KD_VERSION@";
import { DayRecord } from "./days.js?v=@KD_VERSION@";
import { english } from "./words.js?v=@KD_VERSION@";
import { pictures as loadPictures } from "./pictures.js?v=@KD_VERSION@";
import { ScreenAwake, fullscreenButton, shareSeed } from "./habits.js?v=@KD_VERSION@";
import { setupJumps } from "./jump.js?v=@KD_VERSION@";
import { registerWorker } from "./worker.js?v=@KD_VERSION@";
import { documentReady, loadFonts, loadCore, freshSeed, pictureSlots, behindFirstFrame } from "./loading.js?v=@KD_VERSION@";
import { makePainter, makeControls, fitControls, createLayout, createPaintQueue } from "./stage.js?v=@KD_VERSION@";
import { createNews, createBoard } from "./news.js?v=@KD_VERSION@";
import { createClock } from "./clock.js?v=@KD_VERSION@";
import { bindButtons, bindBar, bindKeys, endConfirm } from "./controls.js?v=@KD_VERSION@";

const VERSION = "@KD_VERSION@";
const CUE_FILES = ["sto.mp3", "ri.mp3", "kal.mp3", "kal2.mp3", "sai.mp3"];
const HOMEPAGE = "../homepage/index.html";
const README = "readme.html";
const END_CONFIRM_MS = 4000;   // a touch End asks again for this long
const GENTLE_KEY = "kd-gentle";

const params = new URLSearchParams(location.search);
const manual = params.has("manual");
const $ = (id) => document.getElementById(id);

function fail(ja, en) { window.kdFail(ja, en); }

async function main() {
  // The pictures and the faces load while the core compiles; the sounds
  // wait for the first frame.
  const images = loadPictures();
  const sound = new Sound(CUE_FILES, `sounds.pack?v=${VERSION}`);
  const ready = documentReady();
  const fonts = ready.then(loadFonts);
  const Kd = await loadCore(VERSION, fail);
  if (!Kd) return;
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
  const { pictures, fill } = pictureSlots(pictureList, images);
  const onShow = new Set([model.background, ...model.stack.filter((w) => w.visible && w.kind === "picture")
    .map((w) => w.picture)].filter((i) => i >= 0).map((i) => pictureList[i].file));
  // The pictures on show decode while the painter, the buttons and the
  // read-me link are made; what is measured in the faces waits for them.
  const shown = Promise.all([fonts, fill(onShow)]);

  const { painter, offscreen } = makePainter(canvas, pictures);
  // ---- buttons and the read-me link, placed by the same twips ----
  const { buttons, touch, link, oyomiIndex, oyomi } = makeControls(model, controls, $("touchbar"), README);
  await shown;
  painter.fitAutoSize(model);
  fitControls(painter, buttons, link, oyomi);

  // ---- layout: the whole stage fits the viewport ----
  const lamp = new Lamp($("lamp"));
  const days = new DayRecord($("days"), JSON.parse(Kd.kindChances()));
  // The lamp says when the record is off or stopped.
  lamp.note = days.note();
  days.onChange = () => {
    lamp.note = days.note();
    if (lamp.visible) lamp.show(JSON.parse(game.lamp()));
  };
  const { layout, coarse } = createLayout({
    stage, room: $("room"), touchbar: $("touchbar"), controls, painter, lamp, model: () => model,
  });

  // ---- play state ----
  let started = false, ended = false, hiddenPause = false, userPause = false;
  let speed = 1, muted = false;
  const stats = { frames: 0, wakes: 0, holds: 0, paints: 0, busyMs: 0 };
  // The screen stays on while the machine plays (not paused, hidden or ended).
  const awake = new ScreenAwake();

  // ---- what a screen reader hears and reads ----
  const news = createNews($("news"), { now: () => game.now(), speed: () => speed });
  const sayNotice = (ja, en) => news.say(english() ? en : ja);
  const board = createBoard($("board-list"), model);

  const clock = createClock({ game, running: () => started && !ended, manual, offscreen, stats, afterRun });
  const { arm } = clock;
  const wallNow = () => clock.wallNow();
  const queuePaint = createPaintQueue({ painter, offscreen, manual, stats, model: () => model });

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
    const said = game.takeNews();
    news.announce(said !== "[]" ? JSON.parse(said) : []);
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
      if (c.stack.some(([, w]) => board.names.has(w.name))) board.show(model);
    }
    if (lamp.visible && game.takeLampChanged()) lamp.show(JSON.parse(game.lamp()));
    const dayGames = game.takeDayGames();
    if (dayGames !== "[]") days.take(dayGames);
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
  const endAsk = endConfirm(touch.End, clickEnd, END_CONFIRM_MS);
  function clickEnd() {
    if (ended) return;
    // A page cannot close its tab: the machine stops and says it has ended.
    ended = true;
    days.end();
    game.setPaused(true, wallNow());
    sound.setPaused(true);
    syncButtons();
    for (const el of barButtons) el.disabled = true;
    endAsk.disarm();
    awake.want(false);
    $("ended").hidden = false;
    $("again").focus();
  }
  const openHomepage = () => window.open(HOMEPAGE, "_blank", "noopener");
  bindButtons(buttons, touch, { start: clickStart, end: clickEnd, touchEnd: endAsk.touchEnd, homepage: openHomepage });
  const toggleDays = () => days.toggle().then((on) => $("days-toggle").setAttribute("aria-pressed", String(on)));
  const faster = () => setSpeed(Kd.fasterThan(speed));
  const slower = () => setSpeed(Kd.slowerThan(speed));
  bindBar({
    "lamp-toggle": toggleLamp, "days-toggle": toggleDays, pause: togglePause, faster, slower,
    mute: toggleMute, gentle: toggleGentle,
  });
  addEventListener("pagehide", () => days.end());
  fullscreenButton($("fullscreen"));
  const replayUrl = new URL($("replay").getAttribute("href"), location.href).href;
  $("share").addEventListener("click", () => shareSeed(replayUrl, seed, sayNotice));
  $("share").disabled = false;

  bindKeys({
    pause: togglePause, faster, slower, mute: toggleMute, lamp: toggleLamp, gentle: toggleGentle, days: toggleDays,
    help: () => window.open(README, "_blank", "noopener"),
    reach: () => jumps.toNext("reach"), jackpot: () => jumps.toNext("jackpot"),
  });
  // A hidden tab pauses the machine and its sound; back, it goes on from there.
  document.addEventListener("visibilitychange", () => { hiddenPause = document.hidden; applyPause(); });
  window.addEventListener("resize", layout);
  coarse.addEventListener("change", layout);

  jumps = setupJumps({
    game, seed, wallNow: () => wallNow(), started: () => started, ended: () => ended, start: clickStart, afterRun, arm,
    setPause(on) { if (started && !ended && userPause !== on) togglePause(); },
  });
  days.onKind = (kind) => jumps.showGallery(kind);  // the collection links to the gallery
  for (const el of barButtons) el.disabled = false;
  $("pause").disabled = true;  // until Start: nothing runs to pause
  $("slower").disabled = true;
  layout();
  laidOut = true;
  board.show(model);
  document.body.classList.add("ready");
  $("loading").hidden = true;
  const firstPaint = performance.now();

  const { rest, sounds } = behindFirstFrame({ list: pictureList, fill, repaint: () => painter.paint(model, null), sound });
  // Installable and offline: the service worker caches this version, once
  // the page has what it needs (its copying competes with the first load).
  if ("serviceWorker" in navigator && !manual) Promise.all([rest, sounds]).then(registerWorker);

  // For tests and the benchmark.
  window.kd = {
    Kd, game, seed, stats, sound, days, firstPaint, painter, pixelRect, version: VERSION, awake,
    allPictures: rest,  // every picture in (and painted)
    model: () => model,
    virtualNow: clock.virtualNow,
    jumps,
    start: clickStart,
    frame(wallMs) { clock.setWall(() => wallMs); clock.frame(); },
    // Frames at the given wall times, all in one call.
    driveFrames(times) { for (const t of times) { clock.setWall(() => t); clock.frame(); } },
    settle: () => afterRun(),  // drains cues and repaints after a run made from outside
    useWallClock() { clock.setWall(() => performance.now()); game.anchor(wallNow()); },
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

main().catch((e) => {
  console.error(e);
  fail("kd を始められませんでした: " + e.message, "kd could not start: " + e.message);
});
