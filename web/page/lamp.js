// The data lamp beside the window: the figures the core's data lamp model
// gives, as the desktop panel shows them.

const KIND = { "probability-change": "確変", ordinary: "通常" };
const PERFORMANCE = { normal: "ノーマル", revival: "N復活", super: "スーパー", "super-revival": "SP復活",
  group: "キャラ群", "group-revival": "群復活", none: "" };

export class Lamp {
  constructor(el) {
    this.el = el;
    this.visible = false;
    this.note = "";  // one line from beside the machine (the record of days)
  }
  toggle() {
    this.visible = !this.visible;
    this.el.hidden = !this.visible;
  }
  show(f) {
    const history = f.history.slice().reverse().map((h) =>
      `<li>${h.game} 回転 · ${h.spins} · ${h.relottery ? "再抽選" : KIND[h.kind] ?? h.kind} · ${PERFORMANCE[h.performance] ?? h.performance}</li>`).join("");
    this.el.innerHTML = `
      <h2>データランプ</h2>
      <span class="mode ${f.pcMode ? "pc" : ""}">${f.pcMode ? "確変中" : "通常"}</span>
      ${this.note ? `<span class="note" data-figure="record">${this.note}</span>` : ""}
      <dl>
        <dt>現在回転数</dt><dd class="big" data-figure="currentSpins">${f.currentSpins}</dd>
        <dt>総回転数</dt><dd class="big total" data-figure="totalSpins">${f.totalSpins}</dd>
        <dt>確変</dt><dd data-figure="pcHits">${f.pcHits}</dd>
        <dt>通常</dt><dd data-figure="ordinaryHits">${f.ordinaryHits}</dd>
        <dt>再抽選</dt><dd data-figure="relotteries">${f.relotteries}</dd>
        <dt>最大ハマリ</dt><dd data-figure="longestDrought">${f.longestDrought}</dd>
        <dt>ポイント</dt><dd data-figure="points">${f.points}</dd>
      </dl>
      <table>
        <tr><th>実測確率</th><th>表示</th><th>真</th><th>実測</th></tr>
        <tr><td>通常</td><td>${f.oddsText.printedNormal}</td><td>${f.oddsText.trueNormal}</td><td>${f.oddsText.observedNormal}</td></tr>
        <tr><td>確変</td><td>${f.oddsText.printedPc}</td><td>${f.oddsText.truePc}</td><td>${f.oddsText.observedPc}</td></tr>
      </table>
      <canvas width="560" height="180" aria-label="スランプグラフ"></canvas>
      <dl class="streaks">
        <dt>連チャン</dt><dd data-figure="currentStreak">${f.currentStreak}</dd>
        <dt>最大連チャン</dt><dd data-figure="longestStreak">${f.longestStreak}</dd>
        <dt>初当たり</dt><dd data-figure="firstHits">${f.firstHits}</dd>
        <dt>初当たり回転数</dt><dd data-figure="lastFirstHitSpins">${f.lastFirstHitSpins}</dd>
      </dl>
      <div data-figure="luck">${f.luck ? `${f.luck.points}<br>${f.luck.drought}` : ""}</div>
      <div>大当たり履歴 (回転数・種別・演出)</div>
      <ol reversed>${history}</ol>`;
    this.plot(this.el.querySelector("canvas"), f.slump);
  }
  plot(c, slump) {
    const ctx = c.getContext("2d");
    const w = c.width, h = c.height;
    ctx.fillStyle = "#121721";
    ctx.fillRect(0, 0, w, h);
    if (slump.length < 2) return;
    const xs = slump.map((p) => p[0]), ys = slump.map((p) => p[1]);
    const x0 = Math.min(...xs), x1 = Math.max(...xs, x0 + 1);
    const y0 = Math.min(0, ...ys), y1 = Math.max(1, ...ys);
    const X = (x) => 6 + (w - 12) * (x - x0) / (x1 - x0);
    const Y = (y) => h - 6 - (h - 12) * (y - y0) / (y1 - y0);
    ctx.strokeStyle = "#2c3547";
    ctx.beginPath(); ctx.moveTo(0, Y(0)); ctx.lineTo(w, Y(0)); ctx.stroke();
    ctx.strokeStyle = "#3cff7e";
    ctx.lineWidth = 2;
    ctx.beginPath();
    slump.forEach((p, i) => (i ? ctx.lineTo(X(p[0]), Y(p[1])) : ctx.moveTo(X(p[0]), Y(p[1]))));
    ctx.stroke();
  }
}
