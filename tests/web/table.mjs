#!/usr/bin/env node
// The page against the control table: each control where the table puts it,
// as large, with its caption, its colours and its alignment, the element
// that its kind makes, and a field named by its caption; the form as large
// as the window, on the window's ground, under the window's title. The table
// is the one the page's own core holds (its table_json export), taken from
// the served page itself, so a page built from another table, or a copy of
// one edited by hand, parts from it.
//
//   node tests/web/table.mjs [--site DIR] [--browsers "chromium firefox"]
import { launch } from './lib/browsers.mjs';
import { eachBrowser } from './lib/server.mjs';
import { PageDriver } from './lib/driver.mjs';
import { coreTable } from './lib/core_table.mjs';
import { options, tally } from './lib/checks.mjs';

const { site, browsers } = options();
const { check, finish } = tally();

const rgb = ([r, g, b]) => `rgb(${r}, ${g}, ${b})`;
const ELEMENT = { field: 'input', button: 'button' };

// What the browser shows of each control, in window pixels from the form's
// corner: its box, its text, its colours, and where its text sits in its
// box (a field's text-align; for a caption or a button, the rendered text
// against the box's content edges).
function measure(names) {
  const form = document.getElementById('form');
  const frame = form.getBoundingClientRect();
  // The form is laid out at twice its size and shown scaled: CSS pixels of
  // its layout, and window pixels, to the screen's.
  const layout = frame.width / form.offsetWidth;
  const scale = 2 * layout;
  const style = (el) => getComputedStyle(el);
  const controls = names.map((name) => {
    const el = document.getElementById(name);
    if (!el) return { name, missing: true };
    const box = el.getBoundingClientRect();
    const s = style(el);
    let align = null;
    if (el.localName === 'input') {
      align = { left: 'left', start: 'left', center: 'centre', right: 'right', end: 'right' }[s.textAlign] ?? s.textAlign;
    } else if (el.firstChild) {
      const range = document.createRange();
      range.selectNodeContents(el);
      const text = range.getBoundingClientRect();
      const inner = {
        left: box.left + (parseFloat(s.borderLeftWidth) + parseFloat(s.paddingLeft)) * layout,
        right: box.right - (parseFloat(s.borderRightWidth) + parseFloat(s.paddingRight)) * layout,
      };
      const before = text.left - inner.left, after = inner.right - text.right;
      align = Math.abs(before - after) <= 1 ? 'centre' : before < after ? 'left' : 'right';
      // A text as wide as its box (or wider, clipped) sits every way at once:
      // then only the style says where it would sit.
      if (before <= 0.5 && after <= 0.5) {
        align = { 'flex-end': 'right', end: 'right', center: 'centre' }[s.justifyContent] ?? 'left';
      }
    }
    return {
      name,
      element: el.localName,
      htmlFor: el.htmlFor ?? null,
      left: (box.left - frame.left) / scale,
      top: (box.top - frame.top) / scale,
      width: box.width / scale,
      height: box.height / scale,
      text: el.localName === 'input' ? el.value : el.textContent,
      colour: s.color,
      background: s.backgroundColor,
      align,
      inputMode: el.getAttribute('inputmode'),
    };
  });
  return {
    controls,
    title: document.title,
    heading: document.querySelector('h1')?.textContent,
    width: frame.width / scale,
    height: frame.height / scale,
    ground: style(form).backgroundColor,
    page: style(document.body).backgroundColor,
  };
}

const INPUT_MODES = { 3: 'numeric', 10: 'decimal' };
const near = (a, b) => Math.abs(a - b) < 0.01;

async function compare(kind, url, table) {
  const handle = await launch(kind);
  try {
    const driver = await PageDriver.open(handle, url);
    const shown = await driver.page.evaluate(measure, table.controls.map((c) => c.name));
    const where = `${kind}:`;
    const win = table.window;
    check(near(shown.width, win.width) && near(shown.height, win.height),
      `${where} the form is the window's ${win.width}×${win.height} (shows ${shown.width}×${shown.height})`);
    check(shown.ground === rgb(win.background) && shown.page === rgb(win.background),
      `${where} the form and the page around it are the window's ground ${rgb(win.background)} (show ${shown.ground}, ${shown.page})`);
    check(shown.title === win.title && shown.heading === win.title,
      `${where} the page's title and heading are the window's title ${win.title} (show ${shown.title}, ${shown.heading})`);
    for (const [i, row] of table.controls.entries()) {
      const el = shown.controls[i];
      const what = `${where} ${row.name}`;
      if (!check(!el.missing, `${what} is on the page`)) continue;
      const element = ELEMENT[row.kind] ?? (row.captionOf ? 'label' : 'p');
      check(el.element === element, `${what} is a <${element}> (a ${row.kind}${row.captionOf ? ' captioning ' + row.captionOf : ''}; is <${el.element}>)`);
      if (row.kind === 'label') {
        check(el.htmlFor === (row.captionOf ?? null), `${what} captions ${row.captionOf ?? 'nothing'} (for=${el.htmlFor})`);
      }
      const box = [el.left, el.top, el.width, el.height];
      const place = [row.left, row.top, row.width, row.height];
      check(box.every((v, k) => near(v, place[k])),
        `${what} at ${place.slice(0, 2).join(',')} sized ${place.slice(2).join('×')} (shows ${box.map((v) => +v.toFixed(2)).join(', ')})`);
      check(el.text === row.text, `${what} shows ${JSON.stringify(row.text)} (shows ${JSON.stringify(el.text)})`);
      // Buttons take the platform's colours, and centre their captions.
      if (row.kind !== 'button') {
        check(el.colour === rgb(row.textColour) && el.background === rgb(row.background),
          `${what} in ${rgb(row.textColour)} on ${rgb(row.background)} (shows ${el.colour} on ${el.background})`);
      }
      const align = row.kind === 'button' ? 'centre' : row.align;
      check(el.align === align, `${what} aligns its text ${align} (shows ${el.align})`);
      if (row.kind === 'field') {
        check(el.inputMode === (INPUT_MODES[row.inputMode] ?? null),
          `${what} offers a phone's ${INPUT_MODES[row.inputMode] ?? 'ordinary'} keyboard (inputmode ${el.inputMode})`);
      }
    }
    // A field is named by its caption, as a screen reader says it.
    for (const label of table.controls.filter((c) => c.captionOf)) {
      const named = await driver.page.$(`::-p-aria([name="${label.text}"][role="textbox"])`);
      const id = named ? await named.evaluate((el) => el.id) : null;
      check(id === label.captionOf, `${where} the field named ${label.text} is ${label.captionOf} (is ${id})`);
    }
    await driver.close();
  } finally {
    await handle.close();
  }
}

const table = await coreTable(site);
console.log(`the core's table: ${table.controls.length} controls, window ${table.window.width}×${table.window.height}`);
await eachBrowser(site, browsers, check, (kind, url) => compare(kind, url, table));
finish('table: ');
