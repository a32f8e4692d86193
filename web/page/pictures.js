// The pictures from their packs, by file name: image(file) waits for one
// (null for one that is missing or cannot show). The pictures the window
// opens on come first, in a pack of their own, each made as it comes in;
// the others' pack is fetched when one of them is first asked for, and a
// picture of it is made once it has come in and been asked for.
// Where the browser can, a picture is decoded off the main thread as it is
// made (an image element is decoded when first drawn, in the middle of the
// first frame).
//
// Started once, by whoever asks first: the page's first script asks as soon
// as this module is in, ahead of the page's own module and the core, so the
// pictures the window opens on are decoding while those load (making one
// takes a Blob and a decoder's round trips, over a hundred milliseconds for
// the first few while the page loads).
import { unpack } from "./pack.js?v=@KD_VERSION@";

const VERSION = "@KD_VERSION@";
let started = null;

export function pictures() {
  started ??= unpackPictures();
  return started;
}

const TYPES = { jpg: "image/jpeg", gif: "image/gif", bmp: "image/bmp", png: "image/png" };
function unpackPictures() {
  const byFile = new Map();  // file -> {promise, resolve, bytes, wanted, loading}
  const entry = (file) => {
    let e = byFile.get(file);
    if (!e) {
      e = { bytes: null, wanted: false, loading: false };
      e.promise = new Promise((r) => { e.resolve = r; });
      byFile.set(file, e);
    }
    return e;
  };
  const fromElement = (blob) => {
    const img = new Image();
    const url = URL.createObjectURL(blob);
    return new Promise((resolve) => {
      img.onload = () => resolve(img);
      img.onerror = () => resolve(null);
      img.src = url;
    }).finally(() => URL.revokeObjectURL(url));
  };
  const make = (file, e) => {
    if (!e.wanted || !e.bytes || e.loading) return;
    e.loading = true;
    const blob = new Blob([e.bytes], { type: TYPES[file.split(".").pop().toLowerCase()] ?? "" });
    e.bytes = null;
    e.resolve(typeof createImageBitmap === "function" ? createImageBitmap(blob).catch(() => null) : fromElement(blob));
  };
  const take = (file, bytes, lead) => {
    const e = entry(file);
    e.bytes = bytes;
    if (lead) e.wanted = true;
    make(file, e);
  };
  // What never came shows nothing (one that came waits to be asked for).
  const settle = () => { for (const e of byFile.values()) if (!e.bytes && !e.loading) e.resolve(null); };
  const opening = unpack(`opening.pack?v=${VERSION}`, take).catch((e) => console.info("kd: pictures:", e.message));
  // The others once one of them is asked for.
  let rest = null;
  const more = () => {
    rest ??= opening.then(() => unpack(`pictures.pack?v=${VERSION}`, take))
      .catch((e) => console.info("kd: pictures:", e.message)).then(settle);
  };
  return {
    image(file) {
      const e = entry(file);
      e.wanted = true;
      make(file, e);
      if (!e.loading) opening.then(() => { if (!e.loading) more(); });
      return e.promise;
    },
  };
}
