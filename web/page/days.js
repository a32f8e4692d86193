// The record of days in the browser: the rows the core makes of each
// finished game (the day's summary after it, and the game) kept in
// IndexedDB, one transaction a game, as the desktop keeps them in SQLite;
// and 過去のデータ, the days before this one as a hall's data counter lists
// them. Off means off: while off nothing is opened or written.

const DAYS_DB = "kd-days";
const DAYS_OFF_KEY = "kd-record-days";  // "0" while the record is off

// Each step takes the database from the version before it to its own; the
// next change of the rows adds a step and never edits an old one.
const DAYS_STEPS = [
  (db) => {
    db.createObjectStore("days", { keyPath: "id", autoIncrement: true });
    db.createObjectStore("games", { keyPath: ["day", "number"] });
  },
  // First hits and the longest streak per day: a day kept before them gets
  // them from its games.
  (db, tx) => {
    const games = tx.objectStore("games");
    tx.objectStore("days").openCursor().onsuccess = (e) => {
      const c = e.target.result;
      if (!c) return;
      if (c.value.first_hits !== undefined) return c.continue();
      games.getAll(IDBKeyRange.bound([c.value.id, -Infinity], [c.value.id, Infinity])).onsuccess = (g) => {
        c.update({ ...c.value, ...streaksOf(g.target.result) });
        c.continue();
      };
    };
  },
];

// A day's first hits (jackpots of games begun in normal mode) and its
// longest streak (a first hit and the jackpots after it until the next),
// from its games in order, as the core counts them.
export function streaksOf(games) {
  let first_hits = 0, streak = 0, longest_streak = 0;
  for (const g of games) {
    if (g.jackpot === "none") continue;
    if (!g.pc_mode) ++first_hits, streak = 0;
    longest_streak = Math.max(longest_streak, ++streak);
  }
  return { first_hits, longest_streak };
}

function openDays() {
  return new Promise((resolve, reject) => {
    const r = indexedDB.open(DAYS_DB, DAYS_STEPS.length);
    r.onupgradeneeded = (e) => {
      for (let v = e.oldVersion; v < DAYS_STEPS.length; ++v) DAYS_STEPS[v](r.result, r.transaction);
    };
    r.onsuccess = () => resolve(r.result);
    r.onerror = () => reject(r.error);
    r.onblocked = () => reject(new Error("the record is open in an older page"));
  });
}

function finished(tx) {
  return new Promise((resolve, reject) => {
    tx.oncomplete = () => resolve();
    tx.onerror = tx.onabort = () => reject(tx.error || new Error("aborted"));
  });
}

export function dayLabel(back) {
  return back === 0 ? "本日" : back === 1 ? "前日" : `${back}日前`;
}

const DAYS_SHOWN = 8;

export class DayRecord {
  constructor(el, chances) {
    this.el = el;
    this.chances = chances;  // [{name, caption, normal, pc}] from the core
    this.on = localStorage.getItem(DAYS_OFF_KEY) !== "0";
    this.visible = false;
    this.db = null;
    this.id = null;       // today's row, once written
    this.today = null;    // today's summary, written or not
    this.before = [];     // the days before this one, newest first
    this.todayPoints = [];  // today's slump graph
    this.written = 0;     // games written this run
    this.failed = "";
    this.chain = Promise.resolve();
  }

  // The games the core finished since the last call (game.takeDayGames()).
  take(json) {
    const items = JSON.parse(json);
    if (!items.length) return;
    this.today = items[items.length - 1].day;
    for (const item of items) this.todayPoints.push(item.game.points);
    if (this.on && !this.failed)
      for (const item of items) this.chain = this.chain.then(() => this.write(item)).catch((e) => this.fail(e));
    if (this.visible) this.render();
  }

  fail(e) {
    this.failed = String(e && e.message ? e.message : e);
    if (this.visible) this.render();
    if (this.onChange) this.onChange();
  }

