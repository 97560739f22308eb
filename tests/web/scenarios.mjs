#!/usr/bin/env node
// The third scenario runner: every scenario file of tests/scenarios, run on
// the page in a real browser with real input (lib/driver.mjs).
//
//   node tests/web/scenarios.mjs [--browser chromium|firefox] [--site DIR]
//                                [--trace] FILE...
//
// Each scenario gets a fresh page of the site, served from 127.0.0.1; once
// the page says it is ready, the focus must be in 编辑框1. Prints one line
// per check ("ok", "FAIL", and "skip" with its reason for the steps that
// have no meaning on a page) and ends with the scenarios' tally and
// "N passed, M failed" (checks). A scenario that parts from what it expects
// fails: nothing is run twice. With --trace it prints, after every step, the
// four fields and the focus, in the trace format of the other runners (for
// scripts/differential).
//
// Steps a page cannot take:
// - close alt-f4 | button | sysmenu: the window frame belongs to the browser,
//   and a page cannot be closed through it from inside; the step and the
//   expectations after it are skipped.
// - close esc: Esc is pressed for real. The page closes its window where the
//   browser allows it (an installed app's window); in a browser tab it does
//   nothing. So `expect exit 0` after it passes when the page is gone, and
//   in a tab it becomes a check that Esc changed nothing (fields, focus, the
//   page still there).
// - deactivate / activate: another page is brought to the front and back;
//   skipped only if the browser does not move the system focus.
import { readFile } from 'node:fs/promises';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { parse, format, quote, isExpectation } from './lib/scenario.mjs';
import { launch } from './lib/browsers.mjs';
import { serve } from './lib/server.mjs';
import { PageDriver, describeState } from './lib/driver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const root = path.resolve(here, '../..');

function parseArgs(argv) {
  const options = { browser: 'chromium', site: path.join(root, 'build/web/site'), trace: false, files: [] };
  for (let i = 0; i < argv.length; ++i) {
    const arg = argv[i];
    if (arg === '--browser') options.browser = argv[++i];
    else if (arg === '--site') options.site = argv[++i];
    else if (arg === '--trace') options.trace = true;
    else options.files.push(arg);
  }
  return options;
}

const options = parseArgs(process.argv.slice(2));
const out = (line) => process.stdout.write(`${line}\n`);

let passed = 0, failed = 0, skipped = 0;
const tally = { passed: 0, failed: 0, skippedSteps: 0 };
let current = '';
let scenarioFailed = false;

function check(ok, what) {
  if (ok) ++passed;
  else {
    ++failed;
    scenarioFailed = true;
  }
  out(`${ok ? 'ok  ' : 'FAIL'}  ${current}: ${what}`);
  return ok;
}

function skip(what, reason) {
  ++skipped;
  ++tally.skippedSteps;
  out(`skip  ${current}: ${what}: ${reason}`);
}

const FRAME_CLOSE = 'the window frame (close button, system menu, Alt+F4) belongs to the browser, not the page';

