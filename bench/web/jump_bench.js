// The page's jump to the next premium ring (aim: under 250 ms), in headless
// Chromium: a fresh page per seed 1..N, Start pressed, then the core's
// jumpToNext timed by the page's own clock. Not a test.
//   node bench/web/jump_bench.js SITE_DIR [seeds, default 16]
//   (bench/web/run.sh builds the site; pass its directory here)
import { serve, launch, open } from "../../tests/web/harness.js";

const site = process.argv[2];
const seeds = Number(process.argv[3] ?? 16);
const { server, url } = await serve(site);
const browser = await launch();
const times = [];
let skipped = 0;
for (let seed = 1; seed <= seeds; ++seed) {
  const { page } = await open(browser, url + `web/?seed=${seed}&manual`);
  const r = await page.evaluate(() => {
    const g = window.kd.game;
    g.setStops("");
    g.clickStart();
    const t0 = performance.now();
    const j = JSON.parse(g.jumpToNext("premium-ring", 1, 0));
    return { ms: performance.now() - t0, game: j.game, outcome: j.outcome };
  });
  await page.close();
  times.push(r.ms);
  skipped += r.game;
}
await browser.close();
server.close();
times.sort((a, b) => a - b);
const mean = times.reduce((a, b) => a + b, 0) / times.length;
console.log(`jump to the next premium ring over seeds 1-${seeds}: mean ${mean.toFixed(1)} ms, median ` +
  `${times[Math.floor(times.length / 2)].toFixed(1)} ms, max ${times[times.length - 1].toFixed(1)} ms, ` +
  `${(skipped / seeds).toFixed(0)} games skipped on average`);
