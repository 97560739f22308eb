// Real, trusted input to the page, and its state read back: the page's side
// of the scenario runner, the phone test and the benchmark.
//
// Input goes through the browser's own input path: on chromium the DevTools
// Protocol's Input domain (what page.keyboard and page.mouse send), on
// Firefox WebDriver BiDi's input.performActions. Both make events with
// isTrusted set, dispatched by the browser as if from the hardware; nothing
// here calls dispatchEvent in the page.
//
// Settling. The page handles every input synchronously, inside the dispatch
// of the DOM event it came with. Both protocols answer an input command only
// after the browser has dispatched its events in the page: chromium's
// Input.dispatchKeyEvent / dispatchMouseEvent / insertText reply once the
// renderer has acknowledged the event, which it does after running its
// handlers on the main thread; Firefox's input.performActions resolves after
// each action's events have been dispatched in the content process (and
// waits for a paint after pointer actions). A page.evaluate after that is
// one more task on the same main thread, queued behind the handled input,
// so it reads the whole effect of every step without any waiting. The
// runner's self-check (checkSettling) types a run of keys one command each
// and reads the field at once, to show that this holds in the browser at
// hand rather than trusting it.
import { CONTROLS, FIELDS, CTRL, SHIFT, ALT, isKeypad } from './scenario.mjs';

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Keys as chromium's Input.dispatchKeyEvent takes them, as a US keyboard
// on Windows makes them: DOM key and code, the Windows virtual-key code,
// the text the key types (with Shift: the second text), from the keypad or
// not.
const CDP_KEYS = {
  Enter: { key: 'Enter', code: 'Enter', vk: 13, text: '\r' },
  KP_Enter: { key: 'Enter', code: 'NumpadEnter', vk: 13, text: '\r', keypad: true },
  Down: { key: 'ArrowDown', code: 'ArrowDown', vk: 40 },
  Up: { key: 'ArrowUp', code: 'ArrowUp', vk: 38 },
  Left: { key: 'ArrowLeft', code: 'ArrowLeft', vk: 37 },
  Right: { key: 'ArrowRight', code: 'ArrowRight', vk: 39 },
  Home: { key: 'Home', code: 'Home', vk: 36 },
  End: { key: 'End', code: 'End', vk: 35 },
  Delete: { key: 'Delete', code: 'Delete', vk: 46 },
  Insert: { key: 'Insert', code: 'Insert', vk: 45 },
  Backspace: { key: 'Backspace', code: 'Backspace', vk: 8 },
  Tab: { key: 'Tab', code: 'Tab', vk: 9 },
  Esc: { key: 'Escape', code: 'Escape', vk: 27 },
  F4: { key: 'F4', code: 'F4', vk: 115 },
  KP_Minus: { key: '-', code: 'NumpadSubtract', vk: 109, text: '-', keypad: true },
  KP_Point: { key: '.', code: 'NumpadDecimal', vk: 110, text: '.', keypad: true },
  KP_Slash: { key: '/', code: 'NumpadDivide', vk: 111, text: '/', keypad: true },
  KP_Star: { key: '*', code: 'NumpadMultiply', vk: 106, text: '*', keypad: true },
  KP_Plus: { key: '+', code: 'NumpadAdd', vk: 107, text: '+', keypad: true },
};
// The keys that type a character: [character, with Shift, code, virtual key].
const TYPING_KEYS = [
  [' ', ' ', 'Space', 32], ['`', '~', 'Backquote', 192], ['-', '_', 'Minus', 189],
  ['=', '+', 'Equal', 187], ['[', '{', 'BracketLeft', 219], [']', '}', 'BracketRight', 221],
  ['\\', '|', 'Backslash', 220], [';', ':', 'Semicolon', 186], ["'", '"', 'Quote', 222],
  [',', '<', 'Comma', 188], ['.', '>', 'Period', 190], ['/', '?', 'Slash', 191],
  ...'0123456789'.split('').map((d, i) => [d, ')!@#$%^&*('[i], `Digit${d}`, 48 + i]),
  ...'abcdefghijklmnopqrstuvwxyz'.split('').map((c, i) => [c, c.toUpperCase(), `Key${c.toUpperCase()}`, 65 + i]),
];
const typingKey = ([text, shifted, code, vk]) => ({ key: text, code, vk, text, shifted });
for (const row of TYPING_KEYS) {
  const [text, , code] = row;
  if (code.startsWith('Key')) CDP_KEYS[code.slice(3)] = typingKey(row);
  else if (code.startsWith('Digit')) CDP_KEYS[text] = typingKey(row);
}
CDP_KEYS.Space = typingKey(TYPING_KEYS[0]);
CDP_KEYS.Minus = typingKey(TYPING_KEYS[2]);
CDP_KEYS.Period = typingKey(TYPING_KEYS[10]);
for (let d = 0; d < 10; ++d) {
  CDP_KEYS[`KP_${d}`] = { key: String(d), code: `Numpad${d}`, vk: 96 + d, text: String(d), keypad: true };
}
// A character that a key types: the key, and whether Shift is needed.
const KEY_FOR_CHAR = new Map();
for (const row of TYPING_KEYS) {
  KEY_FOR_CHAR.set(row[0], { def: typingKey(row), shift: false });
  if (!KEY_FOR_CHAR.has(row[1])) KEY_FOR_CHAR.set(row[1], { def: typingKey(row), shift: true });
}

