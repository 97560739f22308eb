#!/usr/bin/env node
// What a screen reader hears from the page: its polite live region says each
// result as it is calculated, the same result again when calculated again,
// and nothing for typing, moving on or clearing. A screen reader reads a
// live region's changes, so every change of the region's text is recorded
// from the page's start, in each browser.
//
//   node tests/web/announce.mjs [--site DIR] [--browsers "chromium firefox"]
import { launch } from './lib/browsers.mjs';
import { eachBrowser } from './lib/server.mjs';
import { PageDriver } from './lib/driver.mjs';
import { options, tally } from './lib/checks.mjs';

const { site, browsers } = options();
const { check, finish } = tally();

const ENTER = { key: 'Enter', modifiers: 0, numlock: true };
const TAB = { key: 'Tab', modifiers: 0, numlock: true };

async function heard(driver) {
  return driver.page.evaluate(() => window.__heard.splice(0));
}

async function run(kind, url) {
  const handle = await launch(kind);
  try {
    const driver = await PageDriver.open(handle, url);
    const region = await driver.page.evaluate(() => {
      const el = document.getElementById('announce');
      window.__heard = [];
      new MutationObserver(() => window.__heard.push(el.textContent))
        .observe(el, { childList: true, characterData: true, subtree: true });
      return { live: el.getAttribute('aria-live'), text: el.textContent };
    });
    check(region.live === 'polite' && region.text === '',
      `${kind}: a polite live region, silent at start (${JSON.stringify(region)})`);

    for (const c of '100') await driver.typeChar(c);
    await driver.key(ENTER);
    for (const c of '20') await driver.typeChar(c);
    await driver.key(ENTER);
    await driver.typeChar('1');
    await driver.key(ENTER);
    let said = await heard(driver);
    check(said.length === 0, `${kind}: typing and moving on say nothing (${JSON.stringify(said)})`);

    await driver.key(ENTER);  // on 计算按钮
    said = await heard(driver);
    const result = await driver.page.evaluate(() => document.getElementById('编辑框4').value);
    check(said.length === 1 && said[0] === result && result === '0.8333333333333',
      `${kind}: Enter on 计算按钮 says the result once (${JSON.stringify(said)})`);

    await driver.key(ENTER);
    said = await heard(driver);
    check(said.length === 1 && said[0].trim() === result && said[0] !== result,
      `${kind}: the same result again is said again (${JSON.stringify(said)})`);

    await driver.mouse('click', '计算按钮');
    said = await heard(driver);
    check(said.length === 1 && said[0] === result,
      `${kind}: a click on 计算按钮 says it too (${JSON.stringify(said)})`);

    await driver.key(TAB);
    await driver.key(TAB);
    await driver.key({ key: 'Space', modifiers: 0, numlock: true });  // 清除按钮
    said = await heard(driver);
    const cleared = await driver.page.evaluate(() => document.getElementById('编辑框4').value);
    check(cleared === '' && said.length === 0,
      `${kind}: 清除按钮 empties the result and says nothing (${JSON.stringify(said)})`);
    await driver.close();
  } finally {
    await handle.close();
  }
}

await eachBrowser(site, browsers, check, run);
finish('announce: ');
