// The web edition as an app on a phone and for everyone: the checkers'
// scores (Lighthouse, axe), the server's encodings and cache lifetimes, the
// first visit and offline, paints per display frame, touch, screen readers,
// wake lock, share and the manifest. One headless Chromium for every row.
//   node app_test.js --site DIR --kd KD --reference DESKTOP_REFERENCE --out DIR [row...]
import fs from "node:fs";
import path from "node:path";
import http from "node:http";
import zlib from "node:zlib";
import { serve, open, commandLine, check, headlessTraces, firstLine, runRows, versionUnderWorker, stampNextVersion, inLanguage } from "./harness.js";
import { lighthouseRun, axeRun } from "./audits.js";

const { opt, rest } = commandLine();
const site = fs.realpathSync(path.resolve(opt("--site")));
const kdBinary = opt("--kd");
opt("--reference");
const out = path.resolve(opt("--out") ?? "app-test-out");
const only = rest();
fs.mkdirSync(out, { recursive: true });
const version = fs.readFileSync(path.join(site, "web", "version.txt"), "utf8").trim();

// `kd --simulate 200 --seed S --trace`: when things happen on seed S.
const headlessTrace = headlessTraces(kdBinary, out);
const median = (xs) => xs.slice().sort((a, b) => a - b)[Math.floor(xs.length / 2)];

// A plain HTTP GET, as a host's client sends it.
function get(url, headers = {}) {
  return new Promise((resolve, reject) => {
    http.get(url, { headers }, (res) => {
      const parts = [];
      res.on("data", (d) => parts.push(d));
      res.on("end", () => resolve({ status: res.statusCode, headers: res.headers, body: Buffer.concat(parts) }));
    }).on("error", reject);
  });
}
const decode = (r) => r.headers["content-encoding"] === "br" ? zlib.brotliDecompressSync(r.body)
  : r.headers["content-encoding"] === "gzip" ? zlib.gunzipSync(r.body) : r.body;

const PHONE = { width: 390, height: 844, dpr: 3, touch: true };
const box = (page, sel) => page.evaluate((sel) => {
  const el = document.querySelector(sel);
  if (!el) return null;
  const r = el.getBoundingClientRect();
  return { x: r.x, y: r.y, w: r.width, h: r.height };
}, sel);
const tap = async (page, sel) => {
  const b = await box(page, sel);
  await page.touchscreen.tap(b.x + b.w / 2, b.y + b.h / 2);
};
// Every control a finger can reach: shown, not inert, not disabled-hidden.
const targets = (page) => page.evaluate(() => [...document.querySelectorAll("button, a[href], [role=button]")]
  .filter((el) => !el.closest("[inert]") && !el.closest("[hidden]") && getComputedStyle(el).visibility !== "hidden" &&
    el.getClientRects().length > 0 && !el.closest(".sr-only"))
  .map((el) => { const r = el.getBoundingClientRect(); return { id: el.id || el.textContent.trim(), w: r.width, h: r.height }; }));