// Keys as WebDriver names them: its key codes for the keys without a
// character, the character for the others. WebDriver has no code for the
// keypad's Enter: on Firefox KP_Enter arrives as the main Enter.
const BIDI_KEYS = {
  Enter: '\uE007', KP_Enter: '\uE007', Down: '\uE015', Up: '\uE013', Left: '\uE012',
  Right: '\uE014', Home: '\uE011', End: '\uE010', Delete: '\uE017', Insert: '\uE016',
  Backspace: '\uE003', Tab: '\uE004', Esc: '\uE00C', Space: '\uE00D', F4: '\uE034', Minus: '-',
  Period: '.', KP_Minus: '\uE027', KP_Point: '\uE028', KP_Slash: '\uE029', KP_Star: '\uE024',
  KP_Plus: '\uE025',
};
for (let i = 0; i < 26; ++i) BIDI_KEYS[String.fromCharCode(65 + i)] = String.fromCharCode(97 + i);
for (let d = 0; d < 10; ++d) {
  BIDI_KEYS[String(d)] = String(d);
  BIDI_KEYS[`KP_${d}`] = String.fromCharCode(0xe01a + d);
}

// A keypad key with NumLock off is the key printed under its digit: the
// browsers know it as that key (key "ArrowDown") from the keypad (code
// "Numpad2"); WebDriver has codes of its own for these.
const NUMLOCK_OFF = {
  KP_0: { key: 'Insert', vk: 45, bidi: '\uE05C' },
  KP_1: { key: 'End', vk: 35, bidi: '\uE056' },
  KP_2: { key: 'ArrowDown', vk: 40, bidi: '\uE05B' },
  KP_3: { key: 'PageDown', vk: 34, bidi: '\uE055' },
  KP_4: { key: 'ArrowLeft', vk: 37, bidi: '\uE058' },
  KP_5: { key: 'Clear', vk: 12, bidi: '\uE005' },
  KP_6: { key: 'ArrowRight', vk: 39, bidi: '\uE05A' },
  KP_7: { key: 'Home', vk: 36, bidi: '\uE057' },
  KP_8: { key: 'ArrowUp', vk: 38, bidi: '\uE059' },
  KP_9: { key: 'PageUp', vk: 33, bidi: '\uE054' },
  KP_Point: { key: 'Delete', vk: 46, bidi: '\uE05D' },
};

// Modifier keys; cdpBit is the Input domain's modifier mask.
const MODIFIERS = [
  { bit: CTRL, cdp: { key: 'Control', code: 'ControlLeft', vk: 17 }, bidi: '\uE009', cdpBit: 2 },
  { bit: SHIFT, cdp: { key: 'Shift', code: 'ShiftLeft', vk: 16 }, bidi: '\uE008', cdpBit: 8 },
  { bit: ALT, cdp: { key: 'Alt', code: 'AltLeft', vk: 18 }, bidi: '\uE00A', cdpBit: 1 },
];
const SHIFT_MODIFIER = MODIFIERS[1];

// A mouse click at least this long after the last one is never part of a
// double-click (chromium on Linux: 400 ms by default; Firefox's WebDriver
// actions count clicks within 500 ms), however quickly two steps follow.
const DOUBLE_CLICK_MS = 700;

export class PageDriver {
  constructor(handle, page) {
    this.handle = handle;
    this.kind = handle.kind;
    this.page = page;
    this.cdp = null;
    this.other = null;
    this.lastClick = 0;
    this.buttonHeld = false;
  }

