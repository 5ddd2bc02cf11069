// One test's view of the page: a fresh browser context (its own IndexedDB and downloads), the
// page in it, keys sent as a user types them, and the screen read through window.kviro.screen().
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { goldenDifference, goldenText } from './golden.mjs';

const PATIENCE_MS = 15000; // how long an expected screen may take on a slow, busy machine

export class Session {
  constructor(env, name) {
    this.env = env;
    this.name = name;
    this.downloadDir = path.join(env.outDir, 'downloads', name);
    this.contexts = [];
    this.dialogs = []; // the messages of confirm() and alert() boxes the page raised
    this.dialogAnswer = true; // what the next confirm() is answered
    this.problems = []; // errors the page threw
    this.page = null;
  }

  // A new browser context with its own storage; downloads go to this test's folder.
  async newContext() {
    await fs.rm(this.downloadDir, { recursive: true, force: true });
    await fs.mkdir(this.downloadDir, { recursive: true });
    const context = await this.env.browser.createBrowserContext({
      downloadBehavior: { policy: 'allow', downloadPath: this.downloadDir },
    });
    this.contexts.push(context);
    return context;
  }

  // Opens the page (with a query such as "?mono") and waits for the workbench's first key wait.
  async open(query = '', context = null, options = {}) {
    return this.openUrl(this.env.url + 'index.html' + query, context, options);
  }

  // Opens a page at a URL in a context of its own (or the one given) and waits for the
  // workbench's first key wait (with {settle: false} for the load only; {before} is run in the
  // page ahead of its own scripts; {viewport} is the window it opens in); errors, policy
  // violations and requests elsewhere are noted.
  async openUrl(url, context = null, { settle = true, before = null,
    viewport = { width: 1280, height: 900, deviceScaleFactor: 1 } } = {}) {
    const ctx = context || (await this.newContext());
    const page = await ctx.newPage();
    await page.setViewport(viewport);
    page.on('dialog', async (dialog) => {
      this.dialogs.push(dialog.message());
      if (this.dialogAnswer) await dialog.accept();
      else await dialog.dismiss();
    });
    page.on('pageerror', (error) => this.problems.push(`page error: ${error && error.message}`));
    // The page's own place: its server (a test may serve a page of its own on another port).
    const own = new URL(url).protocol === 'file:' ? 'file://' : new URL(url).origin + '/';
    page.on('request', (request) => {
      const asked = request.url();
      if (!asked.startsWith(own) && !asked.startsWith('blob:') && !asked.startsWith('data:')) {
        this.problems.push(`request outside the page's own place: ${asked}`);
      }
    });
    await page.evaluateOnNewDocument(() => {
      window.__cspViolations = [];
      document.addEventListener('securitypolicyviolation', (event) =>
        window.__cspViolations.push(`${event.violatedDirective} ${event.blockedURI}`));
    });
    if (before) await page.evaluateOnNewDocument(before);
    this.page = page;
    await page.goto(url, { waitUntil: 'load' });
    if (settle) {
      await this.settled();
      await page.focus('#screen');
    }
    return page;
  }

  // Waits until the page's window.kviro.state is the one given.
  async waitForState(state) {
    try {
      await this.page.waitForFunction((want) => window.kviro && window.kviro.state === want,
        { timeout: PATIENCE_MS, polling: 20 }, state);
    } catch (error) {
      const got = await this.page.evaluate(() => window.kviro && window.kviro.state).catch(() => '?');
      throw new Error(`the page never reached the state "${state}" (it is "${got}")`);
    }
  }

  // Loads the page again in the same context (same IndexedDB).
  async reload() {
    await this.page.reload({ waitUntil: 'load' });
    await this.settled();
    await this.page.focus('#screen');
  }

  // Waits until the workbench waits for a key with none left queued.
  async settled() {
    await this.page.waitForFunction(() => window.kviro && window.kviro.idle(), {
      timeout: PATIENCE_MS,
      polling: 10,
    });
  }

  // Presses keys by their puppeteer names ("Enter", "F1", "ArrowDown", "e"), then waits.
  async press(...keys) {
    for (const key of keys) await this.page.keyboard.press(key);
    await this.settled();
  }

  // Types text character by character, then waits.
  async type(text) {
    await this.page.keyboard.type(text);
    await this.settled();
  }

  // The screen as window.kviro.screen() gives it.
  async screen() {
    return this.page.evaluate(() => window.kviro.screen());
  }

  // Row n (1-based) as text.
  async row(n) {
    return (await this.screen()).rows[n - 1];
  }

