// Two checkers written elsewhere, run on the page: Lighthouse (performance
// and accessibility scores) and axe-core (WCAG rule violations).
import fs from "node:fs";
import { createRequire } from "node:module";
import lighthouse from "lighthouse";
import desktopConfig from "lighthouse/core/config/desktop-config.js";

const require = createRequire(import.meta.url);
const AXE = fs.readFileSync(require.resolve("axe-core/axe.min.js"), "utf8");

// One Lighthouse run in the test's own browser (a fresh tab it drives by
// the browser's debugging port), mobile (Lighthouse's default: a mid phone,
// simulated slow 4G and CPU) or desktop.
export async function lighthouseRun(browser, url, formFactor) {
  const port = Number(new URL(browser.wsEndpoint()).port);
  const flags = { port, output: "json", logLevel: "error", onlyCategories: ["performance", "accessibility"] };
  const r = await lighthouse(url, flags, formFactor === "desktop" ? desktopConfig : undefined);
  const lhr = r.lhr;
  const score = (c) => Math.round((lhr.categories[c]?.score ?? 0) * 100);
  const audit = (id) => lhr.audits[id];
  const failing = Object.values(lhr.audits)
    .filter((a) => a.scoreDisplayMode === "binary" && a.score === 0 || a.scoreDisplayMode === "numeric" && a.score < 0.9)
    .map((a) => `${a.id}${a.displayValue ? " " + a.displayValue : ""}`);
  return {
    performance: score("performance"), accessibility: score("accessibility"),
    lcp: audit("largest-contentful-paint")?.numericValue, tbt: audit("total-blocking-time")?.numericValue,
    cls: audit("cumulative-layout-shift")?.numericValue, fcp: audit("first-contentful-paint")?.numericValue,
    failing, lhr,
  };
}

// axe-core in the page as it stands, with the WCAG 2.0/2.1/2.2 A and AA rules.
export async function axeRun(page) {
  if (!(await page.evaluate(() => !!window.axe))) await page.evaluate(AXE);
  return page.evaluate(async () => {
    const r = await window.axe.run(document, { runOnly: { type: "tag", values: ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "wcag22aa"] } });
    return r.violations.map((v) => `${v.id} (${v.nodes.length}: ${v.nodes.slice(0, 3).map((n) => n.target.join(" ")).join(", ")})`);
  });
}
