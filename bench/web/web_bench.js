// The web edition in headless Chromium from a local static server:
//   time from navigation to the first painted frame and to a usable Start
//   (and Chromium's CPU time until then),
//   requests and bytes transferred on a cold load,
//   the renderer's CPU while games run (in all, and by thread: its main
//   thread, compositor, audio, ...), and the times the core's clock held
//   (frames too late to catch up) over a minute of play; then the floor:
//   the renderer's CPU for a page (floor.html) that presents as many frames
//   a second through the same kind of canvas and does nothing else.
//   node web_bench.js SITE_DIR [seconds] [cold loads, default 5]
//   (run.sh builds the site first); KD_BENCH_SPEED=2|4|8 plays at that
//   speed (default x1).
import fs from "node:fs";
import { execFileSync } from "node:child_process";
import { serve, launch, open } from "../../tests/web/harness.js";

const site = process.argv[2];
const seconds = Number(process.argv[3] ?? 60);
const coldLoads = Number(process.argv[4] ?? 5);
const speed = Number(process.env.KD_BENCH_SPEED ?? 1);
const TICK = 100;  // USER_HZ, the unit of /proc/<pid>/stat times

function cpuTicks(pid) {
  const f = fs.readFileSync(`/proc/${pid}/stat`, "utf8");
  const fields = f.slice(f.lastIndexOf(")") + 2).split(" ");
  return Number(fields[11]) + Number(fields[12]);  // utime + stime
}
// CPU ticks of each thread of a process, with its name ("main" for the
// process's own thread).
function threadTicks(pid) {
  const byName = new Map();
  let tasks = [];
  try { tasks = fs.readdirSync(`/proc/${pid}/task`); } catch { return byName; }
  for (const t of tasks) {
    try {
      const f = fs.readFileSync(`/proc/${pid}/task/${t}/stat`, "utf8");
      const name = f.slice(f.indexOf("(") + 1, f.lastIndexOf(")"));
      const fields = f.slice(f.lastIndexOf(")") + 2).split(" ");
      byName.set(`${t}:${name}`, { name: t === String(pid) ? "main" : name, ticks: Number(fields[11]) + Number(fields[12]) });
    } catch { /* the thread ended */ }
  }
  return byName;
}
function chromiumProcesses(rootPid) {
  const out = execFileSync("ps", ["-e", "-o", "pid=,ppid=,args="], { encoding: "utf8" });
  const rows = out.trim().split("\n").map((l) => {
    const m = l.trim().match(/^(\d+)\s+(\d+)\s+(.*)$/);
    return { pid: Number(m[1]), ppid: Number(m[2]), args: m[3] };
  });
  const mine = new Set([rootPid]);
  for (let grew = true; grew;) {
    grew = false;
    for (const r of rows) if (!mine.has(r.pid) && mine.has(r.ppid)) { mine.add(r.pid); grew = true; }
  }
  return rows.filter((r) => mine.has(r.pid));
}

// A browser that has just started spends a second or two of both cores on
// itself (its own start, the omnibox's WebUI renderer that headless Chromium
// still preloads): a page opened then is measured against that, which no
// visitor's browser does. The cold load waits until the browser is quiet.
async function settle(rootPid) {
  const all = () => chromiumProcesses(rootPid).reduce((s, p) => s + (fs.existsSync(`/proc/${p.pid}`) ? cpuTicks(p.pid) : 0), 0);
  let last = all(), quiet = 0;
  for (let i = 0; i < 40 && quiet < 2; ++i) {
    await new Promise((r) => setTimeout(r, 250));
    const now = all();
    quiet = now - last <= 2 ? quiet + 1 : 0;  // at most 20 ms of CPU in 250 ms
    last = now;
  }
}

