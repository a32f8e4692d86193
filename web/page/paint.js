// Paints the window model on one canvas, back to front, as the desktop canvas
// does: the background picture at its own size, picture boxes stretched to
// their boxes (with a one-pixel black frame when they have a border), labels
// in their faces and colours (opaque ones as filled boxes), the disc.

export const TWIPS = 15;
export const WIDTH = 703;
export const HEIGHT = 666;
const BACKDROP = "#f0f0f0";
const BORDER = "#000000";

// The faces the window names, as on the desktop: the fixed-pitch gothic for
// the "HG" display face, the proportional gothic for its P and S cuts and for
// "ＭＳ Ｐゴシック", the proportional mincho for "ＭＳ Ｐ明朝".
const FAMILIES = {
  "HG創英角ｺﾞｼｯｸUB": '"kd Gothic"',
  "HGP創英角ｺﾞｼｯｸUB": '"kd PGothic"',
  "HGS創英角ｺﾞｼｯｸUB": '"kd PGothic"',
  "ＭＳ Ｐゴシック": '"kd PGothic"',
  "ＭＳ Ｐ明朝": '"kd PMincho"',
};
const DISPLAY_FACES = new Set(["HG創英角ｺﾞｼｯｸUB", "HGP創英角ｺﾞｼｯｸUB", "HGS創英角ｺﾞｼｯｸUB"]);

export function pixelSize(points) { return Math.round(points * 96 / 72); }

export function cssFont(font, px = pixelSize(font.points)) {
  const weight = DISPLAY_FACES.has(font.face) ? 900 : font.bold ? 700 : 400;
  const family = FAMILIES[font.face] ?? '"kd PGothic"';
  return `${font.italic ? "italic " : ""}${weight} ${px}px ${family}, "kd PGothic", sans-serif`;
}

export function families() { return [...new Set(Object.values(FAMILIES))]; }

export function toPixels(twips) { return Math.round(twips / TWIPS); }

// Each edge rounded to the nearest pixel, so boxes that touch in twips touch.
export function pixelRect([l, t, w, h]) {
  const x = toPixels(l), y = toPixels(t);
  return { x, y, w: toPixels(l + w) - x, h: toPixels(t + h) - y };
}

// An area to repaint, rounded outward.
function pixelRectOutward([l, t, w, h]) {
  const x = Math.floor(l / TWIPS), y = Math.floor(t / TWIPS);
  return { x, y, w: Math.ceil((l + w) / TWIPS) - x, h: Math.ceil((t + h) / TWIPS) - y };
}

function overlaps(a, b) { return a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h; }

function rgb(c) { return "#" + c.toString(16).padStart(6, "0"); }

export class Painter {
  // canvas: the screen's canvas, or the OffscreenCanvas it hands its
  // pixels to.
  constructor(canvas, pictures) {
    this.canvas = canvas;
    this.ctx = canvas.getContext("2d", { alpha: false });
    // Text is measured on a canvas of its own, whatever the screen is.
    this.measure = document.createElement("canvas").getContext("2d");
    this.pictures = pictures;   // index -> ImageBitmap or image element (or null)
    this.fitted = new Map();    // auto-size label name -> {w, h} in pixels
    this.metrics = new Map();   // css font -> {ascent, height}
    this.scale = 1;
    this.skip = new Set();      // widgets the page shows as elements instead
    this.boxes = new WeakMap(); // widget -> its box in page pixels
  }

  // Backing store in device pixels, so edges stay crisp at any zoom.
  resize(cssScale, dpr) {
    const k = cssScale * dpr;
    const w = Math.max(1, Math.round(WIDTH * k)), h = Math.max(1, Math.round(HEIGHT * k));
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    if (this.scale !== w / WIDTH) {
      this.copies = new Map();
      this.texts = new Map();
      this.discs = new Map();
      this.images = new WeakMap();
    }
    this.scale = w / WIDTH;
  }

  fontMetrics(font) {
    const css = cssFont(font);
    let m = this.metrics.get(css);
    if (!m) {
      this.measure.font = css;
      const t = this.measure.measureText("Mg");
      const ascent = Math.round(t.fontBoundingBoxAscent), descent = Math.round(t.fontBoundingBoxDescent);
      m = { ascent, height: ascent + descent };
      this.metrics.set(css, m);
    }
    return m;
  }

  // Auto-size labels take the size of their first text once the faces are
  // known, as the desktop fits them when the window opens.
  fitAutoSize(model) {
    for (const w of model.stack) {
      if (w.kind !== "label" || !w.autoSize || this.fitted.has(w.name)) continue;
      this.measure.font = cssFont(w.font);
      const t = this.measure.measureText(w.text);
      const width = Math.max(Math.round(t.width), Math.ceil(t.actualBoundingBoxRight));
      this.fitted.set(w.name, { w: width, h: this.fontMetrics(w.font).height });
    }
  }

