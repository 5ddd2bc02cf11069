// Benchmarks of the web page in headless Chromium:
//   node bench/web_page.mjs BUILD/web [RUNS] [NATIVE_BUILD]
// (after `make web` and tests/web/install.sh). Measures, on the page served from 127.0.0.1:
//   - Run of bench/count.kvr: from the key that starts Run to the end message, in instr/s; with
//     NATIVE_BUILD (a folder with kviro and kviro_bench: make bench, and
//     `cmake --build --preset bench --target kviro`), the terminal's Run in tmux too
//     (bench/tmux_run.sh), between the page's two sets of runs, and the page's share of it;
//   - a key press to its painted frame: kviro_key to the paint that shows it, and to the
//     animation frame after it;
//   - the first screen: from the start of the navigation to the painted title page;
//   - the pages' transfer: every file the first load of index.html and of grade.html fetched,
//     gzipped, each file once (and the single-file pages kviro.html and kviro-grade.html).
import { execFileSync } from 'node:child_process';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { gzipSync } from 'node:zlib';
import { startBrowser } from '../tests/web/lib/browser.mjs';
import { serveFolder } from '../tests/web/lib/server.mjs';

const INSTRUCTIONS = 100002002; // count.kvr up to and including its STOP
const KEY_SAMPLES = 40;

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '..', 'build', 'web'));
const runs = Number(process.argv[3] || 5);
const nativeBuild = process.argv[4] ? path.resolve(process.argv[4]) : null;
const TRANSFER_GOAL_KB = 300; // both pages and all they load, gzipped

// The middle value of a list of numbers.
function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor((sorted.length - 1) / 2)];
}

// The value below which the given share of the list lies.
function percentile(values, share) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.min(sorted.length - 1, Math.floor(sorted.length * share))];
}

// Waits until the workbench waits for a key with none queued.
async function settled(page) {
  await page.waitForFunction(() => window.kviro && window.kviro.idle(), { timeout: 60000, polling: 5 });
}

// Sends a key as the page gets it from the keyboard.
async function key(page, code, keyName) {
  await page.evaluate((c, k) => {
    document.getElementById('screen').dispatchEvent(
      new KeyboardEvent('keydown', { code: c, key: k, bubbles: true, cancelable: true }));
  }, code, keyName);
}

// Opens the page in a fresh context and waits for the title page.
async function open(browser, url) {
  const context = await browser.createBrowserContext();
  const page = await context.newPage();
  await page.setViewport({ width: 1280, height: 900 });
  await page.goto(url, { waitUntil: 'load' });
  await settled(page);
  return { context, page };
}

// Times one Run from the main menu: from the key "r" to the end message, in seconds.
async function timeRun(page) {
  const ms = await page.evaluate(
    () =>
      new Promise((resolve) => {
        const module = window.kviro.module;
        const own = module.kviroFrame;
        let started = 0;
        // Every frame the workbench hands over is checked for the end message.
        module.kviroFrame = () => {
          own();
          if (window.kviro.screen().rows[2].includes('Tryk på ESC')) {
            module.kviroFrame = own;
            resolve(performance.now() - started);
          }
        };
        started = performance.now();
        document.getElementById('screen').dispatchEvent(
          new KeyboardEvent('keydown', { code: 'KeyR', key: 'r', bubbles: true, cancelable: true }));
      }),
  );
  return ms / 1000;
}

// Types text into the workbench, a key at a time, and waits for it to settle.
async function typeKeys(page, text) {
  for (const ch of text) {
    const code = ch === '\n' ? 'Enter' : ch === '\x1b' ? 'Escape' : `Key${ch.toUpperCase()}`;
    const name = ch === '\n' ? 'Enter' : ch === '\x1b' ? 'Escape' : ch;
    await key(page, code, name);
    await settled(page);
  }
}

