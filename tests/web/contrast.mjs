#!/usr/bin/env node
// High contrast: with the system's colours forced (forced-colors: active)
// and with more contrast asked for where the browser forces nothing
// (prefers-contrast: more), in chromium (media emulation) and Firefox (its
// colour preferences), the page shows none of its own colours: no style of
// any element, and no pixel of the screenshot, has one of the control
// table's colours that is not also one of the system's; axe finds no
// contrast below 4.5:1 and none below 7:1 (its enhanced rule). Nothing of
// the page opts out of forced colours.
//
//   node tests/web/contrast.mjs [--site DIR] [--browsers "chromium firefox"] [--shots DIR]
//
// Screenshots: DIR/hc-web-BROWSER.png (more contrast) and
// DIR/hc-web-BROWSER-forced.png.
import { mkdir, readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import path from 'node:path';
import { launch } from './lib/browsers.mjs';
import { serve } from './lib/server.mjs';
import { PageDriver } from './lib/driver.mjs';
import { coreTable } from './lib/core_table.mjs';
import { options, tally, ROOT } from './lib/checks.mjs';

const require = createRequire(import.meta.url);
const { site, browsers, shots } = options(process.argv, { shots: path.join(ROOT, 'build/web/screens') });
const { check, finish } = tally();
const axeSource = await readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

// The colours the page is drawn in: the control table's, from the page's
// own core (its table_json export).
async function tableColours() {
  const table = await coreTable(site);
  const colours = [table.window.background];
  for (const row of table.controls) colours.push(row.textColour, row.background);
  return [...new Map(colours.map((c) => [c.join(','), c])).values()];
}

// How each browser is asked: chromium emulates the media features (its
// emulated forced colours force them as the real setting does); Firefox
// forces its colours with document_color_use 2, and with the accessibility
// theme on and page colours kept (document_color_use 1) it prefers more
// contrast without forcing any.
const MODES = {
  more: {
    media: [{ name: 'prefers-contrast', value: 'more' }, { name: 'forced-colors', value: 'none' }],
    firefoxPrefs: { 'ui.useAccessibilityTheme': 1, 'browser.display.document_color_use': 1 },
    forced: false,
  },
  forced: {
    media: [{ name: 'forced-colors', value: 'active' }],
    firefoxPrefs: { 'browser.display.document_color_use': 2 },
    forced: true,
  },
};

// Every colour every element of the page is drawn with, and the system's
// colours as this browser resolves them.
function styles() {
  const probe = document.createElement('div');
  document.body.append(probe);
  const system = {};
  for (const name of ['Canvas', 'CanvasText', 'Field', 'FieldText', 'ButtonFace', 'ButtonText',
    'Highlight', 'HighlightText']) {
    probe.style.color = name;
    system[name] = getComputedStyle(probe).color;
  }
  probe.remove();
  const used = [];
  const properties = ['color', 'background-color', 'border-top-color', 'border-right-color',
    'border-bottom-color', 'border-left-color', 'outline-color', 'box-shadow', 'caret-color'];
  const optOut = [];
  for (const el of [document.documentElement, document.body, ...document.body.querySelectorAll('*')]) {
    if (el.localName === 'script') continue;
    const s = getComputedStyle(el);
    for (const p of properties) used.push({ where: el.id || el.localName, property: p, value: s.getPropertyValue(p) });
    if (s.getPropertyValue('forced-color-adjust') === 'none') optOut.push(el.id || el.localName);
  }
  return {
    system, used, optOut,
    matches: {
      forced: matchMedia('(forced-colors: active)').matches,
      more: matchMedia('(prefers-contrast: more)').matches,
    },
  };
}

async function look(kind, url, mode, banned) {
  const setting = MODES[mode];
  const handle = await launch(kind, { firefoxPrefs: setting.firefoxPrefs });
  const where = `${kind}, ${mode === 'more' ? 'prefers-contrast: more' : 'forced colours'}:`;
  try {
    const driver = await PageDriver.open(handle, url);
    if (kind === 'chromium') {
      // Through the protocol itself: puppeteer's emulateMediaFeatures knows
      // neither feature by name. The session lives as long as the page.
      const cdp = await driver.page.createCDPSession();
      await cdp.send('Emulation.setEmulatedMedia', { features: setting.media });
    }
    // A result in 编辑框4, so that its colour is looked at too.
    for (const c of '100') await driver.typeChar(c);
    await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
    for (const c of '20') await driver.typeChar(c);
    await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
    await driver.typeChar('1');
    await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
    await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
    const seen = await driver.page.evaluate(styles);
    const reported = setting.forced ? seen.matches.forced : seen.matches.more && !seen.matches.forced;
    check(reported, `${where} the browser reports it (forced-colors ${seen.matches.forced}, prefers-contrast: more ${seen.matches.more})`);
    check(seen.optOut.length === 0, `${where} nothing opts out of forced colours (${seen.optOut.join(', ') || 'none'})`);
    const systemValues = new Set(Object.values(seen.system));
    const own = banned.filter(([r, g, b]) => !systemValues.has(`rgb(${r}, ${g}, ${b})`));
    const hits = seen.used.filter((u) => own.some(([r, g, b]) => u.value.includes(`rgb(${r}, ${g}, ${b})`)));
    check(hits.length === 0, `${where} no style has a colour of the page's own (${own.map((c) => `rgb(${c.join(',')})`).join(' ')}): ` +
      (hits.slice(0, 6).map((h) => `${h.where} ${h.property} ${h.value}`).join('; ') || 'none'));

    const file = path.join(shots, `hc-web-${kind}${mode === 'forced' ? '-forced' : ''}.png`);
    const form = await driver.page.$('#form');
    const png = await form.screenshot({ path: file });
    const pixels = await driver.page.evaluate(async (data, colours) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const g = canvas.getContext('2d');
      g.drawImage(image, 0, 0);
      const rgba = g.getImageData(0, 0, image.width, image.height).data;
      const counts = colours.map(() => 0);
      for (let i = 0; i < rgba.length; i += 4) {
        colours.forEach(([r, gr, b], k) => {
          if (rgba[i] === r && rgba[i + 1] === gr && rgba[i + 2] === b) ++counts[k];
        });
      }
      return { counts, total: rgba.length / 4 };
    }, Buffer.from(png).toString('base64'), own);
    const left = own.map((c, k) => `rgb(${c.join(',')}) ${pixels.counts[k]}`).join(', ');
    check(pixels.counts.every((n) => n === 0),
      `${where} no pixel of the form (${pixels.total} in ${file}) has one of them (${left || 'no colour of its own'})`);

    await driver.page.evaluate(axeSource);
    const axe = await driver.page.evaluate(async () => {
      const r = await window.axe.run(document, { runOnly: ['color-contrast', 'color-contrast-enhanced'] });
      const sum = (list) => Object.fromEntries(['color-contrast', 'color-contrast-enhanced'].map((id) =>
        [id, list.filter((v) => v.id === id).reduce((n, v) => n + v.nodes.length, 0)]));
      return {
        passes: sum(r.passes), violations: sum(r.violations), incomplete: sum(r.incomplete),
        details: r.violations.map((v) => `${v.id}: ${v.nodes.map((n) => n.target.join(' ')).join(', ')}`),
      };
    });
    console.log(`  axe ${where} elements passing ${JSON.stringify(axe.passes)}, ` +
      `violating ${JSON.stringify(axe.violations)}, undecided ${JSON.stringify(axe.incomplete)}`);
    for (const d of axe.details) console.log(`  axe ${where} ${d}`);
    check(axe.violations['color-contrast'] === 0, `${where} axe: no text below 4.5:1`);
    check(axe.violations['color-contrast-enhanced'] === 0 && axe.passes['color-contrast-enhanced'] > 0,
      `${where} axe: every text 7:1 or more (${axe.passes['color-contrast-enhanced']} pass)`);
    await driver.close();
  } finally {
    await handle.close();
  }
}

const banned = await tableColours();
await mkdir(shots, { recursive: true });
const server = await serve(site);
try {
  for (const kind of browsers) {
    for (const mode of Object.keys(MODES)) {
      try {
        await look(kind, server.url, mode, banned);
      } catch (error) {
        check(false, `${kind} ${mode}: ${error.message.split('\n')[0]}`);
      }
    }
  }
} finally {
  await server.close();
}
finish('contrast: ');
