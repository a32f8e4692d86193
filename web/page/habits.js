// What a phone expects of an app: the screen stays on while the machine
// plays, the page can fill the screen, and the seed can be passed on.

// The screen's wake lock, held exactly while `want(true)` says the machine
// plays. The browser drops it by itself when the tab is hidden; shown again,
// it is asked for anew if still wanted.
export class ScreenAwake {
  constructor() {
    this.wanted = false;
    this.lock = null;
    this.asking = null;
    document.addEventListener("visibilitychange", () => this.apply());
  }
  want(on) {
    this.wanted = on;
    this.apply();
  }
  get held() { return !!this.lock && !this.lock.released; }
  async apply() {
    const api = navigator.wakeLock;
    if (!api) return;
    if (this.wanted && !document.hidden) {
      if (this.held || this.asking) return;
      this.asking = api.request("screen").then((l) => {
        this.lock = l;
        // Wanted no more while it was being granted.
        if (!this.wanted || document.hidden) this.drop();
      }, () => { /* refused (battery saver, permission): the screen may dim */ })
        .finally(() => { this.asking = null; });
    } else {
      this.drop();
    }
  }
  drop() {
    const l = this.lock;
    this.lock = null;
    if (l && !l.released) l.release().catch(() => {});
  }
}

// The fullscreen toggle: shown only where the page may fill the screen.
export function fullscreenButton(el) {
  if (!document.fullscreenEnabled || !document.documentElement.requestFullscreen) return;
  el.hidden = false;
  const sync = () => el.setAttribute("aria-pressed", String(!!document.fullscreenElement));
  document.addEventListener("fullscreenchange", sync);
  el.addEventListener("click", () => {
    const done = document.fullscreenElement ? document.exitFullscreen() : document.documentElement.requestFullscreen();
    done.catch(() => {}).then(sync);
  });
}

// Shares the address that replays this seed: the system's share sheet where
// there is one, else the address is copied. `say(ja, en)` tells the player
// what happened.
export async function shareSeed(url, seed, say) {
  const data = { title: "kd", text: `kd シード (seed) ${seed}`, url };
  if (navigator.share && (!navigator.canShare || navigator.canShare(data))) {
    try {
      await navigator.share(data);
      return "shared";
    } catch (e) {
      if (e?.name === "AbortError") return "cancelled";
      // Not allowed here: copied instead.
    }
  }
  try {
    await navigator.clipboard.writeText(url);
    say("アドレスをコピーしました", "the address is copied");
    return "copied";
  } catch {
    say(`コピーできませんでした: ${url}`, `could not copy: ${url}`);
    return "failed";
  }
}
