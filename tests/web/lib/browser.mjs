// Starts the system's Chromium for the tests and benchmarks: headless, a fresh profile, no
// browser download and nothing it would fetch on its own.
import { execFileSync } from 'node:child_process';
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
  const browser = await launchChromium(profile);
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      await fs.rm(profile, { recursive: true, force: true }).catch(() => {});
    },
  };
}

// Chromium, headless, with its profile in a folder.
function launchChromium(profile) {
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
  return puppeteer.launch({
    executablePath: CHROMIUM,
    headless: true,
    args,
    userDataDir: profile,
    protocolTimeout: 60000,
  });
}

// Chromium with its profile on a small tmpfs of its own, so that a page's storage fills up as
// on a full disk (the devtools' quota override does not limit IndexedDB). Its default context
// keeps the storage on that disk (a new context would keep it in memory). Resolves to {browser,
// close}, or {skip: why} where no tmpfs can be mounted (mounting needs root).
export async function startSmallStorageBrowser(megabytes = 48) {
  if (BROWSER !== 'chrome') return { skip: 'a small profile disk is set up for Chromium only' };
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'kviro-small-'));
  try {
    execFileSync('mount', ['-t', 'tmpfs', '-o', `size=${megabytes}m`, 'tmpfs', profile], { stdio: 'pipe' });
  } catch (error) {
    await fs.rm(profile, { recursive: true, force: true });
    const why = String(error.stderr || error.message).trim().split('\n')[0];
    return { skip: `no small tmpfs for a browser profile could be mounted (${why})` };
  }
  let browser;
  try {
    browser = await launchChromium(profile);
  } catch (error) {
    execFileSync('umount', [profile], { stdio: 'pipe' });
    await fs.rm(profile, { recursive: true, force: true });
    throw error;
  }
  return {
    browser,
    close: async () => {
      await browser.close().catch(() => {});
      try {
        execFileSync('umount', ['-l', profile], { stdio: 'pipe' });
      } catch (error) {
        // left for the system to clear
      }
      await fs.rm(profile, { recursive: true, force: true }).catch(() => {});
    },
  };
}