  async write({ day, game }) {
    if (!this.on) return;
    if (!this.db) this.db = await openDays();
    const tx = this.db.transaction(["days", "games"], "readwrite");
    const row = { ...day };
    if (this.id !== null) row.id = this.id;
    const put = tx.objectStore("days").put(row);
    put.onsuccess = () => {
      this.id = put.result;
      tx.objectStore("games").put({ day: this.id, ...game });
    };
    await finished(tx);
    ++this.written;
  }

  // The data lamp's line: "" while all is well.
  note() {
    return !this.on ? "記録オフ (record off)" : this.failed ? "記録停止 (record stopped)" : "";
  }

  setOn(on) {
    this.on = on;
    localStorage.setItem(DAYS_OFF_KEY, on ? "1" : "0");
    if (this.visible) this.render();
    if (this.onChange) this.onChange();
  }

  // The stored days, newest first (none while there is no record yet).
  async stored() {
    if (!this.db) {
      // Reading never makes the database: a page that never wrote one asks first.
      const known = indexedDB.databases ? (await indexedDB.databases()).some((d) => d.name === DAYS_DB) : true;
      if (!known) return [];
      this.db = await openDays();
    }
    const tx = this.db.transaction("days", "readonly");
    const req = tx.objectStore("days").getAll();
    await finished(tx);
    return req.result.sort((a, b) => b.started_ms - a.started_ms || b.id - a.id);
  }

  async slump(id) {
    const tx = this.db.transaction("games", "readonly");
    const req = tx.objectStore("games").getAll(IDBKeyRange.bound([id, -Infinity], [id, Infinity]));
    await finished(tx);
    return req.result.map((g) => g.points);
  }

  async toggle() {
    this.visible = !this.visible;
    this.el.hidden = !this.visible;
    if (this.visible) await this.reload();
    return this.visible;
  }

  async reload() {
    await this.chain;
    const all = (await this.stored()).filter((d) => d.id !== this.id);
    this.before = [];
    for (const d of all.slice(0, DAYS_SHOWN - 1)) this.before.push({ ...d, slump: await this.slump(d.id) });
    this.all = all;
    this.render();
  }

  // What the rows say, as the desktop's panel says it: label, spins, pc and
  // ordinary jackpots, longest drought, points, first hits, longest streak;
  // "label -" for none.
  rows() {
    const out = [];
    const days = [this.today, ...this.before];
    for (let n = 0; n < DAYS_SHOWN; ++n) {
      const d = days[n];
      out.push(d ? `${dayLabel(n)} ${d.games} ${d.pc_hits} ${d.ordinary_hits} ${d.longest_drought} ${d.points} ${d.first_hits} ${d.longest_streak}`
        : `${dayLabel(n)} -`);
    }
    return out;
  }

