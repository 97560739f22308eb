// What the browser checks share: their options, and a tally of checks, each
// printed as it is made.
import path from 'node:path';
import { fileURLToPath } from 'node:url';

export const ROOT = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '../../..');

// --site DIR (the built site) and --browsers "chromium firefox"; `more` maps
// other options to their defaults (--shots DIR: { shots: ... }).
export function options(argv = process.argv, more = {}) {
  const result = { site: path.join(ROOT, 'build/web/site'), browsers: ['chromium', 'firefox'], ...more };
  for (let i = 2; i < argv.length; ++i) {
    const name = argv[i].replace(/^--/, '');
    if (!(name in result) || i + 1 >= argv.length) throw new Error(`unknown option ${argv[i]}`);
    const value = argv[++i];
    result[name] = name === 'browsers' ? value.split(/\s+/).filter(Boolean) : value;
  }
  return result;
}

// check(ok, what) prints "ok" or "FAIL" and what was checked, and returns ok;
// finish(label) prints the tally and fails the process unless something
// passed and nothing failed.
export function tally() {
  let passed = 0, failed = 0;
  return {
    check(ok, what) {
      if (ok) ++passed;
      else ++failed;
      console.log(`${ok ? 'ok  ' : 'FAIL'}  ${what}`);
      return ok;
    },
    finish(label = '') {
      console.log(`${label}${passed} passed, ${failed} failed`);
      process.exitCode = failed === 0 && passed > 0 ? 0 : 1;
    },
  };
}
