// Compares the page's canvas with the desktop's offscreen grab of the same
// seed and virtual time, widget by widget, inside the page (the browser
// decodes the PNG). Pictures, frames and discs must agree closely where they
// stand; text is held to a looser bound, for the two font rasterizers.

// Per widget: mean absolute difference over RGB (0..255), and the share of
// pixels that differ by more than 64 in some channel.
// Measured here: pictures at most 1.9 mean and no far pixel, frames under 1;
// the disc 1.2 mean with 0.6 % far pixels, all on its antialiased rim (an
// oval over the whole box is 19 % far, a circle one pixel off about 3 %); a
// box one pixel off puts its edge line (1-2 % of its pixels) far out. Text reached 19.5 mean and 19 % far (two rasterizers, and the
// desktop's display face in its proportional cut).
export const LIMITS = {
  picture: { mean: 4, far: 0.005 },
  disc: { mean: 2, far: 0.01 },
  frame: { mean: 2, far: 0.002 },
  text: { mean: 30, far: 0.3 },
};

export async function compareWithGrab(page, pngBase64) {
  return page.evaluate(async (png, limits) => {
    const img = new Image();
    img.src = "data:image/png;base64," + png;
    await img.decode();
    const c = document.createElement("canvas");
    c.width = img.width;
    c.height = img.height;
    const cx = c.getContext("2d");
    cx.drawImage(img, 0, 0);
    const want = cx.getImageData(0, 0, 703, 666).data;
    const { model, painter } = window.kd;
    // The pixels the page painted (the screen's canvas, or the offscreen
    // one it hands them to; the page's row checks they reach the screen).
    const screen = painter.canvas;
    if (screen.width !== 703 || screen.height !== 666) return { error: `canvas is ${screen.width}x${screen.height}` };
    const gotImage = painter.ctx.getImageData(0, 0, 703, 666);
    const got = gotImage.data;
    const m = model();
    const results = [];
    const diffImage = new ImageData(703, 666);
    for (let i = 0; i < got.length; i += 4) {
      const d = Math.max(Math.abs(got[i] - want[i]), Math.abs(got[i + 1] - want[i + 1]), Math.abs(got[i + 2] - want[i + 2]));
      diffImage.data[i] = diffImage.data[i + 1] = diffImage.data[i + 2] = 255 - Math.min(255, d * 3);
      diffImage.data[i + 3] = 255;
    }
    const { pixelRect } = window.kd;
    const rectOf = (w) => (w.kind === "label" ? painter.labelRect(w) : pixelRect(w.r));
    // Text in front of a picture or disc is left to the text's own check.
    const texts = m.stack.map((w, i) => ({ i, w })).filter(({ w }) => w.visible && w.kind === "label" && w.text);
    for (const [index, w] of m.stack.entries()) {
      if (!w.visible || w.name === "oyomi") continue;
      const kind = w.kind === "picture" ? "picture" : w.kind === "disc" ? "disc" : w.opaque && !w.text ? "frame" : "text";
      const r = rectOf(w);
      const covers = kind === "text" ? [] : texts.filter(({ i }) => i > index).map(({ w: t }) => rectOf(t));
      const x0 = Math.max(0, r.x), y0 = Math.max(0, r.y);
      const x1 = Math.min(703, r.x + r.w), y1 = Math.min(666, r.y + r.h);
      if (x1 <= x0 || y1 <= y0) continue;
      let sum = 0, far = 0, n = 0;
      for (let y = y0; y < y1; ++y)
        for (let x = x0; x < x1; ++x) {
          if (covers.some((c) => x >= c.x && x < c.x + c.w && y >= c.y && y < c.y + c.h)) continue;
          const i = (y * 703 + x) * 4;
          const d0 = Math.abs(got[i] - want[i]), d1 = Math.abs(got[i + 1] - want[i + 1]), d2 = Math.abs(got[i + 2] - want[i + 2]);
          sum += (d0 + d1 + d2) / 3;
          far += Math.max(d0, d1, d2) > 64;
          ++n;
        }
      if (n === 0) continue;
      const mean = sum / n, farShare = far / n;
      const lim = limits[kind];
      results.push({ name: w.name, kind, mean: +mean.toFixed(2), far: +farShare.toFixed(4),
        ok: mean <= lim.mean && farShare <= lim.far });
    }
    const dc = document.createElement("canvas");
    dc.width = 703; dc.height = 666;
    dc.getContext("2d").putImageData(diffImage, 0, 0);
    return { results, diff: dc.toDataURL("image/png").split(",")[1], page: (() => {
      const pc = document.createElement("canvas");
      pc.width = 703; pc.height = 666;
      pc.getContext("2d").putImageData(gotImage, 0, 0);
      return pc.toDataURL("image/png").split(",")[1];
    })() };
  }, pngBase64, LIMITS);
}
