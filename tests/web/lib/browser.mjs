// Starts the system's Chromium for the tests and benchmarks: headless, a fresh profile, no
// browser download and nothing it would fetch on its own.
import { promises as fs } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import puppeteer from 'puppeteer-core';

export const CHROMIUM = process.env.KVIRO_CHROMIUM || '/usr/bin/chromium';

// Launches Chromium; resolves to {browser, close}.
export async function startBrowser() {
  const profile = await fs.mkdtemp(path.join(os.tmpdir(), 'kviro-chromium-'));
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
