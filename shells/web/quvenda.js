// The page's shell: the Form over the DOM, and the browser's input turned into
// the core's input messages. Every rule lives in the core (quvenda.wasm); this
// layer only translates. Each input is handled to its end inside the DOM
// event that brought it, never later.
"use strict";

// GBK, the core's text. Browsers decode GBK (TextDecoder) but cannot encode
// it; the encoding table is read back from the decoder on the first character
// that needs it. Loaded by node as well (tests/web), where it only exports.
const QuvendaGbk = (() => {
  let gbkTable = null;
  function gbkPairs() {
    if (gbkTable) return gbkTable;
    gbkTable = new Map();
    const pair = new Uint8Array(2);
    for (let lead = 0x81; lead <= 0xfe; lead++) {
      const row = [];
      for (let trail = 0x40; trail <= 0xfe; trail++) if (trail !== 0x7f) row.push(lead, trail);
      const text = decoder.decode(new Uint8Array(row));
      if (text.length === row.length / 2) {
        for (let i = 0; i < text.length; i++) {
          const code = text.charCodeAt(i);
          if (code !== 0xfffd && !gbkTable.has(code)) gbkTable.set(code, (row[2 * i] << 8) | row[2 * i + 1]);
        }
      } else {
        // A pair the decoder rejects splits its row: one pair at a time.
        for (let i = 0; i < row.length; i += 2) {
          pair[0] = row[i];
          pair[1] = row[i + 1];
          const one = decoder.decode(pair);
          if (one.length === 1 && one !== "\ufffd" && !gbkTable.has(one.charCodeAt(0))) {
            gbkTable.set(one.charCodeAt(0), (row[i] << 8) | row[i + 1]);
          }
        }
      }
    }
    gbkTable.set(0x20ac, 0x80); // the euro sign, code page 936's one single byte above ASCII
    return gbkTable;
  }

  // The GBK bytes of a character, or null when it has none (it then becomes
  // "?" in a field's text, as in the desktop programs).
  function gbkBytes(code) {
    if (code < 0x80) return [code];
    const bytes = code <= 0xffff ? gbkPairs().get(code) : undefined;
    if (bytes === undefined) return null;
    return bytes < 0x100 ? [bytes] : [bytes >> 8, bytes & 0xff];
  }

  function encode(text) {
    const out = new Uint8Array(2 * text.length);
    let n = 0;
    for (const ch of text) {
      const bytes = gbkBytes(ch.codePointAt(0));
      if (!bytes) out[n++] = 0x3f;
      else for (const b of bytes) out[n++] = b;
    }
    return out.subarray(0, n);
  }

  // A byte sequence that is not GBK shows U+FFFD, as in the desktop programs.
  const decoder = new TextDecoder("gbk");
  function decode(bytes) {
    return decoder.decode(bytes);
  }

  return { encode, decode };
})();