  labelRect(w) {
    const r = pixelRect(w.r);
    const f = this.fitted.get(w.name);
    return f ? { x: r.x, y: r.y, w: f.w, h: f.h } : r;
  }

  // A widget's box in page pixels (a label's as labelRect), kept with the
  // widget: the page puts a new object in the model when one changes, and
  // every area of every step asks again for the boxes of all the others.
  box(w) {
    let r = this.boxes.get(w);
    if (!r) {
      r = w.kind === "label" ? this.labelRect(w) : pixelRect(w.r);
      this.boxes.set(w, r);
    }
    return r;
  }

  // A picture stretched once to a size in device pixels, and kept (as the
  // desktop keeps its stretched pixmaps): the reels redraw the same few
  // every 30 ms. Drawn 1:1 at whole device pixels, a picture comes out the
  // same whether a frame repaints part of it or all of it.
  stretched(index, dw, dh) {
    const img = this.pictures[index];
    if (!img || dw <= 0 || dh <= 0) return null;
    if (img.width === dw && img.height === dh) return img;
    const key = `${index}:${dw}x${dh}`;
    this.copies ??= new Map();
    let c = this.copies.get(key);
    if (!c) {
      c = this.render(dw, dh, (cx) => {
        cx.imageSmoothingEnabled = true;
        cx.imageSmoothingQuality = "high";
        cx.drawImage(img, 0, 0, dw, dh);
      });
      if (this.copies.size > 256) this.copies.clear();
      this.copies.set(key, c);
    }
    return c;
  }

  // A page-pixel box in device pixels, each edge rounded.
  device(r) {
    const k = this.scale;
    const x = Math.round(r.x * k), y = Math.round(r.y * k);
    return { x, y, w: Math.round((r.x + r.w) * k) - x, h: Math.round((r.y + r.h) * k) - y };
  }

  blit(index, d) {
    const img = this.stretched(index, d.w, d.h);
    if (img) this.ctx.drawImage(img, d.x, d.y);
  }

  // A label's text drawn once into its own transparent canvas, the size of
  // the label's box in device pixels, and kept: blitted 1:1 it comes out the
  // same under any clip (glyphs drawn straight onto the stage under a small
  // clip are rasterized a level differently from a full repaint's).
  textImage(w, r) {
    const f = w.font;
    const key = `${w.name}|${w.text}|${w.color}|${f.face}${f.points}${f.bold}${f.italic}`;
    return this.kept("texts", 512, key, r, (cx) => {
      cx.font = cssFont(w.font);
      cx.fillStyle = rgb(w.color);
      cx.textBaseline = "alphabetic";
      const advance = Math.round(cx.measureText(w.text).width);
      const x = w.autoSize ? r.x : r.x + Math.trunc((r.w - advance) / 2);
      cx.fillText(w.text, x, r.y + this.fontMetrics(w.font).ascent);
    });
  }

  // The disc the same way, for the same reason (its antialiased rim).
  discImage(w, r) {
    return this.kept("discs", 64, `${w.fill}|${r.x},${r.y},${r.w},${r.h}`, r, (cx) => {
      cx.fillStyle = rgb(w.fill);
      cx.beginPath();
      // The circle inscribed in the box, centred, as the desktop draws it.
      const side = Math.min(r.w, r.h);
      cx.arc(r.x + r.w / 2, r.y + r.h / 2, side / 2, 0, 2 * Math.PI);
      cx.fill();
    });
  }

  // A label's or disc's kept copy, found once per widget object at this
  // scale (undefined: not looked up yet; null: nothing to draw).
  image(w, r) {
    this.images ??= new WeakMap();
    let c = this.images.get(w);
    if (c === undefined) {
      c = w.kind === "label" ? this.textImage(w, r) : this.discImage(w, r);
      this.images.set(w, c);
    }
    return c;
  }

  // A kept copy of what `draw` paints in box r (twips), drawn once at the
  // box's own device pixels and then copied 1:1; `cache` names the map,
  // cleared when it grows past `limit`.
  kept(cache, limit, key, r, draw) {
    const k = this.scale;
    const p = this.device(r);
    if (p.w <= 0 || p.h <= 0) return null;
    const map = (this[cache] ??= new Map());
    const full = `${key}|${p.x},${p.y},${p.w},${p.h}`;
    let c = map.get(full);
    if (!c) {
      c = this.render(p.w, p.h, (cx) => {
        // Page pixels, placed as on the stage: the box's corner at its
        // device pixel, the content where the stage would put it.
        cx.setTransform(k, 0, 0, k, -p.x, -p.y);
        draw(cx);
      });
      if (map.size > limit) map.clear();
      map.set(full, c);
    }
    return { canvas: c, x: p.x, y: p.y };
  }

