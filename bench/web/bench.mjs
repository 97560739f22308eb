#!/usr/bin/env node
// The page's costs against a floor measured side by side in the same run:
// the floor is tests/web/fixtures/floor.html, the same eleven controls in
// the same places with no script at all. Headless chromium (Debian's), the
// site served from 127.0.0.1. Reports figures; asserts nothing.
//
//   node bench/web/bench.mjs [--site DIR] [--rounds N]
//
// - Load: each round opens the page and the floor in turn (which of them
//   first alternates from round to round), each in a fresh browser context
//   (nothing cached, no service worker: a first visit), and once more in
//   the same context (a repeat visit: the page then comes from its service
//   worker). First paint is the browser's own paint timing; to interactive
//   is the first keystroke handled: from the start of the navigation, a
//   digit is sent again and again until 编辑框1 shows it.
// - Size: every file of the site, each gzipped at level 9, added up; and
//   the files a first visit fetched.
// - Keystrokes: a digit into 编辑框1, and Enter on 计算按钮 (a calculation on
//   the page, nothing on the floor): the time chromium takes from receiving
//   the key to acknowledging it handled, key down and key up.
import { readdir, readFile, copyFile, mkdtemp, rm } from 'node:fs/promises';
import { gzipSync } from 'node:zlib';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { launch } from '../../tests/web/lib/browsers.mjs';
import { serve } from '../../tests/web/lib/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');
let site = path.join(root, 'build/web/site');
let rounds = 10;
for (let i = 2; i < process.argv.length; ++i) {
  if (process.argv[i] === '--site') site = process.argv[++i];
  else if (process.argv[i] === '--rounds') rounds = Number(process.argv[++i]);
}

const median = (xs) => {
  const s = [...xs].sort((a, b) => a - b);
  return s.length === 0 ? NaN : s.length % 2 ? s[(s.length - 1) / 2] : (s[s.length / 2 - 1] + s[s.length / 2]) / 2;
};
const percentile = (xs, p) => {
  const s = [...xs].sort((a, b) => a - b);
  return s[Math.min(s.length - 1, Math.floor(p * s.length))];
};
const ms = (x) => `${x.toFixed(1)} ms`;

// The floor is served from a folder of its own, as index.html.
const floorDir = await mkdtemp(path.join(os.tmpdir(), 'quvenda-floor-'));
await copyFile(path.join(root, 'tests/web/fixtures/floor.html'), path.join(floorDir, 'index.html'));

const digit7 = { type: 'keyDown', key: '7', code: 'Digit7', windowsVirtualKeyCode: 55, text: '7' };

// One load in `context`: first paint and first keystroke handled, both from
// the navigation's start (the page's own time origin).
async function load(context, url) {
  const page = await context.newPage();
  const cdp = await page.createCDPSession();
  await page.bringToFront();
  const navigation = page.goto(url, { waitUntil: 'load' });
  let interactive = null;
  const deadline = Date.now() + 60_000;
  while (interactive === null && Date.now() < deadline) {
    try {
      await cdp.send('Input.dispatchKeyEvent', digit7);
      await cdp.send('Input.dispatchKeyEvent', { ...digit7, type: 'keyUp' });
      interactive = await page.evaluate(() => {
        const field = document.getElementById('编辑框1');
        return field && field.value.includes('7') ? performance.now() : null;
      });
    } catch {
      // The document changed under the evaluation (navigation in flight).
    }
  }
  await navigation;
  const paint = await page.evaluate(() => {
    const entry = performance.getEntriesByName('first-paint')[0];
    return entry ? entry.startTime : null;
  });
  await page.close();
  return { paint, interactive };
}

async function keystrokes(handle, url, count) {
  const page = await handle.browser.newPage();
  const cdp = await page.createCDPSession();
  await page.bringToFront();
  await page.goto(url, { waitUntil: 'load' });
  await page.waitForFunction(() => document.activeElement?.id === '编辑框1', { timeout: 60_000 });
  const timeKey = async (event) => {
    const start = process.hrtime.bigint();
    await cdp.send('Input.dispatchKeyEvent', event);
    await cdp.send('Input.dispatchKeyEvent', { ...event, type: 'keyUp', text: undefined });
    return Number(process.hrtime.bigint() - start) / 1e6;
  };
  const digits = [];
  for (let i = 0; i < count; ++i) digits.push(await timeKey(digit7));
  // Enter on 计算按钮: the page calculates, the floor's button does nothing.
  await page.evaluate(() => document.getElementById('计算按钮').focus());
  const enters = [];
  const enter = { type: 'keyDown', key: 'Enter', code: 'Enter', windowsVirtualKeyCode: 13, text: '\r' };
  for (let i = 0; i < count; ++i) enters.push(await timeKey(enter));
  await page.close();
  return { digits, enters };
}