if (typeof document === "undefined") {
  module.exports = QuvendaGbk;
} else (() => {
  const { encode, decode } = QuvendaGbk;
  // The control table and the core's enumerations, as the build writes them
  // here from app/ and entry/ (page_gen.cpp): NAMES, the controls in the
  // table's order (an index is the core's Control value); WIDTH, each
  // control's width in window pixels; and the numbers of
  // InputKind (KIND_), Event (EVENT_), the key codes (VK_) and the modifier
  // bits (MOD_) that the layer hands the core.
  // @TABLE@
  // Windows key codes the core has no name for: the browsers' keyCode of the
  // arrows, and what an input method's keys arrive as on Windows.
  const VK_LEFT = 37, VK_UP = 38, VK_PROCESSKEY = 229;
  // A field's text line, in window pixels from its top: under the two-pixel
  // edge and a one-pixel strip, 14 high (the page's CSS draws the same).
  const EDGE = 2, LINE_TOP = 3, LINE_BOTTOM = 17;

  const controls = NAMES.map((name) => document.getElementById(name));
  const index = new Map(controls.map((el, i) => [el, i]));
  const kindOf = (c) => controls[c].localName; // input, button, label, p
  const isField = (c) => c !== undefined && kindOf(c) === "input";
  const isButton = (c) => c !== undefined && kindOf(c) === "button";
  const announcer = document.getElementById("announce");

  let core = null; // the module's exports, once it runs
  let ready = false;
  let altHeld = false; // the key being typed was pressed with Alt alone
  let inserting = false; // the page itself inserts text into a field
  const rewritten = new Array(NAMES.length).fill(false); // focus-loss work done
  let composing = null; // a field's text when an input method began composing
  let spaceDown = undefined; // the button that Space was pressed on, while held

  function memory() { return new Uint8Array(core.memory.buffer); }

  // ---------------------------------------------------------------------
  // The Form, as the core calls it.

  function writeField(c, text) {
    const el = controls[c];
    el.value = text;
    el.setSelectionRange(0, 0);
    el.scrollLeft = 0;
  }

  const form = {
    read_content(c) {
      const bytes = encode(controls[c].value);
      const at = core.exchange_buffer(bytes.length);
      memory().set(bytes, at);
      return bytes.length;
    },
    write_content(c, at, length) {
      const text = decode(memory().slice(at, at + length));
      writeField(c, text);
    },
    announce_result(c) {
      announce(controls[c].value);
    },
    give_focus(c) {
      const el = controls[c];
      if (document.activeElement === el) return;
      moveFocus(el);
    },
    focused_control() {
      const c = index.get(document.activeElement);
      return c === undefined ? -1 : c;
    },
    request_close() {
      // The browser closes an installed app's window, or a window a script
      // opened; any other page stays as it is.
      window.close();
    },
    emscripten_notify_memory_growth() {},
  };

  // The field that loses the focus rewrites its text before the focus moves,
  // also where a browser holds its focus events back (a page in the
  // background), and the new control starts a fresh time with the focus.
  function moveFocus(el, options) {
    const from = index.get(document.activeElement);
    if (isField(from)) focusLossWork(from);
    el.focus(options);
    if (document.activeElement === el) rewritten[index.get(el)] = false;
  }

  function announce(text) {
    // The same result twice is still news: the region's text must change.
    announcer.textContent = announcer.textContent === text ? text + "\u00a0" : text;
  }

  // A field's rewrite when it loses the focus, once for each time it had it.
  function focusLossWork(c) {
    if (rewritten[c]) return;
    rewritten[c] = true;
    const el = controls[c];
    const caret = core.focus_loss_rewrite(c, el.selectionStart ?? 0);
    if (caret < 0) return;
    const at = core.exchange_buffer(0);
    el.value = decode(memory().slice(at, at + core.exchange_length()));
    el.setSelectionRange(caret, caret);
    core.raise(c, EVENT_CONTENT_CHANGED);
  }

  // ---------------------------------------------------------------------
  // Keys

  function held(e) {
    return (e.ctrlKey ? MOD_CTRL : 0) | (e.shiftKey ? MOD_SHIFT : 0) | (e.altKey ? MOD_ALT : 0);
  }

  // The Windows virtual-key code of a key. Browsers give it as keyCode, but
  // for a few punctuation keys Firefox has codes of its own.
  function virtualKey(e) {
    switch (e.keyCode) {
      case 173: return 189; // minus
      case 61: return 187; // equals
      case 59: return 186; // semicolon
      default: return e.keyCode;
    }
  }

  // A single-line Windows field moves its caret on Up and Down as on Left and
  // Right, one character from the caret, Shift extending the selection. A
  // character beyond the BMP (two UTF-16 units) is passed over whole.
  function moveCaret(el, forward, extend) {
    const start = el.selectionStart, end = el.selectionEnd;
    const backward = el.selectionDirection === "backward";
    const caret = backward ? start : end;
    const anchor = backward ? end : start;
    const to = core.caret_step(putUnits(el.value), caret, forward ? 1 : -1);
    if (extend) {
      el.setSelectionRange(Math.min(anchor, to), Math.max(anchor, to), to < anchor ? "backward" : "forward");
    } else {
      el.setSelectionRange(to, to);
    }
  }

  function onKeyDown(e) {
    if (!ready) {
      e.preventDefault();
      return;
    }
    altHeld = e.altKey && !e.ctrlKey;
    const c = index.get(e.target);
    // Keys an input method takes arrive as Windows' VK_PROCESSKEY.
    const ime = e.isComposing || e.keyCode === VK_PROCESSKEY;
    const key = ime ? VK_PROCESSKEY : virtualKey(e);
    const kind = altHeld ? KIND_SYS_KEY_DOWN : KIND_KEY_DOWN;
    if (core.pre_translate(kind, c === undefined ? -1 : c, key, held(e))) {
      e.preventDefault(); // Tab, Shift+Tab, Esc: the window's own keys
      return;
    }
    if (ime) return;
    if (key === VK_RETURN) {
      // Enter has done what it does (the handlers): a browser would also
      // click a focused button with it.
      e.preventDefault();
    } else if (key === VK_SPACE && isButton(c) && !e.altKey) {
      // The button is pressed while Space is held (repeats change nothing)
      // and clicks when it is released, as a Windows button does; the
      // browsers' own Space handling differs from one to another.
      e.preventDefault();
      if (spaceDown === undefined) {
        spaceDown = c;
        controls[c].classList.add("pressed");
      }
    } else if (key === VK_TAB) {
      // Tab with Ctrl (or Alt) moves nothing on the form: only the window's
      // own Tab and Shift+Tab do, and no tab goes into a field.
      e.preventDefault();
    } else if (isButton(c) && key >= VK_LEFT && key <= VK_DOWN) {
      e.preventDefault(); // a button does nothing with the arrows
    } else if (isField(c) && (key === VK_UP || key === VK_DOWN) && !e.altKey) {
      e.preventDefault();
      // The field the key was addressed to, even where a handler has moved
      // the focus on meanwhile.
      moveCaret(controls[c], key === VK_DOWN, e.shiftKey);
    }
  }

  function onKeyUp(e) {
    altHeld = false;
    if (virtualKey(e) === VK_SPACE && spaceDown !== undefined) {
      e.preventDefault();
      const c = releaseSpace();
      if (ready && document.activeElement === controls[c]) core.raise(c, EVENT_CLICKED);
    }
  }

  // A pressed button that loses the focus is released without a click.
  function releaseSpace() {
    const c = spaceDown;
    spaceDown = undefined;
    if (c !== undefined) controls[c].classList.remove("pressed");
    return c;
  }

  // ---------------------------------------------------------------------
  // Text going into a field

  // A text's UTF-16 units into the core's text buffer; returns how many.
  function putUnits(text) {
    const at = core.text_buffer(text.length);
    const units = new Uint16Array(core.memory.buffer, at, text.length);
    for (let i = 0; i < text.length; ++i) units[i] = text.charCodeAt(i);
    return text.length;
  }

  // The first `length` units of the text buffer, as they are (a lone
  // surrogate stays one).
  function takeUnits(length) {
    const units = new Uint16Array(core.memory.buffer, core.text_buffer(0), length);
    let text = "";
    for (let i = 0; i < length; i += 4096) {
      text += String.fromCharCode.apply(null, units.subarray(i, i + 4096));
    }
    return text;
  }

  // What of `text` a field takes as typed, as the core's filter decides.
  function typedFilter(c, text) {
    return takeUnits(core.keep_typed(c, putUnits(text)));
  }

  // A pasted text goes in unfiltered, up to its first line break or NUL.
  function firstLine(text) {
    return text.slice(0, core.first_line(putUnits(text)));
  }

  function insert(el, text) {
    inserting = true;
    try {
      // execCommand keeps the browser's undo; setRangeText where it is gone.
      if (!document.execCommand("insertText", false, text)) {
        el.setRangeText(text, el.selectionStart, el.selectionEnd, "end");
      }
    } finally {
      inserting = false;
    }
  }

  function onBeforeInput(e) {
    const c = index.get(e.target);
    if (!isField(c) || inserting) return;
    if (!ready) {
      e.preventDefault();
      return;
    }
    const type = e.inputType;
    const data = e.data ?? (e.dataTransfer ? e.dataTransfer.getData("text/plain") : "");
    if (type === "insertText" || type === "insertReplacementText") {
      // With Alt alone held a key makes a system character, which no field
      // inserts.
      const kept = type === "insertText" && altHeld ? "" : typedFilter(c, data);
      if (kept !== data) {
        e.preventDefault();
        if (kept) insert(e.target, kept);
      }
    } else if (type === "insertFromPaste" || type === "insertFromPasteAsQuotation") {
      // Every paste goes in by the page's own insertion, as typed text does;
      // the paste event itself is left alone, so the page is not one that
      // refuses pastes.
      e.preventDefault();
      const el = e.target, line = firstLine(data);
      if (line || el.selectionStart !== el.selectionEnd) insert(el, line);
    } else if (type === "insertFromDrop" || type === "deleteByDrag" ||
               type === "insertLineBreak" || type === "insertParagraph") {
      e.preventDefault(); // a field takes no drops and no line breaks
    }
  }

  // Composed text (an input method's) is typed text: what the field does not
  // take comes out again once the composition is committed.
  function onCompositionStart(e) {
    const el = e.target;
    if (!isField(index.get(el))) return;
    composing = { value: el.value, start: el.selectionStart, end: el.selectionEnd };
  }

  function onCompositionEnd(e) {
    const el = e.target, c = index.get(el);
    const before = composing;
    composing = null;
    if (!isField(c) || !before || !ready) return;
    const tail = before.value.length - before.end;
    const typed = el.value.slice(before.start, el.value.length - tail);
    const kept = typedFilter(c, typed);
    if (kept === typed) return;
    el.value = el.value.slice(0, before.start) + kept + el.value.slice(el.value.length - tail);
    el.setSelectionRange(before.start + kept.length, before.start + kept.length);
  }

  function onInput(e) {
    const c = index.get(e.target);
    if (isField(c) && ready) core.raise(c, EVENT_CONTENT_CHANGED);
  }

  // ---------------------------------------------------------------------
  // Mouse

  function onMouseDown(e) {
    const c = index.get(e.target);
    // The page, the form's ground and the captions take no focus: the
    // control that has it keeps it.
    if (!ready || c === undefined || !(isField(c) || isButton(c))) {
      e.preventDefault();
      return;
    }
    if (e.button !== 0) {
      if (isButton(c)) e.preventDefault(); // neither pressed nor focused
      return;
    }
    const el = controls[c];
    const box = el.getBoundingClientRect();
    const scale = box.width / WIDTH[c];
    const x = Math.floor((e.clientX - box.left) / scale);
    const y = Math.floor((e.clientY - box.top) / scale);
    if (isField(c)) {
      // The edge and the strips above and below the text line are the
      // field's border: no caret, no focus, no event.
      if (y < LINE_TOP || y >= LINE_BOTTOM || x < EDGE || x >= WIDTH[c] - EDGE) {
        e.preventDefault();
        return;
      }
      // Windows makes every second press of a double-click a double click,
      // not a press.
      if (e.detail % 2 !== 0) core.pre_translate(KIND_LEFT_BUTTON_DOWN, c, 0, held(e));
    } else {
      core.pre_translate(KIND_LEFT_BUTTON_DOWN, c, 0, held(e));
      // A pressed button takes the focus before the click, also in browsers
      // that leave it where it was: a rate being typed is rewritten before
      // Calculate reads it. A click shows no focus frame, as on Windows.
      if (document.activeElement !== el) moveFocus(el, { focusVisible: false });
    }
  }

  function onClick(e) {
    const c = index.get(e.target);
    if (c === undefined) return;
    if (!isField(c) && !isButton(c)) {
      e.preventDefault(); // a caption's click would focus its field
    } else if (isButton(c) && ready) {
      core.raise(c, EVENT_CLICKED);
    }
  }

  function onDrag(e) {
    e.preventDefault(); // nothing is dragged out of a field or dropped on the page
  }

  // ---------------------------------------------------------------------
  // Focus

  function onFocus(e) {
    const c = index.get(e.target);
    if (c === undefined || !ready) return;
    rewritten[c] = false;
    core.raise(c, EVENT_GOT_FOCUS);
  }

  function onBlur(e) {
    const c = index.get(e.target);
    if (c === undefined || !ready) return;
    if (isField(c)) focusLossWork(c);
    if (c === spaceDown) releaseSpace();
    core.raise(c, EVENT_LOST_FOCUS);
  }

  // The page losing and regaining the system's focus is the window's
  // deactivation and activation: the focus comes back where it was.
  function onWindowBlur(e) {
    if (e.target === window && ready) core.deactivate();
  }
  function onWindowFocus(e) {
    if (e.target === window && ready) core.window_focus();
  }

  // ---------------------------------------------------------------------
  // Phones: with the on-screen keyboard up, the form is centred in what
  // stays visible, so that the result field is not under the keyboard.

  function fitVisible() {
    const view = window.visualViewport;
    const form = document.getElementById("form");
    if (view && view.scale <= 1.01 && view.height < window.innerHeight - 80) {
      const height = form.getBoundingClientRect().height;
      form.style.top = `${Math.trunc(view.pageTop + Math.max(0, (view.height - height) / 2))}px`;
    } else {
      form.style.top = "";
    }
  }

  // ---------------------------------------------------------------------

  const capture = { capture: true };
  document.addEventListener("keydown", onKeyDown, capture);
  document.addEventListener("keyup", onKeyUp, capture);
  document.addEventListener("beforeinput", onBeforeInput, capture);
  document.addEventListener("input", onInput, capture);
  document.addEventListener("compositionstart", onCompositionStart, capture);
  document.addEventListener("compositionend", onCompositionEnd, capture);
  document.addEventListener("mousedown", onMouseDown, capture);
  document.addEventListener("click", onClick, capture);
  document.addEventListener("dragstart", onDrag, capture);
  document.addEventListener("dragover", onDrag, capture);
  document.addEventListener("drop", onDrag, capture);
  document.addEventListener("focus", onFocus, capture);
  document.addEventListener("blur", onBlur, capture);
  window.addEventListener("blur", onWindowBlur);
  window.addEventListener("focus", onWindowFocus);
  if (window.visualViewport) {
    window.visualViewport.addEventListener("resize", fitVisible);
    window.visualViewport.addEventListener("scroll", fitVisible);
  }

  async function load() {
    const imports = {
      env: form,
      wasi_snapshot_preview1: { proc_exit(code) { throw new Error(`quvenda.wasm exited with ${code}`); } },
    };
    // The module is in the page (put there by scripts/build-web, base64):
    // compiled and started at once, while the page is parsed. A browser that
    // will not compile it on the page's thread compiles it in the background.
    const text = document.getElementById("quvenda-core").textContent;
    let bytes;
    if (Uint8Array.fromBase64) {
      bytes = Uint8Array.fromBase64(text);
    } else {
      const binary = atob(text);
      bytes = new Uint8Array(binary.length);
      for (let i = 0; i < binary.length; i++) bytes[i] = binary.charCodeAt(i);
    }
    let compiled;
    try {
      compiled = new WebAssembly.Module(bytes);
    } catch {
      compiled = await WebAssembly.compile(bytes);
    }
    core = new WebAssembly.Instance(compiled, imports).exports;
    core._initialize();
    core.start();
    for (const el of controls) if (el.localName === "input") el.readOnly = false;
    ready = true;
    // The window's first activation: the focus goes to 编辑框1.
    core.window_focus();
    if (typeof quvendaKeepKey === "function") {
      removeEventListener("keydown", quvendaKeepKey, true);
      removeEventListener("keyup", quvendaKeepKey, true);
      typeahead(quvendaTypeahead.splice(0));
    }
    document.documentElement.dataset.ready = "true";
  }

  // The keys typed ahead while the page started, in their order, as if they
  // were pressed now: the core's keys through onKeyDown and onKeyUp, a
  // character into the focused field as typed text, and Backspace and Delete
  // as the browser's own editing commands. The field's other editing keys
  // (Left, Right, Home, End) move a caret the page cannot move as the browser
  // would: such a key and all keys after it are dropped, rather than type the
  // rest at another place.
  const DELETING_KEYS = new Map([["Backspace", "delete"], ["Delete", "forwardDelete"]]);
  const CARET_KEYS = new Set(["ArrowLeft", "ArrowRight", "Home", "End"]);
  function typeahead(keys) {
    for (const key of keys) {
      let prevented = false;
      const e = {
        type: key.type, key: key.key, keyCode: key.keyCode,
        altKey: key.altKey, shiftKey: key.shiftKey, ctrlKey: false, metaKey: false, isComposing: false,
        target: document.activeElement, preventDefault() { prevented = true; },
      };
      if (e.type === "keyup") {
        onKeyUp(e);
        continue;
      }
      onKeyDown(e);
      const c = index.get(e.target);
      if (prevented || !isField(c)) continue;
      if ([...e.key].length === 1) {
        const kept = altHeld ? "" : typedFilter(c, e.key);
        if (kept) insert(e.target, kept);
      } else if (DELETING_KEYS.has(e.key) && !e.altKey) {
        document.execCommand(DELETING_KEYS.get(e.key));
      } else if (CARET_KEYS.has(e.key)) {
        return;
      }
    }
  }

  // Offline after the first visit: the service worker keeps the whole page.
  // Registered once the page has loaded and the browser is idle, so that its
  // download of the site competes with neither the page's first paint nor
  // its first keys.
  function keepOffline() {
    if ("serviceWorker" in navigator && location.protocol !== "file:") {
      navigator.serviceWorker.register("sw.js").catch(() => {});
    }
  }

  load();
  const idle = window.requestIdleCallback ?? ((f) => setTimeout(f, 200));
  if (document.readyState === "complete") idle(keepOffline);
  else addEventListener("load", () => idle(keepOffline), { once: true });
})();
