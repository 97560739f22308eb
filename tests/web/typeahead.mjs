#!/usr/bin/env node
// Keys typed while the page is still starting are not lost.
//
//   node tests/web/typeahead.mjs [--site DIR] [--browsers "chromium firefox"]
//
// The page is served in two parts: the form and its first script at once,
// the rest of the page (the core and the script that binds the form) only
// after the keys have been pressed. The keys, real input from the browser's
// protocol, so reach a page that is on the screen but cannot yet run them;
// once the rest arrives, they must have done what they do on a page that
// has started.
import { readFile } from 'node:fs/promises';
import { createServer } from 'node:http';
import path from 'node:path';
import { launch } from './lib/browsers.mjs';
import { options, tally } from './lib/checks.mjs';

const { site, browsers } = options();
const { check, finish } = tally();

// index.html up to the core, then the rest once release() is called. Every
// other request is a 404: the page needs nothing else to start.
async function heldServer() {
  const page = await readFile(path.join(site, 'index.html'), 'utf8');
  const cut = page.indexOf('<script type="application/octet-stream" id="quvenda-core">');
  if (cut < 0) throw new Error(`${site}/index.html has no core to hold back`);
  const [head, tail] = [Buffer.from(page.slice(0, cut)), Buffer.from(page.slice(cut))];
  let release;
  const released = new Promise((resolve) => { release = resolve; });
  const server = createServer(async (request, response) => {
    if (new URL(request.url, 'http://127.0.0.1').pathname !== '/') {
      response.writeHead(404).end();
      return;
    }
    response.writeHead(200, { 'Content-Type': 'text/html; charset=utf-8', 'Cache-Control': 'no-store' });
    response.write(head);
    await released;
    response.end(tail);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    release: () => release(),
    close: () => new Promise((resolve) => { server.closeAllConnections?.(); server.close(() => resolve()); }),
  };
}

const state = () => ({
  ready: document.documentElement.dataset.ready === 'true',
  focus: document.activeElement?.id ?? '',
  fields: ['编辑框1', '编辑框2', '编辑框3', '编辑框4'].map((id) => document.getElementById(id)?.value ?? null),
});

// keys: what page.keyboard presses, in order; expected: the fields and the
// focus once the page has started.
async function typedAhead(handle, name, keys, expected) {
  const server = await heldServer();
  const page = await handle.browser.newPage();
  try {
    await page.bringToFront();
    const navigation = page.goto(server.url, { waitUntil: 'load', timeout: 60_000 }).catch((e) => e);
    await page.waitForFunction(() => document.getElementById('标签1') !== null, { timeout: 60_000, polling: 50 });
    for (const key of keys) await page.keyboard.press(key);
    const before = await page.evaluate(state);
    const kept = await page.evaluate(() => (typeof quvendaTypeahead === 'undefined' ? -1 : quvendaTypeahead.length));
    check(!before.ready && before.fields.every((v) => v === ''),
      `${handle.kind}: ${name}: before the page has started the keys do nothing yet (${JSON.stringify(before)})`);
    check(kept === 2 * keys.length, `${handle.kind}: ${name}: the page keeps them (${kept} key events kept)`);
    server.release();
    await navigation;
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 60_000 });
    const after = await page.evaluate(state);
    const want = { ready: true, ...expected };
    check(JSON.stringify(after) === JSON.stringify(want),
      `${handle.kind}: ${name}: once started ${JSON.stringify(after)} (expected ${JSON.stringify(want)})`);
    // And the page goes on as usual afterwards.
    if (!expected.focus.startsWith('编辑框')) return;
    await page.keyboard.press('9');
    const typed = await page.evaluate(() => document.activeElement.value);
    check(typed.endsWith('9'), `${handle.kind}: ${name}: a key after the start goes in as typed (${JSON.stringify(typed)})`);
  } finally {
    await page.close().catch(() => {});
    await server.close();
  }
}

const CASES = [
  // Enter moves on to 编辑框2 and empties it; a letter is no digit.
  ['digits, Enter, a letter and a digit', ['1', '2', 'Enter', 'a', '3'],
    { focus: '编辑框2', fields: ['12', '3', '', ''] }],
  // The whole job, ahead: Enter on 计算按钮 calculates once.
  ['a whole calculation', ['1', '0', '0', 'Enter', '2', '0', 'Enter', '1', 'Enter', 'Enter'],
    { focus: '计算按钮', fields: ['100', '20', '1', '0.8333333333333'] }],
  // Backspace and Delete edit as in a started page; Tab moves as the window's Tab.
  ['Backspace, Delete and Tab', ['4', '5', 'Backspace', '6', 'Delete', 'Tab', '7'],
    { focus: '编辑框2', fields: ['46', '7', '', ''] }],
  // A caret key the page cannot replay ends the typeahead: what followed it
  // is dropped rather than typed at another place.
  ['a caret key ends it', ['1', '2', 'ArrowLeft', '3'],
    { focus: '编辑框1', fields: ['12', '', '', ''] }],
];

for (const kind of browsers) {
  const handle = await launch(kind);
  try {
    console.log(`--- ${kind} (${handle.version})`);
    for (const [name, keys, expected] of CASES) await typedAhead(handle, name, keys, expected);
  } catch (error) {
    check(false, `${kind}: ${error.message.split('\n')[0]}`);
  } finally {
    await handle.close();
  }
}
finish('typeahead: ');
