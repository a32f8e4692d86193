// The web edition in headless Chromium from a local static server:
//   time from navigation to the first painted frame and to a usable Start
//   (and Chromium's CPU time until then),
//   requests and bytes transferred on a cold load,
//   the renderer's CPU while games run (in all, and by thread: its main
//   thread, compositor, audio, ...), and the times the core's clock held
//   (frames too late to catch up) over a minute of play.
//   node web_bench.js SITE_DIR [seconds]   (run.sh builds the site first)
import fs from "node:fs";
import { execFileSync } from "node:child_process";
import { serve, launch, open } from "../../tests/web/harness.js";

const site = process.argv[2];
const seconds = Number(process.argv[3] ?? 60);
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

const { server, url } = await serve(fs.realpathSync(site));
const browser = await launch();
try {
  // Cold load: a fresh profile, nothing cached.
  const page = await browser.newPage();
  await page.setViewport({ width: 1024, height: 760 });
  const cdp = await page.createCDPSession();
  await cdp.send("Network.enable");
  await cdp.send("Network.setCacheDisabled", { cacheDisabled: true });
  // Requests to the server: the pictures read from their pack in memory
  // (blob: addresses) are not.
  let bytes = 0, requests = 0;
  const served = new Set();
  cdp.on("Network.requestWillBeSent", (e) => { if (/^https?:/.test(e.request.url)) served.add(e.requestId); });
  cdp.on("Network.loadingFinished", (e) => { if (served.has(e.requestId)) { bytes += e.encodedDataLength; ++requests; } });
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
  // The CPU Chromium spends until Start is usable: on a busy machine the
  // wall times above mostly say how long it waited for a core.
  const ticksAtGo = new Map(chromiumProcesses(browser.process().pid).map((p) => [p.pid, cpuTicks(p.pid)]));
  await page.goto(url + "web/?seed=7", { waitUntil: "load" });
  await page.waitForFunction(() => window.kdStartUsable !== undefined, { timeout: 20000 });
  const startUsable = await page.evaluate(() => window.kdStartUsable);
  const loadCpuMs = chromiumProcesses(browser.process().pid).filter((p) => fs.existsSync(`/proc/${p.pid}`))
    .reduce((s, p) => s + cpuTicks(p.pid) - (ticksAtGo.get(p.pid) ?? 0), 0) * 1000 / TICK;
  const firstPaint = await page.evaluate(() => window.kd.firstPaint);
  const requestsAtStart = requests;
  await page.click("#Start");
  await new Promise((r) => setTimeout(r, 1000));  // the cues load after the click
  const transferred = bytes;

  const procs = chromiumProcesses(browser.process().pid);
  const renderers = procs.filter((p) => p.args.includes("--type=renderer"));
  const before = new Map(procs.map((p) => [p.pid, cpuTicks(p.pid)]));
  const threadsBefore = new Map(renderers.map((p) => [p.pid, threadTicks(p.pid)]));
  const statsBefore = await page.evaluate(() => ({ ...window.kd.stats }));
  const t0 = Date.now();
  await new Promise((r) => setTimeout(r, seconds * 1000));
  const wall = (Date.now() - t0) / 1000;
  const statsAfter = await page.evaluate(() => ({ ...window.kd.stats, games: JSON.parse(window.kd.game.lamp()).totalSpins }));
  const share = (ps) => ps.reduce((s, p) => s + (cpuTicks(p.pid) - (before.get(p.pid) ?? 0)), 0) / TICK / wall * 100;
  // The renderer by thread, threads of one name added up.
  const byThread = {};
  for (const p of renderers) {
    const was = threadsBefore.get(p.pid);
    for (const [key, t] of threadTicks(p.pid)) byThread[t.name] = (byThread[t.name] ?? 0) + t.ticks - (was.get(key)?.ticks ?? 0);
  }
  const rendererThreads = Object.fromEntries(Object.entries(byThread).filter(([, t]) => t > 0)
    .sort((a, b) => b[1] - a[1]).map(([n, t]) => [n, +(t / TICK / wall * 100).toFixed(1)]));
  const result = {
    first_paint_ms: Math.round(firstPaint),
    start_usable_ms: Math.round(startUsable),
    chromium_cpu_ms_until_start_usable: Math.round(loadCpuMs),
    requests_until_start_usable: requestsAtStart,
    bytes_transferred: transferred,
    requests,
    renderer_cpu_percent: +share(renderers).toFixed(1),
    renderer_threads_cpu_percent: rendererThreads,
    all_chromium_cpu_percent: +share(procs.filter((p) => fs.existsSync(`/proc/${p.pid}`))).toFixed(1),
    seconds: +wall.toFixed(1),
    games: statsAfter.games,
    frames: statsAfter.frames - statsBefore.frames,
    wakeups: statsAfter.wakes - statsBefore.wakes,
    clock_holds: statsAfter.holds - statsBefore.holds,
    page_script_ms_per_s: +((statsAfter.busyMs - statsBefore.busyMs) / wall).toFixed(1),
  };
  console.log(JSON.stringify(result, null, 1));
  await page.close();
} finally {
  await browser.close();
  server.close();
}
