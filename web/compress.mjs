// Writes a brotli (.br) and a gzip (.gz) copy beside every file of the site
// that they make smaller by a tenth or more, for a server to send by the
// browser's Accept-Encoding (serve.mjs does). Pictures, sounds and fonts
// that are compressed already are left as they are. A copy whose file is
// gone or changed is made again or removed.
//   node compress.mjs SITE
import fs from "node:fs";
import path from "node:path";
import zlib from "node:zlib";

const root = process.argv[2];
if (!root) {
  console.error("usage: node compress.mjs SITE");
  process.exit(2);
}
const SKIP = new Set([".png", ".jpg", ".gif", ".woff2", ".mp3", ".ico", ".br", ".gz"]);
const COPIES = [
  [".br", (b) => zlib.brotliCompressSync(b, { params: {
    [zlib.constants.BROTLI_PARAM_QUALITY]: 11, [zlib.constants.BROTLI_PARAM_SIZE_HINT]: b.length } })],
  [".gz", (b) => zlib.gzipSync(b, { level: 9 })],
];

function* walk(dir) {
  for (const e of fs.readdirSync(dir, { withFileTypes: true })) {
    const p = path.join(dir, e.name);
    if (e.isDirectory()) yield* walk(p);
    else if (e.isFile()) yield p;
  }
}

let made = 0;
for (const file of [...walk(root)]) {
  const ext = path.extname(file);
  if (ext === ".br" || ext === ".gz") {
    // A copy of a file no longer there.
    if (!fs.existsSync(file.slice(0, -ext.length))) fs.rmSync(file);
    continue;
  }
  const mtime = fs.statSync(file).mtimeMs;
  let body = null;
  for (const [suffix, squeeze] of COPIES) {
    const copy = file + suffix;
    const old = fs.statSync(copy, { throwIfNoEntry: false });
    if (old && old.mtimeMs >= mtime) continue;
    if (SKIP.has(ext)) { if (old) fs.rmSync(copy); continue; }
    body ??= fs.readFileSync(file);
    const small = squeeze(body);
    if (small.length > body.length * 0.9) { if (old) fs.rmSync(copy); continue; }
    fs.writeFileSync(copy + ".tmp", small);
    fs.renameSync(copy + ".tmp", copy);
    ++made;
  }
}
console.log(`compress.mjs: ${made} copies written`);
