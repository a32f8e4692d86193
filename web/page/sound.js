// The machine's cues on Web Audio, with the desktop's rules: one voice per
// file; a play of a file that is playing lets it play on, otherwise it starts
// from the beginning; a close stops it with a short fade. Muted cues play on
// silently (what counts as playing is kept); a paused context holds them.
// The files are fetched at once; the context is made in the Start gesture and
// each file is decoded as soon as both it and the context are there.

const FADE_S = 0.015;

export class Sound {
  constructor(files, base = "sounds/") {
    this.files = files;
    this.base = base;
    this.bytes = new Map();   // file -> ArrayBuffer, fetched ahead
    this.buffers = new Map(); // file -> AudioBuffer
    this.voices = new Map();  // file -> {source, gain} while playing
    this.ctx = null;
    this.master = null;
    this.muted = false;
    this.starts = 0;          // AudioBufferSourceNodes started (tests read it)
    this.log = [];            // what the machine asked, for tests: {op, file, ms, started}
    this.keepLog = false;
    this.fetched = null;
    this.ready = Promise.resolve();  // every file decoded (or given up)
  }

  prefetch() {
    this.fetched ??= Promise.all(this.files.map(async (f) => {
      try {
        const r = await fetch(this.base + encodeURIComponent(f));
        if (r.ok) {
          this.bytes.set(f, await r.arrayBuffer());
          await this.decode(f);
        }
      } catch { /* a missing file stays silent */ }
    }));
    return this.fetched;
  }

  async decode(f) {
    const b = this.bytes.get(f);
    if (!this.ctx || !b || this.buffers.has(f)) return;
    this.bytes.delete(f);
    try { this.buffers.set(f, await this.ctx.decodeAudioData(b)); } catch { /* undecodable: silent */ }
  }

  // Browsers allow sound only in a gesture: called from the Start click,
  // synchronously, so the context exists before the first cue.
  unlock() {
    if (this.ctx) return this.ready;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) return this.ready;
    this.ctx = new Ctx();
    this.master = this.ctx.createGain();
    this.master.gain.value = this.muted ? 0 : 1;
    this.master.connect(this.ctx.destination);
    this.ready = Promise.all([...this.bytes.keys()].map((f) => this.decode(f))).then(() => this.prefetch());
    return this.ready;
  }

  setMuted(on) {
    this.muted = on;
    if (this.master) this.master.gain.setValueAtTime(on ? 0 : 1, this.ctx.currentTime);
  }

  setPaused(on) {
    if (!this.ctx) return;
    if (on) this.ctx.suspend(); else this.ctx.resume();
  }

  // cues: [{op: "play"|"close", file, ms}] in the machine's order.
  apply(cues) {
    for (const c of cues) {
      let started = false;
      if (c.op === "play") started = this.play(c.file);
      else this.close(c.file);
      if (this.keepLog) this.log.push({ ...c, started });
    }
  }

  play(file) {
    if (this.voices.has(file)) return false;
    const buffer = this.buffers.get(file);
    if (!this.ctx || !buffer) return false;
    const source = this.ctx.createBufferSource();
    const gain = this.ctx.createGain();
    source.buffer = buffer;
    source.connect(gain).connect(this.master);
    const voice = { source, gain };
    source.onended = () => { if (this.voices.get(file) === voice) this.voices.delete(file); };
    this.voices.set(file, voice);
    source.start();
    ++this.starts;
    return true;
  }

  close(file) {
    const v = this.voices.get(file);
    if (!v) return;
    this.voices.delete(file);
    const t = this.ctx.currentTime;
    v.gain.gain.setValueAtTime(v.gain.gain.value, t);
    v.gain.gain.linearRampToValueAtTime(0, t + FADE_S);
    v.source.stop(t + FADE_S);
  }
}
