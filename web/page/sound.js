// The machine's cues on Web Audio. The core decides (its voices); this only
// performs: a start plays the file from its beginning, cutting whatever of
// it still sounds (a fade included); a fade takes it linearly to silence
// over the core's fade length. Each file's length goes to the core once it
// is decoded (0 for one that cannot sound). Muted, the starts and fades go
// on silently; a paused context holds them. Once nothing has sounded for a
// second the context rests (suspended: the browser's audio threads stop
// waking), and the next start wakes it (a few ms).
// The files come in one pack, fetched by prefetch(); the context is made in
// the Start gesture and each file is decoded as soon as both it and the
// context are there.
import { unpack } from "./pack.js?v=@KD_VERSION@";

const BUFFER_S = 0.023;
const REST_AFTER_MS = 1000;

export class Sound {
  // The core's fade length is set in fadeMs before the first cue;
  // onLength(file, ms) is told each length.
  constructor(files, pack) {
    this.files = files;
    this.pack = pack;
    this.fadeMs = NaN;
    this.bytes = new Map();   // file -> ArrayBuffer, fetched ahead
    this.buffers = new Map(); // file -> AudioBuffer
    this.lengths = new Map(); // file -> ms as told to the core
    this.sources = new Map(); // file -> {source, gain} last started
    this.onLength = null;
    this.ctx = null;
    this.master = null;
    this.muted = false;
    this.paused = false;
    this.restAfterMs = REST_AFTER_MS;
    this.resting = 0;         // the timer that suspends a silent context
    this.asleep = false;      // ... and has suspended it
    this.log = [];            // what was performed, for tests: {op, file, ms, sounded}
    this.keepLog = false;
    this.fetched = null;
    this.ready = Promise.resolve();  // every file decoded (or given up)
  }

  setLength(file, ms) {
    this.lengths.set(file, ms);
    this.onLength?.(file, ms);
  }

  prefetch() {
    this.fetched ??= (async () => {
      const arrived = [];
      try {
        await unpack(this.pack, (f, bytes) => {
          if (!this.files.includes(f)) return;
          this.bytes.set(f, bytes.buffer);
          arrived.push(this.decode(f));
        });
      } catch { /* what did not come stays silent */ }
      await Promise.all(arrived);
      for (const f of this.files) if (!this.bytes.has(f) && !this.buffers.has(f) && !this.lengths.has(f)) this.setLength(f, 0);
    })();
    return this.fetched;
  }

  async decode(f) {
    const b = this.bytes.get(f);
    if (!this.ctx || !b || this.buffers.has(f)) return;
    this.bytes.delete(f);
    try {
      const buffer = await this.ctx.decodeAudioData(b);
      this.buffers.set(f, buffer);
      this.setLength(f, Math.round(buffer.duration * 1000));
    } catch { this.setLength(f, 0); /* undecodable: silent */ }
  }

  // Browsers allow sound only in a gesture: called from the Start click,
  // synchronously, so the context exists before the first cue.
  unlock() {
    if (this.ctx) return this.ready;
    const Ctx = window.AudioContext || window.webkitAudioContext;
    if (!Ctx) {
      for (const f of this.files) this.setLength(f, 0);
      return this.ready;
    }
    // A buffer of about 23 ms, the desktop's 1024 frames at 44.1 kHz: the
    // browser's default (about 10 ms) wakes the audio threads twice as often
    // for cues that need no quicker start than the desktop gives them (in
    // headless Chromium at x1, about 2 points of a core saved across the page
    // and the audio service).
    this.ctx = new Ctx({ latencyHint: BUFFER_S });
    this.master = this.ctx.createGain();
    this.master.gain.value = this.muted ? 0 : 1;
    this.master.connect(this.ctx.destination);
    this.rest();
    this.ready = Promise.all([...this.bytes.keys()].map((f) => this.decode(f))).then(() => this.prefetch());
    return this.ready;
  }

  setMuted(on) {
    this.muted = on;
    if (this.master) this.master.gain.setValueAtTime(on ? 0 : 1, this.ctx.currentTime);
  }

  setPaused(on) {
    this.paused = on;
    if (!this.ctx) return;
    if (on) {
      clearTimeout(this.resting);
      this.ctx.suspend();
    } else {
      this.asleep = false;
      this.ctx.resume();
      this.rest();
    }
  }

  // Suspends the context once nothing has sounded for a while.
  rest() {
    clearTimeout(this.resting);
    this.resting = setTimeout(() => {
      if (this.sources.size || this.paused) return;
      this.asleep = true;
      this.ctx.suspend();
    }, this.restAfterMs);
  }

  // Before a start: a resting context resumes (queued behind a suspend
  // still under way, it still ends running).
  wake() {
    clearTimeout(this.resting);
    if (!this.asleep) return;
    this.asleep = false;
    if (!this.paused) this.ctx.resume();
  }

  // decisions: [{op: "start"|"fade", file, ms}] in the core's order.
  perform(decisions) {
    for (const d of decisions) {
      const sounded = d.op === "start" ? this.start(d.file) : this.fade(d.file);
      if (this.keepLog) this.log.push({ ...d, sounded });
    }
  }

  start(file) {
    this.cut(file);
    const buffer = this.buffers.get(file);
    if (!this.ctx || !buffer) return false;
    const source = this.ctx.createBufferSource();
    const gain = this.ctx.createGain();
    source.buffer = buffer;
    source.connect(gain).connect(this.master);
    const voice = { source, gain };
    source.onended = () => {
      if (this.sources.get(file) === voice) this.sources.delete(file);
      if (!this.sources.size) this.rest();
    };
    this.sources.set(file, voice);
    this.wake();
    source.start();
    return true;
  }

  fade(file) {
    const v = this.sources.get(file);
    if (!v) return false;
    const t = this.ctx.currentTime;
    v.gain.gain.setValueAtTime(v.gain.gain.value, t);
    const end = t + this.fadeMs / 1000;
    v.gain.gain.linearRampToValueAtTime(0, end);
    v.source.stop(end);
    return true;
  }

  cut(file) {
    const v = this.sources.get(file);
    if (!v) return;
    this.sources.delete(file);
    try { v.source.stop(); } catch { /* already stopped */ }
  }
}
