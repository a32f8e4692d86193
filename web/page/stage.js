// The stage: the canvas the machine is painted on, the buttons and the
// read-me link placed over it by the same twips, the bar of buttons for
// fingers, and the whole fitted to the viewport.
//   makePainter(canvas, pictures): { painter, offscreen }
//   makeControls(model, controls, touchbar, readme): { buttons, touch, link,
//     oyomiIndex, oyomi }, the buttons by name
//   fitControls(painter, buttons, link, oyomi): once the faces are in
//   createLayout({ stage, room, touchbar, controls, painter, lamp, model }):
//     { layout, coarse }; layout() fits and repaints, model() is the model now
//   createPaintQueue({ painter, offscreen, manual, stats, model }): paint(dirty)
import { Painter, pixelRect, cssFont, WIDTH, HEIGHT } from "./paint.js?v=@KD_VERSION@";

// Paints at least this far apart: never two in one frame of a 60 Hz
// display.
const PAINT_GAP_MS = 1000 / 60 + 1;

export function makePainter(canvas, pictures) {
  // Where the browser has one, the screen is painted through an
  // OffscreenCanvas kept here on the main thread: what is painted into it
  // goes to the display as it is, with no frame of the whole document (its
  // style, layout, paint and commit) for every step of the reels. Measured
  // at x1 in headless Chromium, that was nearly half of the renderer's work.
  const offscreen = typeof canvas.transferControlToOffscreen === "function" &&
    typeof OffscreenCanvasRenderingContext2D === "function";
  const painter = new Painter(offscreen ? canvas.transferControlToOffscreen() : canvas, pictures);
  painter.skip.add("oyomi");  // a real link stands there
  return { painter, offscreen };
}

export function makeControls(model, controls, touchbar, readme) {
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
    touchbar.append(el);
    touch[b.name] = el;
  }
  const oyomiIndex = model.stack.findIndex((w) => w.name === "oyomi");
  const oyomi = model.stack[oyomiIndex];
  const link = document.createElement("a");
  link.id = "oyomi";
  link.href = readme;
  link.target = "_blank";
  link.rel = "noopener";
  link.textContent = oyomi.text;
  link.hidden = true;
  controls.append(link);
  return { buttons, touch, link, oyomiIndex, oyomi };
}

export function fitControls(painter, buttons, link, oyomi) {
  // A caption wider than its button is made smaller to fit inside its frame
  // (the desktop narrows it; the bundled faces have no condensed cut).
  for (const el of Object.values(buttons)) {
    const room = el.clientWidth - 6;
    if (el.scrollWidth > room) {
      const px = parseFloat(getComputedStyle(el).fontSize);
      el.style.fontSize = Math.max(px / 2, Math.floor(px * room / el.scrollWidth * 10) / 10) + "px";
    }
  }
  const r = painter.labelRect(oyomi);
  Object.assign(link.style, { left: r.x + "px", top: r.y + "px", height: r.h + "px",
    font: cssFont(oyomi.font), lineHeight: r.h + "px", color: "#" + oyomi.color.toString(16).padStart(6, "0") });
  link.hidden = !oyomi.visible;
}

export function createLayout({ stage, room, touchbar, controls, painter, lamp, model }) {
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
    let s;
    if (portrait) {
      s = room.clientWidth / WIDTH;
    } else {
      const side = isTouch ? (lamp.visible ? 272 : 132) : lamp.visible ? 312 : 0;
      touchbar.style.flexDirection = isTouch ? "column" : "";
      s = Math.min((room.clientWidth - side) / WIDTH, room.clientHeight / HEIGHT);
    }
    if (portrait) touchbar.style.flexDirection = "";
    s = s > 0 ? s : 1;
    stage.style.transform = `scale(${s})`;
    stage.style.setProperty("--unscale", String(1 / s));
    stage.style.marginRight = `${WIDTH * (s - 1)}px`;
    stage.style.marginBottom = `${HEIGHT * (s - 1)}px`;
    painter.resize(s, window.devicePixelRatio || 1);
    painter.paint(model(), null);
  }
  return { layout, coarse };
}

// Painted offscreen, the timer may run the core more often than the display
// shows frames (at x8 about 150 times a second): a change that comes sooner
// than a display frame after the last paint is gathered with those after it
// and painted once that frame is over. Timed, not woken by animation frames,
// which would bring a frame of the document each time.
export function createPaintQueue({ painter, offscreen, manual, stats, model }) {
  let queued = null, queuedAll = false, paintTimer = 0, lastPaint = -Infinity;
  function paintQueued() {
    paintTimer = 0;
    lastPaint = performance.now();
    const dirty = queuedAll ? null : queued;
    queued = null;
    queuedAll = false;
    if (painter.paint(model(), dirty)) ++stats.paints;
  }
  return function queuePaint(dirty) {
    const now = performance.now();
    if (!offscreen || manual || (!paintTimer && now - lastPaint >= PAINT_GAP_MS)) {
      lastPaint = now;
      if (painter.paint(model(), dirty)) ++stats.paints;
      return;
    }
    if (dirty) (queued ??= []).push(...dirty);
    else queuedAll = true;
    paintTimer ||= setTimeout(paintQueued, Math.max(0, Math.ceil(lastPaint + PAINT_GAP_MS - now)));
  };
}
