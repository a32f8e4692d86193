// The web edition in a real headless Chromium, one browser for every row.
//   node web_test.js --site DIR --kd KD --reference DESKTOP_REFERENCE --out DIR [row...]
// Each row names the rule it checks; the run fails if any row does.
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { serve, launch, open } from "./harness.js";
import { compareWithGrab } from "./pixels.js";

const args = process.argv.slice(2);
const opt = (name) => { const i = args.indexOf(name); return i >= 0 ? args.splice(i, 2)[1] : undefined; };
const site = path.resolve(opt("--site"));
const kdBinary = opt("--kd");
const reference = opt("--reference");
const out = path.resolve(opt("--out") ?? "web-test-out");
const only = args;
fs.mkdirSync(out, { recursive: true });

const GAMES = 200;
const traces = new Map();
// `kd --simulate 200 --seed S --trace`, the headless reference.
function headlessTrace(seed) {
  if (!traces.has(seed)) {
    const file = path.join(out, `trace-${seed}.txt`);
    execFileSync(kdBinary, ["--simulate", String(GAMES), "--seed", String(seed), "--trace", file], { stdio: "ignore" });
    traces.set(seed, fs.readFileSync(file, "utf8"));
  }
  return traces.get(seed);
}
function firstLine(trace, stage, after = 0) {
  for (const line of trace.split("\n")) {
    const [ms, s] = line.split(" ");
    if (s === stage && Number(ms) >= after) return Number(ms);
  }
  return undefined;
}
function firstDifference(a, b) {
  const x = a.split("\n"), y = b.split("\n");
  for (let i = 0; i < Math.max(x.length, y.length); ++i)
    if (x[i] !== y[i]) return `line ${i + 1}: page "${x[i]}" vs headless "${y[i]}"`;
  return "none";
}
function check(cond, message) { if (!cond) throw new Error(message); }

