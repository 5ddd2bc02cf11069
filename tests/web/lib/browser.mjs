// Starts the system's Chromium for the tests and benchmarks: headless, a fresh profile, no
// browser download and nothing it would fetch on its own.
import { promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.KVIRO_CHROMIUM || '/usr/bin/chromium';
export const FIREFOX = process.env.KVIRO_FIREFOX || '/usr/bin/firefox-esr';
// KVIRO_BROWSER=firefox drives Firefox (through WebDriver BiDi) instead of Chromium.
export const BROWSER = process.env.KVIRO_BROWSER === 'firefox' ? 'firefox' : 'chrome';

// Launches the browser; resolves to {browser, close}.
export async function startBrowser() {
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'kviro-browser-'));
  if (BROWSER === 'firefox') {
    const browser = await puppeteer.launch({
      browser: 'firefox',
      executablePath: FIREFOX,
      headless: true,
      userDataDir: profile,
      protocolTimeout: 60000,
      extraPrefsFirefox: {
        'app.update.enabled': false,
        'network.captive-portal-service.enabled': false,
        'network.connectivity-service.enabled': false,
        'browser.safebrowsing.malware.enabled': false,
        'browser.safebrowsing.phishing.enabled': false,
      },
    });
    return {
      browser,
      close: async () => {
        await browser.close().catch(() => {});
        await fs.rm(profile, { recursive: true, force: true }).catch(() => {});
      },
    };
  }
  const args = [
    '--headless=new',
    '--disable-gpu',
    '--disable-background-networking',
    '--disable-component-update',
    '--disable-sync',
    '--no-first-run',
    '--disable-dev-shm-usage',
  ];
  if (typeof process.getuid === 'function' && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args,
    userDataDir: profile,
    protocolTimeout: 60000,
  });
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      await fs.rm(profile, { recursive: true, force: true }).catch(() => {});
    },
  };
}