async function runScenario(handle, url, scenario) {
  current = `${scenario.file}:${scenario.line} ${scenario.title}`;
  scenarioFailed = false;
  if (options.trace) out(`scenario ${scenario.title}`);
  let driver;
  try {
    driver = await PageDriver.open(handle, url);
  } catch (error) {
    check(false, `the page loads and says it is ready (${error.message.split('\n')[0]})`);
    return;
  }
  try {
    const start = await driver.state();
    if (!check(start.focus === '编辑框1', `the focus is in 编辑框1 after start-up (${describeState(start, quote)})`)) {
      return;
    }
    let closedBySkip = false;  // a close the page cannot take: what follows is skipped
    let escInTab = null;  // the state before an Esc that a tab does not close on
    let clipboard = null;  // what the runner last put on the clipboard
    let undeliverable = false;  // a paste came through changed: what follows is skipped
    for (const step of scenario.steps) {
      const where = `line ${step.line}: ${format(step)}`;
      if (closedBySkip) {
        skip(where, 'follows a close that was skipped');
        continue;
      }
      if (undeliverable) {
        skip(where, 'follows a paste the browser could not deliver');
        continue;
      }
      if (driver.closed && step.kind !== 'expectExit') {
        check(false, `${where}: the page is gone`);
        continue;
      }
      switch (step.kind) {
        case 'type':
          for (const c of step.text) await driver.typeChar(c);
          break;
        case 'key':
          await driver.key(step.stroke);
          break;
        case 'down':
        case 'hold':
          await driver.holdDown(step.stroke, step.repeats);
          if (step.kind === 'hold') await driver.release(step.stroke);
          break;
        case 'up':
          await driver.release(step.stroke);
          break;
        case 'click':
        case 'doubleClick':
        case 'press':
          await driver.mouse(step.kind, step.control, step.strip);
          break;
        case 'release':
          await driver.releaseButton();
          break;
        case 'paste':
        case 'clipboard':
          await driver.setClipboard(step.text);
          clipboard = step.text;
          if (step.kind === 'paste') await driver.key({ key: 'V', modifiers: 1, numlock: true });
          break;
        case 'deactivate':
          if (!await driver.deactivate()) {
            check(false, `${where}: another page in front takes the system focus away from the page`);
          }
          break;
        case 'activate':
          if (!await driver.activate()) {
            check(false, `${where}: the page in front again has the system focus`);
          }
          break;
        case 'close':
          if (step.route === 'esc') {
            const before = await driver.state();
            const inTab = await driver.page.evaluate(() => matchMedia('(display-mode: browser)').matches);
            // The page asks the browser to close its window; a browser that
            // does so may go before the key's release is delivered.
            const closing = driver.waitForClose(1000);
            await driver.key({ key: 'Esc', modifiers: 0, numlock: true }).catch((error) => {
              if (!driver.closed) throw error;
            });
            escInTab = await closing || !inTab ? null : before;
          } else {
            skip(where, FRAME_CLOSE);
            closedBySkip = true;
            continue;
          }
          break;
        case 'expectTexts': {
          const state = await driver.state();
          const ok = step.texts.every(([field, text]) => state.texts[['编辑框1', '编辑框2', '编辑框3', '编辑框4'].indexOf(field)] === text);
          check(ok, where + (ok ? '' : ` (shows ${describeState(state, quote)})`));
          break;
        }
        case 'expectFocus': {
          const state = await driver.state();
          const ok = state.focus === step.focus;
          check(ok, where + (ok ? '' : ` (shows ${describeState(state, quote)})`));
          break;
        }
        case 'expectCaret': {
          const caret = await driver.caret(step.control);
          const ok = caret.start === step.number && caret.end === step.number;
          check(ok, where + (ok ? '' : ` (caret ${caret.start}${caret.end !== caret.start ? `, selected to ${caret.end}` : ''})`));
          break;
        }
        case 'expectExit':
          if (driver.closed) {
            check(step.number === 0, `${where} (the page closed itself)`);
          } else if (escInTab) {
            // A tab is not the page's to close: Esc must have done nothing.
            const after = await driver.state();
            const same = describeState(after, quote) === describeState(escInTab, quote);
            skip(where, 'a browser tab stays open on Esc');
            check(same, `line ${step.line}: Esc in a tab leaves the fields and the focus as they were` +
              (same ? '' : ` (before ${describeState(escInTab, quote)}, after ${describeState(after, quote)})`));
          } else {
            check(false, `${where} (the page is still open)`);
          }
          break;
        default:
          throw new Error(`unknown step ${step.kind}`);
      }
      // A paste the browser delivered other than the clipboard's text
      // (Firefox drops a NUL from it) is not the step written: the rest of
      // the scenario has no meaning. A trace goes on: it shows what the
      // page then did, for the comparison to point at.
      if (clipboard !== null && !driver.closed) {
        const odd = (await driver.pastesDelivered()).find((text) => text !== null && text !== clipboard);
        if (odd !== undefined) {
          skip(where, `the browser handed the page ${quote(odd)} for the clipboard's ${quote(clipboard)}`);
          undeliverable = !options.trace;
        }
      }
      if (options.trace && !isExpectation(step)) {
        out(`step ${step.line}: ${format(step)}`);
        out(driver.closed ? 'state exit 0' : `state ${describeState(await driver.state(), quote)}`);
      }
    }
  } catch (error) {
    check(false, `the run broke off: ${error.message.split('\n')[0]}`);
  } finally {
    const closedItself = driver.closed;
    await driver.close();
    if (scenarioFailed) ++tally.failed;
    else ++tally.passed;
    if (closedItself) return 'closed itself';
  }
  return 'ran';
}

async function main() {
  if (options.files.length === 0) {
    out('usage: node tests/web/scenarios.mjs [--browser chromium|firefox] [--site DIR] [--trace] FILE...');
    process.exit(2);
  }
  const server = await serve(options.site);
  let handle = await launch(options.browser);
  out(`browser ${options.browser}: ${handle.version}; site ${options.site} at ${server.url}`);
  let scenarios = 0;
  try {
    for (const file of options.files) {
      const text = await readFile(file, 'utf8');
      const name = path.relative(process.cwd(), file);
      const parsed = parse(text, name);
      current = name;
      check(parsed.scenarios.length > 0, 'the file holds scenarios');
      for (const error of parsed.errors) check(false, `${error.file}:${error.line}: ${error.message}`);
      for (const scenario of parsed.scenarios) {
        ++scenarios;
        if (await runScenario(handle, server.url, scenario) === 'closed itself') {
          // The page closed the browser's last window, and a browser ends
          // then (Firefox does): a new one for the next scenario.
          await handle.close();
          handle = await launch(options.browser);
        }
      }
    }
  } finally {
    await handle.close();
    await server.close();
  }
  out(`SCENARIOS ${scenarios}`);
  out(`${options.browser}: ${tally.passed} scenarios passed, ${tally.failed} failed; ${tally.skippedSteps} steps skipped`);
  out(`RESULT ${passed} ${failed}`);
  out(`${passed} passed, ${failed} failed, ${skipped} skipped`);
  process.exitCode = failed === 0 ? 0 : 1;
}

main().catch((error) => {
  console.error(error);
  process.exit(2);
});