async function sizes(dir, fetched) {
  const files = [];
  const walk = async (d) => {
    for (const entry of await readdir(d, { withFileTypes: true })) {
      const full = path.join(d, entry.name);
      if (entry.isDirectory()) await walk(full);
      else files.push(full);
    }
  };
  await walk(dir);
  let raw = 0, gz = 0, fetchedGz = 0;
  const rows = [];
  for (const file of files.sort()) {
    const body = await readFile(file);
    const zipped = gzipSync(body, { level: 9 }).length;
    raw += body.length;
    gz += zipped;
    const rel = `/${path.relative(dir, file).split(path.sep).join('/')}`;
    if (fetched.has(rel) || (rel === '/index.html' && fetched.has('/'))) fetchedGz += zipped;
    rows.push(`  ${rel}: ${body.length} bytes, ${zipped} gzipped`);
  }
  return { raw, gz, fetchedGz, rows };
}

const pageServer = await serve(site);
const floorServer = await serve(floorDir);
const handle = await launch('chromium');
const results = { page: { cold: [], warm: [] }, floor: { cold: [], warm: [] } };
try {
  for (let round = 0; round < rounds; ++round) {
    // Which goes first alternates from round to round: the first load of a
    // round meets a browser that has just closed the last round's contexts.
    const order = [['page', pageServer], ['floor', floorServer]];
    if (round % 2) order.reverse();
    for (const [name, server] of order) {
      const context = await handle.browser.createBrowserContext();
      results[name].cold.push(await load(context, server.url));
      // The service worker (if any) takes a moment to install after a first
      // visit; a repeat visit is measured once it is active.
      const probe = await context.newPage();
      await probe.goto(server.url, { waitUntil: 'load' });
      await probe.evaluate(async () => {
        if (!('serviceWorker' in navigator)) return;
        if (await navigator.serviceWorker.getRegistration()) await navigator.serviceWorker.ready;
      });
      await probe.close();
      results[name].warm.push(await load(context, server.url));
      await context.close();
    }
  }
  const firstVisit = new Set(pageServer.requests);
  const keys = { page: await keystrokes(handle, pageServer.url, 200), floor: await keystrokes(handle, floorServer.url, 200) };

  console.log(`chromium ${handle.version}; ${rounds} rounds, page and floor in turn, alternately first; load average ${os.loadavg().map((x) => x.toFixed(2)).join(' ')}`);
  console.log('');
  console.log('| what | page (median) | floor (median) | ratio | goal |');
  console.log('|---|---|---|---|---|');
  for (const visit of ['cold', 'warm']) {
    const label = visit === 'cold' ? 'first visit' : 'repeat visit';
    for (const [metric, title, goal] of [['paint', 'load to first paint', '≤ 1.2×'], ['interactive', 'load to interactive (first keystroke handled)', '≤ 1.2×']]) {
      const p = median(results.page[visit].map((r) => r[metric]).filter((x) => x !== null));
      const f = median(results.floor[visit].map((r) => r[metric]).filter((x) => x !== null));
      console.log(`| ${title}, ${label} | ${ms(p)} | ${ms(f)} | ${(p / f).toFixed(2)}× | ${visit === 'cold' ? goal : '—'} |`);
    }
  }
  for (const [metric, title] of [['digits', 'a digit typed into 编辑框1 (key down + up, p95 in brackets)'], ['enters', 'Enter on 计算按钮 (page: a calculation)']]) {
    const p = keys.page[metric], f = keys.floor[metric];
    console.log(`| ${title} | ${ms(median(p))} (${ms(percentile(p, 0.95))}) | ${ms(median(f))} (${ms(percentile(f, 0.95))}) | ${(median(p) / median(f)).toFixed(2)}× | — |`);
  }
  const size = await sizes(site, firstVisit);
  console.log(`| the whole site, gzipped file by file | ${(size.gz / 1024).toFixed(1)} KB (${(size.raw / 1024).toFixed(1)} KB raw) | — | — | ≤ 100 KB |`);
  console.log(`| what a first visit fetched, gzipped | ${(size.fetchedGz / 1024).toFixed(1)} KB | — | — | — |`);
  console.log('');
  console.log('files:');
  for (const row of size.rows) console.log(row);
  console.log(`requests of the page's first visits: ${[...firstVisit].join(' ')}`);
  const missing = ['page', 'floor'].flatMap((n) => ['cold', 'warm'].map((v) =>
    `${n} ${v}: ${results[n][v].filter((r) => r.interactive === null).length} loads never handled a key`));
  console.log(missing.join('; '));
} finally {
  await handle.close();
  await pageServer.close();
  await floorServer.close();
  await rm(floorDir, { recursive: true, force: true });
}
