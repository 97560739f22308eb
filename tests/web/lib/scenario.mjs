// The scenario format of tests/scenarios (README.md there has the grammar),
// read in JavaScript for the page's runner. It follows scenario.cpp line by
// line: the same steps, the same errors, and Format/Quote write a step back
// exactly as the C++ runners' traces do, so that scripts/differential can
// compare the page's trace with theirs.

export const CONTROLS = [
  '编辑框1', '编辑框2', '编辑框3', '计算按钮', '标签2', '标签3',
  '标签4', '标签5', '编辑框4', '清除按钮', '标签1',
];
export const FIELDS = ['编辑框1', '编辑框2', '编辑框3', '编辑框4'];
const isField = (control) => FIELDS.includes(control);

const LETTERS = 'ABCDEFGHIJKLMNOPQRSTUVWXYZ'.split('');
export const KEYS = [
  'Enter', 'KP_Enter', 'Down', 'Up', 'Left', 'Right', 'Home', 'End', 'Delete', 'Insert',
  'Backspace', 'Tab', 'Esc', 'Space', 'F4', 'Minus', 'Period',
  ...LETTERS,
  ...'0123456789'.split(''),
  ...'0123456789'.split('').map((d) => `KP_${d}`),
  'KP_Minus', 'KP_Point', 'KP_Slash', 'KP_Star', 'KP_Plus',
];
export const isKeypad = (key) => key.startsWith('KP_');

export const CTRL = 1, SHIFT = 2, ALT = 4;

const SPACE = ' \t\r';
const isSpace = (c) => SPACE.includes(c);

// Auto-repeats in a hold of `ms`: the first after 500 ms, then one every 33 ms.
export function repeatsFor(ms) {
  return ms < 500 ? 0 : 1 + Math.floor((ms - 500) / 33);
}

class ParseFailure extends Error {}

// One line cut into words; a quoted text (with its *N repeats) is one piece.
class Cursor {
  constructor(rest) {
    this.rest = rest;
  }
  fail(message) {
    throw new ParseFailure(message);
  }
  skipSpace() {
    let i = 0;
    while (i < this.rest.length && isSpace(this.rest[i])) ++i;
    this.rest = this.rest.slice(i);
  }
  atEnd() {
    this.skipSpace();
    return this.rest.length === 0;
  }
  word() {
    this.skipSpace();
    let i = 0;
    while (i < this.rest.length && !isSpace(this.rest[i])) ++i;
    const word = this.rest.slice(0, i);
    this.rest = this.rest.slice(i);
    return word;
  }
  peekQuote() {
    this.skipSpace();
    return this.rest.startsWith('"');
  }
  // "text" with \\ \" \0 \t \n \r \u{HEX}, then an optional *COUNT.
  quotedPiece() {
    this.skipSpace();
    const rest = this.rest;
    let piece = '';
    let i = 1;
    for (;; ++i) {
      if (i >= rest.length) this.fail('a quoted text is not closed');
      const c = rest[i];
      if (c === '"') break;
      if (c !== '\\') {
        piece += c;
        continue;
      }
      if (++i >= rest.length) this.fail('a quoted text is not closed');
      switch (rest[i]) {
        case '\\': piece += '\\'; break;
        case '"': piece += '"'; break;
        case '0': piece += '\0'; break;
        case 't': piece += '\t'; break;
        case 'n': piece += '\n'; break;
        case 'r': piece += '\r'; break;
        case 'u': {
          if (rest[i + 1] !== '{') this.fail('\\u needs {HEX}');
          let j = i + 2;
          let digits = '';
          for (; j < rest.length && rest[j] !== '}'; ++j) {
            if (!/[0-9a-fA-F]/.test(rest[j]) || digits.length >= 6) {
              this.fail('\\u{...} takes one to six hex digits');
            }
            digits += rest[j];
          }
          const value = parseInt(digits, 16);
          if (j >= rest.length || digits.length === 0 || value > 0x10ffff) {
            this.fail('\\u{...} takes one to six hex digits');
          }
          piece += String.fromCodePoint(value);
          i = j;
          break;
        }
        default:
          this.fail(`unknown escape \\${rest[i]}`);
      }
    }
    this.rest = rest.slice(i + 1);
    if (this.rest.startsWith('*')) {
      this.rest = this.rest.slice(1);
      const n = number(this.word());
      if (n === null || n < 1) this.fail('*N wants a count of 1 or more');
      piece = piece.repeat(n);
    } else if (this.rest.length > 0 && !isSpace(this.rest[0])) {
      this.fail('a quoted text runs into other characters');
    }
    return piece;
  }
  // One or more quoted pieces, joined.
  text() {
    if (!this.peekQuote()) this.fail('a quoted text is wanted');
    let out = '';
    while (this.peekQuote()) out += this.quotedPiece();
    return out;
  }
}

