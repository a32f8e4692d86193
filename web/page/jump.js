// Jumps, stop conditions and the gallery on the page. The rules are the
// core's (the Game's jumpToGame, jumpToNext, setStops, gallery); this only
// offers them in the bar and reads the address:
//   ?seed=S&game=G             opens at game G's start, Start pressed
//   ?seed=S&event=KIND&nth=K   ... at the K-th game of a kind
//   &show=1                    the gallery's show: pauses when that game is over
const STOPS_KEY = "kd-stop-when";

// The stop conditions the bar offers, as the core writes them.
const FLAGS = [
  ["reach", "リーチ", "a reach"],
  ["super", "スーパーリーチ", "a super reach"],
  ["jackpot", "大当たり", "a jackpot"],
  ["pc-mode", "確変突入", "probability-change mode on"],
  ["premium-lamp", "プレミアムランプ", "the premium lamp"],
  ["premium-ring", "プレミアムリング", "the premium ring"],
];
const VALUES = [
  ["drought", "ハマり", "a drought of N spins", 500],
  ["game", "ゲーム番号", "game N", 1000],
  ["low", "ポイント以下", "points at or below", -2000],
  ["high", "ポイント以上", "points at or above", 2000],
];

function element(tag, props = {}, ...children) {
  const el = Object.assign(document.createElement(tag), props);
  el.append(...children);
  return el;
}