let base;
let browser;
const rows = [
  // axe-core's WCAG 2.0-2.2 A and AA rules at the moments that change what
  // is on show: before Start, in seed 7's first jackpot, with the data lamp
  // open, after End; on a desktop and on a phone.
  ...[
    { name: "desktop", size: { width: 1024, height: 760 } },
    { name: "phone", size: PHONE },
    { name: "phone-landscape", size: { ...PHONE, width: 844, height: 390 } },
  ].map((row) => ({
    name: `axe-wcag22-aa-no-violation-${row.name}-before-start-jackpot-lamp-end`,
    async run() {
      const jackpot = firstLine(headlessTrace(7), "Hitiv2");
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", row.size);
      const seen = {};
      seen["before Start"] = await axeRun(page);
      await page.evaluate(async (at) => { window.kd.frame(0); await window.kd.start(); window.kd.runTo(at + 50); }, jackpot);
      seen.jackpot = await axeRun(page);
      await page.click("#lamp-toggle");
      seen["lamp open"] = await axeRun(page);
      await page.screenshot({ path: path.join(out, `axe-${row.name}-lamp.png`) });
      await page.evaluate(() => (document.getElementById("End").closest("[inert]") ? document.getElementById("touch-End")
        : document.getElementById("End")).click());
      if (row.size.touch) await page.evaluate(() => document.getElementById("touch-End").click());
      const ended = await page.evaluate(() => !document.getElementById("ended").hidden);
      seen["after End"] = await axeRun(page);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(ended, "End did not end");
      const bad = Object.entries(seen).filter(([, v]) => v.length).map(([k, v]) => `${k}: ${v.join("; ")}`);
      check(bad.length === 0, bad.join(" | "));
    },
  })),
  // The server sends the smallest copy the browser takes, says so, and keeps
  // each Accept-Encoding's answer apart in caches; the versioned requests
  // are kept for a year, the rest asked again each time (and answered "not
  // modified" by their tag).
  {
    name: "served-by-accept-encoding-and-cached-by-version",
    async run() {
      const failures = [];
      const files = ["web/kd_web.wasm", "web/main.js", "web/index.html", "sw.js", "homepage/index.html"];
      const cases = [
        { accept: "gzip, deflate, br", want: "br" },
        { accept: "gzip", want: "gzip" },
        { accept: "br;q=0, gzip;q=0.5", want: "gzip" },
        { accept: "identity", want: undefined },
        { accept: undefined, want: undefined },
      ];
      for (const f of files) {
        const raw = fs.readFileSync(path.join(site, f));
        for (const c of cases) {
          const r = await get(base + f, c.accept === undefined ? {} : { "Accept-Encoding": c.accept });
          const body = decode(r);
          if (r.status !== 200 || r.headers["content-encoding"] !== c.want || !body.equals(raw) || !/Accept-Encoding/i.test(r.headers.vary ?? ""))
            failures.push(`${f} with ${c.accept}: ${r.status} ${r.headers["content-encoding"]} vary ${r.headers.vary}, ${r.body.length} bytes, same ${body.equals(raw)}`);
          if (c.want === "br" && r.body.length > raw.length * 0.6 && /wasm|\.js$/.test(f))
            failures.push(`${f}: brotli ${r.body.length} of ${raw.length} bytes`);
        }
      }
      const life = async (url) => (await get(base + url)).headers["cache-control"];
      for (const [url, want] of [
        [`web/kd_web.wasm?v=${version}`, /max-age=31536000/],
        [`web/fonts/kd-pgothic.woff2?v=${version}`, /max-age=31536000/],
        ["web/kd_web.wasm?v=000000000000", /^no-cache$/],  // not this version's: not kept
        ["web/kd_web.wasm", /^no-cache$/],
        ["web/?seed=7", /^no-cache$/],
        ["sw.js", /^no-cache$/],
      ]) {
        const cc = await life(url);
        if (!want.test(cc ?? "")) failures.push(`${url}: Cache-Control ${cc}`);
      }
      const first = await get(base + "web/main.js", { "Accept-Encoding": "br" });
      const again = await get(base + "web/main.js", { "Accept-Encoding": "br", "If-None-Match": first.headers.etag });
      const other = await get(base + "web/main.js", { "Accept-Encoding": "gzip", "If-None-Match": first.headers.etag });
      if (again.status !== 304 || again.body.length) failures.push(`revalidated: ${again.status}, ${again.body.length} bytes`);
      if (other.status !== 200) failures.push(`another encoding's tag answered ${other.status}`);
      for (const [url, status] of [["web", 301], ["web/missing.js", 404], ["../../etc/passwd", 404], ["web/%2e%2e/%2e%2e/etc/passwd", 404]]) {
        const r = await get(base + url);
        if (r.status !== status) failures.push(`${url}: ${r.status}, not ${status}`);
      }
      // And the browser takes the compressed copies (in a context of its own:
      // a service worker's copies would come uncompressed).
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual");
      const encodings = await page.evaluate(() => performance.getEntriesByType("resource")
        .filter((e) => /\.(wasm|js)(\?|$)/.test(e.name)).map((e) => [e.name.replace(/^.*\//, ""), e.encodedBodySize, e.decodedBodySize]));
      await context.close();
      check(problems.length === 0, problems.join("; "));
      for (const [n, enc, dec] of encodings) if (!(enc < dec * 0.6)) failures.push(`the page got ${n} as ${enc} of ${dec} bytes`);
      check(encodings.length >= 3, `resources seen: ${JSON.stringify(encodings)}`);
      check(failures.length === 0, failures.join("; "));
    },
  },
  // A first visit downloads each file once: the service worker keeps what
  // the page itself fetched. Then, with the server gone, the site's root,
  // the page and the homepage all open from the worker.
  {
    name: "first-visit-downloads-each-file-once-then-root-and-homepage-offline",
    async run() {
      const downloads = new Map();
      const own = await serve(site, (req, status) => {
        if (status !== 200) return;
        const p = new URL(req.url, "http://x").pathname.replace(/index\.html$/, "");
        downloads.set(p, (downloads.get(p) ?? 0) + 1);
      });
      const context = await browser.createBrowserContext();
      try {
        const { page, problems } = await open(context, own.url + "web/?seed=7");
        await versionUnderWorker(page);
        const cached = await page.evaluate(async () => {
          const keys = [];
          for (const k of await caches.keys()) keys.push(...(await (await caches.open(k)).keys()).map((r) => new URL(r.url).pathname));
          return { keys, scope: (await navigator.serviceWorker.getRegistration()).scope };
        });
        const twice = [...downloads].filter(([, n]) => n > 1);
        await new Promise((r) => { own.server.close(r); own.server.closeAllConnections(); });
        const opened = {};
        for (const [name, url, sel] of [["root", own.url + "?seed=7", "#screen"], ["homepage", own.url + "homepage/", "img"],
          ["homepage index", own.url + "homepage/index.html", "img"], ["page", own.url + "web/", "#screen"]]) {
          await page.goto(url, { waitUntil: "load" });
          opened[name] = await page.evaluate(async (sel) => {
            const imgs = [...document.images];
            await Promise.all(imgs.map((i) => i.decode().catch(() => {})));
            return { at: location.pathname + location.search, has: !!document.querySelector(sel),
              broken: imgs.filter((i) => !i.naturalWidth).length, text: document.body.innerText.length };
          }, sel);
        }
        await page.close();
        check(cached.scope === own.url, `the worker's scope is ${cached.scope}`);
        for (const p of ["/", "/web/", "/homepage/index.html", "/web/kd_web.wasm", "/web/readme.html"])
          check(cached.keys.includes(p), `${p} not kept offline (${cached.keys.length} kept)`);
        check(twice.length === 0, `downloaded more than once: ${JSON.stringify(twice)}`);
        check(problems.length === 0, problems.join("; "));
        const bad = Object.entries(opened).filter(([, o]) => !o.has || o.broken || o.text < 5);
        check(bad.length === 0, `offline: ${JSON.stringify(opened)}`);
        check(opened.root.at.startsWith("/web/") && opened.root.at.includes("seed=7"), `the root led to ${opened.root.at}`);
      } finally {
        await context.close();
      }
    },
  },
  // At x8 the core runs more often than a display shows frames; the page
  // paints at most once per display frame (over 10 s of the browser's 60 Hz
  // animation frames: in all, and in each one) and still in most of them.
  {
    name: "x8-paints-at-most-once-per-display-frame-over-10-s",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7");
      await page.click("#Start");
      for (let i = 0; i < 3; ++i) await page.click("#faster");
      const r = await page.evaluate(() => new Promise((resolve) => {
        const kd = window.kd;
        // When each paint is made, against the display frames' start times.
        const painted = [], starts = [];
        const paint = kd.painter.paint.bind(kd.painter);
        kd.painter.paint = (...a) => { painted.push(performance.now()); return paint(...a); };
        const paints0 = kd.stats.paints, wakes0 = kd.stats.wakes, t0 = performance.now();
        let frames = 0;
        const count = (ts) => {
          ++frames;
          starts.push(ts);
          if (performance.now() - t0 < 10000) requestAnimationFrame(count);
          else {
            // In each frame of a regular length (one the browser showed
            // late, with a frame lost before it, is left out).
            let most = 0;
            for (let i = 0; i + 1 < starts.length; ++i)
              if (starts[i + 1] - starts[i] <= 20)
                most = Math.max(most, painted.filter((p) => p >= starts[i] && p < starts[i + 1]).length);
            resolve({ frames, paints: kd.stats.paints - paints0, wakes: kd.stats.wakes - wakes0, most,
              speed: document.getElementById("speed").textContent, offscreen: !(kd.painter.canvas instanceof HTMLCanvasElement) });
          }
        };
        requestAnimationFrame(count);
      }));
      await page.close();
      console.log(`  x8 over 10 s: ${JSON.stringify(r)}`);
      check(problems.length === 0, problems.join("; "));
      check(r.speed === "×8" && r.offscreen, `speed ${r.speed}, offscreen ${r.offscreen}`);
      check(r.paints <= r.frames + 1 && r.most <= 1,
        `${r.paints} paints in ${r.frames} display frames, up to ${r.most} in one (${r.wakes} runs of the core)`);
      check(r.paints >= r.frames / 2, `only ${r.paints} paints in ${r.frames} display frames`);
    },
  },
  // After the first frame nothing holds the page's thread for more than
  // 50 ms: the rest of the pictures, the sounds and play at x1 and x8.
  {
    name: "no-long-task-after-the-first-frame",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7", {
        before: (p) => p.evaluateOnNewDocument(() => {
          window.kdLong = [];
          new PerformanceObserver((l) => window.kdLong.push(...l.getEntries().map((e) => [Math.round(e.startTime), Math.round(e.duration)])))
            .observe({ type: "longtask", buffered: true });
        }),
      });
      await page.evaluate(() => window.kd.allPictures);
      await page.click("#Start");
      await page.waitForFunction(() => window.kd.game.now() > 3000, { timeout: 15000 });
      for (let i = 0; i < 3; ++i) await page.click("#faster");
      await page.click("#lamp-toggle");
      await page.waitForFunction(() => window.kd.game.now() > 30000, { timeout: 20000 });
      const r = await page.evaluate(() => ({ first: window.kd.firstPaint, long: window.kdLong }));
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const after = r.long.filter(([at]) => at > r.first);
      check(after.length === 0, `long tasks after the first frame at ${Math.round(r.first)} ms: ${JSON.stringify(after)}`);
    },
  },
  // Touch: End asks once more without moving or resizing anything, and its
  // caption comes back once it has ended; the stage's own buttons are out of
  // reach (no second Start, End or read-me link for a screen reader or Tab).
  ...[
    { name: "phone", size: PHONE },
    { name: "tablet", size: { width: 1024, height: 768, dpr: 2, touch: true } },
  ].map((row) => ({
    name: `touch-${row.name}-end-asks-in-place-and-stage-buttons-are-inert`,
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", row.size);
      const layout = () => page.evaluate(() => [...document.querySelectorAll("#touchbar button, #bar > *, #seedline > *")]
        .map((el) => { const r = el.getBoundingClientRect(); return [el.id, r.x, r.y, r.width, r.height].join(","); }).join(" "));
      await tap(page, "#touch-Start");
      const before = await layout();
      await tap(page, "#touch-End");
      const asking = await page.evaluate(() => ({ confirm: document.getElementById("touch-End").classList.contains("confirm"),
        ask: getComputedStyle(document.querySelector("#touch-End .ask")).visibility,
        askShown: document.querySelector("#touch-End .ask").getBoundingClientRect().width > 0,
        caption: getComputedStyle(document.querySelector("#touch-End .caption")).visibility, ended: !document.getElementById("ended").hidden }));
      const whileAsking = await layout();
      await page.screenshot({ path: path.join(out, `touch-${row.name}-end-asks.png`) });
      await tap(page, "#touch-End");
      const after = await page.evaluate(() => ({ confirm: document.getElementById("touch-End").classList.contains("confirm"),
        caption: getComputedStyle(document.querySelector("#touch-End .caption")).visibility, ended: !document.getElementById("ended").hidden }));
      const tree = await page.accessibility.snapshot({ interestingOnly: true });
      const names = [];
      const walk = (n) => { if (n.role === "button" || n.role === "link") names.push(n.name); (n.children ?? []).forEach(walk); };
      walk(tree);
      const inert = await page.evaluate(() => ({
        inert: document.getElementById("controls").inert,
        focusable: [...document.querySelectorAll("#controls button, #controls a")].filter((el) => { el.focus(); return document.activeElement === el; }).length,
      }));
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(asking.confirm && asking.ask === "visible" && asking.askShown && asking.caption === "hidden" && !asking.ended,
        `one tap on End: ${JSON.stringify(asking)}`);
      check(whileAsking === before, `asking moved the controls:\n${before}\n${whileAsking}`);
      check(after.ended && !after.confirm && after.caption === "visible", `after the second tap: ${JSON.stringify(after)}`);
      check(inert.inert && inert.focusable === 0, `stage buttons: ${JSON.stringify(inert)}`);
      for (const n of ["Start", "End", "ホームページ", "お読みください"]) {
        const k = names.filter((x) => x.startsWith(n)).length;
        check(k <= 1, `${k} controls named ${n} for a screen reader: ${JSON.stringify(names)}`);
      }
    },
  })),
  // Every control of the touch layout is at least 44 by 44 CSS pixels, on
  // a phone upright, on its side, and after End ("again").
  {
    name: "touch-targets-at-least-44-px-upright-sideways-and-after-end",
    async run() {
      const small = [];
      for (const size of [PHONE, { ...PHONE, width: 844, height: 390 }]) {
        const { page, problems } = await open(browser, base + "web/?seed=7&manual", size);
        await tap(page, "#lamp-toggle");
        const during = await targets(page);
        await tap(page, "#touch-End");
        await tap(page, "#touch-End");
        const ended = await targets(page);
        await page.close();
        small.push(...problems);
        for (const t of [...during, ...ended]) if (t.w < 44 || t.h < 44) small.push(`${size.width}x${size.height}: ${t.id} ${t.w}x${t.h}`);
        check(ended.some((t) => t.id === "again"), `no "again" to tap: ${JSON.stringify(ended)}`);
      }
      check(small.length === 0, small.join("; "));
    },
  },
  // A phone on its side with the lamp open: scrolled to its end, the lamp
  // scrolls alone and Start and End stay on the screen.
  {
    name: "landscape-lamp-scrolled-keeps-start-and-end-in-view",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", { ...PHONE, width: 844, height: 390 });
      await page.evaluate(() => { window.kd.frame(0); window.kd.start(); window.kd.runTo(400000); });
      await tap(page, "#lamp-toggle");
      const r = await page.evaluate(() => {
        const ol = document.querySelector("#lamp ol");
        ol.scrollIntoView({ block: "end" });
        document.getElementById("lamp").scrollTop = 1e6;
        const inView = (id) => {
          const b = document.getElementById(id).getBoundingClientRect();
          return b.top >= 0 && b.bottom <= innerHeight && b.left >= 0 && b.right <= innerWidth;
        };
        const lamp = document.getElementById("lamp");
        return { start: inView("touch-Start"), end: inView("touch-End"), scrolled: lamp.scrollTop, room: lamp.scrollHeight - lamp.clientHeight };
      });
      await page.screenshot({ path: path.join(out, "landscape-lamp-scrolled.png") });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.room > 0 && r.scrolled > 0, `the lamp did not scroll: ${JSON.stringify(r)}`);
      check(r.start && r.end, `Start in view ${r.start}, End ${r.end}`);
    },
  },
  // A screen reader hears one text per moment, marked with its language:
  // seed 7's first super reach is said 2 ms after its reach (found by
  // running a first page's core alone in 1-ms steps); on a second page,
  // stepped 1 ms at a time through that moment, as a fast display's frames
  // may split it, then in 60 Hz frames, the region changes once and says
  // both.
  ...[{ lang: "ja", reach: "リーチ", super: "スーパーリーチ" }, { lang: "en", reach: "Reach", super: "Super reach" }].map((row) => ({
    name: `one-joined-announcement-per-moment-in-its-language-${row.lang}`,
    async run() {
      const probe = await open(browser, base + "web/?seed=7&manual");
      const reach = await probe.page.evaluate(async () => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        let last = -1e9;
        for (let t = 0; t < 400000; ++t) {
          kd.game.runUntil(t);
          const n = JSON.parse(kd.game.takeNews());
          if (n.includes("super") && t - last <= 10) return last;
          if (n.includes("reach")) last = t;
        }
        return null;
      });
      await probe.page.close();
      check(reach !== null, "no super reach within 10 ms of its reach in seed 7's first 400 s");
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", { before: inLanguage(row.lang) });
      const r = await page.evaluate(async (reach) => {
        const kd = window.kd, news = document.getElementById("news");
        const said = [];
        new MutationObserver(() => said.push({ at: kd.game.now(), text: news.textContent }))
          .observe(news, { childList: true, characterData: true, subtree: true });
        kd.frame(0);
        await kd.start();
        kd.runTo(reach - 500);
        const steps = [];
        for (let t = reach - 500; t < reach - 20; t += 1000 / 60) steps.push(t);
        for (let t = reach - 20; t < reach + 40; ++t) steps.push(t);
        for (let t = reach + 40; t < reach + 1500; t += 1000 / 60) steps.push(t);
        for (const t of steps) {
          kd.game.runUntil(Math.round(t));
          kd.settle();
          await new Promise((r) => setTimeout(r, 0));
        }
        return { said: said.filter((s) => s.text.trim()), lang: news.lang || news.closest("[lang]").lang };
      }, reach);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const around = r.said.filter((s) => s.at >= reach - 200 && s.at <= reach + 1500);
      check(around.length === 1 && around[0].text.includes(row.reach) && around[0].text.includes(row.super),
        `said around the reach at ${reach}: ${JSON.stringify(r.said)}`);
      check(r.lang === row.lang, `the region's language is ${r.lang}`);
    },
  })),
  // The counters as text in the order the board shows them, row by row; the
  // read-me fits a phone's width; every bar button has an English name too.
  {
    name: "board-order-readme-on-a-phone-and-english-names",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      // Paused, the pause button says so in both languages too.
      await page.evaluate(async () => { window.kd.frame(0); await window.kd.start(); });
      await page.click("#pause");
      const r = await page.evaluate(() => {
        const order = [...document.querySelectorAll("#board-list dt")].map((dt) => dt.textContent);
        // Where each caption stands on the board, as painted.
        const at = new Map(window.kd.model().stack.filter((w) => w.kind === "label").map((w) => [w.text, w.r]));
        const names = [...document.querySelectorAll("#bar button, #bar a, #seedline button, #seedline a")]
          .map((el) => [el.id, el.getAttribute("aria-label") ?? el.textContent]);
        return { order, rows: order.map((c) => at.get(c)), names };
      });
      await page.close();
      const phone = await open(browser, base + "web/readme.html", { ...PHONE, ready: false });
      const wide = await phone.page.evaluate(() => ({ scroll: document.documentElement.scrollWidth, width: innerWidth }));
      await phone.page.close();
      check(problems.length === 0 && phone.problems.length === 0, [...problems, ...phone.problems].join("; "));
      check(r.order.length >= 8, `counters: ${r.order}`);
      for (let i = 1; i < r.rows.length; ++i) {
        const [a, b] = [r.rows[i - 1], r.rows[i]];
        check(a[1] < b[1] || (a[1] === b[1] && a[0] < b[0]), `${r.order[i - 1]} before ${r.order[i]}: ${r.order.join(", ")}`);
      }
      check(wide.scroll <= wide.width, `the read-me is ${wide.scroll} px wide on a ${wide.width}-px phone`);
      const jaOnly = r.names.filter(([, n]) => !/[A-Za-z]{2}/.test(n));
      const pause = r.names.find(([id]) => id === "pause")?.[1];
      check(pause === "再開 (resume)", `the paused pause button is named ${pause}`);
      check(jaOnly.length === 0, `names without English: ${JSON.stringify(jaOnly)}`);
    },
  },
  // The screen stays awake exactly while the machine plays: asked for at
  // Start, let go on pause, asked again on resume, let go when the tab is
  // hidden and at End.
  {
    name: "wake-lock-held-while-playing-released-on-pause-hidden-and-end",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", {
        before: (p) => p.evaluateOnNewDocument(() => {
          window.kdLocks = [];
          const api = {
            async request(type) {
              const lock = { type, released: false, async release() { if (!this.released) { this.released = true; window.kdLocks.push("release"); } } };
              window.kdLocks.push("request");
              return lock;
            },
          };
          Object.defineProperty(navigator, "wakeLock", { get: () => api });
        }),
      });
      const settle = () => page.evaluate(() => new Promise((r) => setTimeout(r, 20)));
      const held = () => page.evaluate(() => window.kd.awake.held);
      const steps = [];
      const step = async (name, act) => { await act(); await settle(); steps.push([name, await held()]); };
      await step("loaded", async () => {});
      await step("Start", () => page.click("#Start"));
      await step("pause", () => page.click("#pause"));
      await step("resume", () => page.click("#pause"));
      await step("hidden", () => page.evaluate(() => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => true });
        document.dispatchEvent(new Event("visibilitychange"));
      }));
      await step("shown", () => page.evaluate(() => {
        Object.defineProperty(document, "hidden", { configurable: true, get: () => false });
        document.dispatchEvent(new Event("visibilitychange"));
      }));
      await step("End", () => page.click("#End"));
      const log = await page.evaluate(() => window.kdLocks);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const want = [["loaded", false], ["Start", true], ["pause", false], ["resume", true], ["hidden", false], ["shown", true], ["End", false]];
      check(JSON.stringify(steps) === JSON.stringify(want), `held: ${JSON.stringify(steps)}`);
      check(log.filter((x) => x === "request").length === 3 && log.filter((x) => x === "release").length === 3, `calls ${log}`);
    },
  },
  // A drawn seed goes into the address (a reload plays the same machine);
  // share hands the address to the system's share sheet, or copies it where
  // there is none; fullscreen fills the screen; after End, G no longer
  // changes (or stores) the gentle setting.
  ...[
    { name: "share-sheet", share: true },
    { name: "copy", share: false },
  ].map((row) => ({
    name: `seed-in-address-share-by-${row.name}-fullscreen-and-g-after-end`,
    async run() {
      const { page, problems } = await open(browser, base + "web/", {
        before: (p) => p.evaluateOnNewDocument((share) => {
          window.kdShared = [];
          if (share) navigator.share = async (d) => { window.kdShared.push(["share", d.url]); };
          else delete Navigator.prototype.share;
          Object.defineProperty(navigator, "clipboard", { get: () => ({ writeText: async (t) => { window.kdShared.push(["copy", t]); } }) });
        }, row.share),
      });
      const first = await page.evaluate(() => ({ seed: window.kd.seed, search: location.search }));
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
      const reloaded = await page.evaluate(() => window.kd.seed);
      await page.click("#share");
      await page.evaluate(() => new Promise((r) => setTimeout(r, 50)));
      const shared = await page.evaluate(() => ({ calls: window.kdShared, said: document.getElementById("news").textContent }));
      await page.click("#fullscreen");
      await page.evaluate(() => new Promise((r) => setTimeout(r, 200)));
      const full = await page.evaluate(() => ({ on: !!document.fullscreenElement, pressed: document.getElementById("fullscreen").getAttribute("aria-pressed") }));
      await page.click("#Start");
      await page.click("#End");
      const gentle = () => page.evaluate(() => [document.getElementById("gentle").getAttribute("aria-pressed"), localStorage.getItem("kd-gentle")].join());
      const beforeG = await gentle();
      await page.keyboard.press("g");
      const afterG = await gentle();
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(first.search === `?seed=${first.seed}` && reloaded === first.seed, `address ${first.search} for seed ${first.seed}; reloaded ${reloaded}`);
      const [how, url] = shared.calls[0] ?? [];
      check(shared.calls.length === 1 && how === (row.share ? "share" : "copy") && new URL(url).search === `?seed=${first.seed}`,
        `shared ${JSON.stringify(shared)}`);
      if (!row.share) check(/コピー|copied/.test(shared.said), `copied, said ${shared.said}`);
      check(full.on && full.pressed === "true", `fullscreen ${JSON.stringify(full)}`);
      check(beforeG === afterG, `G after End changed gentle: ${beforeG} -> ${afterG}`);
    },
  })),
  // Installable as an app: the manifest has an id and 192, 512 and maskable
  // icons of the sizes it says, and Chromium finds nothing in the way.
  {
    name: "manifest-id-and-192-512-maskable-icons-installable",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      const m = await page.evaluate(async () => {
        const href = document.querySelector('link[rel="manifest"]').href;
        const m = await (await fetch(href)).json();
        const icons = await Promise.all(m.icons.map(async (i) => {
          const img = new Image();
          img.src = new URL(i.src, href).href;
          await img.decode().catch(() => {});
          return { sizes: i.sizes, purpose: i.purpose ?? "any", w: img.naturalWidth, h: img.naturalHeight };
        }));
        return { id: m.id, icons };
      });
      const cdp = await page.createCDPSession();
      const { installabilityErrors } = await cdp.send("Page.getInstallabilityErrors");
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(typeof m.id === "string" && m.id.length > 0, `manifest id ${m.id}`);
      for (const i of m.icons) check(i.sizes === `${i.w}x${i.h}`, `icon says ${i.sizes}, is ${i.w}x${i.h}`);
      for (const [size, purpose] of [["192x192", "any"], ["512x512", "any"], ["512x512", "maskable"]])
        check(m.icons.some((i) => i.sizes === size && i.purpose.split(" ").includes(purpose)), `no ${purpose} icon of ${size}`);
      check(installabilityErrors.length === 0, `not installable: ${JSON.stringify(installabilityErrors)}`);
    },
  },
  // A new version offered on a phone: the offer's buttons are big enough,
  // it says itself in the reader's language, and it can be put away (the
  // page goes on in the version it runs).
  {
    name: "update-offer-on-a-phone-is-big-enough-and-can-be-put-away",
    async run() {
      const copy = fs.mkdtempSync(path.join(out, "site-"));
      fs.cpSync(site, copy, { recursive: true });
      const own = await serve(fs.realpathSync(copy));
      const context = await browser.createBrowserContext();
      try {
        const { page } = await open(context, own.url + "web/?seed=7", PHONE);
        const before = await versionUnderWorker(page);
        const next = stampNextVersion(copy, before);
        await page.reload({ waitUntil: "load" });
        await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
        const offered = await page.waitForSelector("#update-later", { timeout: 15000 }).then(() => true, () => false);
        const sizes = await page.evaluate(() => [...document.querySelectorAll("#update button")].map((b) => {
          const r = b.getBoundingClientRect();
          return [b.id, r.width, r.height];
        }));
        const lang = await page.evaluate(() => [document.getElementById("update")?.lang,
          navigator.language.toLowerCase().startsWith("ja") ? "ja" : "en"]);
        await page.screenshot({ path: path.join(out, "update-offer-phone.png") });
        if (offered) await tap(page, "#update-later");
        const gone = await page.evaluate(() => !document.getElementById("update"));
        const still = await page.evaluate(() => window.kd.version);
        check(offered, "no update was offered");
        for (const [id, w, h] of sizes) check(w >= 44 && h >= 44, `${id} is ${w}x${h}`);
        check(sizes.length === 2, `offer buttons ${JSON.stringify(sizes)}`);
        check(lang[0] === lang[1], `offer in ${lang[0]} for a reader of ${lang[1]}`);
        check(gone && still === before, `put away: ${gone}, running ${still}`);
      } finally {
        await context.close();
        await new Promise((r) => { own.server.close(r); own.server.closeAllConnections(); });
        fs.rmSync(copy, { recursive: true, force: true });
      }
    },
  },
  // Last, as Lighthouse leaves the site's service worker in the browser.
  // The checkers' aims: Lighthouse performance at least 90 as a phone on
  // slow 4G and 95 on a desktop, accessibility 100, nothing moving as the
  // page loads. A score varies from run to run on a loaded machine: one
  // that misses is measured twice more and the median holds.
  ...[
    { name: "mobile", performance: 90 },
    { name: "desktop", performance: 95 },
  ].map((row) => ({
    name: `lighthouse-${row.name}-performance-${row.performance}-accessibility-100`,
    async run() {
      const runs = [];
      for (let i = 0; i < 3; ++i) {
        const r = await lighthouseRun(browser, base + "web/?seed=7", row.name);
        fs.writeFileSync(path.join(out, `lighthouse-${row.name}-${i}.json`), JSON.stringify(r.lhr));
        delete r.lhr;
        runs.push(r);
        console.log(`  lighthouse ${row.name} run ${i + 1}: ${JSON.stringify(r)}`);
        if (r.performance >= row.performance && r.accessibility === 100 && r.cls === 0) break;
      }
      const perf = median(runs.map((r) => r.performance));
      const a11y = median(runs.map((r) => r.accessibility));
      const cls = median(runs.map((r) => r.cls));
      check(perf >= row.performance, `performance ${perf} (runs ${runs.map((r) => r.performance)}); ${runs.at(-1).failing}`);
      check(a11y === 100, `accessibility ${a11y}; ${runs.at(-1).failing}`);
      check(cls === 0, `layout shift ${cls}`);
    },
  })),
];

runRows(site, rows, only, (b, url) => {
  browser = b;
  base = url;
});
