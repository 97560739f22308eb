#!/usr/bin/env node
// The page without a network, and the page on a phone.
//
//   node tests/web/offline_phone.mjs [--site DIR] [--shots DIR] [--browsers "chromium firefox"]
//
// Offline: after a first visit (the service worker installed and in charge),
// the network is cut twice over, by the browser's offline emulation where
// it has one and by stopping the server itself; a reload must still come up
// and calculate.
//
// Phone: phones 390 and 320 CSS pixels wide (chromium's mobile emulation:
// the meta viewport honoured, touch, device pixels 3). The form must fit the width, scaled as
// a whole (every control where the desktop layout has it, times one
// factor: nothing cut, nothing reflowed), the fields must say which soft
// keyboard and which Enter key they want, and the soft keyboard's Enter, as
// the browser delivers it (a key press with key "Enter" on the field; the
// digits as the keyboard's input method commits them), walks the flow.
// Screenshots of both widths go to --shots for a person to look at.
import { mkdir } from 'node:fs/promises';
import path from 'node:path';
import { launch } from './lib/browsers.mjs';
import { serve } from './lib/server.mjs';
import { PageDriver } from './lib/driver.mjs';
import { CONTROLS } from './lib/scenario.mjs';
import { ROOT, options, tally } from './lib/checks.mjs';

const { site, shots, browsers } = options(process.argv, { shots: path.join(ROOT, 'build/web/screens') });
const { check, finish } = tally();
const enter = { key: 'Enter', modifiers: 0, numlock: true };
const RESULT = '0.8333333333333';  // 100 ÷ ((100 + 20) ÷ 1), as the programs write it

async function field(driver, id) {
  return driver.page.evaluate((i) => document.getElementById(i).value, id);
}

async function offline(kind) {
  const server = await serve(site);
  const handle = await launch(kind);
  try {
    const driver = await PageDriver.open(handle, server.url);
    const page = driver.page;
    // The service worker installed, active, and in charge of this page (a
    // second load, in case it takes over only pages loaded after it).
    const registered = await page.evaluate(async () => {
      if (!('serviceWorker' in navigator)) return 'no service worker support';
      const ready = await Promise.race([
        navigator.serviceWorker.ready.then(() => 'ready'),
        new Promise((resolve) => setTimeout(() => resolve('none registered within 30 s'), 30_000)),
      ]);
      return ready;
    });
    if (!check(registered === 'ready', `${kind}: a service worker is registered and active (${registered})`)) return;
    await page.reload({ waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 60_000 });
    check(await page.evaluate(() => navigator.serviceWorker.controller !== null),
      `${kind}: the service worker controls the page`);

    let emulated = 'offline emulation';
    try {
      await page.setOfflineMode(true);
    } catch (error) {
      emulated = `no offline emulation (${error.message.split('\n')[0]})`;
    }
    const before = server.requests.length;
    await server.close();
    console.log(`${kind}: network cut: ${emulated}, and the server stopped`);
    await page.reload({ waitUntil: 'load', timeout: 60_000 });
    const ready = await page.waitForFunction(() => document.documentElement.dataset.ready === 'true',
      { timeout: 60_000 }).then(() => true, () => false);
    if (!check(ready, `${kind}: offline, the reloaded page comes up and says it is ready`)) return;
    check(server.requests.length === before, `${kind}: offline, no request reached the server`);
    for (const c of '100') await driver.typeChar(c);
    await driver.key(enter);
    for (const c of '20') await driver.typeChar(c);
    await driver.key(enter);
    await driver.typeChar('1');
    await driver.key(enter);
    await driver.key(enter);
    const result = await field(driver, '编辑框4');
    check(result === RESULT, `${kind}: offline, 100 / 20 / 1 calculates ${JSON.stringify(result)} (expected ${RESULT})`);
    await driver.close();
  } finally {
    await handle.close();
    await server.close();
  }
}

// Every control's box, relative to 编辑框1's top-left corner.
async function layout(page) {
  return page.evaluate((ids) => {
    const origin = document.getElementById('编辑框1').getBoundingClientRect();
    const boxes = {};
    for (const id of ids) {
      const r = document.getElementById(id)?.getBoundingClientRect();
      boxes[id] = r ? { left: r.left, top: r.top, right: r.right, bottom: r.bottom,
        x: r.left - origin.left, y: r.top - origin.top, width: r.width, height: r.height } : null;
    }
    return {
      boxes,
      innerWidth: window.innerWidth,
      scrollWidth: document.documentElement.scrollWidth,
      bodyScrollWidth: document.body.scrollWidth,
    };
  }, CONTROLS);
}