// Run of count.kvr: the first Run after the page loaded (the wasm may still be tiering up to
// its optimised code) and a second Run of the program loaded again in the same page; seconds.
async function countRun(browser, base) {
  const first = [];
  const second = [];
  for (let i = 0; i < runs; ++i) {
    const { context, page } = await open(browser, base + 'index.html?program=COUNT.KVR');
    await key(page, 'Enter', 'Enter');
    await settled(page);
    first.push(await timeRun(page));
    await page.evaluate(() => {
      const FS = window.kviro.module.FS;
      FS.writeFile('/kviro/COUNT.KVR', FS.readFile('/tmp/program/COUNT.KVR'));
    });
    await typeKeys(page, '\x1bflcount\n');
    second.push(await timeRun(page));
    await context.close();
  }
  return { first, second };
}

// Key presses in the main menu (Down and Up scroll the memory panel, F1 shows and hides the
// help panel): milliseconds to the paint and to the next animation frame.
async function keyToFrame(browser, base) {
  const { context, page } = await open(browser, base + 'index.html');
  await key(page, 'Enter', 'Enter');
  await settled(page);
  const keys = [['ArrowDown', 'ArrowDown'], ['ArrowUp', 'ArrowUp'], ['F1', 'F1']];
  const results = {};
  for (const [code, name] of keys) {
    const paint = [];
    const frame = [];
    for (let i = 0; i < KEY_SAMPLES; ++i) {
      const sample = await page.evaluate(
        (c, k) =>
          new Promise((resolve) => {
            const before = window.kviro.paints();
            const started = performance.now();
            document.getElementById('screen').dispatchEvent(
              new KeyboardEvent('keydown', { code: c, key: k, bubbles: true, cancelable: true }));
            // The paint runs in the workbench's frame call, before the event's task ends.
            const check = () => {
              if (window.kviro.paints() === before) {
                setTimeout(check, 0);
                return;
              }
              const painted = performance.now() - started;
              requestAnimationFrame(() => resolve({ painted, frame: performance.now() - started }));
            };
            check();
          }),
        code,
        name,
      );
      paint.push(sample.painted);
      frame.push(sample.frame);
      await settled(page);
    }
    results[name] = { paint, frame };
  }
  await context.close();
  return results;
}

// From the start of the navigation to the painted title page, in a fresh context each time.
async function firstScreen(browser, base) {
  const times = [];
  for (let i = 0; i < runs; ++i) {
    const context = await browser.createBrowserContext();
    const page = await context.newPage();
    await page.evaluateOnNewDocument(() => {
      window.__firstTitle = 0;
      const watch = () => {
        const shown = window.kviro && window.kviro.paints && window.kviro.paints() > 0 && window.kviro.screen();
        if (shown && shown.rows[23].includes('TRYK')) window.__firstTitle = performance.now();
        else setTimeout(watch, 1);
      };
      setTimeout(watch, 1);
    });
    await page.goto(base + 'index.html', { waitUntil: 'load' });
    await page.waitForFunction(() => window.__firstTitle > 0, { timeout: 30000, polling: 5 });
    times.push(await page.evaluate(() => window.__firstTitle));
    await context.close();
  }
  return times;
}

// The terminal's Run of count.kvr in tmux, by bench/tmux_run.sh: microseconds (the median).
function tmuxRun() {
  const out = execFileSync(path.join(here, 'tmux_run.sh'), [nativeBuild, String(runs)], { encoding: 'utf8' });
  const median = /median: (\d+) us/.exec(out);
  if (!median) throw new Error(`tmux_run.sh said:\n${out}`);
  return Number(median[1]);
}

// A file's size and its size gzipped.
async function sizes(file) {
  const bytes = await fs.readFile(path.join(webDir, file));
  return { file, bytes: bytes.length, gzipped: gzipSync(bytes, { level: 9 }).length };
}

