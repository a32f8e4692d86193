// What the page waits for before its first frame and what it fetches behind
// it: the document and its stylesheet, the faces, the core (WebAssembly),
// the pictures.
//   documentReady(), loadFonts(): promises that never fail.
//   loadCore(version, fail): the core's module, or null once fail() is told.
//   freshSeed(): a seed for a visit that names none.
//   pictureSlots(list, images): { pictures, fill(files) }, the pictures by index.
//   behindFirstFrame({ list, fill, repaint, sound }): { rest, sounds }.
import { families } from "./paint.js?v=@KD_VERSION@";

const FONT_WAIT_MS = 3000;     // then the system's faces stand in
const BEHIND_FIRST_MS = 100;   // the other pictures and the sounds wait this after the first frame

// 64 random bits as a decimal string: a JavaScript number holds only 53.
export function freshSeed() {
  const a = new Uint32Array(2);
  crypto.getRandomValues(a);
  return ((BigInt(a[0]) << 32n) | BigInt(a[1])).toString();
}

// The faces, or the system's after a while: blocked fonts never stop the game.
export function loadFonts() {
  const all = Promise.all(families().map((f) => document.fonts.load(`16px ${f}`, "あ").catch(() => [])));
  return Promise.race([all, new Promise((r) => setTimeout(r, FONT_WAIT_MS))]);
}

// The document parsed and its stylesheet in (loaded or failed): the module
// starts ahead of both, and the faces it waits for are declared there.
export function documentReady() {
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

export async function loadCore(version, fail) {
  try {
    const createKd = (await import(`./kd_web.js?v=${version}`)).default;
    // The module compiled by the page's first script, if it could start it.
    const compiled = window.kdCore ? await window.kdCore : null;
    return await createKd({
      locateFile: (f) => `${f}?v=${version}`,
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
    return null;
  }
}

// Pictures by index, filled in as they come: the first frame waits only for
// what is on show; the rest come in behind it.
export function pictureSlots(list, images) {
  const pictures = list.map(() => null);
  const fill = (files) => Promise.all(list.map(async (p, i) => {
    if (p.file && files.has(p.file)) pictures[i] = await images.image(p.file);
  }));
  return { pictures, fill };
}

// Behind the first frame: the other pictures (one repaint once all are in)
// and the sounds. The pictures are asked for a few at a time, each batch in
// a task of its own after the page is ready: making one takes the page's
// thread a millisecond or so, and a click on Start should not wait for all
// of them.
export function behindFirstFrame({ list, fill, repaint, sound }) {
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
    const files = [...new Set(list.map((p) => p.file))];
    const batches = [];
    for (let i = 0; i < files.length; i += 4) {
      await nextTask();
      batches.push(fill(new Set(files.slice(i, i + 4))));
    }
    await Promise.all(batches);
    repaint();
  })();
  const sounds = shownFirst.then(() => sound.prefetch());
  return { rest, sounds };
}