  // Waits until row n holds a text (or any row, when n is 0).
  async waitForText(text, n = 0) {
    try {
      await this.page.waitForFunction(
        (want, row) => {
          const shown = window.kviro && window.kviro.screen();
          if (!shown) return false;
          return row === 0 ? shown.rows.some((r) => r.includes(want)) : shown.rows[row - 1].includes(want);
        },
        { timeout: PATIENCE_MS, polling: 20 },
        text,
        n,
      );
    } catch (error) {
      throw new Error(`the screen never showed "${text}"${n ? ` in row ${n}` : ''}\n${await this.dump()}`);
    }
  }

  // Fails unless row n read from column x holds the text.
  async expectAt(x, n, text, what) {
    const row = await this.row(n);
    const got = row.slice(x - 1, x - 1 + [...text].length);
    if (got !== text) {
      throw new Error(`${what}: row ${n} from column ${x} reads "${got}", expected "${text}"\n${await this.dump()}`);
    }
  }

  // The screen in the golden text form.
  async dump() {
    const shown = await this.screen().catch(() => null);
    return shown ? goldenText(shown) : '<no screen>';
  }

  // Compares the screen with tests/golden/NAME.txt; the actual screen is kept on a difference.
  async expectGolden(name) {
    const expected = await fs.readFile(path.join(this.env.sourceDir, 'tests', 'golden', name + '.txt'), 'utf8');
    const actual = goldenText(await this.screen());
    if (actual === expected) return;
    const kept = path.join(this.env.outDir, 'golden-actual', `${this.name}-${name}.txt`);
    await fs.mkdir(path.dirname(kept), { recursive: true });
    await fs.writeFile(kept, actual);
    throw new Error(`the screen differs from tests/golden/${name}.txt (actual kept in ${kept})\n` +
      goldenDifference(expected, actual));
  }

  // Waits for a finished download of that name (no partial file beside it, its size steady for
  // a moment); resolves to its bytes.
  async download(name) {
    const file = path.join(this.downloadDir, name);
    const until = Date.now() + PATIENCE_MS;
    let lastSize = -1;
    for (;;) {
      try {
        const entries = await fs.readdir(this.downloadDir);
        const partial = entries.some((e) => e.endsWith('.crdownload') || e.endsWith('.part'));
        if (entries.includes(name) && !partial) {
          const { size } = await fs.stat(file);
          if (size === lastSize) return await fs.readFile(file);
          lastSize = size;
        }
      } catch (error) {
        // not there yet
      }
      if (Date.now() > until) {
        const entries = await fs.readdir(this.downloadDir).catch(() => []);
        throw new Error(`no download ${name} (the folder holds: ${entries.join(', ') || 'nothing'})`);
      }
      await new Promise((resolve) => setTimeout(resolve, 100));
    }
  }

  // The names in this test's download folder.
  async downloads() {
    return (await fs.readdir(this.downloadDir).catch(() => [])).filter(
      (e) => !e.endsWith('.crdownload') && !e.endsWith('.part'));
  }

  // A file of the page's folder (/kviro) as bytes, or null.
  async folderFile(name) {
    const bytes = await this.page.evaluate((file) => {
      try {
        return Array.from(window.kviro.module.FS.readFile('/kviro/' + file));
      } catch (error) {
        return null;
      }
    }, name);
    return bytes && Buffer.from(bytes);
  }

  // Waits until every change of the folder has been written to IndexedDB.
  async stored() {
    await this.page.waitForFunction(() => window.kviro.stored(), { timeout: PATIENCE_MS, polling: 20 });
  }

  // Keeps a screenshot of the page for a failed test.
  async screenshot() {
    if (!this.page) return null;
    const file = path.join(this.env.outDir, `${this.name}.png`);
    await this.page.screenshot({ path: file }).catch(() => {});
    return file;
  }

  // Fails when the page threw, broke its Content-Security-Policy or reached beyond its server.
  async expectCleanPage() {
    if (this.page && !this.page.isClosed()) {
      const violations = await this.page.evaluate(() => window.__cspViolations || []).catch(() => []);
      for (const v of violations) this.problems.push(`Content-Security-Policy violation: ${v}`);
    }
    if (this.problems.length) throw new Error(this.problems.join('\n'));
  }

  // Closes what the test opened.
  async close() {
    for (const context of this.contexts) await context.close().catch(() => {});
  }
}

// Fails with a message unless the condition holds.
export function check(condition, message) {
  if (!condition) throw new Error(message);
}

// Thrown by a test that cannot run here; the runner tells why and counts it as skipped.
export class Skip extends Error {}
