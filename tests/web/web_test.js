// The web edition in a real headless Chromium, one browser for every row.
//   node web_test.js --site DIR --kd KD --reference DESKTOP_REFERENCE --out DIR [row...]
// Each row names the rule it checks; the run fails if any row does.
import fs from "node:fs";
import path from "node:path";
import { execFileSync } from "node:child_process";
import { serve, open, commandLine, check, headlessTraces, firstLine, runRows, versionUnderWorker, stampNextVersion, inLanguage } from "./harness.js";
import { compareWithGrab } from "./pixels.js";

const { opt, rest } = commandLine();
const site = path.resolve(opt("--site"));
const kdBinary = opt("--kd");
const reference = opt("--reference");
const out = path.resolve(opt("--out") ?? "web-test-out");
const only = rest();
fs.mkdirSync(out, { recursive: true });

const GAMES = 200;
// `kd --simulate 200 --seed S --trace`, the headless reference.
const headlessTrace = headlessTraces(kdBinary, out, GAMES);
// A seeded headless day's games from `kd --simulate N --csv`, and its first
// hits and longest streak counted from them: a jackpot of a game begun in
// normal mode starts a streak.
function headlessGames(seed, games) {
  const file = path.join(out, `games-${seed}-${games}.csv`);
  fs.mkdirSync(out, { recursive: true });
  execFileSync(kdBinary, ["--simulate", String(games), "--seed", String(seed), "--csv", file]);
  const rowsOf = fs.readFileSync(file, "utf8").trim().split("\n").slice(1).map((l) => l.split(","));
  const list = rowsOf.map((c) => ({ number: Number(c[0]), pc_mode: c[1] !== "normal", jackpot: c[5], points: Number(c[7]) }));
  let first = 0, streak = 0, longest = 0;
  for (const g of list) {
    if (g.jackpot === "none") continue;
    if (!g.pc_mode) ++first, streak = 0;
    longest = Math.max(longest, ++streak);
  }
  return { list, first, longest };
}
const linesUntil = (trace, until) => trace.split("\n").filter((l) => l && Number(l.split(" ")[0]) <= until);
function firstDifference(a, b) {
  const x = a.split("\n"), y = b.split("\n");
  for (let i = 0; i < Math.max(x.length, y.length); ++i)
    if (x[i] !== y[i]) return `line ${i + 1}: page "${x[i]}" vs headless "${y[i]}"`;
  return "none";
}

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
  // What the page paints reaches the screen, played on its own clock:
  // paused twice while the reels spin, the page as shot shows exactly the
  // pixels painted (outside the buttons and the link standing over the
  // canvas), and the two moments differ; through an OffscreenCanvas woken
  // by the timer, and, in a browser without one, on the canvas itself woken
  // by animation frames.
  ...[
    { name: "offscreen", offscreen: true },
    { name: "without-offscreen-canvas", offscreen: false },
  ].map((row) => ({
    name: `painted-frames-reach-the-screen-${row.name}`,
    async run() {
      // Scale 1 at one device pixel a pixel: the canvas's pixels are the
      // screen's.
      const { page, problems } = await open(browser, base + "web/?seed=7", {
        width: 703, height: 760,
        before: (p) => row.offscreen || p.evaluateOnNewDocument(() => {
          delete window.OffscreenCanvas;
          delete window.OffscreenCanvasRenderingContext2D;
          delete HTMLCanvasElement.prototype.transferControlToOffscreen;
        }),
      });
      await page.click("#Start");
      const seen = [];
      for (const at of [2000, 2600]) {
        await page.waitForFunction((at) => window.kd.game.now() >= at, { polling: 5, timeout: 15000 }, at);
        await page.click("#pause");
        // Two animation frames on: the last frame painted is on the display.
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        const clip = await page.evaluate(() => {
          const r = document.getElementById("screen").getBoundingClientRect();
          return { x: r.x, y: r.y, width: r.width, height: r.height };
        });
        const png = await page.screenshot({ clip, encoding: "base64" });
        seen.push(await page.evaluate(async (png) => {
          const { painter, game } = window.kd;
          const img = new Image();
          img.src = "data:image/png;base64," + png;
          await img.decode();
          const c = document.createElement("canvas");
          c.width = img.width;
          c.height = img.height;
          c.getContext("2d").drawImage(img, 0, 0);
          const w = painter.canvas.width, h = painter.canvas.height;
          const shot = c.getContext("2d").getImageData(0, 0, w, h).data;
          const painted = painter.ctx.getImageData(0, 0, w, h).data;
          const stage = document.getElementById("screen").getBoundingClientRect();
          const over = [...document.querySelectorAll("#controls > *")].filter((e) => !e.hidden).map((e) => {
            const r = e.getBoundingClientRect();
            return { x0: r.left - stage.left, y0: r.top - stage.top, x1: r.right - stage.left, y1: r.bottom - stage.top };
          });
          let off = 0, sum = 0;
          for (let p = 0; p < w * h; ++p) {
            const x = p % w, y = Math.floor(p / w);
            const hidden = over.some((r) => x >= r.x0 - 1 && x < r.x1 + 1 && y >= r.y0 - 1 && y < r.y1 + 1);
            for (let i = 4 * p; i < 4 * p + 3; ++i) {
              if (!hidden && shot[i] !== painted[i]) ++off;
              sum = (sum * 31 + painted[i]) >>> 0;
            }
          }
          return { now: game.now(), scale: painter.scale, shot: [img.width, img.height], painted: [w, h], off, sum,
            offscreen: !(painter.canvas instanceof HTMLCanvasElement) };
        }, png));
        await page.click("#pause");
      }
      await page.close();
      check(problems.length === 0, problems.join("; "));
      for (const s of seen) {
        check(s.offscreen === row.offscreen, `painted offscreen: ${s.offscreen}`);
        check(s.scale === 1 && s.shot.join() === s.painted.join(), `shot ${s.shot}, painted ${s.painted} at scale ${s.scale}`);
        check(s.off === 0, `at ${s.now} ms, ${s.off} channels of the screen differ from the pixels painted`);
      }
      check(seen[0].sum !== seen[1].sum, `the screen did not change from ${seen[0].now} to ${seen[1].now} ms`);
    },
  })),
  // Seeds travel as text and are read by the command line's parser: the
  // ends of the range and one past 2^53 (where a JavaScript number rounds)
  // play the command line's run; the page names the seed and links to it.
  ...["7", "101", "0", "9007199254740993", "18446744073709551615"].map((seed) => ({
    name: `seeded-trace-of-${GAMES}-games-equals-headless-seed-${seed}`,
    async run() {
      const expected = headlessTrace(seed);
      const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`);
      const got = await page.evaluate((n) => window.kd.game.traceGames(n), GAMES);
      const shown = await page.evaluate(() => ({ text: document.getElementById("seedtext").textContent,
        link: document.getElementById("replay").getAttribute("href") }));
      await page.close();
      fs.writeFileSync(path.join(out, `page-trace-${seed}.txt`), got);
      check(problems.length === 0, problems.join("; "));
      check(got === expected, `traces differ at ${firstDifference(got, expected)}`);
      check(shown.text.endsWith(" " + seed) && shown.link.endsWith(`?seed=${seed}`), `seed shown as ${JSON.stringify(shown)}`);
    },
  })),
  // Jumps run the page's own session flat out: jumping to the next reach,
  // jackpot and premium lamp and to game 500, then playing on, leaves the
  // day's trace that of `kd --simulate --seed S --trace`.
  ...["7", "101", "270"].map((seed) => ({
    name: `jumps-then-play-on-leave-the-headless-trace-seed-${seed}`,
    async run() {
      const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`);
      const got = await page.evaluate(() => {
        const g = window.kd.game;
        g.setStops("");
        g.setTracing(true);
        g.clickStart();
        const outcomes = [];
        const on = (ms) => g.runUntil(g.now() + ms);
        for (const kind of ["reach", "jackpot", "premium-lamp"]) {
          outcomes.push(JSON.parse(g.jumpToNext(kind, 1, 0)).outcome);
          on(5000);
        }
        if (g.gamesStarted() < 500) outcomes.push(JSON.parse(g.jumpToGame(500, 0)).outcome);
        on(30000);
        return { trace: g.takeTrace(), until: g.now(), games: g.gamesStarted(), outcomes };
      });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(got.outcomes.every((o) => o === "arrived"), `jumps: ${got.outcomes}`);
      const expected = linesUntil(headlessTrace(seed, got.games + 5), got.until).join("\n") + "\n";
      fs.writeFileSync(path.join(out, `page-jump-trace-${seed}.txt`), got.trace);
      check(got.trace === expected, `traces differ at ${firstDifference(got.trace, expected)}`);
    },
  })),
  {
    // A drought stop holds the page at the Nth spin without a jackpot: where
    // the headless trace's Nth Timer8 since the last jackpot (Hitiv3) runs.
    name: "drought-stop-holds-at-the-nth-spin-without-a-jackpot",
    async run() {
      const N = 60;
      // A context of its own: the stop is remembered in its storage.
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual");
      const got = await page.evaluate((n) => {
        const g = window.kd.game;
        window.kd.jumps.setStops(`drought=${n}`);
        window.kd.start();
        let t = 0;
        for (let i = 0; i < 200000 && !g.paused(); ++i) { t += 50; window.kd.frame(t); }
        const spins = window.kd.model().stack.find((w) => w.name === "Date1(11)").text;
        return { now: g.now(), paused: g.paused(), spins, line: document.getElementById("stopline").textContent };
      }, N);
      await page.close();
      await context.close();
      check(problems.length === 0, problems.join("; "));
      let since = 0, at;
      for (const l of headlessTrace("7", 2000).split("\n")) {
        const [ms, s] = l.split(" ");
        if (s === "Hitiv3") since = 0;
        if (s === "Timer8" && ++since === N) { at = Number(ms); break; }
      }
      check(got.paused && got.now === at, `stopped at ${got.now}, the ${N}th spin starts at ${at}`);
      check(got.spins === String(N), `current spins ${got.spins}`);
      check(got.line === `停止: ハマり ${N}回転 (stopped: drought of ${N} spins)`, `the line says ${got.line}`);
    },
  },
  {
    // R and J jump to the next reach and the next jackpot, as on the desktop:
    // to the start of the first game whose headless trace holds its lottery
    // (Timer7) or its jackpot (Hitiv1).
    name: "keys-r-and-j-jump-to-the-next-reach-and-jackpot",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=101&manual");
      await page.evaluate(() => window.kd.game.setStops(""));
      await page.keyboard.press("r");
      const afterR = await page.evaluate(() => window.kd.game.gamesStarted());
      await page.keyboard.press("j");
      const afterJ = await page.evaluate(() => window.kd.game.gamesStarted());
      await page.close();
      check(problems.length === 0, problems.join("; "));
      // The game each line of the headless trace belongs to.
      let games = 0;
      const gameOf = [];
      for (const l of headlessTrace("101").split("\n")) {
        if (l.endsWith(" Timer8")) ++games;
        gameOf.push([games, l.split(" ")[1]]);
      }
      const reach = gameOf.find(([, s]) => s === "Timer7")[0];
      const jackpot = gameOf.find(([g, s]) => s === "Hitiv1" && g >= reach)[0];
      check(afterR === reach - 1, `R: at the start of game ${afterR + 1}, the first reach is in game ${reach}`);
      check(afterJ === jackpot - 1, `J: at the start of game ${afterJ + 1}, the next jackpot is in game ${jackpot}`);
    },
  },
  {
    // ?seed=270&event=jackpot opens with Start pressed and the board of the
    // game before the first jackpot (the headless board of the games before
    // it), plays that jackpot next, and a jackpot stop holds it at its Settle.
    name: "event-jackpot-address-opens-at-the-game-before-and-stops-at-its-settle",
    async run() {
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=270&event=jackpot&manual");
      const first = await page.evaluate(() => {
        const g = window.kd.game;
        const board = () => Object.fromEntries(window.kd.model().stack.filter((w) => /^Date1\(1[0-3]\)$/.test(w.name))
          .map((w) => [w.name, w.text]));
        const at = { started: !g.startEnabled(), games: g.gamesStarted(), now: g.now(), board: board() };
        document.getElementById("stop-jackpot").click();  // the stop, as the player ticks it
        let t = g.now();
        for (let i = 0; i < 4000 && !g.paused(); ++i) { t += 50; window.kd.frame(t); }
        return { ...at, stoppedAt: g.now(), paused: g.paused(), line: document.getElementById("stopline").textContent,
          hits: board(), stored: localStorage.getItem("kd-stop-when") };
      });
      await page.close();
      await context.close();
      check(problems.length === 0, problems.join("; "));
      check(first.started, "Start is pressed");
      const trace = headlessTrace("270", first.games + 2);
      const games = trace.split("\n").filter((l) => l.endsWith(" Timer8"));
      const settle = trace.split("\n").find((l) => /^\d+ (Hit12|Hit23|Hit33|Hit45)$/.test(l) && Number(l.split(" ")[0]) > first.now);
      const headless = JSON.parse(execFileSync(kdBinary, first.games > 0
        ? ["--simulate", String(first.games), "--seed", "270", "--json"] : ["--simulate", "1", "--seed", "270", "--json"]));
      check(first.games === 0 ? first.board["Date1(10)"] === "0" : first.board["Date1(10)"] === String(headless.total_spins),
        `board ${JSON.stringify(first.board)} vs ${headless.total_spins}`);
      check(games.length >= first.games + 1, "the headless run has the jackpot game");
      check(first.paused && first.stoppedAt === Number(settle.split(" ")[0]),
        `stopped at ${first.stoppedAt}, the jackpot settles at ${settle}`);
      check(first.line === "停止: 大当たり (stopped: jackpot)", `the line says ${first.line}`);
      check(first.stored === "jackpot", `stored ${first.stored}`);
    },
  },
  {
    // The site's root forwards to the page with the seed it was given.
    name: "site-root-forwards-the-seed-to-the-page",
    async run() {
      const { page, problems } = await open(browser, base + "?seed=18446744073709551615&manual", { ready: false });
      await page.waitForFunction(() => document.documentElement.dataset.ready === "1", { timeout: 20000 });
      const r = await page.evaluate(() => ({ url: location.href, seed: window.kd.seed }));
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.url.endsWith("/web/?seed=18446744073709551615&manual") && r.seed === "18446744073709551615", JSON.stringify(r));
    },
  },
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
      check(result.stats.holds === 0, `the clock held ${result.stats.holds} times`);
      const got = result.trace.split("\n").filter(Boolean);
      check(got.join("\n") === expected.join("\n"), `traces differ at ${firstDifference(got.join("\n"), expected.join("\n"))}`);
    },
  },
  // A 60 Hz display at every speed: at x8 a frame is 133 virtual ms, on time
  // by the core's clock (lateness is wall time), so the page follows the
  // headless run line for line, every tick at its exact time.
  ...[1, 2, 4, 8].map((speed) => ({
    name: `sixty-hz-frames-at-x${speed}-follow-headless-trace-for-300-s`,
    async run() {
      const seed = 80, until = 300000;
      const expected = linesUntil(headlessTrace(seed), until);
      check(Number(expected.at(-1).split(" ")[0]) > until - 5000, `the headless trace ends at ${expected.at(-1)}`);
      const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`);
      for (let s = 1; s < speed; s *= 2) await page.keyboard.press("+");
      const r = await page.evaluate(async (until, speed) => {
        const kd = window.kd;
        kd.game.setTracing(true);
        kd.frame(1000);
        await kd.start();
        const times = [];
        for (let i = 1; 1000 + (i - 1) * 1000 / 60 <= 1000 + until / speed; ++i) times.push(1000 + i * 1000 / 60);
        kd.driveFrames(times);
        return { trace: kd.game.takeTrace(), now: kd.game.now(), holds: kd.stats.holds,
          speed: document.getElementById("speed").textContent };
      }, until, speed);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.speed === `×${speed}` && r.now >= until, `at ${r.speed} the page ran to ${r.now}`);
      check(r.holds === 0, `the clock held ${r.holds} times`);
      const got = linesUntil(r.trace, until).join("\n");
      check(got === expected.join("\n"), `traces differ at ${firstDifference(got, expected.join("\n"))}`);
    },
  })),
  // The page only performs what the core's voices decide: over a seeded run
  // with the lengths the page reported, the starts and fades it is told are
  // the desktop session's for the same lengths. Decoded, each reaches Web
  // Audio (a source started; a fade to 0 over the core's fade length); with
  // their pack blocked every length is 0, so every play is a start that
  // sounds nothing and nothing is faded.
  ...[
    { name: "decoded", block: null },
    { name: "files-blocked", block: /\/sounds\.pack/ },
  ].map((row) => ({
    name: `voice-decisions-equal-desktop-and-are-performed-${row.name}`,
    async run() {
      const seed = 101, games = 60;
      // A context of its own: no service worker of an earlier row serves the files.
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + `web/?seed=${seed}&manual`, {
        before: async (p) => {
          if (!row.block) return;
          await p.setRequestInterception(true);
          p.on("request", (req) => (row.block.test(req.url()) ? req.abort() : req.continue()));
        },
      });
      const r = await page.evaluate(async (games) => {
        const kd = window.kd;
        kd.sound.keepLog = true;
        kd.frame(0);
        await kd.start();
        await kd.sound.prefetch();
        // Counted by the browser's own nodes, not by the page's bookkeeping.
        let sources = 0;
        const ramps = [];
        // A ramp's length from the value set where it begins (the context's
        // clock may move on between the page's reading and this one: it
        // resumes from rest as the run's first start sounds).
        const start = AudioBufferSourceNode.prototype.start;
        const set = AudioParam.prototype.setValueAtTime;
        const ramp = AudioParam.prototype.linearRampToValueAtTime;
        const setAt = new Map();
        AudioBufferSourceNode.prototype.start = function (...a) { ++sources; return start.apply(this, a); };
        AudioParam.prototype.setValueAtTime = function (v, t) { setAt.set(this, t); return set.call(this, v, t); };
        AudioParam.prototype.linearRampToValueAtTime = function (v, t) {
          ramps.push([v, Math.round((t - (setAt.get(this) ?? NaN)) * 1000)]);
          return ramp.call(this, v, t);
        };
        kd.game.traceGames(games);
        kd.settle();  // performs what the run decided
        AudioBufferSourceNode.prototype.start = start;
        AudioParam.prototype.setValueAtTime = set;
        AudioParam.prototype.linearRampToValueAtTime = ramp;
        return { log: kd.sound.log, sources, ramps, lengths: [...kd.sound.lengths], fadeMs: kd.Kd.fadeMs, state: kd.sound.ctx.state };
      }, games);
      await context.close();
      // Blocked, only the blocked requests fail.
      check(problems.filter((p) => !row.block || !/failed: .*\/sounds\.pack|Failed to load resource/.test(p)).length === 0,
        problems.join("; "));
      check(r.lengths.length === 5 && r.lengths.every(([, ms]) => (row.block ? ms === 0 : ms > 0)),
        `lengths reported ${JSON.stringify(r.lengths)}`);
      const expected = execFileSync(reference, ["voices", String(seed), String(games), ...r.lengths.map(([f, ms]) => `${f}=${ms}`)],
        { encoding: "utf8" });
      const got = r.log.map((c) => `${c.ms} ${c.op} ${c.file}`).join("\n") + "\n";
      check(got === expected, `decisions differ at ${firstDifference(got, expected)}`);
      const starts = r.log.filter((c) => c.op === "start").length, fades = r.log.length - starts;
      if (row.block) {
        check(starts > 0 && fades === 0 && r.sources === 0 && r.log.every((c) => !c.sounded),
          `blocked: ${starts} starts, ${fades} fades, ${r.sources} sources`);
        return;
      }
      check(starts > 0 && fades > 0, `${starts} starts and ${fades} fades`);
      // No real time passes in the run, so nothing ends by itself: every
      // start sounds and every fade finds its source.
      check(r.log.every((c) => c.sounded) && r.sources === starts, `${r.sources} sources for ${starts} starts (context ${r.state})`);
      check(r.ramps.length === fades && r.ramps.every(([v, ms]) => v === 0 && Math.abs(ms - r.fadeMs) <= 1),
        `fades ${JSON.stringify(r.ramps.slice(0, 3))} for ${fades}, the core's fade ${r.fadeMs} ms`);
    },
  })),
  {
    // A silent context rests (suspended: the audio threads stop) and the next
    // start wakes it; it never rests while a voice sounds. Rest comes at
    // once here instead of after a second of silence.
    name: "sound-rests-when-silent-and-wakes-for-the-next-cue",
    async run() {
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual");
      await page.evaluate(async () => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        await kd.sound.prefetch();
        await kd.sound.ready;
        kd.sound.restAfterMs = 0;
        window.states = [];
        kd.sound.ctx.addEventListener("statechange", () => window.states.push([kd.sound.ctx.state, kd.sound.sources.size]));
        window.first = kd.sound.start("sto.mp3");
      });
      await page.waitForFunction(() => window.kd.sound.ctx.state === "suspended", { timeout: 10000 });
      const second = await page.evaluate(() => window.kd.sound.start("sto.mp3"));
      await page.waitForFunction(() => window.kd.sound.ctx.state === "running", { timeout: 10000 });
      const r = await page.evaluate(() => ({ first: window.first, states: window.states, sounding: window.kd.sound.sources.size }));
      await context.close();
      check(problems.length === 0, problems.join("; "));
      check(r.first && second, `starts sounded: ${r.first}, ${second}`);
      check(r.states.every(([state, n]) => state === "running" || n === 0), `rested while a voice sounded: ${JSON.stringify(r.states)}`);
      check(r.sounding === 1, `${r.sounding} voices after the wake`);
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
        const { page, problems } = await open(browser, base + `web/?seed=${seed}&manual`, { width: 703, height: 730 });
        // Every picture in, as the desktop has them (the page asks for those
        // the first frame does not show after it).
        await page.evaluate(async () => { window.kd.frame(0); await window.kd.start(); await window.kd.allPictures; });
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
        const settled = () => new Promise((r) => setTimeout(r, 200));  // the context changes state asynchronously
        await settled();
        const audioHidden = kd.sound.ctx?.state;
        hidden = false;
        document.dispatchEvent(new Event("visibilitychange"));
        kd.frame(60100);
        await settled();
        return { before, whileHidden, after: kd.virtualNow(), audioHidden, audioShown: kd.sound.ctx?.state };
      });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.whileHidden === r.before, `the clock ran while hidden: ${r.before} -> ${r.whileHidden}`);
      check(r.after === r.before + 100, `resumed at ${r.after}, left at ${r.before}`);
      check(r.audioHidden === "suspended" && r.audioShown === "running",
        `sound ${r.audioHidden} while hidden, ${r.audioShown} when shown again`);
    },
  },
  {
    // Space pauses, + doubles the speed, D opens the data lamp with the core's figures, End ends.
    // Frames come at 60 Hz: a frame a second late would hold the clock.
    name: "keys-lamp-and-end-work-as-on-the-desktop",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      const framesTo = (to) => page.evaluate((to) => {
        const times = [];
        for (let t = window.kd.lastWall + 1000 / 60; t < to; t += 1000 / 60) times.push(t);
        window.kd.driveFrames([...times, to]);
        window.kd.lastWall = to;
      }, to);
      await page.evaluate(async () => { window.kd.frame(0); window.kd.lastWall = 0; await window.kd.start(); });
      await framesTo(1000);
      const t0 = await page.evaluate(() => window.kd.virtualNow());
      await page.keyboard.press("+");
      await framesTo(2000);
      const t1 = await page.evaluate(() => window.kd.virtualNow());
      await page.keyboard.press(" ");
      await framesTo(5000);
      const t2 = await page.evaluate(() => window.kd.virtualNow());
      await page.keyboard.press(" ");
      await page.keyboard.press("d");
      await framesTo(40000);
      const lamp = await page.evaluate(() => ({
        shown: !document.getElementById("lamp").hidden,
        total: document.querySelector('[data-figure="totalSpins"]')?.textContent,
        core: JSON.parse(window.kd.game.lamp()).totalSpins,
        holds: window.kd.stats.holds,
        firstHits: document.querySelector('[data-figure="firstHits"]')?.textContent,
        coreFirstHits: JSON.parse(window.kd.game.lamp()).firstHits,
        luck: document.querySelector('[data-figure="luck"]')?.textContent,
        coreLuck: JSON.parse(window.kd.game.lamp()).luck,
        odds: [...document.querySelectorAll("#lamp table tr")].slice(1).map((r) => [...r.cells].slice(1).map((c) => c.textContent)),
      }));
      await page.screenshot({ path: path.join(out, "page-lamp.png") });
      await page.click("#End");
      const ended = await page.evaluate(() => !document.getElementById("ended").hidden);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(t1 - t0 >= 1990 && t1 - t0 <= 2010, `at x2, 1 s of wall time ran ${t1 - t0} virtual ms`);
      check(lamp.holds === 0, `60 Hz frames held the clock ${lamp.holds} times`);
      check(t2 <= t1 + 10, `paused, the clock still ran ${t2 - t1} ms`);
      check(lamp.shown && Number(lamp.total) === lamp.core && lamp.core > 0, `lamp ${JSON.stringify(lamp)}`);
      // The streak row and the luck meter's lines are the core's, as on the desktop.
      check(Number(lamp.firstHits) === lamp.coreFirstHits, `first hits ${JSON.stringify(lamp)}`);
      check(lamp.coreLuck && lamp.luck === lamp.coreLuck.points + lamp.coreLuck.drought &&
            lamp.luck.startsWith("ポイント (points): better than") && lamp.luck.includes("最大ハマリ (longest drought): longer than"),
            `luck meter ${JSON.stringify(lamp)}`);
      // The odds are written as the window writes them: printed, true to six
      // figures, observed with two decimals or 1/--- before a first jackpot.
      const observed = /^1\/(---|\d+\.\d\d)$/;
      check(lamp.odds.length === 2 && lamp.odds[0][0] === "1/58.14" && lamp.odds[0][1] === "1/60.48" &&
            lamp.odds[1][0] === "1/7.41" && lamp.odds[1][1] === "1/7.875" &&
            observed.test(lamp.odds[0][2]) && observed.test(lamp.odds[1][2]), `odds ${JSON.stringify(lamp.odds)}`);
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
  {
    // A phone held upright: the machine's buttons come as touch targets big
    // enough and far enough apart; a tap starts; a stray tap just below
    // Start does not end the machine, and End asks once more.
    name: "phone-portrait-touch-targets-start-and-a-stray-tap",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual",
        { width: 390, height: 844, dpr: 3, touch: true });
      const box = (id) => page.evaluate((id) => {
        const r = document.getElementById(id).getBoundingClientRect();
        return { x: r.x, y: r.y, w: r.width, h: r.height };
      }, id);
      const start = await box("touch-Start"), end = await box("touch-End"), home = await box("touch-Command1");
      const stage = await box("stage");
      const gap = (a, b) => Math.max(b.x - (a.x + a.w), a.x - (b.x + b.w), b.y - (a.y + a.h), a.y - (b.y + b.h));
      await page.screenshot({ path: path.join(out, "phone-portrait.png") });
      await page.touchscreen.tap(start.x + start.w / 2, start.y + start.h / 2);
      const started = await page.evaluate(() => document.getElementById("touch-Start").disabled);
      await page.touchscreen.tap(start.x + start.w / 2, start.y + start.h + 4);
      const afterStray = await page.evaluate(() => !document.getElementById("ended").hidden);
      await page.touchscreen.tap(end.x + end.w / 2, end.y + end.h / 2);
      const afterOneEnd = await page.evaluate(() => !document.getElementById("ended").hidden);
      await page.touchscreen.tap(end.x + end.w / 2, end.y + end.h / 2);
      const afterTwoEnds = await page.evaluate(() => !document.getElementById("ended").hidden);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      for (const [n, b] of [["Start", start], ["End", end], ["ホームページ", home]])
        check(b.w >= 44 && b.h >= 44, `${n} is ${b.w}x${b.h} CSS px`);
      check(gap(start, end) >= 8 && gap(end, home) >= 8, `buttons ${gap(start, end)} and ${gap(end, home)} px apart`);
      check(stage.w >= 380 && stage.y + stage.h <= start.y, `stage ${JSON.stringify(stage)} not on top across the width`);
      check(started, "a tap on Start did not start");
      check(!afterStray, "a tap just below Start ended the machine");
      check(!afterOneEnd && afterTwoEnds, `End: one tap ended ${afterOneEnd}, two taps ${afterTwoEnds}`);
    },
  },
  {
    // A phone on its side with the data lamp open: the lamp and the machine
    // both fit the screen, the lamp's title and history are reachable.
    name: "phone-landscape-fits-the-lamp",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual",
        { width: 844, height: 390, dpr: 3, touch: true });
      await page.evaluate(() => { window.kd.frame(0); window.kd.start(); window.kd.runTo(200000); });
      await page.touchscreen.tap(...await page.evaluate(() => {
        const r = document.getElementById("lamp-toggle").getBoundingClientRect();
        return [r.x + r.width / 2, r.y + r.height / 2];
      }));
      const r = await page.evaluate(() => {
        const box = (el) => { const b = el.getBoundingClientRect(); return { x: b.x, y: b.y, w: b.width, h: b.height }; };
        const lamp = document.getElementById("lamp");
        const h2 = lamp.querySelector("h2"), ol = lamp.querySelector("ol");
        ol.scrollIntoView();
        return { lamp: box(lamp), stage: box(document.getElementById("stage")), title: box(h2),
          history: box(ol), vw: innerWidth, vh: innerHeight, shown: !lamp.hidden };
      });
      await page.screenshot({ path: path.join(out, "phone-landscape.png") });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.shown, "the lamp did not open");
      check(r.stage.x >= 0 && r.stage.y >= 0 && r.stage.x + r.stage.w <= r.vw && r.stage.y + r.stage.h <= r.vh,
        `stage ${JSON.stringify(r.stage)} off a ${r.vw}x${r.vh} screen`);
      check(r.lamp.x >= r.stage.x + r.stage.w - 1 && r.lamp.x + r.lamp.w <= r.vw, `lamp ${JSON.stringify(r.lamp)} over the stage or off the screen`);
      check(r.history.y + 10 <= r.vh && r.history.y >= 0, `lamp history at ${JSON.stringify(r.history)} cannot be seen`);
    },
  },
  {
    // The keyboard as on the desktop: Space presses the focused button, the
    // play keys apply elsewhere; pause waits for Start; after End focus
    // stays on the page and the controls that no longer act are disabled.
    name: "keyboard-space-presses-the-focused-button",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      const state = () => page.evaluate(() => ({
        focus: document.activeElement?.id, started: document.getElementById("Start").disabled,
        paused: document.getElementById("pause").getAttribute("aria-pressed"),
        pauseDisabled: document.getElementById("pause").disabled,
        muted: document.getElementById("mute").getAttribute("aria-pressed"),
        ended: !document.getElementById("ended").hidden,
        barDisabled: ["lamp-toggle", "pause", "faster", "mute", "gentle"].every((i) => document.getElementById(i).disabled),
      }));
      const before = await state();
      await page.keyboard.press(" ");  // nothing focused, nothing started: no pause
      const afterEarlySpace = await state();
      let tabs = 0;
      while ((await state()).focus !== "Start" && tabs < 12) { await page.keyboard.press("Tab"); ++tabs; }
      await page.keyboard.press(" ");
      const afterSpaceOnStart = await state();
      await page.focus("#mute");
      await page.keyboard.press(" ");
      const afterSpaceOnMute = await state();
      await page.focus("#End");
      await page.keyboard.press("Enter");
      const afterEnd = await state();
      await page.keyboard.press(" ");
      const afterEndSpace = await state();
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(before.pauseDisabled, "pause enabled before Start");
      check(afterEarlySpace.paused === "false", "Space paused a machine that has not started");
      check(afterSpaceOnStart.focus === "Start" || afterSpaceOnStart.started, `Tab never reached Start (${tabs} tabs)`);
      check(afterSpaceOnStart.started && afterSpaceOnStart.paused === "false", `Space on Start: ${JSON.stringify(afterSpaceOnStart)}`);
      check(afterSpaceOnMute.muted === "true" && afterSpaceOnMute.paused === "false", `Space on mute: ${JSON.stringify(afterSpaceOnMute)}`);
      check(afterEnd.ended && afterEnd.focus === "again" && afterEnd.barDisabled, `after End: ${JSON.stringify(afterEnd)}`);
      check(afterEndSpace.paused === "false", "Space still pauses after End");
    },
  },
  // The title's all-flash during seed 7's first super reach, seen in the
  // canvas at 60 Hz frames: by default the specified 100-ms flash; with the
  // system's reduced motion, or the page's own setting (G), at most 3
  // changes a second at every speed.
  ...[
    { name: "default-x1", speed: 1, reduce: false, key: false, min: 5, max: 61 },
    { name: "default-x8", speed: 8, reduce: false, key: false, min: 5, max: 61 },
    { name: "reduced-motion-x1", speed: 1, reduce: true, key: false, min: 0, max: 3 },
    { name: "reduced-motion-x8", speed: 8, reduce: true, key: false, min: 0, max: 3 },
    { name: "gentle-key-x8", speed: 8, reduce: false, key: true, min: 0, max: 3 },
  ].map((row) => ({
    name: `title-flash-rate-${row.name}`,
    async run() {
      const at = firstLine(headlessTrace("7"), "Act1");
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", {
        before: (p) => p.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: row.reduce ? "reduce" : "no-preference" }]),
      });
      if (row.key) await page.keyboard.press("g");
      for (let s = 1; s < row.speed; s *= 2) await page.keyboard.press("+");
      const r = await page.evaluate(async (at) => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        kd.runTo(at);
        const { painter } = kd;
        const ctx = painter.ctx;
        const rects = kd.model().stack.filter((w) => w.name.startsWith("Tai(")).map((w) => painter.labelRect(w));
        const k = painter.scale;
        // The title as the eye takes it: lit when more of its pixels show
        // the lit colour (#80FFFF) than the dark one (#0000FF). Other
        // widgets over it (spears, frames) leave the balance alone.
        const near = (d, i, r, g, b) => Math.abs(d[i] - r) < 48 && Math.abs(d[i + 1] - g) < 48 && Math.abs(d[i + 2] - b) < 48;
        const sample = () => {
          let lit = 0, dark = 0;
          for (const r of rects) {
            const d = ctx.getImageData(Math.floor(r.x * k), Math.floor(r.y * k), Math.ceil(r.w * k), Math.ceil(r.h * k)).data;
            for (let i = 0; i < d.length; i += 4) { lit += near(d, i, 0x80, 0xff, 0xff); dark += near(d, i, 0, 0, 0xff); }
          }
          return lit > dark ? "lit" : "dark";
        };
        let changes = 0, flashingMs = 0, last = sample(), lastFlashing = null;
        for (let i = 1; i <= 60; ++i) {
          const was = kd.game.titleFlashing();
          kd.frame(i * 1000 / 60);
          const now = sample();
          if (was && kd.game.titleFlashing()) {
            flashingMs += 1000 / 60;
            changes += now !== last;
            lastFlashing = now;
          }
          last = now;
        }
        return { changes, flashingMs, gentle: document.getElementById("gentle").getAttribute("aria-pressed"), last: lastFlashing };
      }, at);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      if (row.max <= 3) check(r.last === "lit", "gentle, the title does not hold lit");
      check(r.flashingMs >= 500, `the flash ran only ${r.flashingMs} ms of the second`);
      const perSecond = r.changes * 1000 / r.flashingMs;
      check(perSecond >= row.min && perSecond <= row.max,
        `${r.changes} title changes in ${r.flashingMs.toFixed(0)} ms of flash (${perSecond.toFixed(1)}/s, gentle ${r.gentle})`);
    },
  })),
  // Gentle flashing beyond the title, in the canvas at 60 Hz frames through
  // seed 182's first super reach, premium lamp and jackpot: with G no light
  // changes its look more than six times in any second (three flashes) at
  // x1 or x8; by default the left frame and the lamp's disc flash faster,
  // so the measure sees them. A frame's pixels under a reel do not count.
  ...[1, 8].map((speed) => ({
    name: `gentle-lights-rate-x${speed}`,
    async run() {
      const trace = headlessTrace("182");
      const from = firstLine(trace, "Sp") - 100, to = firstLine(trace, "Hitiv3") + 100;
      const most = {};
      for (const gentle of [false, true]) {
        // A context of its own: the setting is remembered, and other rows
        // must not find it on.
        const context = await browser.createBrowserContext();
        const { page, problems } = await open(context, base + "web/?seed=182&manual", {
          before: (p) => p.emulateMediaFeatures([{ name: "prefers-reduced-motion", value: "no-preference" }]),
        });
        // G as wanted; the key works once the bar's buttons do.
        await page.waitForFunction(() => !document.getElementById("gentle").disabled);
        const pressed = () => page.evaluate(() => document.getElementById("gentle").getAttribute("aria-pressed"));
        if ((await pressed()) !== String(gentle)) await page.keyboard.press("g");
        await page.waitForFunction((want) => document.getElementById("gentle").getAttribute("aria-pressed") === want, {}, String(gentle));
        for (let s = 1; s < speed; s *= 2) await page.keyboard.press("+");
        most[gentle] = await page.evaluate(async ({ from, to, speed }) => {
          const kd = window.kd;
          kd.frame(0);
          await kd.start();
          kd.runTo(from);
          const { painter } = kd;
          const ctx = painter.ctx, k = painter.scale;
          const find = (n) => kd.model().stack.find((w) => w.name === n);
          const names = ["Waku2(0)", "Waku2(2)", "T2"];
          const look = (n) => {
            const b = painter.labelRect(find(n));
            const reels = ["Waku(0)", "Waku(1)", "Waku(2)"].map((r) => kd.pixelRect(find(r).r));
            const W = Math.ceil(b.w * k), H = Math.ceil(b.h * k);
            const d = ctx.getImageData(Math.floor(b.x * k), Math.floor(b.y * k), W, H).data;
            const px = [], seen = [];
            for (let y = 0; y < H; y += 2)
              for (let x = 0; x < W; x += 2) {
                const i = 4 * (y * W + x), X = b.x + x / k, Y = b.y + y / k;
                px.push((d[i] << 16) | (d[i + 1] << 8) | d[i + 2]);
                seen.push(!reels.some((q) => X >= q.x - 1 && X < q.x + q.w + 1 && Y >= q.y - 1 && Y < q.y + q.h + 1));
              }
            return { px, seen };
          };
          const changes = names.map(() => []);
          let last = names.map(look);
          const frames = Math.ceil(((to - from) / speed) * 60 / 1000);
          for (let i = 1; i <= frames; ++i) {
            const t = i * 1000 / 60;
            kd.frame(t);
            const now = names.map(look);
            now.forEach((l, j) => {
              if (l.px.some((p, q) => l.seen[q] && last[j].seen[q] && p !== last[j].px[q])) changes[j].push(t);
            });
            last = now;
          }
          const out = {};
          names.forEach((n, j) => {
            let m = 0;
            for (let a = 0, b = 0; b < changes[j].length; ++b) {
              while (changes[j][b] - changes[j][a] >= 1000) ++a;
              m = Math.max(m, b - a + 1);
            }
            out[n] = m;
          });
          return out;
        }, { from, to, speed });
        await context.close();
        check(problems.length === 0, problems.join("; "));
      }
      for (const [n, m] of Object.entries(most[true])) check(m <= 6, `gentle at x${speed}: ${n} changes ${m} times in a second`);
      for (const n of speed === 1 ? ["Waku2(0)", "T2"] : ["Waku2(0)", "Waku2(2)", "T2"])
        check(most[false][n] > 6, `by default at x${speed} ${n} changes only ${most[false][n]} times in a second: the measure is blind`);
    },
  })),
  {
    // The gentle setting is remembered: set with G, it holds after a reload.
    name: "gentle-setting-is-remembered",
    async run() {
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual");
      const first = await page.evaluate(() => document.getElementById("gentle").getAttribute("aria-pressed"));
      await page.keyboard.press("g");
      await page.reload();
      await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
      const after = await page.evaluate(() => document.getElementById("gentle").getAttribute("aria-pressed"));
      await context.close();
      check(problems.length === 0, problems.join("; "));
      check(first === "false" && after === "true", `gentle ${first} then, after G and a reload, ${after}`);
    },
  },
  // Heard, not only seen: the live region speaks at seed 7's first reach and
  // its first jackpot, in the browser's language; the canvas has a role and
  // a name; the board's counters are text.
  ...[{ lang: "ja", reach: "リーチ", jackpot: "大当たり" }, { lang: "en", reach: "Reach", jackpot: "Jackpot" }].map((row) => ({
    name: `live-region-speaks-reach-and-jackpot-${row.lang}`,
    async run() {
      const trace = headlessTrace("7");
      // The first reach flashes the title from the next 100 ms; seed 7's first
      // jackpot settles in its super reach's Hit33.
      const reach = firstLine(trace, "Ttai2"), jackpot = firstLine(trace, "Hit33");
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", { before: inLanguage(row.lang) });
      const r = await page.evaluate(async (reach, jackpot) => {
        const kd = window.kd;
        const said = [];
        const news = document.getElementById("news");
        new MutationObserver(() => said.push({ at: kd.game.now(), text: news.textContent })).observe(news, { childList: true, characterData: true, subtree: true });
        kd.frame(0);
        await kd.start();
        const nothingYet = news.textContent;
        // Straight to just before each moment, then in 50-ms steps past it.
        for (const at of [reach, jackpot])
          for (const t of [at - 150, at - 100, at - 50, at, at + 50, at + 100]) {
            kd.game.runUntil(t);
            kd.settle();
            await new Promise((r) => setTimeout(r, 0));
          }
        const canvas = document.getElementById("screen");
        const board = [...document.querySelectorAll("#board-list dt")].map((dt) => [dt.textContent, dt.nextElementSibling.textContent]);
        return { said, nothingYet, role: canvas.getAttribute("role"), name: canvas.getAttribute("aria-label"),
          live: news.getAttribute("aria-live"), board, total: JSON.parse(kd.game.lamp()).totalSpins };
      }, reach, jackpot);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const reachSaid = r.said.find((s) => s.text.includes(row.reach));
      const jackpotSaid = r.said.find((s) => s.text.includes(row.jackpot));
      check(r.nothingYet.trim() === "", `said ${r.nothingYet} before any game`);
      check(reachSaid && reachSaid.at > reach - 150 && reachSaid.at <= reach + 100, `reach (at ${reach}) said ${JSON.stringify(reachSaid)}`);
      check(jackpotSaid && jackpotSaid.at >= jackpot && jackpotSaid.at <= jackpot + 100, `jackpot (at ${jackpot}) said ${JSON.stringify(jackpotSaid)}; all: ${JSON.stringify(r.said.slice(0, 8))}`);
      check(r.live === "polite" && r.role === "img" && r.name.length > 5, `region ${r.live}, canvas role ${r.role} name ${r.name}`);
      const total = r.board.find(([c]) => c === "総回転数");
      check(total && Number(total[1]) === r.total, `board as text ${JSON.stringify(r.board)} vs ${r.total} spins`);
    },
  })),
  // The live region names the jackpot's kind: seed 271's first jackpot is a
  // probability-change one (probability-change mode follows it), its first
  // ordinary one comes later; each is said in its own words, not the other's.
  ...[
    { lang: "ja", pc: "大当たり (確変)", ordinary: "大当たり (通常)" },
    { lang: "en", pc: "Jackpot (probability change)", ordinary: "Jackpot (ordinary)" },
  ].map((row) => ({
    name: `live-region-names-each-jackpot's-kind-${row.lang}`,
    async run() {
      const trace = headlessTrace("271");
      // A jackpot is settled by the poll that stops the middle reel (or the
      // revival's last stage); probability-change mode comes 3000 ms later,
      // or the re-lottery 1500 ms later.
      const lines = trace.split("\n").filter(Boolean).map((l) => l.split(" ")).map(([ms, s]) => [Number(ms), s]);
      const settles = lines.filter(([, s]) => ["Hit12", "Hit23", "Hit33", "Hit45"].includes(s)).map(([ms]) => ms);
      const promoted = (at) => lines.some(([ms, s]) => (s === "Tkaku2" && ms === at + 3000) || (s === "Resel1" && ms === at + 1500));
      const pc = settles.find(promoted), ordinary = settles.find((at) => !promoted(at));
      check(pc !== undefined && ordinary !== undefined && pc < ordinary, `seed 271's jackpots: pc at ${pc}, ordinary at ${ordinary}`);
      const { page, problems } = await open(browser, base + "web/?seed=271&manual", { before: inLanguage(row.lang) });
      const said = await page.evaluate(async (moments) => {
        const kd = window.kd;
        const news = document.getElementById("news");
        kd.frame(0);
        await kd.start();
        const out = [];
        for (const at of moments) {
          // The games before are said first, a moment (40 ms) ahead of the jackpot.
          for (const t of [at - 41, at - 1]) {
            kd.game.runUntil(t);
            kd.settle();
            await new Promise((r) => setTimeout(r, 0));
          }
          const before = news.textContent;
          kd.game.runUntil(at);
          kd.settle();
          await new Promise((r) => setTimeout(r, 0));
          // What comes within a moment (40 ms) is said as one, when it is over.
          kd.game.runUntil(at + 40);
          kd.settle();
          await new Promise((r) => setTimeout(r, 0));
          out.push({ before, at: news.textContent });
        }
        return out;
      }, [pc, ordinary]);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const [p, o] = said;
      check(p.at.includes(row.pc) && !p.at.includes(row.ordinary) && !p.before.includes(row.pc),
        `probability-change jackpot at ${pc}: said ${JSON.stringify(p)}`);
      check(o.at.includes(row.ordinary) && !o.at.includes(row.pc), `ordinary jackpot at ${ordinary}: said ${JSON.stringify(o)}`);
    },
  })),
  {
    // Cues are heard up to x2 and silent above it, at every step of the
    // speed up and back down; the player's own mute stays off throughout.
    name: "cues-are-heard-up-to-x2-and-not-above",
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      await page.evaluate(async () => { window.kd.frame(0); await window.kd.start(); });
      const state = () => page.evaluate(() => ({
        speed: document.getElementById("speed").textContent,
        muted: window.kd.sound.muted,
        pressed: document.getElementById("mute").getAttribute("aria-pressed"),
      }));
      const seen = [await state()];
      for (const key of ["+", "+", "+", "+", "-", "-", "-", "-"]) {
        await page.keyboard.press(key);
        seen.push(await state());
      }
      await page.close();
      check(problems.length === 0, problems.join("; "));
      const speeds = new Set(seen.map((s) => s.speed));
      check(["×1", "×2", "×4"].every((x) => speeds.has(x)), `speeds stepped through: ${[...speeds]}`);
      for (const s of seen) {
        const factor = Number(s.speed.slice(1));
        check(s.muted === factor > 2 && s.pressed === "false", `at ${s.speed}: muted ${s.muted}, mute pressed ${s.pressed}`);
      }
    },
  },
  // A change repaints the auto-size labels whose boxes it overlaps, and not
  // those it only touches: a change box one pixel past a label's right or
  // bottom edge paints itself alone; moved one pixel in, the label too.
  ...[
    { name: "right", dx: 1, dy: 0 },
    { name: "bottom", dx: 0, dy: 1 },
  ].map((row) => ({
    name: `a-change-touching-a-label-at-its-${row.name}-repaints-only-itself`,
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual");
      const r = await page.evaluate(async (dx, dy) => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        const T = 15, side = 8;  // a square change of 8 pixels
        const model = kd.model();
        const outward = ([l, t, w, h]) => {
          const x = Math.floor(l / T), y = Math.floor(t / T);
          return { x, y, w: Math.ceil((l + w) / T) - x, h: Math.ceil((t + h) / T) - y };
        };
        const labels = model.stack.filter((w) => w.kind === "label" && w.autoSize);
        const meet = (a, b) => a.x < b.x + b.w && b.x < a.x + a.w && a.y < b.y + b.h && b.y < a.y + a.h;
        for (const w of labels) {
          const b = outward(w.r);
          // Just past the edge (touching), and one pixel back (overlapping).
          const px = dx ? b.x + b.w : b.x, py = dy ? b.y + b.h : b.y;
          const touch = { x: px, y: py, w: side, h: side }, over = { x: px - dx, y: py - dy, w: side, h: side };
          const others = labels.filter((o) => o !== w && (meet(outward(o.r), touch) || meet(outward(o.r), over)));
          if (others.length) continue;  // a label alone there
          const twips = (a) => [a.x * T, a.y * T, a.w * T, a.h * T];
          return { label: w.name, touching: kd.painter.paint(model, [twips(touch)]), overlapping: kd.painter.paint(model, [twips(over)]) };
        }
        return null;
      }, row.dx, row.dy);
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r, "no auto-size label stands alone to test against");
      check(r.touching === 1 && r.overlapping === 2, `${r.label}: touching painted ${r.touching} areas, overlapping ${r.overlapping}`);
    },
  })),
  {
    // Installable and offline: after one visit the service worker has the
    // whole site; with the server gone the page reloads and plays. The
    // manifest names the icon, which loads.
    name: "offline-after-one-visit-and-manifest-names-the-icon",
    async run() {
      const own = await serve(site);
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, own.url + "web/?seed=7");
      await versionUnderWorker(page);
      const manifest = await page.evaluate(async () => {
        const href = document.querySelector('link[rel="manifest"]').href;
        const m = await (await fetch(href)).json();
        const icons = await Promise.all(m.icons.map(async (i) => {
          const img = new Image();
          img.src = new URL(i.src, href).href;
          await img.decode().catch(() => {});
          return { src: i.src, sizes: i.sizes, w: img.naturalWidth };
        }));
        return { icons, controlled: !!navigator.serviceWorker.controller, favicon: document.querySelector('link[rel="icon"]').href };
      });
      const closed = new Promise((r) => own.server.close(r));
      own.server.closeAllConnections();
      await closed;
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction(() => document.documentElement.dataset.ready === "1" || document.body.dataset.failed, { timeout: 20000 });
      const failed = await page.evaluate(() => document.body.dataset.failed);
      await page.click("#Start");
      const ran = await page.waitForFunction(() => window.kd.game.now() > 2000, { timeout: 15000 }).then(() => true, () => false);
      await context.close();
      check(!failed, `offline: ${failed}`);
      check(manifest.controlled, "no service worker took the page");
      check(ran, "offline, the game did not run");
      const big = manifest.icons.find((i) => i.w >= 192 && i.sizes === `${i.w}x${i.w}`);
      check(big, `no icon of 192 px or more in the manifest: ${JSON.stringify(manifest.icons)}`);
      check(!manifest.favicon.startsWith("data:"), `favicon ${manifest.favicon}`);
      check(problems.filter((p) => !p.includes("failed:")).length === 0, problems.join("; "));
    },
  },
  {
    // An update: a new version of the site is cached beside the old one and
    // the page says it is ready; asked, it reloads into the new version.
    name: "an-update-is-announced-and-taken-on-request",
    async run() {
      const copy = fs.mkdtempSync(path.join(out, "site-"));
      fs.cpSync(site, copy, { recursive: true });
      const own = await serve(fs.realpathSync(copy));
      const context = await browser.createBrowserContext();
      try {
        const { page } = await open(context, own.url + "web/?seed=7");
        const before = await versionUnderWorker(page);
        const next = stampNextVersion(copy, before);
        await page.reload({ waitUntil: "load" });
        await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
        const stillOld = await page.evaluate(() => window.kd.version);
        const offered = await page.waitForSelector("#update-take", { timeout: 15000 }).then(() => true, () => false);
        let after = null, pageAfter = false;
        if (offered) {
          await Promise.all([page.waitForNavigation({ waitUntil: "load" }), page.click("#update-take")]);
          await page.waitForFunction(() => document.documentElement.dataset.ready === "1");
          after = await page.evaluate(() => window.kd.version);
          // The page itself is the new one too, not the first visit's copy.
          pageAfter = await page.evaluate((next) => document.querySelector('link[rel="manifest"]').href.includes(next), next);
        }
        check(stillOld === before, `the reload mixed in the new version (${stillOld}) before it was asked for`);
        check(offered, "no update was offered");
        check(after === next, `after the update the page runs ${after}`);
        check(pageAfter, "after the update the page's own file is still the old version's");
      } finally {
        await context.close();
        await new Promise((r) => { own.server.close(r); own.server.closeAllConnections(); });
        fs.rmSync(copy, { recursive: true, force: true });
      }
    },
  },
  // What cannot load says so (role="alert"); without the fonts the game
  // still runs on the system's faces.
  ...[
    { name: "blocked-core", url: "web/?seed=7&manual", block: /\.wasm/, alert: /WebAssembly/ },
    { name: "blocked-module", url: "web/?seed=7&manual", block: /pack\.js/, alert: /could not load/ },
    { name: "bad-seed-abc", url: "web/?seed=abc&manual", alert: /'abc' is not a seed/ },
    { name: "bad-seed-negative", url: "web/?seed=-1&manual", alert: /'-1' is not a seed/ },
    { name: "bad-seed-past-2^64", url: "web/?seed=18446744073709551616&manual", alert: /'18446744073709551616' is not a seed/ },
    { name: "from-a-file", file: true, alert: /scripts\/web\.sh/ },
    { name: "fonts-blocked-still-plays", url: "web/?seed=7&manual", block: /\.woff2/, plays: true },
  ].map((row) => ({
    name: `loading-${row.name}`,
    async run() {
      const context = await browser.createBrowserContext();
      const url = row.file ? "file://" + path.join(site, "web/index.html") : base + row.url;
      const { page } = await open(context, url, {
        ready: false,
        before: async (p) => {
          if (!row.block) return;
          await p.setRequestInterception(true);
          p.on("request", (req) => (row.block.test(req.url()) ? req.abort() : req.continue()));
        },
      });
      await page.waitForFunction(() => document.documentElement.dataset.ready === "1" || document.body.dataset.failed, { timeout: 20000 });
      const r = await page.evaluate(async (plays) => {
        const alert = document.getElementById("alert");
        const out = { alert: alert && !alert.hidden ? alert.textContent : null, role: alert?.getAttribute("role"),
          loading: !document.getElementById("loading").hidden, game: !!window.kd };
        if (plays && window.kd) {
          window.kd.frame(0);
          window.kd.start();
          for (let t = 16; t <= 20000; t += 16) window.kd.frame(t);
          out.spins = JSON.parse(window.kd.game.lamp()).totalSpins;
          out.fonts = [...document.fonts].map((f) => f.status);
        }
        return out;
      }, !!row.plays);
      await page.screenshot({ path: path.join(out, `loading-${row.name}.png`) });
      await context.close();
      if (row.plays) {
        check(!r.alert && r.game && r.spins >= 3, `without fonts: ${JSON.stringify(r)}`);
      } else {
        check(r.alert && row.alert.test(r.alert) && r.role === "alert", `alert ${JSON.stringify(r.alert)}`);
        check(!r.loading && !r.game, `loading shown ${r.loading}, game made ${r.game}`);
      }
    },
  })),
  // The page keeps its copy of the window from the widgets the core says
  // changed: whatever it paints equals the core's whole window (a hidden
  // widget may lag until it is shown), over 60 Hz frames and over long runs
  // between frames (many changes at once, the mini-characters sent back off
  // the window), gentle or not (gentle, the title's colours as shown turn
  // with no change to its labels). A full repaint would draw a stale copy
  // too, so the paint rows cannot see this.
  ...[
    { name: "default", gentle: "0" },
    { name: "gentle", gentle: "1" },
  ].map((row) => ({
    name: `kept-widgets-equal-the-core's-window-${row.name}`,
    async run() {
      // The starts of the mini-characters' runs in seed 7, from its trace.
      const runs = [];
      let last = -Infinity;
      for (const line of headlessTrace(7).split("\n")) {
        const [ms, stage] = line.split(" ");
        if (stage !== "Gungo") continue;
        if (Number(ms) - last > 1000) runs.push(Number(ms));
        last = Number(ms);
      }
      check(runs.length >= 2, `runs of the mini-characters: ${runs}`);
      // A context of its own: the gentle choice set here stays here.
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual", {
        before: (p) => p.evaluateOnNewDocument((g) => localStorage.setItem("kd-gentle", g), row.gentle),
      });
      const r = await page.evaluate(async (runs) => {
        const kd = window.kd;
        const off = [];
        let checks = 0;
        const compare = () => {
          ++checks;
          const mine = kd.model(), core = JSON.parse(kd.game.widgets());
          const same = (a, b) => JSON.stringify(a) === JSON.stringify(b);
          if (mine.background !== core.background) off.push(`${kd.game.now()} ms: background`);
          core.stack.forEach((w, i) => {
            if (w.visible ? !same(w, mine.stack[i]) : mine.stack[i].visible) off.push(`${kd.game.now()} ms: ${w.name}`);
          });
        };
        kd.frame(0);
        await kd.start();
        const end = runs[0] + 20000;
        for (let i = 1; i * 1000 / 60 <= end; ++i) {
          kd.frame(i * 1000 / 60);
          if (i % 7 === 0) compare();
        }
        // Halfway through each later run, then far past its end in one go.
        for (const start of runs.slice(1)) {
          kd.runTo(start + 500);
          compare();
          kd.runTo(start + 20000);
          compare();
        }
        return { off, checks, gentle: document.getElementById("gentle").getAttribute("aria-pressed") };
      }, runs);
      await context.close();
      check(problems.length === 0, problems.join("; "));
      check(r.gentle === (row.gentle === "1" ? "true" : "false"), `gentle ${r.gentle}`);
      check(r.checks > 1000, `${r.checks} checks`);
      check(r.off.length === 0, `${r.off.length} differences: ${r.off.slice(0, 3).join("; ")}`);
    },
  })),
  // The incremental paint equals a full repaint pixel for pixel, at a
  // non-integer scale, on a phone at DPR 3 and at scale 2, over a seeded
  // minute of 60 Hz frames (compared every second).
  ...[
    { name: "1366x768", width: 1366, height: 768, dpr: 1 },
    { name: "390x844-dpr3", width: 390, height: 844, dpr: 3, touch: true },
    { name: "scale-2", width: 1406, height: 1420, dpr: 1 },
  ].map((row) => ({
    name: `incremental-paint-equals-full-repaint-${row.name}`,
    async run() {
      const { page, problems } = await open(browser, base + "web/?seed=7&manual", row);
      const r = await page.evaluate(async () => {
        const kd = window.kd;
        const canvas = kd.painter.canvas, ctx = kd.painter.ctx;
        kd.frame(0);
        await kd.start();
        const bad = [];
        let checks = 0;
        for (let i = 1; i <= 3600; ++i) {
          kd.frame(i * 1000 / 60);
          if (i % 60) continue;
          const a = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
          kd.repaint();
          const b = ctx.getImageData(0, 0, canvas.width, canvas.height).data;
          ++checks;
          let n = 0, first = -1;
          for (let j = 0; j < a.length; ++j) if (a[j] !== b[j]) { ++n; if (first < 0) first = j >> 2; }
          if (n) bad.push(`${kd.game.now()} ms: ${n} channels, first at (${first % canvas.width},${Math.floor(first / canvas.width)})`);
        }
        return { bad, checks, scale: kd.painter.scale, size: [canvas.width, canvas.height] };
      });
      await page.close();
      check(problems.length === 0, problems.join("; "));
      check(r.checks === 60, `${r.checks} checks`);
      check(r.bad.length === 0, `at scale ${r.scale} (${r.size}): ${r.bad.length} of ${r.checks} differ: ${r.bad.slice(0, 3).join("; ")}`);
    },
  })),
  // The record of days: a day played in the page is in IndexedDB game by
  // game, as `kd --simulate --seed S` plays it; after a reload the page's
  // 過去のデータ lists it as 前日. Off, the page makes no database at all.
  {
    name: "days-are-kept-in-indexeddb-and-listed-after-a-reload",
    async run() {
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual");
      const day = await page.evaluate(async () => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        kd.runTo(1200000);
        kd.settle();
        await kd.days.chain;
        return { written: kd.days.written, games: kd.days.today.games, failed: kd.days.failed };
      });
      check(day.failed === "", `the record failed: ${day.failed}`);
      check(day.games >= 150 && day.written === day.games, `${day.written} of ${day.games} games written`);
      const sim = JSON.parse(execFileSync(kdBinary, ["--simulate", String(day.games), "--seed", "7", "--json"]).toString());
      await page.reload({ waitUntil: "load" });
      await page.waitForFunction(() => document.documentElement.dataset.ready === "1", { timeout: 20000 });
      await page.click("#days-toggle");
      await page.waitForSelector('#days tr[data-day="1"]', { visible: true, timeout: 10000 });
      const shown = await page.evaluate(() => ({
        rows: window.kd.days.rows(),
        text: document.querySelector('#days tr[data-day="1"]').textContent,
        stored: window.kd.days.before.map((d) => d.slump.length),
      }));
      await page.screenshot({ path: path.join(out, "page-days.png") });
      const [label, games, pc, ordinary, , points, first, streak] = shown.rows[1].split(" ");
      check(label === "前日" && Number(games) === day.games, `前日 row: ${shown.rows[1]}`);
      const played = headlessGames(7, day.games);
      check(Number(first) === played.first && Number(streak) === played.longest,
        `前日 ${shown.rows[1]} against the headless run: ${played.first} first hits, longest streak ${played.longest}`);
      check(Number(pc) === sim.pc_hits && Number(ordinary) === sim.ordinary_hits && Number(points) === sim.points,
        `前日 ${shown.rows[1]} against the headless board: ${sim.pc_hits} pc, ${sim.ordinary_hits} ordinary, ${sim.points} points`);
      check(shown.stored[0] === day.games, `the day's games in the store: ${shown.stored[0]}`);
      check(shown.rows[0] === "本日 -" && shown.rows[2] === "2日前 -", `other rows: ${shown.rows}`);
      check(shown.text.includes(String(day.games)), `the 前日 row shows ${shown.text}`);
      await page.close();

      const offContext = await browser.createBrowserContext();
      const off = await open(offContext, base + "web/?seed=7&manual",
        { before: (p) => p.evaluateOnNewDocument(() => localStorage.setItem("kd-record-days", "0")) });
      const dbs = await off.page.evaluate(async () => {
        const kd = window.kd;
        kd.frame(0);
        await kd.start();
        kd.runTo(60000);
        kd.settle();
        await kd.days.chain;
        await kd.days.toggle();
        document.getElementById("lamp-toggle").click();
        return { names: (await indexedDB.databases()).map((d) => d.name), state: document.querySelector("#days .state").textContent,
          lamp: document.querySelector('#lamp [data-figure="record"]')?.textContent ?? "(no line)", games: kd.days.today.games };
      });
      await off.page.close();
      await offContext.close();
      await context.close();
      check(dbs.games > 3, `only ${dbs.games} games played while off`);
      check(!dbs.names.includes("kd-days"), `a database while off: ${dbs.names}`);
      check(dbs.state.startsWith("記録オフ"), `the view says ${dbs.state}`);
      check(dbs.lamp.startsWith("記録オフ"), `the data lamp says ${dbs.lamp}`);
      check(problems.length === 0 && off.problems.length === 0, [...problems, ...off.problems].join("; "));
    },
  },
  // A record kept before the days held their first hits and streaks
  // (version 1) gains them from its games when the page opens it, equal to
  // the headless run's; a kind of the collection opens the gallery at its
  // row, its play link in focus.
  {
    name: "days-of-version-1-gain-their-streaks-and-the-collection-links-to-the-gallery",
    async run() {
      const context = await browser.createBrowserContext();
      const { page, problems } = await open(context, base + "web/?seed=7&manual");
      const played = headlessGames(3, 900);
      const sim = JSON.parse(execFileSync(kdBinary, ["--simulate", "900", "--seed", "3", "--json"]).toString());
      check(played.longest >= 2, `seed 3 should hold a streak of two or more: ${played.longest}`);
      const r = await page.evaluate(async (games, sim) => {
        await new Promise((resolve, reject) => {
          const req = indexedDB.open("kd-days", 1);
          req.onupgradeneeded = () => {
            req.result.createObjectStore("days", { keyPath: "id", autoIncrement: true });
            req.result.createObjectStore("games", { keyPath: ["day", "number"] });
          };
          req.onsuccess = () => {
            const db = req.result, tx = db.transaction(["days", "games"], "readwrite");
            const put = tx.objectStore("days").put({ seed: "3", started_ms: 1700000000000, last_ms: 1700000900000,
              ended: true, games: games.length, points: sim.points, pc_hits: sim.pc_hits, ordinary_hits: sim.ordinary_hits,
              longest_drought: 0, deepest_fall: 0, jackpots: [], seen: {} });
            put.onsuccess = () => { for (const g of games) tx.objectStore("games").put({ day: put.result, ...g }); };
            tx.oncomplete = () => { db.close(); resolve(); };
            tx.onerror = () => reject(tx.error);
          };
          req.onerror = () => reject(req.error);
        });
        const kd = window.kd;
        await kd.days.toggle();
        const rows = kd.days.rows();
        const version = await new Promise((resolve) => {
          const req = indexedDB.open("kd-days");
          req.onsuccess = () => { resolve(req.result.version); req.result.close(); };
        });
        document.querySelector('#days .collection a[data-kind="jackpot"]').click();
        const gallery = document.getElementById("gallery");
        const row = document.activeElement?.closest("tr");
        return { rows, version, galleryShown: !gallery.hidden, focusKind: row?.dataset.kind ?? "(none)",
          inGallery: gallery.contains(document.activeElement) };
      }, played.list, sim);
      await page.screenshot({ path: path.join(out, "page-days-migrated.png") });
      const [label, games, , , , , first, streak] = r.rows[1].split(" ");
      check(r.version === 2, `the database is at version ${r.version}`);
      check(label === "前日" && Number(games) === 900, `前日 row: ${r.rows[1]}`);
      check(Number(first) === played.first && Number(streak) === played.longest,
        `前日 ${r.rows[1]} against the headless run: ${played.first} first hits, longest streak ${played.longest}`);
      check(r.galleryShown && r.inGallery && r.focusKind === "jackpot",
        `the collection's link: gallery shown ${r.galleryShown}, focus in it ${r.inGallery}, on ${r.focusKind}`);
      check(problems.length === 0, problems.join("; "));
      await page.close();
      await context.close();
    },
  },
];

runRows(site, rows, only, (b, url) => {
  browser = b;
  base = url;
});
