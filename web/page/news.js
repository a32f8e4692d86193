// What a screen reader hears and reads: the live region the machine's news
// is said in, and the board as a list of captions and numbers.
//   createNews(el, { now, speed }): { say(text), announce(keys) }; now() is
//     the machine's time, speed() its speed.
//   createBoard(listEl, model): { names, show(model) }; names are the
//     board's widgets, show() writes the list when they have changed.
import { newsText, english } from "./words.js?v=@KD_VERSION@";

const NEWS_MOMENT_MS = 40;     // news this close together is said as one

export function createNews(el, { now, speed }) {
  el.lang = english() ? "en" : "ja";
  let turn = 0;
  function say(text) {
    // A repeated text is said again: the region changes every time.
    el.textContent = text + (++turn % 2 ? "" : "\u00a0");
  }
  // What comes within one moment (NEWS_MOMENT_MS of the machine's time, e.g.
  // a reach and its notice 2 ms apart) is said as one text: a second change
  // of the region so soon would cut the first short.
  let pending = null, pendingTimer = 0;
  function flush() {
    clearTimeout(pendingTimer);
    if (!pending) return;
    const keys = pending.keys;
    pending = null;
    say(keys.map(newsText).join(english() ? ". " : "。"));
  }
  function announce(keys) {
    const at = now();
    if (pending && at - pending.at >= NEWS_MOMENT_MS) flush();
    if (keys.length) {
      if (!pending) {
        pending = { at, keys: [] };
        // Nothing more may run soon (paused, idle): said on the wall clock then.
        pendingTimer = setTimeout(flush, Math.ceil(NEWS_MOMENT_MS / speed()) + 20);
      }
      pending.keys.push(...keys);
    }
  }
  return { say, announce };
}

export function createBoard(listEl, model) {
  let shown = "";
  // Each caption of the board with the number on its right, as the window
  // shows them side by side; the pairs found once, the numbers read when
  // the board changes.
  const index = (() => {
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
  function show(now) {
    const byName = new Map();
    for (const w of now.stack) if (w.kind === "label") byName.set(w.name, w);
    const pairs = index.filter(([c]) => byName.get(c).visible).map(([c, v]) => [byName.get(c).text, byName.get(v).text]);
    const key = pairs.join("|");
    if (key === shown) return;
    shown = key;
    listEl.replaceChildren(...pairs.flatMap(([c, v]) => {
      const dt = document.createElement("dt"), dd = document.createElement("dd");
      dt.textContent = c;
      dd.textContent = v;
      return [dt, dd];
    }));
  }
  return { names: new Set(index.flat()), show };
}
