// Debian's own browsers, driven by puppeteer-core: chromium over the Chrome
// DevTools Protocol, firefox-esr over WebDriver BiDi. puppeteer-core never
// downloads a browser; both are found at their Debian paths (or where
// CHROMIUM / FIREFOX say), each with a fresh profile of its own that is
// removed again.
import { mkdtemp, rm } from 'node:fs/promises';
import { existsSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.CHROMIUM ?? '/usr/bin/chromium';
export const FIREFOX = process.env.FIREFOX ?? '/usr/bin/firefox-esr';

// Headless, as root (no sandbox), and quiet: nothing of the browser's own
// reaches for the network, so the only traffic is to the tests' server.
export const CHROMIUM_FLAGS = [
  '--headless', '--no-sandbox', '--disable-gpu', '--disable-quic', '--no-first-run',
  '--disable-background-networking', '--disable-component-update', '--disable-sync',
];

const FIREFOX_PREFS = {
  'app.update.enabled': false,
  'browser.safebrowsing.malware.enabled': false,
  'browser.safebrowsing.phishing.enabled': false,
  'browser.safebrowsing.downloads.enabled': false,
  'browser.search.update': false,
  'captivedetect.canonicalURL': '',
  'datareporting.policy.dataSubmissionEnabled': false,
  'extensions.update.enabled': false,
  'network.captive-portal-service.enabled': false,
  'network.connectivity-service.enabled': false,
  'network.dns.disablePrefetch': true,
  'network.prefetch-next': false,
  'toolkit.telemetry.enabled': false,
  'media.gmp-manager.url': '',
};

export const BROWSERS = ['chromium', 'firefox'];

// launch('chromium' | 'firefox', { viewport, firefoxPrefs }) -> { kind, browser, version, close() }
// firefoxPrefs: more preferences for Firefox's profile (its colour settings).
export async function launch(kind, { viewport = { width: 1024, height: 768 }, firefoxPrefs = {} } = {}) {
  let browser;
  let profile = null;
  if (kind === 'chromium') {
    if (!existsSync(CHROMIUM)) throw new Error(`no chromium at ${CHROMIUM}`);
    profile = await mkdtemp(path.join(os.tmpdir(), 'quvenda-chromium-'));
    browser = await puppeteer.launch({
      executablePath: CHROMIUM,
      headless: true,
      args: [...CHROMIUM_FLAGS, `--user-data-dir=${profile}`],
      defaultViewport: viewport,
      protocolTimeout: 120_000,
    });
  } else if (kind === 'firefox') {
    if (!existsSync(FIREFOX)) throw new Error(`no firefox-esr at ${FIREFOX}`);
    // puppeteer makes (and removes) a fresh profile of its own for Firefox.
    browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: true,
      defaultViewport: viewport,
      extraPrefsFirefox: { ...FIREFOX_PREFS, ...firefoxPrefs },
      protocolTimeout: 120_000,
    });
  } else {
    throw new Error(`unknown browser ${kind} (chromium or firefox)`);
  }
  const version = await browser.version();
  return {
    kind,
    browser,
    version,
    async close() {
      await browser.close().catch(() => {});
      if (profile) await rm(profile, { recursive: true, force: true });
    },
  };
}