  // A fresh page of the site, in front, once the core is loaded and the form
  // bound (data-ready on the root element).
  static async open(handle, url, { timeout = 60_000 } = {}) {
    const page = await handle.browser.newPage();
    const driver = new PageDriver(handle, page);
    if (handle.kind === 'chromium') driver.cdp = await page.createCDPSession();
    await page.bringToFront();
    await page.goto(url, { waitUntil: 'load', timeout });
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true',
      { timeout, polling: 50 });
    // The page alone in its window, as in an installed app's window or a
    // window opened for it: beside other tabs a browser keeps Ctrl+Tab and
    // Ctrl+Shift+Tab for itself (Firefox switches tabs on them), which no
    // page can change. (A page that then closes its window on Esc ends the
    // browser, as closing the last window does; the runner starts another.)
    for (const other of await handle.browser.pages()) {
      if (other !== page) await other.close().catch(() => {});
    }
    // What the browser hands the page on a paste, seen before any of the
    // page's own handlers: the runner checks that it is what it put on the
    // clipboard (see pastesDelivered).
    await page.evaluate(() => {
      window.__quvendaRunnerPastes = [];
      window.addEventListener('paste', (event) => {
        window.__quvendaRunnerPastes.push(event.clipboardData?.getData('text/plain') ?? null);
      }, { capture: true });
    });
    return driver;
  }

  // The texts of the pastes the browser dispatched since the last call.
  async pastesDelivered() {
    return this.page.evaluate(() => window.__quvendaRunnerPastes.splice(0));
  }

  // Resolves true once the page has closed, false after `ms` without.
  waitForClose(ms) {
    if (this.closed) return Promise.resolve(true);
    return new Promise((resolve) => {
      const timer = setTimeout(() => resolve(this.closed), ms);
      const gone = () => {
        clearTimeout(timer);
        resolve(true);
      };
      this.page.once('close', gone);
      this.handle.browser.once('disconnected', gone);
    });
  }

  async close() {
    if (!this.handle.browser.connected) return;
    if (this.other) await this.other.close().catch(() => {});
    if (!this.page.isClosed()) await this.page.close().catch(() => {});
  }

  // The page's window is gone (with the whole browser, if it was its last).
  get closed() {
    return this.page.isClosed() || !this.handle.browser.connected;
  }

  async bidiKeys(values) {
    await this.page.mainFrame().browsingContext.performActions([{
      type: 'key',
      id: '__puppeteer_keyboard',
      actions: values.map(([type, value]) => ({ type, value })),
    }]);
  }

  // ------------------------------------------------------------ keyboard

  // One key event through chromium's Input domain. A key that types
  // (text, and neither Ctrl nor Alt held) is a keyDown, which also makes
  // its keypress and input; any other a rawKeyDown, as the browser's own
  // keyboard handling makes them.
  async cdpKey(type, def, { repeat = false, text = def.text, key = def.key } = {}) {
    const mask = this.cdpModifiers ?? 0;
    const types = type === 'up' ? 'keyUp' : (text && !(mask & 3) ? 'keyDown' : 'rawKeyDown');
    await this.cdp.send('Input.dispatchKeyEvent', {
      type: types,
      key,
      code: def.code,
      windowsVirtualKeyCode: def.vk,
      nativeVirtualKeyCode: def.vk,
      modifiers: mask,
      autoRepeat: repeat,
      isKeypad: Boolean(def.keypad),
      location: def.keypad ? 3 : (def.location ?? 0),
      ...(types === 'keyDown' ? { text, unmodifiedText: def.text } : {}),
    });
  }

  async cdpModifier(m, down) {
    if (down) this.cdpModifiers = (this.cdpModifiers ?? 0) | m.cdpBit;
    await this.cdpKey(down ? 'down' : 'up', { ...m.cdp, location: 1 });
    if (!down) this.cdpModifiers = (this.cdpModifiers ?? 0) & ~m.cdpBit;
  }

  cdpDefinition(stroke) {
    if (isKeypad(stroke.key) && !stroke.numlock && NUMLOCK_OFF[stroke.key]) {
      const raw = NUMLOCK_OFF[stroke.key];
      return { key: raw.key, code: `Numpad${stroke.key.slice(3)}`.replace('NumpadPoint', 'NumpadDecimal'),
        vk: raw.vk, keypad: true };
    }
    return CDP_KEYS[stroke.key];
  }

  bidiValue(stroke) {
    if (isKeypad(stroke.key) && !stroke.numlock && NUMLOCK_OFF[stroke.key]) return NUMLOCK_OFF[stroke.key].bidi;
    return BIDI_KEYS[stroke.key];
  }

  // The stroke pressed with its modifiers, then auto-repeated `repeats`
  // times as a held key is: 500 ms, then every 33 ms, each a further
  // keydown of the same key with repeat set.
  async holdDown(stroke, repeats) {
    const mods = MODIFIERS.filter((m) => stroke.modifiers & m.bit);
    for (let i = 0; i <= repeats; ++i) {
      if (i > 0) await sleep(i === 1 ? 500 : 33);
      if (this.kind === 'chromium') {
        if (i === 0) for (const m of mods) await this.cdpModifier(m, true);
        const def = this.cdpDefinition(stroke);
        const shifted = stroke.modifiers & SHIFT && def.shifted;
        await this.cdpKey('down', def, { repeat: i > 0, ...(shifted ? { text: def.shifted, key: def.shifted } : {}) });
      } else {
        const actions = i === 0 ? mods.map((m) => ['keyDown', m.bidi]) : [];
        // WebDriver marks a keydown of a key that is down already as a repeat.
        actions.push(['keyDown', this.bidiValue(stroke)]);
        await this.bidiKeys(actions);
      }
    }
  }

  async release(stroke) {
    const mods = MODIFIERS.filter((m) => stroke.modifiers & m.bit).reverse();
    if (this.kind === 'chromium') {
      const def = this.cdpDefinition(stroke);
      const shifted = stroke.modifiers & SHIFT && def.shifted;
      await this.cdpKey('up', def, shifted ? { key: def.shifted } : {});
      for (const m of mods) await this.cdpModifier(m, false);
    } else {
      await this.bidiKeys([['keyUp', this.bidiValue(stroke)], ...mods.map((m) => ['keyUp', m.bidi])]);
    }
  }

  async key(stroke) {
    await this.holdDown(stroke, 0);
    await this.release(stroke);
  }

  // A character as its key on a US keyboard types it (with Shift where it
  // needs it); one that no key types, as a key event carrying the character
  // itself, as Windows delivers a character sent by an input method or a
  // virtual keyboard (a key with no key code of its own): on chromium a key
  // event with the character as key and text and no key code, on Firefox a
  // WebDriver key action with the character. (Chromium's Input.insertText
  // would not do: it commits the text into an editable element even while
  // the focus is on a button, where no input method is active.)
  async typeChar(c) {
    const typed = KEY_FOR_CHAR.get(c);
    if (this.kind === 'chromium') {
      if (!typed) {
        const def = { key: c, code: '', vk: 0, text: c };
        await this.cdpKey('down', def);
        await this.cdpKey('up', def);
        return;
      }
      if (typed.shift) await this.cdpModifier(SHIFT_MODIFIER, true);
      const options = typed.shift ? { text: typed.def.shifted, key: typed.def.shifted } : {};
      await this.cdpKey('down', typed.def, options);
      await this.cdpKey('up', typed.def, options);
      if (typed.shift) await this.cdpModifier(SHIFT_MODIFIER, false);
    } else {
      const value = c === ' ' ? '\uE00D' : c;
      const shift = typed?.shift ?? false;
      await this.bidiKeys([...(shift ? [['keyDown', '\uE008']] : []), ['keyDown', value],
        ['keyUp', value], ...(shift ? [['keyUp', '\uE008']] : [])]);
    }
  }

  // ------------------------------------------------------------ clipboard

  // Puts the characters on the system clipboard the way a copy does: a copy
  // command in the page, whose copy event (caught before the page's own
  // handlers and taken away from them) sets the text. The page's focus,
  // selection and fields stay as they are. Returns what the copy event saw.
  async setClipboard(text) {
    const done = await this.page.evaluate((t) => {
      let seen = false;
      const onCopy = (event) => {
        event.stopImmediatePropagation();
        event.preventDefault();
        event.clipboardData.setData('text/plain', t);
        seen = true;
      };
      window.addEventListener('copy', onCopy, { capture: true });
      try {
        document.execCommand('copy');
      } finally {
        window.removeEventListener('copy', onCopy, { capture: true });
      }
      return seen;
    }, text);
    if (!done) throw new Error('the browser refused the copy that fills the clipboard');
  }

  // ------------------------------------------------------------ mouse

  // The middle of a control (of a field: of its text line, the content box
  // inside its border and padding), or the strip of the field's border just
  // above or below its text line. Border and
  // padding are layout lengths: a transform that scales the form (as it is
  // scaled to fit a phone) scales them on the screen by the same factor as
  // the box.
  async target(control, strip = 'neither') {
    return this.page.evaluate((id, where) => {
      const element = document.getElementById(id);
      if (!element) return null;
      const box = element.getBoundingClientRect();
      const style = getComputedStyle(element);
      const factor = element.offsetHeight > 0 ? box.height / element.offsetHeight : 1;
      const px = (name) => (parseFloat(style[name]) || 0) * factor;
      const isField = element.tagName === 'INPUT';
      const top = box.top + (isField ? px('borderTopWidth') + px('paddingTop') : 0);
      const bottom = box.bottom - (isField ? px('borderBottomWidth') + px('paddingBottom') : 0);
      const x = box.left + box.width / 2;
      // On the strips: the whole pixel just above or below the text line
      // (WebDriver takes whole pixels only).
      if (where === 'upper') return { x, y: Math.floor(top - 0.5) };
      if (where === 'lower') return { x, y: Math.ceil(bottom) };
      return { x, y: (top + bottom) / 2 };
    }, control, strip);
  }

  async waitOutDoubleClick() {
    const wait = this.lastClick + DOUBLE_CLICK_MS - Date.now();
    if (wait > 0) await sleep(wait);
  }

  async mouse(kind, control, strip) {
    const point = await this.target(control, strip);
    if (!point) throw new Error(`the page has no element #${control}`);
    await this.waitOutDoubleClick();
    await this.page.mouse.move(point.x, point.y);
    await this.page.mouse.down();
    if (kind === 'press') {
      this.buttonHeld = true;
    } else {
      await this.page.mouse.up();
      if (kind === 'doubleClick') {
        await this.page.mouse.down({ clickCount: 2 });
        await this.page.mouse.up({ clickCount: 2 });
      }
    }
    this.lastClick = Date.now();
  }

  async releaseButton() {
    await this.page.mouse.up();
    this.buttonHeld = false;
    this.lastClick = Date.now();
  }

  // A tap: touch start and end at the control's middle.
  async tap(control) {
    const point = await this.target(control);
    await this.page.touchscreen.tap(point.x, point.y);
  }

  // ------------------------------------------------------------ windows

  // Another window becomes the active one: a second page is brought to the
  // front, and the page under test loses the system focus as it does when
  // the operator switches to another application. Waits until the page
  // says so (document.hasFocus()), which it does in the same task as its
  // blur handlers ran. Returns false when the browser does not move it.
  async deactivate() {
    this.other = await this.handle.browser.newPage();
    await this.other.bringToFront();
    return this.waitForDocumentFocus(false);
  }

  async activate() {
    await this.page.bringToFront();
    const back = await this.waitForDocumentFocus(true);
    if (this.other) {
      await this.other.close().catch(() => {});
      this.other = null;
    }
    return back;
  }

  async waitForDocumentFocus(wanted, ms = 5000) {
    const end = Date.now() + ms;
    for (;;) {
      if (await this.page.evaluate(() => document.hasFocus()) === wanted) return true;
      if (Date.now() > end) return false;
      await sleep(20);
    }
  }

  // ------------------------------------------------------------ state

  // The four fields and the focus: the control whose element is the active
  // one while the document has the system focus, else none.
  async state() {
    return this.page.evaluate((fields, controls) => {
      const texts = fields.map((id) => document.getElementById(id)?.value ?? null);
      const active = document.activeElement;
      const focus = document.hasFocus() && active && controls.includes(active.id) ? active.id : null;
      return { texts, focus };
    }, FIELDS, CONTROLS);
  }

  // Caret and selection of a field, in characters (code points).
  async caret(field) {
    // In UTF-16 units, as the desktop programs' fields count.
    return this.page.evaluate((id) => {
      const element = document.getElementById(id);
      return { start: element.selectionStart, end: element.selectionEnd };
    }, field);
  }
}

export function describeState(state, quote) {
  const parts = FIELDS.map((f, i) => `${f} ${state.texts[i] === null ? '(missing)' : quote(state.texts[i])}`);
  return `${parts.join(' ')} focus ${state.focus ?? 'none'}`;
}