// ctx: { game, wallNow(), started(), start(), afterRun(), arm(), setPause(on), seed }
export function setupJumps(ctx) {
  const { game } = ctx;
  const bar = document.getElementById("bar");
  const kinds = JSON.parse(game.gallery());
  const showOnly = new URLSearchParams(location.search).has("show");

  // The reason of a stop, or why a jump could not go.
  const line = element("p", { id: "stopline", hidden: true });
  line.setAttribute("role", "status");
  document.getElementById("seedline").after(line);
  function say(text) {
    line.textContent = text;
    line.hidden = !text;
  }

  // ---- jumps ----
  const select = element("select", { id: "jump-kind" });
  select.setAttribute("aria-label", "次の… (next…)");
  for (const k of kinds) select.append(element("option", { value: k.kind, textContent: `${k.ja} (${k.en})` }));
  const jump = element("button", { type: "button", id: "jump", textContent: "ジャンプ" });
  jump.setAttribute("aria-label", "次へジャンプ (jump to the next)");
  const gameBox = element("input", { type: "number", id: "jump-game", min: "1", step: "1", placeholder: "G" });
  gameBox.setAttribute("aria-label", "ゲーム番号 (game number)");
  const toGame = element("button", { type: "button", id: "jump-to-game", textContent: "回転目へ" });
  toGame.setAttribute("aria-label", "そのゲームへ (to that game)");
  const copyLink = element("button", { type: "button", id: "copy-link", textContent: "リンク" });
  copyLink.setAttribute("aria-label", "このゲームへのリンクをコピー (copy a link to this game)");

  function after(result) {
    const r = JSON.parse(result);
    ctx.afterRun();
    if (r.stop) {
      ctx.setPause(true);
      say(r.stop);
    } else if (r.outcome !== "arrived") {
      say("ジャンプできません (cannot jump): " + r.message);
    } else {
      say("");
    }
    ctx.arm();
    return r;
  }
  function ensureStarted() { if (!ctx.started()) ctx.start(); }
  function toNext(kind, nth = 1) {
    if (ctx.ended && ctx.ended()) return null;
    ensureStarted();
    return after(game.jumpToNext(kind, nth, ctx.wallNow()));
  }
  function toGameNumber(g) {
    ensureStarted();
    return after(game.jumpToGame(g, ctx.wallNow()));
  }
  jump.addEventListener("click", () => toNext(select.value));
  toGame.addEventListener("click", () => { const g = Number(gameBox.value); if (g >= 1) toGameNumber(g); });
  function link() {
    const u = new URL(location.href);
    u.search = "";
    u.searchParams.set("seed", ctx.seed);
    u.searchParams.set("game", String(Math.max(1, game.gamesStarted())));
    return u.href;
  }
  copyLink.addEventListener("click", () => navigator.clipboard?.writeText(link()).catch(() => {}));

  // ---- stop when ----
  const stops = element("details", { id: "stops" }, element("summary", { textContent: "停止条件" }));
  stops.querySelector("summary").setAttribute("aria-label", "停止条件 (stop when)");
  const boxes = new Map();
  for (const [key, ja, en] of FLAGS) {
    const box = element("input", { type: "checkbox", id: "stop-" + key });
    boxes.set(key, { box });
    stops.append(element("label", {}, box, ` ${ja} (${en})`));
  }
  for (const [key, ja, en, initial] of VALUES) {
    const box = element("input", { type: "checkbox", id: "stop-" + key });
    const value = element("input", { type: "number", id: "stop-" + key + "-n", value: String(initial), step: "1" });
    value.setAttribute("aria-label", `${ja} (${en})`);
    boxes.set(key, { box, value });
    stops.append(element("label", {}, box, ` ${ja} (${en}) `, value));
  }
  function stopText() {
    const parts = [];
    for (const [key, { box, value }] of boxes)
      if (box.checked) parts.push(value ? `${key}=${Math.trunc(Number(value.value))}` : key);
    return parts.join(",");
  }
  function showStops(text) {
    const on = new Map(text.split(",").filter(Boolean).map((p) => p.split("=")));
    for (const [key, { box, value }] of boxes) {
      box.checked = on.has(key);
      if (value && on.get(key) !== undefined) value.value = on.get(key);
    }
  }
  function applyStops(remember) {
    game.setStops(stopText());
    const text = game.stops();  // as the core took it
    if (remember) localStorage.setItem(STOPS_KEY, text);
  }
  stops.addEventListener("change", () => applyStops(true));
  if (showOnly) {
    game.setStops("");  // a show stops at its own end instead
  } else {
    showStops(localStorage.getItem(STOPS_KEY) ?? "");
    applyStops(false);
  }

  // ---- the gallery ----
  const galleryButton = element("button", { type: "button", id: "gallery-toggle", textContent: "演出鑑賞" });
  galleryButton.setAttribute("aria-label", "演出鑑賞 (gallery)");
  galleryButton.setAttribute("aria-pressed", "false");
  const panel = element("section", { id: "gallery", hidden: true });
  panel.setAttribute("aria-label", "演出鑑賞 (gallery)");
  function fillGallery() {
    const seen = JSON.parse(game.seen());
    const rows = kinds.map((k) => {
      const play = element("a", { href: "", textContent: "再生 (play)", target: "_blank", rel: "noopener" });
      const u = new URL(location.href);
      u.search = `?seed=${k.seed}&game=${k.game}&show=1`;
      play.href = u.href;
      const row = element("tr", {},
        element("th", { scope: "row", textContent: `${k.ja} (${k.en})` }),
        element("td", { textContent: k.perNormalGame }),
        element("td", { textContent: k.perReach }),
        element("td", { textContent: k.longRun }),
        element("td", { textContent: String(seen[k.kind] ?? 0) }),
        element("td", { textContent: k.instance }),
        element("td", {}, play));
      row.dataset.kind = k.kind;
      return row;
    });
    const head = element("tr", {}, ...["演出 (kind)", "通常時1回転 (per normal game)", "リーチ毎 (per reach)",
      "長期 (long run)", "今日 (today)", "実例 (instance)", ""].map((t) => element("th", { scope: "col", textContent: t })));
    panel.replaceChildren(element("table", {}, element("thead", {}, head), element("tbody", {}, ...rows)));
  }
  galleryButton.addEventListener("click", () => {
    panel.hidden = !panel.hidden;
    galleryButton.setAttribute("aria-pressed", String(!panel.hidden));
    if (!panel.hidden) fillGallery();
  });
  // Opens the gallery at a kind's row, its play link in focus.
  function showGallery(kind) {
    panel.hidden = false;
    galleryButton.setAttribute("aria-pressed", "true");
    fillGallery();
    const row = panel.querySelector(`tr[data-kind="${CSS.escape(kind)}"]`);
    if (!row) return;
    row.scrollIntoView({ block: "nearest" });
    row.querySelector("a").focus();
  }
  line.after(panel);

  // One item in the bar, its controls in a box that opens over the page:
  // the bar keeps its one line and the machine its size.
  const more = element("details", { id: "more" }, element("summary", { textContent: "ジャンプ" }));
  more.querySelector("summary").setAttribute("aria-label", "ジャンプ・停止条件・演出鑑賞 (jump, stop when, gallery)");
  more.append(element("div", { className: "more-box" },
    element("div", {}, select, jump), element("div", {}, gameBox, toGame, copyLink), stops,
    element("div", {}, galleryButton)));
  bar.append(more);

  // ---- the address ----
  const q = new URLSearchParams(location.search);
  let showEnd = 0;  // a show: the game after its own
  function openFromQuery() {
    const g = Number(q.get("game"));
    const event = q.get("event");
    let r = null;
    if (q.has("game") && Number.isInteger(g) && g >= 1) r = toGameNumber(g);
    else if (event) r = toNext(event, Math.max(1, Math.trunc(Number(q.get("nth") ?? "1")) || 1));
    if (r && showOnly && r.outcome === "arrived") {
      showEnd = r.game + 1;
      game.setStops(`game=${showEnd}`);
    }
    return r;
  }

  return {
    toNext, toGameNumber, link, openFromQuery, say, showGallery,
    // After every run of the core: a stop held the clock.
    afterRun() {
      const why = game.takeStop();
      if (!why) return;
      ctx.setPause(true);
      say(showEnd ? "おわり (the show is over)" : why);
    },
    resumed() { if (!showEnd) say(""); },
    setStops(text) { showStops(text); applyStops(true); },
  };
}