async function phone(kind, width, height) {
  const server = await serve(site);
  const handle = await launch(kind);
  await mkdir(shots, { recursive: true });
  try {
    // The desktop layout first, for the comparison and the screenshot.
    const desktop = await PageDriver.open(handle, server.url);
    const wide = await layout(desktop.page);
    await desktop.page.screenshot({ path: path.join(shots, `desktop-${kind}.png`) });
    await desktop.close();

    const page = await handle.browser.newPage();
    const viewport = { width, height, deviceScaleFactor: 3, isMobile: true, hasTouch: true };
    try {
      await page.setViewport(viewport);
    } catch (error) {
      console.log(`${kind}: phone ${width}: no mobile emulation (${error.message.split('\n')[0]}), a ${width} × ${height} viewport only`);
      await page.setViewport({ width, height });
    }
    await page.bringToFront();
    await page.goto(server.url, { waitUntil: 'load' });
    await page.waitForFunction(() => document.documentElement.dataset.ready === 'true', { timeout: 60_000 });
    // What the browser made of it, as the page sees it.
    const seen = await page.evaluate(() => `${innerWidth} × ${innerHeight} CSS px, ` +
      `${devicePixelRatio} device px each, touch points ${navigator.maxTouchPoints}, ` +
      `pointer ${matchMedia('(pointer: coarse)').matches ? 'coarse' : 'fine'}`);
    console.log(`${kind}: phone ${width}: the page sees ${seen}`);
    const driver = new PageDriver(handle, page);
    if (kind === 'chromium') driver.cdp = await page.createCDPSession();
    const narrow = await layout(page);
    await page.screenshot({ path: path.join(shots, `phone-${width}-${kind}.png`) });
    console.log(`${kind}: screenshots in ${shots}`);

    check(narrow.scrollWidth <= narrow.innerWidth && narrow.bodyScrollWidth <= narrow.innerWidth,
      `${kind}: phone ${width}: no sideways scrolling (page ${narrow.scrollWidth} px wide, viewport ${narrow.innerWidth})`);
    const cut = CONTROLS.filter((id) => {
      const b = narrow.boxes[id];
      return !b || b.left < -0.5 || b.right > narrow.innerWidth + 0.5 || b.width <= 0;
    });
    check(cut.length === 0, `${kind}: phone ${width}: every control lies within the width${cut.length ? ` (not: ${cut.join(' ')})` : ''}`);
    // One factor for the whole form, from the widest control.
    const scale = narrow.boxes['标签1'].width / wide.boxes['标签1'].width;
    const moved = CONTROLS.filter((id) => {
      const n = narrow.boxes[id], w = wide.boxes[id];
      const off = (a, b) => Math.abs(a - b * scale) > 1.5;
      return off(n.x, w.x) || off(n.y, w.y) || off(n.width, w.width) || off(n.height, w.height);
    });
    check(moved.length === 0, `${kind}: phone ${width}: the form is scaled as a whole by ${scale.toFixed(3)}, nothing reflowed` +
      (moved.length ? ` (out of place: ${moved.join(' ')})` : ''));
    check(narrow.boxes['标签1'].right - narrow.boxes['标签2'].left <= narrow.innerWidth,
      `${kind}: phone ${width}: the form uses no more than the width`);

    const hints = await page.evaluate(() => ['编辑框1', '编辑框2', '编辑框3'].map((id) => {
      const e = document.getElementById(id);
      return `${id} ${e.getAttribute('inputmode')} ${e.getAttribute('enterkeyhint')}`;
    }));
    const wanted = ['编辑框1 numeric next', '编辑框2 numeric next', '编辑框3 decimal go'];
    check(hints.join(', ') === wanted.join(', '), `${kind}: phone ${width}: inputmode and enterkeyhint: ${hints.join(', ')}`);

    // A phone's browser zooms in on a field that takes the focus when the
    // field's text is set smaller than 16 CSS pixels (it goes by the font
    // size, not by what a transform makes of it), and the form then no
    // longer fits the screen.
    const sizes = await page.evaluate(() => ['编辑框1', '编辑框2', '编辑框3', '编辑框4'].map((id) =>
      [id, parseFloat(getComputedStyle(document.getElementById(id)).fontSize)]));
    const small = sizes.filter(([, px]) => !(px >= 16));
    check(small.length === 0, `${kind}: phone ${width}: no zoom on focus: the fields' text is ` +
      `${sizes.map(([id, px]) => `${id} ${px} px`).join(', ')} (at least 16 px)`);

    // The walk: a tap into 编辑框1, then what a soft keyboard sends.
    if (kind === 'chromium') await driver.tap('编辑框1');
    else await driver.mouse('click', '编辑框1');
    const soft = async (text) => {
      for (const c of text) {
        if (kind === 'chromium') await driver.cdp.send('Input.insertText', { text: c });
        else await driver.typeChar(c);
      }
    };
    const focus = async () => (await driver.state()).focus;
    await soft('100');
    await driver.key(enter);
    check(await focus() === '编辑框2', `${kind}: phone ${width}: Enter ("next") in 编辑框1 goes on to 编辑框2`);
    await soft('20');
    await driver.key(enter);
    check(await focus() === '编辑框3', `${kind}: phone ${width}: Enter ("next") in 编辑框2 goes on to 编辑框3`);
    await soft('1');
    await driver.key(enter);
    check(await focus() === '计算按钮', `${kind}: phone ${width}: Enter ("go") in 编辑框3 goes on to 计算按钮`);
    if (kind === 'chromium') await driver.tap('计算按钮');
    else await driver.mouse('click', '计算按钮');
    const result = await field(driver, '编辑框4');
    check(result === RESULT, `${kind}: phone ${width}: a tap on 计算按钮 calculates ${JSON.stringify(result)} (expected ${RESULT})`);
    await page.close();
  } finally {
    await handle.close();
    await server.close();
  }
}

for (const kind of browsers) {
  // 390 px: a phone of today, as wide as the form; 320 px: the narrowest
  // phones, where the form must be scaled down to fit.
  for (const [name, test] of [['offline', offline], ['phone 390', (k) => phone(k, 390, 844)],
    ['phone 320', (k) => phone(k, 320, 568)]]) {
    try {
      await test(kind);
    } catch (error) {
      check(false, `${kind}: ${name}: ${error.message.split('\n')[0]}`);
    }
  }
}
finish();
