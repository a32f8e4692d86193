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

function rgb(c) { return "#" + c.toString(16).padStart(6, "0"); }

export class Painter {
  constructor(canvas, pictures) {
    this.canvas = canvas;
    this.ctx = canvas.getContext("2d", { alpha: false });
    this.pictures = pictures;   // index -> HTMLImageElement (or null)
    this.fitted = new Map();    // auto-size label name -> {w, h} in pixels
    this.metrics = new Map();   // css font -> {ascent, height}
    this.scale = 1;
    this.skip = new Set();      // widgets the page shows as elements instead
  }

  // Backing store in device pixels, so edges stay crisp at any zoom.
  resize(cssScale, dpr) {
    const k = cssScale * dpr;
    const w = Math.max(1, Math.round(WIDTH * k)), h = Math.max(1, Math.round(HEIGHT * k));
    if (this.canvas.width !== w || this.canvas.height !== h) {
      this.canvas.width = w;
      this.canvas.height = h;
    }
    if (this.scale !== w / WIDTH) this.copies = new Map();
    this.scale = w / WIDTH;
  }

  fontMetrics(font) {
    const css = cssFont(font);
    let m = this.metrics.get(css);
    if (!m) {
      this.ctx.font = css;
      const t = this.ctx.measureText("Mg");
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
      this.ctx.font = cssFont(w.font);
      const t = this.ctx.measureText(w.text);
      const width = Math.max(Math.round(t.width), Math.ceil(t.actualBoundingBoxRight));
      this.fitted.set(w.name, { w: width, h: this.fontMetrics(w.font).height });
    }
  }

  labelRect(w) {
    const r = pixelRect(w.r);
    const f = this.fitted.get(w.name);
    return f ? { x: r.x, y: r.y, w: f.w, h: f.h } : r;
  }

  // A picture stretched to a box once, at the canvas's device pixels, and
  // kept (as the desktop keeps its stretched pixmaps): the reels redraw the
  // same few every 30 ms.
  stretched(index, w, h) {
    const img = this.pictures[index];
    if (!img || w <= 0 || h <= 0) return null;
    const dw = Math.round(w * this.scale), dh = Math.round(h * this.scale);
    if (img.width === dw && img.height === dh) return img;
    const key = `${index}:${dw}x${dh}`;
    this.copies ??= new Map();
    let c = this.copies.get(key);
    if (!c) {
      c = document.createElement("canvas");
      c.width = dw;
      c.height = dh;
      const cx = c.getContext("2d");
      cx.imageSmoothingEnabled = true;
      cx.imageSmoothingQuality = "high";
      cx.drawImage(img, 0, 0, dw, dh);
      if (this.copies.size > 256) this.copies.clear();
      this.copies.set(key, c);
    }
    return c;
  }

  // dirty: twips rectangles to repaint, or null for the whole canvas.
  paint(model, dirty) {
    const ctx = this.ctx;
    ctx.setTransform(this.scale, 0, 0, this.scale, 0, 0);
    ctx.save();
    let areas = [{ x: 0, y: 0, w: WIDTH, h: HEIGHT }];
    if (dirty) {
      if (dirty.length === 0) { ctx.restore(); return 0; }
      areas = dirty.map(pixelRectOutward);
      ctx.beginPath();
      for (const a of areas) ctx.rect(a.x, a.y, a.w, a.h);
      ctx.clip();
    }
    const hits = (r) => areas.some((a) => r.x < a.x + a.w && a.x < r.x + r.w && r.y < a.y + a.h && a.y < r.y + r.h);
    ctx.imageSmoothingEnabled = true;
    ctx.imageSmoothingQuality = "high";
    ctx.fillStyle = BACKDROP;
    for (const a of areas) ctx.fillRect(a.x, a.y, a.w, a.h);
    const bg = this.pictures[model.background];
    if (bg) ctx.drawImage(bg, 0, 0);

    for (const w of model.stack) {
      if (!w.visible || this.skip.has(w.name)) continue;
      if (w.kind === "picture") {
        const r = pixelRect(w.r);
        if (!hits(r)) continue;
        const inner = w.border ? { x: r.x + 1, y: r.y + 1, w: r.w - 2, h: r.h - 2 } : r;
        const img = this.stretched(w.picture, inner.w, inner.h);
        if (img) ctx.drawImage(img, inner.x, inner.y, inner.w, inner.h);
        if (w.border) {
          ctx.fillStyle = BORDER;
          ctx.fillRect(r.x, r.y, r.w, 1);
          ctx.fillRect(r.x, r.y + r.h - 1, r.w, 1);
          ctx.fillRect(r.x, r.y, 1, r.h);
          ctx.fillRect(r.x + r.w - 1, r.y, 1, r.h);
        }
      } else if (w.kind === "label") {
        const r = this.labelRect(w);
        if (!hits(r)) continue;
        if (w.opaque) {
          ctx.fillStyle = rgb(w.back);
          ctx.fillRect(r.x, r.y, r.w, r.h);
          if (!w.text) continue;
        }
        ctx.save();
        ctx.beginPath();
        ctx.rect(r.x, r.y, r.w, r.h);  // a label's text never leaves its box
        ctx.clip();
        ctx.font = cssFont(w.font);
        ctx.fillStyle = rgb(w.color);
        ctx.textBaseline = "alphabetic";
        const advance = Math.round(ctx.measureText(w.text).width);
        const x = w.autoSize ? r.x : r.x + Math.trunc((r.w - advance) / 2);
        ctx.fillText(w.text, x, r.y + this.fontMetrics(w.font).ascent);
        ctx.restore();
      } else if (w.kind === "disc") {
        const r = pixelRect(w.r);
        if (!hits(r)) continue;
        ctx.fillStyle = rgb(w.fill);
        ctx.beginPath();
        // The circle inscribed in the box, centred, as the desktop draws it.
        const side = Math.min(r.w, r.h);
        ctx.arc(r.x + r.w / 2, r.y + r.h / 2, side / 2, 0, 2 * Math.PI);
        ctx.fill();
      }
    }
    ctx.restore();
    return areas.length;
  }
}
