// Shared by the browser tests and the benchmark: the site's server over the
// built site and one headless Chromium.
import fs from "node:fs";
import path from "node:path";
import os from "node:os";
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
