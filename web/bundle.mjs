// Joins the page's own modules into one file: each module the browser has
// to ask for separately costs the first frame more than its bytes (a
// request, a compile, a turn of the page's thread), and these few are only
// ever imported by one another.
//   node bundle.mjs OUT A.js B.js ... MAIN.js
// Each file comes after the ones it imports. Imports of the joined files are
// dropped (an `a as b` one becomes `const b = a;`), other imports move to the
// top once, `export` before a declaration is dropped. The build stops on
// what this simple join cannot keep as it was: a top-level name declared
// twice, or an import or export of another form.
import fs from "node:fs";
import path from "node:path";

const [out, ...inputs] = process.argv.slice(2);
if (!out || inputs.length === 0) {
  console.error("usage: node bundle.mjs OUT A.js ... MAIN.js");
  process.exit(2);
}
const joined = new Set(inputs.map((f) => path.basename(f)));
const IMPORT = /^import\s+\{([^}]*)\}\s+from\s+"\.\/([^"?]+)(\?[^"]*)?";\s*$/;
const DECLARED = /^(?:export\s+)?(?:const|let|var|class|function\*?|async\s+function\*?)\s+([A-Za-z_$][\w$]*)/;

function die(file, n, why) {
  console.error(`bundle.mjs: ${file}:${n + 1}: ${why}`);
  process.exit(1);
}

const hoisted = [];
const declared = new Map();  // name -> file
const bodies = [];
for (const file of inputs) {
  const name = path.basename(file);
  const lines = fs.readFileSync(file, "utf8").split("\n");
  const body = [];
  lines.forEach((line, n) => {
    if (/^import\b/.test(line)) {
      const m = line.match(IMPORT);
      if (!m) die(name, n, "an import this join does not read (one line, named imports only)");
      if (!joined.has(m[2])) {
        if (!hoisted.includes(line)) hoisted.push(line);
        return;
      }
      for (const part of m[1].split(",").map((s) => s.trim()).filter(Boolean)) {
        const [from, as] = part.split(/\s+as\s+/);
        if (as && as !== from) body.push(`const ${as} = ${from};`);
      }
      return;
    }
    if (/^export\b/.test(line)) {
      if (!DECLARED.test(line)) die(name, n, "an export this join does not read (only `export` before a declaration)");
      line = line.replace(/^export\s+/, "");
    }
    const d = line.match(DECLARED);
    if (d) {
      if (declared.has(d[1])) die(name, n, `'${d[1]}' is declared in ${declared.get(d[1])} too`);
      declared.set(d[1], name);
    }
    body.push(line);
  });
  bodies.push(`// ---- ${name}\n${body.join("\n")}`);
}
const text = `${hoisted.join("\n")}${hoisted.length ? "\n" : ""}${bodies.join("\n")}`;
fs.writeFileSync(`${out}.tmp`, text);
fs.renameSync(`${out}.tmp`, out);