// One cold load in a browser of its own (a fresh profile, nothing cached),
// started and left to settle first: the times until the first painted
// frame and until Start is usable, and the CPU Chromium spent until then
// (on a busy machine the wall times mostly say how long it waited for a
// core). The page is left open, with the counters of its requests.
async function coldLoad(url) {
  const browser = await launch();
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 760 });
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  // Requests to the server: the pictures read from their pack in memory
  // (blob: addresses) are not.
  const net = { bytes: 0, requests: 0 };
  const served = new Set();
  cdp.on("Network.requestWillBeSent", (e) => { if (/^https?:/.test(e.request.url)) served.add(e.requestId); });
  cdp.on("Network.loadingFinished", (e) => { if (served.has(e.requestId)) { net.bytes += e.encodedDataLength; ++net.requests; } });
  // Start usable: the page ready and the button enabled, noted inside the
  // page as the DOM changes (a round trip from here would add its own delay).
  await page.evaluateOnNewDocument(() => {
    const usable = () => document.documentElement.dataset.ready === "1" &&
      document.getElementById("Start") && !document.getElementById("Start").disabled;
    new MutationObserver((_, seen) => {
      if (!usable()) return;
      window.kdStartUsable = performance.now();
      seen.disconnect();
    }).observe(document, { subtree: true, childList: true, attributes: true });
  });
  await settle(browser.process().pid);
  const ticksAtGo = new Map(chromiumProcesses(browser.process().pid).map((p) => [p.pid, cpuTicks(p.pid)]));
  await page.goto(url + "web/?seed=7", { waitUntil: "load" });
  await page.waitForFunction(() => window.kdStartUsable !== undefined, { timeout: 20000 });
  const startUsable = await page.evaluate(() => window.kdStartUsable);
  const cpuMs = chromiumProcesses(browser.process().pid).filter((p) => fs.existsSync(`/proc/${p.pid}`))
    .reduce((s, p) => s + cpuTicks(p.pid) - (ticksAtGo.get(p.pid) ?? 0), 0) * 1000 / TICK;
  const firstPaint = await page.evaluate(() => window.kd.firstPaint);
  return { browser, page, net, firstPaint, startUsable, cpuMs, requestsAtStart: net.requests };
}

const median = (xs) => { const s = [...xs].sort((a, b) => a - b); return s[(s.length - 1) >> 1]; };
const spread = (xs) => ({ median: Math.round(median(xs)), min: Math.round(Math.min(...xs)), max: Math.round(Math.max(...xs)) });

