// The offline copy: the service worker registered at the site's root, and
// the offer of a new version once one is waiting.
//   registerWorker(): registers (or updates) the worker; never throws.
import { english } from "./words.js?v=@KD_VERSION@";

// The offer of a new version: taken on request, or put away until the next
// visit.
function offerUpdate(worker) {
  if (document.getElementById("update")) return;
  const en = english();
  const box = document.createElement("div");
  box.id = "update";
  box.lang = en ? "en" : "ja";
  box.setAttribute("role", "status");
  const text = document.createElement("span");
  text.textContent = en ? "An update of kd is ready." : "kd の更新があります。";
  const take = document.createElement("button");
  take.type = "button";
  take.id = "update-take";
  take.textContent = en ? "Reload" : "再読み込み";
  take.addEventListener("click", () => worker.postMessage("update"));
  const later = document.createElement("button");
  later.type = "button";
  later.id = "update-later";
  later.textContent = "×";
  later.setAttribute("aria-label", en ? "Not now" : "あとで");
  later.addEventListener("click", () => box.remove());
  box.append(text, take, later);
  document.body.append(box);
  navigator.serviceWorker.addEventListener("controllerchange", () => location.reload());
}

export async function registerWorker() {
  try {
    // The worker stands at the site's root, to keep the root and the
    // homepage offline too; one registered here by an older version steps
    // aside for it.
    for (const r of await navigator.serviceWorker.getRegistrations())
      if (new URL(r.scope).pathname === location.pathname.replace(/[^/]*$/, "")) await r.unregister();
    const reg = await navigator.serviceWorker.register("../sw.js", { scope: "../", updateViaCache: "none" });
    if (reg.waiting && navigator.serviceWorker.controller) offerUpdate(reg.waiting);
    reg.addEventListener("updatefound", () => {
      const w = reg.installing;
      w?.addEventListener("statechange", () => {
        if (w.state === "installed" && navigator.serviceWorker.controller) offerUpdate(w);
      });
    });
  } catch (e) {
    console.info("kd: no offline copy:", e.message);
  }
}
