// The page's GBK conversion (shells/web/quvenda.js) against the C library's
// code page 936 (iconv), which the Linux program converts with: every
// character of the Basic Multilingual Plane encodes to the same bytes, or to
// "?" where code page 936 has none, and every GBK pair decodes back.
//
//   node tests/web/gbk_test.mjs
import { createRequire } from "module";
import { spawnSync } from "child_process";
import path from "path";
import { fileURLToPath } from "url";

const here = path.dirname(fileURLToPath(import.meta.url));
const gbk = createRequire(import.meta.url)(path.join(here, "../../shells/web/quvenda.js"));

const failures = [];
function check(ok, what) {
  if (!ok) failures.push(what);
}

// The private use area: Windows gives its user-defined GBK areas code points
// there, glibc none. Such a character reads as no number either way, so the
// core sees no difference; it is left out of the comparison.
const isPrivate = (c) => c >= 0xe000 && c <= 0xf8ff;
const points = [];
for (let c = 0x80; c <= 0xffff; c++) {
  if ((c >= 0xd800 && c <= 0xdfff) || isPrivate(c)) continue;
  points.push(c);
}

// iconv converts a line per character; -c drops what it cannot convert,
// which leaves an empty line. Dropping is what is asked for here, but glibc
// 2.41's iconv then ends with status 1 where older ones gave 0: a 1 counts as
// done when iconv says nothing; any other failure is one (and the line count
// below checks that it converted everything).
const input = Buffer.from(points.map((c) => String.fromCharCode(c) + "\n").join(""), "utf8");
const run = spawnSync("iconv", ["-c", "-f", "UTF-8", "-t", "CP936"], { input, maxBuffer: 1 << 24 });
if (run.error || run.signal || !(run.status === 0 || (run.status === 1 && run.stderr.length === 0))) {
  console.log(`FAILED: iconv: ${run.error || run.signal || "status " + run.status} ${run.stderr || ""}`);
  process.exit(1);
}
const converted = run.stdout;
const lines = [];
let start = 0;
for (let i = 0; i < converted.length; i++) {
  if (converted[i] === 0x0a) {
    lines.push(converted.subarray(start, i));
    start = i + 1;
  }
}
check(lines.length === points.length, `iconv gave ${lines.length} lines for ${points.length} characters`);

let encodable = 0;
for (let i = 0; i < points.length && i < lines.length; i++) {
  const ch = String.fromCharCode(points[i]);
  const expected = lines[i].length ? [...lines[i]] : [0x3f];
  const actual = [...gbk.encode(ch)];
  if (lines[i].length) encodable++;
  check(actual.join() === expected.join(),
    `U+${points[i].toString(16)}: ${actual.map((b) => b.toString(16))} instead of ${expected.map((b) => b.toString(16))}`);
  if (lines[i].length) check(gbk.decode(new Uint8Array(expected)) === ch, `U+${points[i].toString(16)} does not decode back`);
}

// Table rows: texts as a field holds them, and the bytes the core gets.
const rows = [
  ["100", [0x31, 0x30, 0x30]],
  ["１２", [0xa3, 0xb1, 0xa3, 0xb2]], // full-width digits, folded by the core
  ["\u3000", [0xa1, 0xa1]], // the ideographic space
  ["费率", [0xb7, 0xd1, 0xc2, 0xca]],
  ["€", [0x80]],
  ["😀1", [0x3f, 0x31]], // outside the plane: one "?" for the pair of halves
  ["\ud800", [0x3f]], // a lone surrogate half
  ["", []],
];
for (const [text, bytes] of rows) {
  const actual = [...gbk.encode(text)];
  check(actual.join() === bytes.join(), `${JSON.stringify(text)} encodes as ${actual} instead of ${bytes}`);
}
check(gbk.decode(new Uint8Array([0x35, 0x81])) === "5\ufffd", "a lone lead byte does not decode as U+FFFD");

if (failures.length) {
  console.log(failures.slice(0, 20).join("\n"));
  console.log(`FAILED: ${failures.length} of the checks`);
  process.exit(1);
}
console.log(`ok: ${points.length} characters (${encodable} in code page 936) and ${rows.length} rows`);