  render() {
    const all = [...(this.all || []), ...(this.today ? [this.today] : [])];
    const life = all.reduce((l, d) => ({
      days: l.days + 1, games: l.games + d.games, pc: l.pc + d.pc_hits, ord: l.ord + d.ordinary_hits,
      points: l.points + d.points, best: Math.max(l.best, d.points), worst: Math.min(l.worst, d.points),
      fall: Math.max(l.fall, d.deepest_fall), drought: Math.max(l.drought, d.longest_drought),
      first: l.first + d.first_hits, streak: Math.max(l.streak, d.longest_streak),
    }), { days: 0, games: 0, pc: 0, ord: 0, points: 0, best: -Infinity, worst: Infinity, fall: 0, drought: 0, first: 0, streak: 0 });
    const seen = {};
    for (const d of all) for (const [k, n] of Object.entries(d.seen || {})) seen[k] = (seen[k] || 0) + n;
    const state = !this.on ? "記録オフ (record off)" : this.failed ? `記録停止 (record stopped: ${this.failed})` : "記録中 (recording)";
    const rows = this.rows().map((text, n) => {
      const [label, ...v] = text.split(" ");
      return v[0] === "-" ? `<tr data-day="${n}"><th>${label}</th><td colspan="6">-</td></tr>`
        : `<tr data-day="${n}"><th>${label}</th><td>${v[0]}</td><td>${v[1]}/${v[2]}</td><td>${v[3]}</td><td>${v[4]}</td><td>${v[5]}/${v[6]}</td><td><canvas width="72" height="24"></canvas></td></tr>`;
    }).join("");
    const grouped = (x) => x.toLocaleString("en-US", { minimumFractionDigits: 1, maximumFractionDigits: 1 });
    const kinds = this.chances.map((c) => {
      const n = seen[c.name] || 0;
      const chance = c.normal ? `1 in ${grouped(c.normal)} normal games` : c.pc === 1 ? "every probability-change game" : "";
      return `<li data-kind="${c.name}" class="${n ? "seen" : ""}"><a href="#gallery" data-kind="${c.name}">${c.caption}</a>: ${n} ${n === 1 ? "time" : "times"}${chance ? ", " + chance : ""}</li>`;
    }).join("");
    this.el.innerHTML = `
      <h2>過去のデータ</h2>
      <label class="record"><input type="checkbox" id="record-days" ${this.on ? "checked" : ""}> 日々の記録 (record days)</label>
      <p class="state" data-figure="record-state">${state}</p>
      <table class="days">
        <tr><th></th><th>回転数</th><th>確変/通常</th><th>ハマリ</th><th>ポイント</th><th>初当/連</th><th>スランプ</th></tr>
        ${rows}
      </table>
      <h3>通算</h3>
      <p data-figure="lifetime">${life.days} days, ${life.games} games, ${life.pc + life.ord} jackpots (${life.pc} pc, ${life.ord} ordinary), best ${life.days ? life.best : 0}, worst ${life.days ? life.worst : 0}, deepest fall ${life.fall}, longest drought ${life.drought}, ${life.first} first hits, longest streak ${life.streak}</p>
      <h3>コレクション</h3>
      <ul class="collection">${kinds}</ul>`;
    this.el.querySelector("#record-days").addEventListener("change", (e) => this.setOn(e.target.checked));
    // Each kind links to its row in the gallery (jump.js).
    this.el.querySelectorAll(".collection a[data-kind]").forEach((a) => a.addEventListener("click", (e) => {
      e.preventDefault();
      if (this.onKind) this.onKind(a.dataset.kind);
    }));
    const slumps = [this.todayPoints, ...this.before.map((d) => d.slump)];
    this.el.querySelectorAll("tr[data-day] canvas").forEach((c) => {
      const n = Number(c.closest("tr").dataset.day);
      this.plot(c, slumps[n] || []);
    });
  }

  // The page goes (End, a closed tab): the day is marked as ended, as far
  // as the browser lets a leaving page write.
  end() {
    if (!this.on || this.id === null || !this.today || this.failed) return;
    const row = { ...this.today, id: this.id, ended: true, last_ms: Date.now() };
    this.chain = this.chain.then(() => {
      const tx = this.db.transaction("days", "readwrite");
      tx.objectStore("days").put(row);
      return finished(tx);
    }).catch((e) => this.fail(e));
  }

  plot(c, points) {
    const ctx = c.getContext("2d");
    ctx.fillStyle = "#0b1018";
    ctx.fillRect(0, 0, c.width, c.height);
    if (!points.length) return;
    const lo = Math.min(0, ...points), hi = Math.max(0, ...points), span = Math.max(hi - lo, 1);
    const X = (i) => (i / points.length) * c.width, Y = (v) => c.height - 2 - ((v - lo) / span) * (c.height - 4);
    ctx.strokeStyle = "#ffd23f";
    ctx.lineWidth = 1.3;
    ctx.beginPath();
    ctx.moveTo(0, Y(0));
    points.forEach((v, i) => ctx.lineTo(X(i + 1), Y(v)));
    ctx.stroke();
  }
}