const { server, url } = await serve(fs.realpathSync(site));
// A single cold load says little on a machine of two cores: the same load
// varies by a hundred milliseconds from one to the next. The last one's
// browser stays open for the play.
const loads = [];
for (let i = 0; i < coldLoads; ++i) {
  const load = await coldLoad(url);
  loads.push(load);
  if (i + 1 < coldLoads) await load.browser.close();
}
const { browser, page, net } = loads.at(-1);
try {
  await page.click("#Start");
  for (let f = 1; f < speed; f *= 2) await page.click("#faster");
  await new Promise((r) => setTimeout(r, 1000));  // the cues load after the click
  const transferred = net.bytes;

  const procs = chromiumProcesses(browser.process().pid);
  const renderers = procs.filter((p) => p.args.includes("--type=renderer"));
  const before = new Map(procs.map((p) => [p.pid, cpuTicks(p.pid)]));
  const threadsBefore = new Map(renderers.map((p) => [p.pid, threadTicks(p.pid)]));
  const statsBefore = await page.evaluate(() => ({ ...window.kd.stats }));
  const t0 = Date.now();
  // Threads are read every half second as well: an audio thread comes and
  // goes with the sound, and a thread that has ended can no longer be read.
  const seen = new Map();  // pid:thread -> {name, first, last}
  const look = () => {
    for (const p of renderers) for (const [key, t] of threadTicks(p.pid)) {
      const k = `${p.pid}:${key}`;
      const was = seen.get(k);
      if (was) was.last = t.ticks;
      else seen.set(k, { name: t.name, first: threadsBefore.get(p.pid).get(key)?.ticks ?? 0, last: t.ticks });
    }
  };
  while (Date.now() - t0 < seconds * 1000) {
    look();
    await new Promise((r) => setTimeout(r, 500));
  }
  look();
  const wall = (Date.now() - t0) / 1000;
  const statsAfter = await page.evaluate(() => ({ ...window.kd.stats, games: JSON.parse(window.kd.game.lamp()).totalSpins }));
  const share = (ps) => ps.reduce((s, p) => s + (cpuTicks(p.pid) - (before.get(p.pid) ?? 0)), 0) / TICK / wall * 100;
  // The renderer by thread, threads of one name added up.
  const byThread = {};
  for (const t of seen.values()) byThread[t.name] = (byThread[t.name] ?? 0) + t.last - t.first;
  const rendererThreads = Object.fromEntries(Object.entries(byThread).filter(([, t]) => t > 0)
    .sort((a, b) => b[1] - a[1]).map(([n, t]) => [n, +(t / TICK / wall * 100).toFixed(1)]));
  const result = {
    cold_loads: coldLoads,
    first_paint_ms: spread(loads.map((l) => l.firstPaint)),
    start_usable_ms: spread(loads.map((l) => l.startUsable)),
    chromium_cpu_ms_until_start_usable: spread(loads.map((l) => l.cpuMs)),
    requests_until_start_usable: loads.at(-1).requestsAtStart,
    bytes_transferred: transferred,
    requests: net.requests,
    renderer_cpu_percent: +share(renderers).toFixed(1),
    renderer_threads_cpu_percent: rendererThreads,
    all_chromium_cpu_percent: +share(procs.filter((p) => fs.existsSync(`/proc/${p.pid}`))).toFixed(1),
    seconds: +wall.toFixed(1),
    speed: await page.evaluate(() => document.getElementById("speed").textContent),
    games: statsAfter.games,
    paints: statsAfter.paints - statsBefore.paints,
    paints_per_s: +((statsAfter.paints - statsBefore.paints) / wall).toFixed(1),
    frames: statsAfter.frames - statsBefore.frames,
    wakeups: statsAfter.wakes - statsBefore.wakes,
    clock_holds: statsAfter.holds - statsBefore.holds,
    page_script_ms_per_s: +((statsAfter.busyMs - statsBefore.busyMs) / wall).toFixed(1),
  };
  await page.close();

  // The floor: what the same browser spends on a page that presents as many
  // frames a second through the same kind of canvas and does nothing else.
  const fps = result.frames / wall;
  const floorServer = await serve(fs.realpathSync(new URL(".", import.meta.url).pathname));
  try {
    const floor = await browser.newPage();
    await floor.setViewport({ width: 1024, height: 760 });
    await floor.goto(`${floorServer.url}floor.html?fps=${fps.toFixed(2)}`, { waitUntil: "load" });
    await new Promise((r) => setTimeout(r, 3000));
    const ps = chromiumProcesses(browser.process().pid).filter((p) => p.args.includes("--type=renderer"));
    const at = new Map(ps.map((p) => [p.pid, cpuTicks(p.pid)]));
    const drawnBefore = await floor.evaluate(() => window.drawn);
    const f0 = Date.now();
    await new Promise((r) => setTimeout(r, Math.min(seconds, 30) * 1000));
    const fwall = (Date.now() - f0) / 1000;
    const drawn = await floor.evaluate(() => window.drawn) - drawnBefore;
    result.floor_frames_per_s = +(drawn / fwall).toFixed(1);
    result.floor_renderer_cpu_percent = +(ps.filter((p) => fs.existsSync(`/proc/${p.pid}`))
      .reduce((s, p) => s + cpuTicks(p.pid) - at.get(p.pid), 0) / TICK / fwall * 100).toFixed(1);
    await floor.close();
  } finally {
    floorServer.server.close();
  }
  console.log(JSON.stringify(result, null, 1));
} finally {
  await browser.close();
  server.close();
}
