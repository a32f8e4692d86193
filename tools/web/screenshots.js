// The README's pictures of the web edition: a phone upright and on its side
// (touch, the lamp open on its side) and a desktop-sized viewport, seed 7
// during its first super reach.
//   node tools/web/screenshots.js SITE_DIR OUT_DIR   (npm ci in tests/web first)
import fs from "node:fs";
import path from "node:path";
import { serve, launch, open } from "../../tests/web/harness.js";

const [site, outDir] = process.argv.slice(2);
const AT = 83204;  // seed 7: super reach, frames and rainbow ring
const views = [
  { file: "web-phone.png", width: 390, height: 844, dpr: 2, touch: true, lamp: true },
  { file: "web-phone-landscape.png", width: 844, height: 390, dpr: 2, touch: true, lamp: true },
  { file: "web-desktop.png", width: 1280, height: 760, dpr: 1, lamp: true },
];
const { server, url } = await serve(fs.realpathSync(site));
const browser = await launch();
try {
  for (const v of views) {
    const { page, problems } = await open(browser, url + "web/?seed=7&manual", v);
    await page.evaluate(async (at, lamp) => {
      await window.kd.allPictures;  // the pictures after the opening ones come in behind the first frame
      window.kd.frame(0);
      await window.kd.start();
      window.kd.runTo(at);
      if (lamp) document.getElementById("lamp-toggle").click();
    }, AT, v.lamp);
    await page.screenshot({ path: path.join(outDir, v.file) });
    if (problems.length) console.error(problems.join("\n"));
    await page.close();
  }
} finally {
  await browser.close();
  server.close();
}