  // What `draw` paints on a transparent w x h canvas, kept: an ImageBitmap
  // taken from one OffscreenCanvas used for all of them where the browser
  // has it (a new canvas's context costs a millisecond or more to set up,
  // some forty times in the first frame; the stretched pictures too), or
  // else a canvas of its own.
  render(w, h, draw) {
    if (typeof OffscreenCanvas === "function" && "transferToImageBitmap" in OffscreenCanvas.prototype) {
      this.scratch ??= new OffscreenCanvas(1, 1);
      // A new size clears the canvas and its context's state.
      this.scratch.width = w;
      this.scratch.height = h;
      this.scratchContext ??= this.scratch.getContext("2d");
      draw(this.scratchContext);
      return this.scratch.transferToImageBitmap();
    }
    const c = document.createElement("canvas");
    c.width = w;
    c.height = h;
    draw(c.getContext("2d"));
    return c;
  }

  // dirty: twips rectangles to repaint, or null for the whole canvas. Each
  // area is snapped outward to whole device pixels and painted on its own
  // under one rectangular clip, backdrop first, with every widget that
  // reaches into it: the pixels inside come out as a full repaint makes
  // them, at any scale and pixel ratio. Returns the areas painted.
  paint(model, dirty) {
    if (!dirty) {
      this.paintArea(model, null);
      return 1;
    }
    if (dirty.length === 0) return 0;
    const k = this.scale;
    // An auto-size label paints the box its text fits, not its twips box.
    const boxes = dirty.map(pixelRectOutward);
    const changed = boxes.slice();
    for (const w of model.stack)
      if (w.kind === "label" && w.autoSize && changed.some((d) => overlaps(d, pixelRectOutward(w.r))))
        boxes.push(this.box(w));
    for (const a of boxes) {
      const x0 = Math.floor(a.x * k), y0 = Math.floor(a.y * k);
      this.paintArea(model, { x: x0, y: y0, w: Math.ceil((a.x + a.w) * k) - x0, h: Math.ceil((a.y + a.h) * k) - y0 });
    }
    return boxes.length;
  }

  // One area in device pixels (null: all of the canvas).
  paintArea(model, area) {
    const ctx = this.ctx;
    const k = this.scale;
    ctx.save();
    ctx.setTransform(1, 0, 0, 1, 0, 0);
    // A full repaint is clipped too, to the whole canvas: under a clip
    // Chromium rasterizes glyphs another way (a level off at their edges),
    // and a frame must come out as a full repaint does.
    const d = area ?? { x: 0, y: 0, w: this.canvas.width, h: this.canvas.height };
    ctx.beginPath();
    ctx.rect(d.x, d.y, d.w, d.h);
    ctx.clip();
    ctx.fillStyle = BACKDROP;
    ctx.fillRect(d.x, d.y, d.w, d.h);
    // In page pixels, a pixel wider: what touches a device pixel of the area
    // is drawn.
    const inPage = { x: d.x / k - 1, y: d.y / k - 1, w: d.w / k + 2, h: d.h / k + 2 };
    const hits = (r) => overlaps(inPage, r);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    const bg = this.pictures[model.background];
    if (bg) this.blit(model.background, this.device({ x: 0, y: 0, w: bg.width, h: bg.height }));

    for (const w of model.stack) {
      if (!w.visible || this.skip.has(w.name)) continue;
      const r = this.box(w);
      if (!hits(r)) continue;
      if (w.kind === "picture") {
        // Pictures and their frames in whole device pixels; a frame is one
        // page pixel, as many device pixels as that rounds to.
        const p = this.device(r);
        const t = w.border ? Math.max(1, Math.round(k)) : 0;
        this.blit(w.picture, { x: p.x + t, y: p.y + t, w: p.w - 2 * t, h: p.h - 2 * t });
        if (t) {
          ctx.fillStyle = BORDER;
          ctx.fillRect(p.x, p.y, p.w, t);
          ctx.fillRect(p.x, p.y + p.h - t, p.w, t);
          ctx.fillRect(p.x, p.y, t, p.h);
          ctx.fillRect(p.x + p.w - t, p.y, t, p.h);
        }
      } else if (w.kind === "label") {
        if (w.opaque) {
          const p = this.device(r);
          ctx.fillStyle = rgb(w.back);
          ctx.fillRect(p.x, p.y, p.w, p.h);
          if (!w.text) continue;
        }
        const text = this.image(w, r);
        if (text) ctx.drawImage(text.canvas, text.x, text.y);
      } else if (w.kind === "disc") {
        const disc = this.image(w, r);
        if (disc) ctx.drawImage(disc.canvas, disc.x, disc.y);
      }
    }
    ctx.restore();
  }
}