function number(word) {
  if (!/^-?[0-9]{1,9}$/.test(word) || word.length > 9) return null;
  return parseInt(word, 10);
}

function parseStroke(word, cursor) {
  const stroke = { key: 'Enter', modifiers: 0, numlock: true };
  for (;;) {
    const plus = word.indexOf('+');
    if (plus < 0 || plus + 1 === word.length) break;
    const modifier = word.slice(0, plus);
    if (modifier === 'Ctrl') stroke.modifiers |= CTRL;
    else if (modifier === 'Shift') stroke.modifiers |= SHIFT;
    else if (modifier === 'Alt') stroke.modifiers |= ALT;
    else cursor.fail(`unknown modifier ${modifier}`);
    word = word.slice(plus + 1);
  }
  if (!KEYS.includes(word)) cursor.fail(`unknown key ${word}`);
  stroke.key = word;
  return stroke;
}

// `numlock on` or `numlock off` after a key; on when left out.
function parseNumLock(stroke, cursor) {
  if (cursor.atEnd()) return;
  if (cursor.word() !== 'numlock') cursor.fail('only `numlock on|off` may follow a key');
  const state = cursor.word();
  if (state !== 'on' && state !== 'off') cursor.fail('numlock is on or off');
  stroke.numlock = state === 'on';
}

function parseControl(word, cursor) {
  if (!CONTROLS.includes(word)) cursor.fail(`unknown control ${word}`);
  return word;
}

function parseMouse(step, cursor) {
  step.control = parseControl(cursor.word(), cursor);
  if (cursor.atEnd()) return;
  if (cursor.word() !== 'strip') cursor.fail('only `strip above|below` may follow the control');
  if (!isField(step.control)) cursor.fail('only a field has a strip');
  const where = cursor.word();
  if (where !== 'above' && where !== 'below') cursor.fail('a strip is above or below');
  step.strip = where === 'above' ? 'upper' : 'lower';
}

function parseDuration(word, cursor) {
  if (word.length > 2 && word.endsWith('ms')) {
    const value = number(word.slice(0, -2));
    if (value !== null && value >= 0) return value;
  }
  if (word.length > 1 && word.endsWith('s')) {
    const value = number(word.slice(0, -1));
    if (value !== null && value >= 0 && value <= 60) return value * 1000;
  }
  return cursor.fail('a duration is like 600ms or 2s');
}

const EXPECTATIONS = ['expectTexts', 'expectFocus', 'expectCaret', 'expectExit'];
export const isExpectation = (step) => EXPECTATIONS.includes(step.kind);

