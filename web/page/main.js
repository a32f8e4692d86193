// The web edition: the machine (WebAssembly, the desktop's own core) on a
// clock driven by requestAnimationFrame (armed for the next due tick), painted on one canvas, with the
// desktop's keys, the data lamp and the cues on Web Audio.
//
// Query: ?seed=S plays the timeline of `kd --simulate --seed S`; ?manual
// leaves the clock to a test (window.kd.frame(wallMs)).
import createKd from "./kd_web.js";
import { Painter, pixelRect, cssFont, families, pixelSize, WIDTH, HEIGHT } from "./paint.js";
import { Sound } from "./sound.js";
import { Lamp } from "./lamp.js";

const SPEEDS = [1, 2, 4, 8];
const LOUDEST_SPEED = 2;  // above this the cues are skipped: sped-up sound is noise
const CUE_FILES = ["sto.mp3", "ri.mp3", "kal.mp3", "kal2.mp3", "sai.mp3"];
const HOMEPAGE = "../homepage/index.html";
const README = "readme.html";

const params = new URLSearchParams(location.search);
const manual = params.has("manual");

function freshSeed() {
  const a = new Uint32Array(2);
  crypto.getRandomValues(a);
  return a[0] * 2 ** 21 + (a[1] >>> 11);  // 53 bits: exact as a JS number
}

// Wall clock to virtual ms, as the desktop driver maps them: speed and pause
// keep the virtual time continuous.
class Clock {
  constructor(now) {
    this.now = now;
    this.baseWall = now();
    this.baseVirtual = 0;
    this.speed = 1;
    this.paused = false;
  }
  at(wall) { return this.paused ? this.baseVirtual : this.baseVirtual + (wall - this.baseWall) * this.speed; }
  rebase() {
    const w = this.now();
    this.baseVirtual = this.at(w);
    this.baseWall = w;
  }
  setSpeed(f) { this.rebase(); this.speed = f; }
  setPaused(on) { if (on !== this.paused) { this.rebase(); this.paused = on; } }
}

// Pictures by index, filled in as they arrive: the ones `first` names
// before the first frame, the rest after it (onLate repaints).
function loadPictures(list, first, onLate) {
  const pictures = list.map(() => null);
  const load = (file) => new Promise((resolve) => {
    const img = new Image();
    img.onload = () => {
      list.forEach((p, i) => { if (p.file === file) pictures[i] = img; });
      resolve();
    };
    img.onerror = () => resolve();  // a missing picture shows nothing
    img.src = "pictures/" + file;
  });
  const files = [...new Set(list.map((p) => p.file).filter(Boolean))];
  const now = files.filter((f) => first.has(f));
  const ready = Promise.all(now.map(load));
  const rest = ready.then(() => Promise.all(files.filter((f) => !first.has(f)).map((f) => load(f).then(onLate))));
  return { pictures, ready, rest };
}