let base;
let browser;
const rows = [
  {
    name: "page-loads-clean-and-a-game-runs",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7");
      await page.click("#Start");
      await page.waitForFunction(() => window.kd.game.now() > 2000, { timeout: 15000 });
      const spun = await page.evaluate(() => JSON.parse(window.kd.game.lamp()).totalSpins);
      const started = await page.evaluate(() => document.getElementById("Start").disabled);
      await page.screenshot({ path: path.join(out, "page-running.png") });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(spun >= 1, `no game counted after 2 s (total spins ${spun})`);
      check(started, "Start stays enabled after its click");
    },
  },
  ...[7, 101].map((seed) => ({
    name: `seeded-trace-of-${GAMES}-games-equals-headless-seed-${seed}`,
    async run() {
      const expected = headlessTrace(seed);
      const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`);
      const got = await page.evaluate((n) => window.kd.game.traceGames(n), GAMES);
      await page.close();
      fs.writeFileSync(path.join(out, `page-trace-${seed}.txt`), got);
      check(problems.length === 0, problems.join("; "));
      check(got === expected, `traces differ at ${firstDifference(got, expected)}`);
    },
  })),
  {
    // Frames from 8 to 46 ms apart (never 50 ms late): the page replays what
    // was due at its exact times, so its trace is the headless one.
    name: "late-frames-under-catch-up-limit-follow-headless-trace",
    async run() {
      const seed = 7, until = 200000;
      const expected = headlessTrace(seed).split("\n").filter((l) => l && Number(l.split(" ")[0]) <= until);
      const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`);
      const result = await page.evaluate(async (until) => {
        const kd = window.kd;
        kd.game.setTracing(true);
        kd.frame(1000);
        await kd.start();
        const times = [];
        for (let t = 1000, i = 0; t <= 1000 + until; ++i) {
          times.push(t);
          t += i % 7 === 3 ? 46 : 8 + (i * 37) % 12;
        }
        times.push(1000 + until);
        kd.driveFrames(times);
        return { trace: kd.game.takeTrace(), stats: { ...kd.stats } };
      }, until);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(result.stats.late === 0, `${result.stats.late} wake-ups past the catch-up limit`);
      const got = result.trace.split("\n").filter(Boolean);
      check(got.join("\n") === expected.join("\n"), `traces differ at ${firstDifference(got.join("\n"), expected.join("\n"))}`);
    },
  },
  {
    name: "cue-schedule-equals-desktop-and-each-play-starts-a-source",
    async run() {
      const seed = 101, games = 60;
      const expected = execFileSync(reference, ["cues", String(seed), String(games)], { encoding: "utf8" });
      const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`);
      const r = await page.evaluate(async (games) => {
        const kd = window.kd;
        kd.sound.keepLog = true;
        kd.frame(0);
        await kd.start();
        kd.game.traceGames(games);
        kd.settle();  // drains the cues the run queued
        return { log: kd.sound.log, starts: kd.sound.starts, state: kd.sound.ctx?.state };
      }, games);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const got = r.log.map((c) => `${c.ms} ${c.op} ${c.file}`).join("\n") + "\n";
      check(got === expected, `cue schedules differ at ${firstDifference(got, expected)}`);
      const plays = r.log.filter((c) => c.op === "play");
      check(r.starts === plays.filter((c) => c.started).length, "a started play without its source");
      check(r.starts > 0 && plays.length > 0, `no source started (context ${r.state})`);
    },
  },
  {
    // The chosen moments of two seeded runs, found in their headless traces.
    name: "pixels-match-desktop-grab-at-chosen-moments",
    async run() {
      const moments = [];
      const t7 = headlessTrace(7), t101 = headlessTrace(101);
      const add = (name, seed, at) => { if (at !== undefined) moments.push({ name, seed, at }); };
      add("spinning-reels", 7, firstLine(t7, "Timer2", 5000) + 90);
      add("super-reach-frames-and-ring", 7, firstLine(t7, "Act1"));
      add("mini-characters", 7, firstLine(t7, "Gungo", firstLine(t7, "Gungo") + 200));
      add("jackpot", 7, firstLine(t7, "Hitiv2"));
      add("premium-lamp", 101, firstLine(t101, "Pre2") ?? firstLine(t7, "Pre2"));
      check(moments.length === 5, `moments not found: ${JSON.stringify(moments)}`);
      const failures = [];
      for (const seed of [...new Set(moments.map((m) => m.seed))]) {
        const mine = moments.filter((m) => m.seed === seed).sort((a, b) => a.at - b.at);
        execFileSync(reference, ["grab", String(seed), out, ...mine.map((m) => String(m.at))],
          { env: { ...process.env, QT_QPA_PLATFORM: "offscreen" }, stdio: "ignore" });
        const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`, { width: 703, height: 706 });
        await page.evaluate(async () => { window.kd.frame(0); await window.kd.start(); });
        for (const m of mine) {
          await page.evaluate((ms) => window.kd.runTo(ms), m.at);
          const grab = fs.readFileSync(path.join(out, `grab-${seed}-${m.at}.png`)).toString("base64");
          const r = await compareWithGrab(page, grab);
          if (r.error) { failures.push(`${m.name}: ${r.error}`); continue; }
          fs.writeFileSync(path.join(out, `page-${m.name}.png`), Buffer.from(r.page, "base64"));
          fs.writeFileSync(path.join(out, `diff-${m.name}.png`), Buffer.from(r.diff, "base64"));
          fs.writeFileSync(path.join(out, `pixels-${m.name}.json`), JSON.stringify(r.results, null, 1));
          for (const w of r.results.filter((x) => !x.ok))
            failures.push(`${m.name} at ${m.at} ms: ${w.name} (${w.kind}) mean ${w.mean}, far ${w.far}`);
        }
        failures.push(...problems);
        await page.close();
      }
      check(failures.length === 0, failures.join("; "));
    },
  },
  {
    // A hidden tab pauses the machine and its sound; shown again, it goes on
    // from the same virtual time.
    name: "hidden-tab-pauses-and-resumes-where-it-was",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      const r = await page.evaluate(async () => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        kd.frame(3000);
        const before = kd.virtualNow();
        let hidden = true;
        Object.defineProperty(document, "hidden", { configurable: true, get: () => hidden });
        document.dispatchEvent(new Event("visibilitychange"));
        kd.frame(60000);
        const whileHidden = kd.virtualNow();
        const audio = kd.sound.ctx?.state;
        hidden = false;
        document.dispatchEvent(new Event("visibilitychange"));
        kd.frame(60100);
        return { before, whileHidden, after: kd.virtualNow(), audio };
      });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.whileHidden === r.before, `the clock ran while hidden: ${r.before} -> ${r.whileHidden}`);
      check(r.after === r.before + 100, `resumed at ${r.after}, left at ${r.before}`);
    },
  },
  {
    // Space pauses, + doubles the speed, D opens the data lamp with the core's figures, End ends.
    name: "keys-lamp-and-end-work-as-on-the-desktop",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      await page.evaluate(async () => { window.kd.frame(0); await window.kd.start(); window.kd.frame(1000); });
      const t0 = await page.evaluate(() => window.kd.virtualNow());
      await page.keyboard.press("+");
      await page.evaluate(() => window.kd.frame(2000));
      const t1 = await page.evaluate(() => window.kd.virtualNow());
      await page.keyboard.press(" ");
      await page.evaluate(() => window.kd.frame(5000));
      const t2 = await page.evaluate(() => window.kd.virtualNow());
      await page.keyboard.press(" ");
      await page.keyboard.press("d");
      await page.evaluate(() => window.kd.frame(40000));
      const lamp = await page.evaluate(() => ({
        shown: !document.getElementById("lamp").hidden,
        total: document.querySelector('[data-figure="totalSpins"]')?.textContent,
        core: JSON.parse(window.kd.game.lamp()).totalSpins,
      }));
      await page.screenshot({ path: path.join(out, "page-lamp.png") });
      await page.click("#End");
      const ended = await page.evaluate(() => !document.getElementById("ended").hidden);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(t1 - t0 >= 1990 && t1 - t0 <= 2010, `at x2, 1 s of wall time ran ${t1 - t0} virtual ms`);
      check(t2 <= t1 + 10, `paused, the clock still ran ${t2 - t1} ms`);
      check(lamp.shown && Number(lamp.total) === lamp.core && lamp.core > 0, `lamp ${JSON.stringify(lamp)}`);
      check(ended, "End did not show that the machine has ended");
    },
  },
  {
    // The homepage and the web edition's pages: every link leads somewhere,
    // every picture loads, no console error; the button opens the homepage
    // in a new tab and the read-me link the read-me.
    name: "homepage-and-web-pages-have-no-broken-link-or-picture",
    async run() {
      const failures = [];
      for (const [name, url] of [["homepage", "homepage/index.html"], ["web", "web/?seed=7&manual"], ["readme", "web/readme.html"]]) {
        const { page, problems } = await open(browser, base + url, { ready: name !== "homepage" });
        const r = await page.evaluate(async () => {
          const bad = [];
          for (const img of document.images) if (!img.complete || img.naturalWidth === 0) bad.push(`picture ${img.src}`);
          for (const a of document.querySelectorAll("a[href]")) {
            const u = new URL(a.getAttribute("href"), location.href);
            if (u.origin !== location.origin) { bad.push(`outside link ${u}`); continue; }
            if (u.hash && u.pathname === location.pathname) {
              if (!document.getElementById(u.hash.slice(1))) bad.push(`anchor ${u.hash}`);
              continue;
            }
            const res = await fetch(u);
            await res.arrayBuffer();
            if (!res.ok) bad.push(`link ${u} -> ${res.status}`);
          }
          return { bad, text: document.body.innerText.length };
        });
        await page.screenshot({ path: path.join(out, `${name}.png`), fullPage: true });
        if (name === "web") {
          const opened = new Promise((resolve) => browser.once("targetcreated", (t) => resolve(t.url())));
          await page.click("#Command1");
          const target = await Promise.race([opened, new Promise((r) => setTimeout(() => r("none"), 5000))]);
          if (!target.endsWith("/homepage/index.html")) failures.push(`the homepage button opened ${target}`);
        }
        await page.close();
        failures.push(...problems.map((p) => `${name}: ${p}`), ...r.bad.map((b) => `${name}: ${b}`));
        if (r.text < 20) failures.push(`${name}: almost no text`);
      }
      for (const p of await browser.pages()) if (p.url().includes("/homepage/")) await p.close();
      check(failures.length === 0, failures.join("; "));
    },
  },
];

async function main() {
  const { server, url } = await serve(site);
  base = url;
  browser = await launch();
  let failed = 0;
  for (const row of rows) {
    if (only.length && !only.some((o) => row.name.includes(o))) continue;
    const t0 = Date.now();
    try {
      await row.run();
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
main();
