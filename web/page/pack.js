// Reads a pack as it streams in: many files in one request. A pack is one
// line of JSON, [[name, bytes], ...], then the files' bytes back to back in
// that order (written by web/pack.cmake; a third element, 1, marks a file
// the page opens on). onFile(name, bytes, lead) is called as each file has
// come in whole, with a Uint8Array of its own (not a Blob: the
// browser registers each Blob with a round trip of its own, half a
// millisecond here, and a file may never be needed); the promise resolves
// with the names read and rejects when the pack cannot be fetched or is cut
// short.
export async function unpack(url, onFile) {
  const res = await fetch(url);
  if (!res.ok) throw new Error(`${url}: HTTP ${res.status}`);
  const reader = res.body.getReader();
  const chunks = [];          // what has come, in order
  let received = 0;
  let index = null;           // [[name, start, end, lead]], offsets into the stream
  let next = 0;               // the first file not yet handed on
  const done = [];
  // Bytes [a, b) of the stream, as views on the chunks that hold them.
  const slice = (a, b) => {
    const parts = [];
    let at = 0;
    for (const c of chunks) {
      const lo = Math.max(a, at), hi = Math.min(b, at + c.length);
      if (lo < hi) parts.push(c.subarray(lo - at, hi - at));
      at += c.length;
      if (at >= b) break;
    }
    return parts;
  };
  for (;;) {
    const { done: end, value } = await reader.read();
    if (value) {
      chunks.push(value);
      received += value.length;
    }
    if (!index) {
      const head = slice(0, received);
      let nl = -1, at = 0;
      for (const p of head) {
        const i = p.indexOf(10);
        if (i >= 0) { nl = at + i; break; }
        at += p.length;
      }
      if (nl >= 0) {
        const line = new Uint8Array(nl);
        let o = 0;
        for (const p of slice(0, nl)) { line.set(p, o); o += p.length; }
        const text = new TextDecoder().decode(line);
        let start = nl + 1;
        index = JSON.parse(text).map(([name, bytes, lead]) => {
          const e = [name, start, start + bytes, lead === 1];
          start += bytes;
          return e;
        });
      }
    }
    while (index && next < index.length && index[next][2] <= received) {
      const [name, a, b, lead] = index[next++];
      const bytes = new Uint8Array(b - a);
      let o = 0;
      for (const p of slice(a, b)) { bytes.set(p, o); o += p.length; }
      onFile(name, bytes, lead);
      done.push(name);
    }
    if (end) break;
  }
  if (!index || next < index.length) throw new Error(`${url}: cut short`);
  return done;
}