async function main() {
  const stage = document.getElementById("stage");
  const canvas = document.getElementById("screen");
  const controls = document.getElementById("controls");
  const seed = params.has("seed") ? Number(params.get("seed")) : freshSeed();

  const sound = new Sound(CUE_FILES);
  const fonts = Promise.all(families().map((f) => document.fonts.load(`16px ${f}`, "あ")));
  const Kd = await createKd();
  const game = new Kd.Game(seed);
  const pictureList = JSON.parse(game.pictures());
  let model = JSON.parse(game.widgets());
  let version = game.version();
  // The first frame needs only what is on show; the rest load behind it.
  const onShow = new Set([model.background, ...model.stack.filter((w) => w.visible && w.kind === "picture")
    .map((w) => w.picture)].filter((i) => i >= 0).map((i) => pictureList[i].file));
  let painter = null;
  const loaded = loadPictures(pictureList, onShow, () => painter?.paint(model, null));
  await Promise.all([fonts, loaded.ready]);
  const soundReady = loaded.rest.then(() => sound.prefetch());

  painter = new Painter(canvas, loaded.pictures);
  painter.skip.add("oyomi");  // a real link stands there
  painter.fitAutoSize(model);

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
  // A caption wider than its button is made smaller to fit inside its frame
  // (the desktop narrows it; the bundled faces have no condensed cut).
  for (const el of Object.values(buttons)) {
    const room = el.clientWidth - 6;
    if (el.scrollWidth > room) {
      const px = parseFloat(getComputedStyle(el).fontSize);
      el.style.fontSize = Math.max(px / 2, Math.floor(px * room / el.scrollWidth * 10) / 10) + "px";
    }
  }
  const oyomi = model.stack.find((w) => w.name === "oyomi");
  const link = document.createElement("a");
  link.id = "oyomi";
  link.href = README;
  link.target = "_blank";
  link.rel = "noopener";
  link.textContent = oyomi.text;
  {
    const r = painter.labelRect(oyomi);
    Object.assign(link.style, { left: r.x + "px", top: r.y + "px", height: r.h + "px",
      font: cssFont(oyomi.font), lineHeight: r.h + "px", color: "#" + oyomi.color.toString(16).padStart(6, "0") });
    link.hidden = !oyomi.visible;
  }
  controls.append(link);

  // ---- scaling: the whole stage fits the viewport ----
  const lamp = new Lamp(document.getElementById("lamp"));
  function layout() {
    const room = document.getElementById("room");
    const lampW = lamp.visible ? 312 : 0;
    const s = Math.min((room.clientWidth - lampW) / WIDTH, room.clientHeight / HEIGHT) || 1;
    stage.style.transform = `scale(${s})`;
    stage.style.marginRight = `${WIDTH * (s - 1)}px`;
    stage.style.marginBottom = `${HEIGHT * (s - 1)}px`;
    painter.resize(s, window.devicePixelRatio || 1);
    painter.paint(model, null);
  }

  // ---- the clock ----
  let wallNow = () => performance.now();
  const clock = new Clock(() => wallNow());
  let started = false, ended = false, hiddenPause = false, userPause = false;
  let speed = 1, muted = false;
  const stats = { frames: 0, wakes: 0, late: 0, maxLateMs: 0, paints: 0, busyMs: 0 };

  function virtualNow() { return Math.max(Math.floor(clock.at(wallNow())), game.now()); }

  function afterRun() {
    const cues = JSON.parse(game.takeCues());
    if (cues.length) sound.apply(cues);
    const v = game.version();
    const dirty = JSON.parse(game.takeDirty());
    if (v !== version) {
      version = v;
      model = JSON.parse(game.widgets());
      link.hidden = !model.stack.find((w) => w.name === "oyomi").visible;
      buttons.Start.disabled = !game.startEnabled();
      if (painter.paint(model, dirty)) ++stats.paints;
    }
    if (lamp.visible && game.takeLampChanged()) lamp.show(JSON.parse(game.lamp()));
  }

  // One frame: runs what is due by the wall clock, with the desktop driver's
  // catch-up rule (in the core), then paints what changed.
  function frame() {
    const t0 = performance.now();
    ++stats.frames;
    if (started && !ended && !clock.paused) {
      const now = virtualNow();
      const due = game.nextDue();
      if (due >= 0 && due <= now) {
        ++stats.wakes;
        const late = now - due;
        if (late > stats.maxLateMs) stats.maxLateMs = late;
        if (late > Kd.catchUpMs) ++stats.late;
        game.wake(now);
        afterRun();
      }
    }
    stats.busyMs += performance.now() - t0;
  }
  // Frames come only while something is due: a timer, armed for the next due
  // tick as the desktop driver arms its one timer, asks for the animation
  // frame that runs it. Nothing enabled, paused or ended: no timer, no frames.
  const FRAME_MS = 16;
  let timer = 0, framePending = false;
  function loop() {
    framePending = false;
    frame();
    arm();
  }
  function arm() {
    clearTimeout(timer);
    timer = 0;
    if (manual || !started || ended || clock.paused || framePending) return;
    const due = game.nextDue();
    if (due < 0) return;
    const wallAhead = (due - clock.at(wallNow())) / clock.speed;
    const request = () => { timer = 0; framePending = true; requestAnimationFrame(loop); };
    if (wallAhead <= FRAME_MS) request();
    else timer = setTimeout(request, wallAhead - FRAME_MS / 2);
  }

  // ---- controls ----
  function soundOn() { return !muted && speed <= LOUDEST_SPEED; }
  function applySound() { sound.setMuted(!soundOn()); document.getElementById("mute").setAttribute("aria-pressed", String(muted)); }
  function setSpeed(f) {
    if (!SPEEDS.includes(f)) return;
    speed = f;
    clock.setSpeed(f);
    document.getElementById("speed").textContent = "×" + f;
    applySound();
    arm();
  }
  function applyPause() {
    const on = userPause || hiddenPause;
    clock.setPaused(on);
    sound.setPaused(on);
    document.getElementById("pause").setAttribute("aria-pressed", String(userPause));
    arm();
  }
  function toggleLamp() {
    lamp.toggle();
    document.getElementById("lamp-toggle").setAttribute("aria-pressed", String(lamp.visible));
    if (lamp.visible) lamp.show(JSON.parse(game.lamp()));
    layout();
  }

  async function clickStart() {
    if (started) return;
    started = true;
    // Nothing runs before Start, so the virtual clock starts at the click:
    // the page follows the very timeline of `kd --simulate --seed S`.
    clock.baseWall = wallNow();
    clock.baseVirtual = game.now();
    const soundUnlocked = soundReady.then(() => sound.unlock());
    game.clickStart();
    afterRun();
    arm();
    await soundUnlocked;
  }
  function clickEnd() {
    // A page cannot close its tab: the machine stops and says it has ended.
    ended = true;
    clock.setPaused(true);
    sound.setPaused(true);
    for (const el of Object.values(buttons)) el.disabled = true;
    document.getElementById("ended").hidden = false;
  }
  buttons.Start.addEventListener("click", clickStart);
  buttons.End.addEventListener("click", clickEnd);
  buttons.Command1.addEventListener("click", () => window.open(HOMEPAGE, "_blank", "noopener"));
  document.getElementById("lamp-toggle").addEventListener("click", toggleLamp);
  document.getElementById("pause").addEventListener("click", () => { userPause = !userPause; applyPause(); });
  document.getElementById("faster").addEventListener("click", () => setSpeed(SPEEDS[Math.min(SPEEDS.indexOf(speed) + 1, 3)]));
  document.getElementById("slower").addEventListener("click", () => setSpeed(SPEEDS[Math.max(SPEEDS.indexOf(speed) - 1, 0)]));
  document.getElementById("mute").addEventListener("click", () => { muted = !muted; applySound(); });

  document.addEventListener("keydown", (e) => {
    if (e.ctrlKey || e.altKey || e.metaKey) return;
    let done = true;
    switch (e.key) {
      case " ": userPause = !userPause; applyPause(); break;
      case "+": case "=": setSpeed(SPEEDS[Math.min(SPEEDS.indexOf(speed) + 1, 3)]); break;
      case "-": setSpeed(SPEEDS[Math.max(SPEEDS.indexOf(speed) - 1, 0)]); break;
      case "m": case "M": muted = !muted; applySound(); break;
      case "d": case "D": toggleLamp(); break;
      case "F1": window.open(README, "_blank", "noopener"); break;
      default: done = false;
    }
    if (done) e.preventDefault();
  });
  // A hidden tab pauses the machine and its sound; back, it goes on from there.
  document.addEventListener("visibilitychange", () => { hiddenPause = document.hidden; applyPause(); });
  window.addEventListener("resize", layout);

  layout();
  const firstPaint = performance.now();

  // For tests and the benchmark.
  window.kd = {
    Kd, game, seed, stats, sound, firstPaint, painter,
    model: () => model,
    virtualNow,
    start: clickStart,
    frame(wallMs) { wallNow = () => wallMs; frame(); },
    // Frames at the given wall times, all in one call.
    driveFrames(times) { for (const t of times) { wallNow = () => t; frame(); } },
    settle: () => afterRun(),  // drains cues and repaints after a run made from outside
    useWallClock() { wallNow = () => performance.now(); clock.rebase(); },
    repaint() { painter.paint(model, null); },
    // The clock run exactly to virtual ms, then a full repaint (the pixel tests).
    runTo(ms) { game.runUntil(ms); afterRun(); painter.paint(model, null); },
  };
  document.documentElement.dataset.ready = "1";

}

main().catch((e) => {
  console.error(e);
  document.body.dataset.failed = String(e);
});
