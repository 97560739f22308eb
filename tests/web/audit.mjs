#!/usr/bin/env node
// Accessibility and good practice, measured by the tools everyone uses:
// axe-core in both browsers, Lighthouse (accessibility and best-practices,
// on its mobile and desktop settings) in Debian's chromium.
//
//   node tests/web/audit.mjs [--site DIR] [--browsers "chromium firefox"]
//
// Prints every axe violation and every Lighthouse audit that did not score
// full marks, the figures themselves, and fails on any axe violation or a
// Lighthouse score below 100.
import { readFile } from 'node:fs/promises';
import { createRequire } from 'node:module';
import lighthouse, { desktopConfig } from 'lighthouse';
import { launch } from './lib/browsers.mjs';
import { serve } from './lib/server.mjs';
import { PageDriver } from './lib/driver.mjs';
import { options, tally } from './lib/checks.mjs';

const require = createRequire(import.meta.url);

const { site, browsers } = options();
const { check, finish } = tally();

const axeSource = await readFile(require.resolve('axe-core/axe.min.js'), 'utf8');

// axe on the page as it stands after start-up, and again with a result
// calculated (the live region filled), so both states are looked at.
async function axe(kind, url) {
  const handle = await launch(kind);
  try {
    const driver = await PageDriver.open(handle, url);
    const states = ['after start-up', 'with a result shown'];
    for (const state of states) {
      if (state === 'with a result shown') {
        for (const c of '100') await driver.typeChar(c);
        await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
        for (const c of '20') await driver.typeChar(c);
        await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
        await driver.typeChar('1');
        await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
        await driver.key({ key: 'Enter', modifiers: 0, numlock: true });
      }
      await driver.page.evaluate(axeSource);
      const result = await driver.page.evaluate(async () => {
        const r = await window.axe.run(document, { resultTypes: ['violations'] });
        return {
          version: window.axe.version,
          passes: r.passes.length,
          violations: r.violations.map((v) => ({
            id: v.id, impact: v.impact, help: v.help,
            nodes: v.nodes.map((n) => n.target.join(' ')),
          })),
        };
      });
      for (const v of result.violations) {
        console.log(`  axe ${kind}: ${v.id} (${v.impact}): ${v.help}: ${v.nodes.join(', ')}`);
      }
      console.log(`axe ${result.version} in ${kind} ${handle.version}, ${state}: ` +
        `${result.violations.length} violations, ${result.passes} rules passed`);
      check(result.violations.length === 0, `axe in ${kind} ${state}: no violation`);
    }
    await driver.close();
  } finally {
    await handle.close();
  }
}

// Lighthouse drives a page of a chromium of ours (puppeteer-core), so it
// uses Debian's chromium with our flags and never starts one of its own.
async function lighthouseRun(url, settings) {
  const handle = await launch('chromium');
  try {
    const page = await handle.browser.newPage();
    const config = settings === 'desktop' ? desktopConfig : undefined;
    const result = await lighthouse(url, {
      output: 'json',
      logLevel: 'error',
      onlyCategories: ['accessibility', 'best-practices'],
    }, config, page);
    const { lhr } = result;
    for (const [id, category] of Object.entries(lhr.categories)) {
      const score = Math.round(category.score * 100);
      for (const ref of category.auditRefs) {
        const audit = lhr.audits[ref.id];
        if (ref.weight > 0 && audit.score !== null && audit.score < 1) {
          console.log(`  lighthouse ${settings} ${id}: ${ref.id} scored ${audit.score}: ${audit.title}`);
        }
      }
      console.log(`lighthouse ${lhr.lighthouseVersion} (${settings}) ${category.title}: ${score}`);
      check(score === 100, `lighthouse ${settings} ${category.title} is 100 (got ${score})`);
    }
    if (lhr.runtimeError) check(false, `lighthouse ${settings}: ${lhr.runtimeError.message}`);
    for (const warning of lhr.runWarnings) console.log(`  lighthouse ${settings} warning: ${warning}`);
  } finally {
    await handle.close();
  }
}

const server = await serve(site);
try {
  for (const kind of browsers) {
    try {
      await axe(kind, server.url);
    } catch (error) {
      check(false, `axe in ${kind}: ${error.message.split('\n')[0]}`);
    }
  }
  for (const settings of ['mobile', 'desktop']) {
    try {
      await lighthouseRun(server.url, settings);
    } catch (error) {
      check(false, `lighthouse ${settings}: ${error.message.split('\n')[0]}`);
    }
  }
} finally {
  await server.close();
}
finish();