// The gzipped size of every file the first loads of the two pages fetched, each file once.
async function transfer(server, browser, base) {
  const before = server.requests.length;
  const { context } = await open(browser, base + 'index.html');
  await context.close();
  const gradeContext = await browser.createBrowserContext();
  const gradePage = await gradeContext.newPage();
  await gradePage.goto(base + 'grade.html', { waitUntil: 'load' });
  await gradePage.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 60000 });
  await gradeContext.close();
  const fetched = new Set();
  for (const request of server.requests.slice(before)) {
    if (request.status !== 200) continue;
    fetched.add(decodeURIComponent(new URL(request.path, base).pathname).replace(/^\//, ''));
  }
  const files = [];
  for (const file of fetched) files.push(await sizes(file));
  const singles = [await sizes('kviro.html'), await sizes('kviro-grade.html')];
  return { files, singles };
}

async function main() {
  const count = await fs.readFile(path.join(here, 'count.kvr'));
  const server = await serveFolder(webDir, { extra: { '/COUNT.KVR': count } });
  const { browser, close } = await startBrowser();
  const version = await browser.version();
  try {
    console.log(`web page benchmarks: ${webDir}, ${version}, ${runs} runs`);

    // The terminal's runs lie between two sets of the page's, so that both see the same machine.
    const run = await countRun(browser, server.url);
    const terminalUs = nativeBuild ? tmuxRun() : 0;
    const later = nativeBuild ? await countRun(browser, server.url) : { first: [], second: [] };
    run.first.push(...later.first);
    run.second.push(...later.second);
    for (const [what, times] of [['first Run after loading', run.first], ['second Run', run.second]]) {
      const seconds = median(times);
      console.log(`Run of count.kvr, ${what}: ${times.map((s) => s.toFixed(2)).join(' ')} s; ` +
        `median ${seconds.toFixed(2)} s, ${(INSTRUCTIONS / seconds / 1e6).toFixed(1)} M instr/s`);
    }
    if (nativeBuild) {
      const page = median([...run.first, ...run.second]);
      console.log(`Run of count.kvr in the terminal (tmux): median ${(terminalUs / 1e6).toFixed(2)} s, ` +
        `${(INSTRUCTIONS / terminalUs).toFixed(1)} M instr/s; the page's Run (all its runs' median) at ` +
        `${(terminalUs / 1e6 / page).toFixed(2)} of the terminal's (goal: 0.7)`);
    }

    const keys = await keyToFrame(browser, server.url);
    for (const [name, { paint, frame }] of Object.entries(keys)) {
      console.log(`key ${name} to its paint: median ${median(paint).toFixed(2)} ms, 95% ${percentile(paint, 0.95).toFixed(2)} ms; ` +
        `to the next animation frame: median ${median(frame).toFixed(2)} ms, 95% ${percentile(frame, 0.95).toFixed(2)} ms`);
    }

    const first = await firstScreen(browser, server.url);
    console.log(`first screen: ${first.map((t) => t.toFixed(0)).join(' ')} ms; median ${median(first).toFixed(0)} ms`);

    const transferred = await transfer(server, browser, server.url);
    let total = 0;
    let gzipped = 0;
    for (const f of transferred.files) {
      total += f.bytes;
      gzipped += f.gzipped;
      console.log(`  ${f.file}: ${(f.bytes / 1024).toFixed(1)} KB, gzipped ${(f.gzipped / 1024).toFixed(1)} KB`);
    }
    console.log(`the pages' transfer (index.html, grade.html and all they load): ${(total / 1024).toFixed(1)} KB, ` +
      `gzipped ${(gzipped / 1024).toFixed(1)} KB (goal: at most ${TRANSFER_GOAL_KB} KB)`);
    for (const single of transferred.singles) {
      console.log(`  ${single.file} alone: ${(single.bytes / 1024).toFixed(1)} KB, gzipped ${(single.gzipped / 1024).toFixed(1)} KB`);
    }
  } finally {
    await close();
    await server.close();
  }
}

await main();
