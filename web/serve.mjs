// Serves the built site as a host should: each file in the smallest encoding
// the browser accepts (the .br and .gz copies made at build time beside it),
// versioned requests (?v= the site's version) cached for a year, everything
// else revalidated every time (a tag answers "not modified").
//   node serve.mjs ROOT [--port N] [--host H]
// The tests import serveSite() and serve the site the same way.
import http from "node:http";
import fs from "node:fs";
import path from "node:path";
import { pathToFileURL } from "node:url";

export const TYPES = {
  ".html": "text/html; charset=utf-8", ".js": "text/javascript", ".mjs": "text/javascript", ".css": "text/css",
  ".wasm": "application/wasm", ".woff2": "font/woff2", ".jpg": "image/jpeg", ".gif": "image/gif", ".bmp": "image/bmp",
  ".png": "image/png", ".ico": "image/x-icon", ".mp3": "audio/mpeg", ".txt": "text/plain; charset=utf-8",
  ".svg": "image/svg+xml", ".webmanifest": "application/manifest+json", ".json": "application/json",
};
const YEAR = "public, max-age=31536000, immutable";

// The encodings of an Accept-Encoding header the browser takes (q > 0).
export function accepted(header) {
  const out = new Set();
  for (const part of String(header ?? "").split(",")) {
    const [name, ...params] = part.trim().toLowerCase().split(";");
    const q = params.map((p) => p.trim()).find((p) => p.startsWith("q="));
    if (name && !(q && Number(q.slice(2)) <= 0)) out.add(name);
  }
  return out;
}

// The site's version that stands for the file: version.txt in its folder or
// the nearest one above it inside the root.
function versionOf(root, file) {
  for (let dir = path.dirname(file); dir.startsWith(root); dir = path.dirname(dir)) {
    try { return fs.readFileSync(path.join(dir, "version.txt"), "utf8").trim(); } catch { /* go up */ }
    if (dir === root) break;
  }
  return null;
}

// `log(req, status, bytes)` sees every answer (the tests count downloads).
export function serveSite(root, { port = 0, host = "127.0.0.1", log } = {}) {
  root = path.resolve(root);
  const server = http.createServer((req, res) => {
    const done = (status, headers, body) => {
      res.writeHead(status, headers);
      res.end(req.method === "HEAD" ? undefined : body);
      log?.(req, status, body ? body.length : 0);
    };
    if (req.method !== "GET" && req.method !== "HEAD") return done(405, { Allow: "GET, HEAD" });
    const url = new URL(req.url, "http://x");
    let p;
    try { p = decodeURIComponent(url.pathname); } catch { return done(400, {}); }
    let file = path.join(root, path.normalize(p));
    if (file !== root && !file.startsWith(root + path.sep)) return done(404, {});
    let stat = fs.statSync(file, { throwIfNoEntry: false });
    if (stat?.isDirectory()) {
      // A folder without its slash: relative addresses in its index need it.
      if (!p.endsWith("/")) return done(301, { Location: url.pathname + "/" + url.search });
      file = path.join(file, "index.html");
      stat = fs.statSync(file, { throwIfNoEntry: false });
    }
    if (!stat?.isFile()) return done(404, { "Content-Type": "text/plain" }, Buffer.from("not found\n"));
    const take = accepted(req.headers["accept-encoding"]);
    let encoding = null, body = file;
    for (const [name, ext] of [["br", ".br"], ["gzip", ".gz"]]) {
      if (take.has(name) && fs.existsSync(file + ext)) { encoding = name; body = file + ext; break; }
    }
    const bodyStat = fs.statSync(body);
    const tag = `"${bodyStat.size.toString(36)}-${Math.floor(bodyStat.mtimeMs).toString(36)}${encoding ? "-" + encoding : ""}"`;
    const v = url.searchParams.get("v");
    const headers = {
      "Content-Type": TYPES[path.extname(file)] ?? "application/octet-stream",
      "Cache-Control": v && v === versionOf(root, file) ? YEAR : "no-cache",
      ETag: tag,
      Vary: "Accept-Encoding",
      "X-Content-Type-Options": "nosniff",
      ...(encoding && { "Content-Encoding": encoding }),
    };
    if (req.headers["if-none-match"] === tag) return done(304, headers);
    const data = fs.readFileSync(body);
    done(200, { ...headers, "Content-Length": data.length }, data);
  });
  return new Promise((resolve, reject) => {
    server.once("error", reject);
    server.listen(port, host, () => resolve({ server, url: `http://${host}:${server.address().port}/` }));
  });
}

if (import.meta.url === pathToFileURL(process.argv[1] ?? "").href) {
  const args = process.argv.slice(2);
  const opt = (name, d) => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : d; };
  const port = Number(opt("--port", "8037")), host = opt("--host", "127.0.0.1");
  const root = args[0];
  if (!root) {
    console.error("usage: node serve.mjs ROOT [--port N] [--host H]");
    process.exit(2);
  }
  serveSite(root, { port, host }).then(({ url }) => console.log(`kd: serving ${root} at ${url} (Ctrl+C stops)`),
    (e) => { console.error(`kd: cannot serve on ${host}:${port}: ${e.message}`); process.exit(1); });
}
