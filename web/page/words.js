// What the live region says, in Japanese, or in English when the browser's
// language is not Japanese.
const WORDS = {
  reach: ["リーチ", "Reach"],
  super: ["スーパーリーチ", "Super reach"],
  group: ["キャラ群スーパーリーチ", "Character-group super reach"],
  spear: ["ザルヴェクの槍予告", "Spear notice"],
  ring: ["プレミアムリング予告", "Premium ring notice"],
  mini: ["ミニキャラ群予告", "Mini-character notice"],
  premium: ["プレミアムK点灯", "Premium lamp lit"],
  jackpot: ["大当たり (通常)", "Jackpot (ordinary)"],
  "jackpot-pc": ["大当たり (確変)", "Jackpot (probability change)"],
  relottery: ["再抽選で確変に昇格", "Re-lottery: promoted to probability change"],
  "pc-on": ["確変モード突入", "Probability-change mode on"],
  "pc-off": ["確変モード終了", "Probability-change mode off"],
};

export function english() { return !(navigator.languages?.[0] ?? navigator.language ?? "ja").toLowerCase().startsWith("ja"); }

export function newsText(key) {
  const w = WORDS[key];
  return w ? w[english() ? 1 : 0] : key;
}