function parseStep(text, line) {
  const cursor = new Cursor(text);
  const step = { kind: 'type', line, text: '', stroke: null, repeats: 0, holdMs: 0,
    control: '编辑框1', strip: 'neither', route: 'esc', texts: [], focus: null, number: 0 };
  const verb = cursor.word();
  if (verb === 'type') {
    step.kind = 'type';
    if (cursor.peekQuote()) {
      step.text = cursor.text();
    } else {
      cursor.skipSpace();
      let rest = cursor.rest;
      while (rest.length > 0 && isSpace(rest[rest.length - 1])) rest = rest.slice(0, -1);
      step.text = rest;
      cursor.rest = '';
    }
    if (step.text.length === 0) cursor.fail('type wants a text');
  } else if (verb === 'key' || verb === 'up') {
    step.kind = verb === 'key' ? 'key' : 'up';
    step.stroke = parseStroke(cursor.word(), cursor);
    parseNumLock(step.stroke, cursor);
  } else if (verb === 'hold' || verb === 'down') {
    step.kind = verb;
    step.stroke = parseStroke(cursor.word(), cursor);
    // A duration is a must for hold; down without one is a bare press.
    const saved = cursor.rest;
    const word = cursor.word();
    if (step.kind === 'hold' || (word !== '' && word !== 'numlock')) {
      step.holdMs = parseDuration(word, cursor);
    } else {
      cursor.rest = saved;
    }
    step.repeats = repeatsFor(step.holdMs);
    parseNumLock(step.stroke, cursor);
  } else if (verb === 'click' || verb === 'double-click' || verb === 'press') {
    step.kind = verb === 'double-click' ? 'doubleClick' : verb;
    parseMouse(step, cursor);
  } else if (verb === 'release') {
    step.kind = 'release';
  } else if (verb === 'paste' || verb === 'clipboard') {
    step.kind = verb;
    step.text = cursor.text();
  } else if (verb === 'deactivate' || verb === 'activate') {
    step.kind = verb;
  } else if (verb === 'close') {
    step.kind = 'close';
    const route = cursor.word();
    const routes = { esc: 'esc', 'alt-f4': 'alt-f4', button: 'button', sysmenu: 'sysmenu' };
    if (!(route in routes)) cursor.fail('close by esc, alt-f4, button or sysmenu');
    step.route = route;
  } else if (verb === 'expect') {
    const what = cursor.word();
    if (what === 'focus') {
      step.kind = 'expectFocus';
      const name = cursor.word();
      step.focus = name === 'none' ? null : parseControl(name, cursor);
    } else if (what === 'caret') {
      step.kind = 'expectCaret';
      step.control = parseControl(cursor.word(), cursor);
      if (!isField(step.control)) cursor.fail('only a field has a caret');
      const n = number(cursor.word());
      if (n === null || n < 0) cursor.fail('expect caret FIELD POSITION');
      step.number = n;
    } else if (what === 'exit') {
      step.kind = 'expectExit';
      const n = number(cursor.word());
      if (n === null) cursor.fail('expect exit CODE');
      step.number = n;
    } else {
      step.kind = 'expectTexts';
      let name = what;
      for (;;) {
        const control = parseControl(name, cursor);
        if (!isField(control)) cursor.fail('only a field has a text to expect');
        step.texts.push([control, cursor.text()]);
        if (cursor.atEnd()) break;
        name = cursor.word();
      }
    }
  } else if (verb === '') {
    cursor.fail('an empty step');
  } else {
    cursor.fail(`unknown step ${verb}`);
  }
  if (!cursor.atEnd()) cursor.fail(`more than the step takes: ${cursor.rest}`);
  return step;
}

// Reads one file's text. Every malformed line is reported; a scenario with a
// broken step is dropped whole (it would run as another scenario than the
// one written).
export function parse(text, file) {
  const scenarios = [];
  const errors = [];
  let broken = false;
  const lines = text.split('\n');
  lines.forEach((raw, index) => {
    const line = raw.endsWith('\r') ? raw.slice(0, -1) : raw;
    const number = index + 1;
    let first = 0;
    while (first < line.length && isSpace(line[first])) ++first;
    if (first === line.length || line[first] === '#') return;
    if (first === 0) {
      scenarios.push({ title: line, file, line: number, steps: [], broken: false });
      broken = false;
      return;
    }
    if (scenarios.length === 0) {
      errors.push({ file, line: number, message: 'a step before the first title line' });
      return;
    }
    try {
      const step = parseStep(line.slice(first), number);
      if (!broken) scenarios[scenarios.length - 1].steps.push(step);
    } catch (error) {
      if (!(error instanceof ParseFailure)) throw error;
      errors.push({ file, line: number, message: error.message });
      scenarios[scenarios.length - 1].broken = true;
      broken = true;
    }
  });
  return { scenarios: scenarios.filter((s) => !s.broken), errors };
}

