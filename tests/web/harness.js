// Shared by the browser tests and the benchmark: the site's server over the
// built site and one headless Chromium.
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
import { execFileSync } from "node:child_process";
import puppeteer from "puppeteer-core";
import { serveSite } from "../../web/serve.mjs";

// The site served by the project's own server (scripts/web.sh runs it):
// the compressed copies and cache lifetimes the tests see are a host's.
// `log(req, status, bytes)` sees every answer.
export function serve(root, log) {
  return serveSite(root, { log });
}

export async function launch() {
  const userDataDir = fs.mkdtempSync(path.join(os.tmpdir(), "kd-chromium-"));
  const browser = await puppeteer.launch({
    executablePath: process.env.KD_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    userDataDir,
    args: ["--headless=new", "--no-sandbox", "--disable-gpu", "--disable-quic", "--no-first-run",
      "--disable-background-networking", "--disable-component-update", "--disable-sync",
      "--autoplay-policy=no-user-gesture-required", "--font-render-hinting=none",
      "--hide-scrollbars", "--mute-audio"],
  });
  const close = browser.close.bind(browser);
  browser.close = async () => { await close(); fs.rmSync(userDataDir, { recursive: true, force: true }); };
  return browser;
}

// Opens a page (in a browser or one of its contexts) and collects what a
// clean page must not have: console errors, page errors and failed or
// refused requests. `before(page)` runs ahead of the navigation (request
// blocking, media features, scripts for the new document).
export async function open(browser, url, { width = 1024, height = 760, dpr = 1, ready = true, touch = false,
  before } = {}) {
  const page = await browser.newPage();
  await page.setViewport({ width, height, deviceScaleFactor: dpr, hasTouch: touch, isMobile: touch });
  if (before) await before(page);
  const problems = [];
  const requests = [];
  page.on("console", (m) => { if (m.type() === "error" || m.type() === "warning") problems.push(`console ${m.type()}: ${m.text()}`); });
  page.on("pageerror", (e) => problems.push(`page error: ${e.message}`));
  page.on("requestfailed", (r) => problems.push(`failed: ${r.url()} ${r.failure()?.errorText}`));
  page.on("response", (r) => { requests.push(r.url()); if (r.status() >= 400) problems.push(`HTTP ${r.status()}: ${r.url()}`); });
  await page.goto(url, { waitUntil: "load" });
  if (!ready) return { page, problems, requests };
  await page.waitForFunction(() => document.documentElement.dataset.ready === "1" || document.body.dataset.failed,
    { timeout: 20000 });
  const failed = await page.evaluate(() => document.body.dataset.failed);
  if (failed) problems.push(`page failed: ${failed}`);
  return { page, problems, requests };
}

// The tests' command line: `opt(name)` takes `name VALUE` out of the
// arguments; what is left (`rest()`) names the rows to run.
export function commandLine(argv = process.argv.slice(2)) {
  const args = [...argv];
  const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : undefined; };
  return { opt, rest: () => args };
}

export function check(cond, message) { if (!cond) throw new Error(message); }

// `kd --simulate GAMES --seed S --trace`, the headless reference, run once a
// seed and length and kept in `out`.
export function headlessTraces(kdBinary, out, defaultGames = 200) {
  const traces = new Map();
  return (seed, games = defaultGames) => {
    const key = `${seed}-${games}`;
    if (!traces.has(key)) {
      const file = path.join(out, `trace-${key}.txt`);
      execFileSync(kdBinary, ["--simulate", String(games), "--seed", String(seed), "--trace", file], { stdio: "ignore" });
      traces.set(key, fs.readFileSync(file, "utf8"));
    }
    return traces.get(key);
  };
}

// When `stage` first ticks at or after `after` in a trace.
export function firstLine(trace, stage, after = 0) {
  for (const line of trace.split("\n")) {
    const [ms, s] = line.split(" ");
    if (s === stage && Number(ms) >= after) return Number(ms);
  }
  return undefined;
}

// Serves the site, starts the browser and runs the rows (those named in
// `only`, or all), each with a line PASS or FAIL; exits 1 if any failed.
// `ready(browser, url)` hands the rows what they open pages with.
export async function runRows(site, rows, only, ready) {
  const { server, url } = await serve(site);
  const browser = await launch();
  ready(browser, url);
  let failed = 0;
  for (const row of rows) {
    if (only.length && !only.some((o) => row.name.includes(o))) continue;
    const t0 = Date.now();
    try {
      try {
        await row.run();
      } catch (e) {
        // Chromium now and then loses a new target's session as it is made
        // (before the row's page exists): that row runs again, once.
        if (!/Protocol error \(Target\.\w+\): Session with given id not found/.test(e.message)) throw e;
        console.log(`again ${row.name}: ${e.message}`);
        await row.run();
      }
      console.log(`PASS ${row.name} (${Date.now() - t0} ms)`);
    } catch (e) {
      ++failed;
      console.log(`FAIL ${row.name} (${Date.now() - t0} ms): ${e.message}`);
    }
  }
  await browser.close();
  server.close();
  process.exit(failed ? 1 : 0);
}

// The page's version once its service worker controls it.
export function versionUnderWorker(page) {
  return page.evaluate(async () => {
    await navigator.serviceWorker.ready;
    for (let i = 0; i < 100 && !navigator.serviceWorker.controller; ++i) await new Promise((r) => setTimeout(r, 50));
    return window.kd.version;
  });
}

// A copy of the site made the next version: every stamp in the page's files
// changes (their compressed copies, still the old version, are removed).
export function stampNextVersion(copy, before, next = "0123456789ab") {
  for (const f of ["sw.js", "web/index.html", "web/main.js"]) {
    const file = path.join(copy, f);
    fs.writeFileSync(file, fs.readFileSync(file, "utf8").replaceAll(before, next));
    for (const ext of [".br", ".gz"]) fs.rmSync(file + ext, { force: true });
  }
  return next;
}

// `open`'s `before` for a browser whose reader's language is `lang`.
export function inLanguage(lang) {
  return (page) => page.evaluateOnNewDocument((lang) => {
    Object.defineProperty(navigator, "languages", { get: () => [lang] });
    Object.defineProperty(navigator, "language", { get: () => lang });
  }, lang);
}
