// The scenario format of tests/scenarios (README.md there has the grammar),
// for the page's runner: read by the C++ reader itself (scenario.cpp), built
// as a WebAssembly module in the web build tree (scenario_reader.cpp), which
// hands the files over as JSON. Steps come back with every member of the C++
// Step and, in `format`, the line the C++ runners' traces write for them;
// quote() is the C++ Quote. So the page's trace is written in the very words
// of the other runners', and there is no second reader to keep in step.
//
// The module is taken from build/web (scripts/build-web builds it with the
// page), or from the file QUVENDA_SCENARIO_READER names.
import { readFileSync } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const root = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');
const READER = process.env.QUVENDA_SCENARIO_READER ??
  path.join(root, 'build/web/tests/scenarios/scenario_reader.wasm');

function instantiate() {
  let bytes;
  try {
    bytes = readFileSync(READER);
  } catch (error) {
    throw new Error(`no scenario reader at ${READER} (scripts/build-web builds it; ` +
      `QUVENDA_SCENARIO_READER names another): ${error.message}`);
  }
  const module = new WebAssembly.Module(bytes);
  // Whatever the C library of the module imports is never called by the
  // reader; a call would be a fault worth hearing of.
  const imports = {};
  for (const { module: from, name } of WebAssembly.Module.imports(module)) {
    imports[from] ??= {};
    imports[from][name] = () => { throw new Error(`scenario reader called ${from}.${name}`); };
  }
  const exports = new WebAssembly.Instance(module, imports).exports;
  exports._initialize?.();
  return exports;
}

const reader = instantiate();
const utf8 = new TextDecoder('utf-8');

function answer(length) {
  return utf8.decode(new Uint8Array(reader.memory.buffer, reader.reader_output(), length));
}

const vocabulary = JSON.parse(answer(reader.reader_vocabulary()));

export const CONTROLS = vocabulary.controls;
export const FIELDS = vocabulary.fields;
export const KEYS = vocabulary.keys;
const keypad = new Set(vocabulary.keypad);
export const isKeypad = (key) => keypad.has(key);
export const { ctrl: CTRL, shift: SHIFT, alt: ALT } = vocabulary.modifiers;
const expectations = new Set(vocabulary.expectations);
export const isExpectation = (step) => expectations.has(step.kind);

// Reads one file's text (a string, or its bytes). Every malformed line is
// reported; a scenario with a broken step is dropped whole.
export function parse(text, file) {
  const bytes = typeof text === 'string' ? new TextEncoder().encode(text) : text;
  const name = new TextEncoder().encode(file);
  const at = reader.reader_input(bytes.length + name.length);
  const memory = new Uint8Array(reader.memory.buffer);
  memory.set(bytes, at);
  memory.set(name, at + bytes.length);
  return JSON.parse(answer(reader.reader_parse(bytes.length, name.length)));
}

// A step written back as a line of the format (without indentation).
export function format(step) {
  return step.format;
}

// A text as the format writes it: quoted, escaped, long runs of one
// character as "c"*N. A lone surrogate is a character of its own.
export function quote(text) {
  const codes = Array.from(text, (c) => c.codePointAt(0));
  const at = reader.reader_input(4 * codes.length);
  const view = new DataView(reader.memory.buffer);
  codes.forEach((code, i) => view.setUint32(at + 4 * i, code, true));
  return answer(reader.reader_quote(codes.length));
}