function strokeText(stroke, withNumlock) {
  let out = '';
  if (stroke.modifiers & CTRL) out += 'Ctrl+';
  if (stroke.modifiers & SHIFT) out += 'Shift+';
  if (stroke.modifiers & ALT) out += 'Alt+';
  out += stroke.key;
  if (withNumlock && !stroke.numlock) out += ' numlock off';
  return out;
}

function escaped(c) {
  switch (c) {
    case '\\': return '\\\\';
    case '"': return '\\"';
    case '\0': return '\\0';
    case '\t': return '\\t';
    case '\n': return '\\n';
    case '\r': return '\\r';
    default: break;
  }
  const code = c.codePointAt(0);
  if (code < 0x20 || code === 0x7f || (code >= 0x80 && code < 0xa0) || code === 0xfeff ||
      code === 0xfffd || (code >= 0xd800 && code < 0xe000)) {
    return `\\u{${code.toString(16).toUpperCase()}}`;
  }
  return c;
}

// A text as the format writes it: quoted, escaped, long runs of one
// character as "c"*N.
export function quote(text) {
  if (text.length === 0) return '""';
  const chars = Array.from(text);
  const LONG_RUN = 8;
  let out = '';
  let piece = '';
  const flush = () => {
    if (piece.length === 0) return;
    if (out.length > 0) out += ' ';
    out += `"${piece}"`;
    piece = '';
  };
  for (let i = 0; i < chars.length;) {
    let run = 1;
    while (i + run < chars.length && chars[i + run] === chars[i]) ++run;
    if (run >= LONG_RUN) {
      flush();
      if (out.length > 0) out += ' ';
      out += `"${escaped(chars[i])}"*${run}`;
    } else {
      for (let k = 0; k < run; ++k) piece += escaped(chars[i]);
    }
    i += run;
  }
  flush();
  return out;
}

// A step written back as a line of the format (without indentation).
export function format(step) {
  switch (step.kind) {
    case 'type': return `type ${quote(step.text)}`;
    case 'key': return `key ${strokeText(step.stroke, true)}`;
    case 'down': {
      let out = `down ${strokeText(step.stroke, false)}`;
      if (step.holdMs > 0) out += ` ${step.holdMs}ms`;
      if (!step.stroke.numlock) out += ' numlock off';
      return out;
    }
    case 'up': return `up ${strokeText(step.stroke, true)}`;
    case 'hold': {
      let out = `hold ${strokeText(step.stroke, false)} ${step.holdMs}ms`;
      if (!step.stroke.numlock) out += ' numlock off';
      return out;
    }
    case 'click':
    case 'doubleClick':
    case 'press': {
      let out = `${step.kind === 'doubleClick' ? 'double-click' : step.kind} ${step.control}`;
      if (step.strip === 'upper') out += ' strip above';
      if (step.strip === 'lower') out += ' strip below';
      return out;
    }
    case 'release': return 'release';
    case 'paste': return `paste ${quote(step.text)}`;
    case 'clipboard': return `clipboard ${quote(step.text)}`;
    case 'deactivate': return 'deactivate';
    case 'activate': return 'activate';
    case 'close': return `close ${step.route}`;
    case 'expectTexts':
      return `expect${step.texts.map(([c, t]) => ` ${c} ${quote(t)}`).join('')}`;
    case 'expectFocus': return `expect focus ${step.focus ?? 'none'}`;
    case 'expectCaret': return `expect caret ${step.control} ${step.number}`;
    case 'expectExit': return `expect exit ${step.number}`;
    default: return '?';
  }
}
