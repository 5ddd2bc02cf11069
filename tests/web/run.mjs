// Runs the browser tests of the web page: `node tests/web/run.mjs BUILD/web [NAME...]`.
// Serves the built page from 127.0.0.1 on a free port, drives the system's Chromium headless and
// reads the screen through window.kviro.screen(). A failed test keeps a screenshot (and, for a
// screen compared with tests/golden/, the actual screen) in BUILD/web-tests/.
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { BROWSER, startBrowser } from './lib/browser.mjs';
import { serveFolder } from './lib/server.mjs';
import { Session, Skip } from './lib/session.mjs';
import { comfortCases } from './comfort_cases.mjs';
import { cases as pageCases } from './cases.mjs';
import { zipCases } from './zip_cases.mjs';
import { gradeCases } from './grade_cases.mjs';
import { reviewCases } from './review_cases.mjs';
import { teachCases, shareCases, checkCases, stepCases } from './teach_cases.mjs';
import { languageCases } from './language_cases.mjs';

const cases = [...pageCases, ...zipCases, ...gradeCases, ...teachCases, ...shareCases, ...checkCases, ...stepCases];

// The page's comfort: the leave question, links, the window's size, printing, offline.
cases.push(...comfortCases);
cases.push(...reviewCases);
cases.push(...languageCases);

const TEST_LIMIT_MS = 120000; // one test that takes longer than this has hung

// Runs a promise with a time limit.
function limited(promise, ms, what) {
  let timer;
  const timeout = new Promise((_, reject) => {
    timer = setTimeout(() => reject(new Error(`${what} took longer than ${ms / 1000} s`)), ms);
  });
  return Promise.race([promise, timeout]).finally(() => clearTimeout(timer));
}

async function main() {
  const [webArgument, ...only] = process.argv.slice(2);
  if (!webArgument) {
    console.error('usage: node tests/web/run.mjs BUILD/web [TEST...]');
    return 2;
  }
  const webDir = path.resolve(webArgument);
  try {
    await fs.access(path.join(webDir, 'kviro.js'));
    await fs.access(path.join(webDir, 'index.html'));
  } catch (error) {
    console.error(`${webDir} holds no built page (kviro.js, index.html): run make web first`);
    return 2;
  }
  const sourceDir = path.resolve(path.dirname(fileURLToPath(import.meta.url)), '..', '..');
  const outDir = path.join(path.dirname(webDir), 'web-tests');
  await fs.rm(outDir, { recursive: true, force: true });
  await fs.mkdir(outDir, { recursive: true });

  const selected = only.length ? cases.filter((c) => only.includes(c.name)) : cases;
  if (selected.length === 0) {
    console.error(`no test named ${only.join(', ')}`);
    return 2;
  }

  // The page is served one folder down, beside a file it must never fetch.
  const decoy = await fs.readFile(path.join(sourceDir, 'examples', 'fact.KVR'));
  const big = Buffer.alloc(2 * 1024 * 1024, 0x30);
  const count = await fs.readFile(path.join(sourceDir, 'bench', 'count.kvr'));
  const server = await serveFolder(webDir, {
    prefix: '/kviro/',
    extra: { '/secret.KVR': decoy, '/kviro/BIG.KVR': big, '/kviro/COUNT.KVR': count },
  });
  const { browser, close } = await startBrowser();
  const env = { browser, browserName: BROWSER, server, url: server.url + 'kviro/', webDir, sourceDir, outDir };
  console.log(`# ${await browser.version()}, page ${webDir}`);
  let passed = 0;
  let failed = 0;
  let skipped = 0;
  try {
    for (const test of selected) {
      const session = new Session(env, test.name);
      const started = Date.now();
      try {
        await limited(test.run(session, env), TEST_LIMIT_MS, test.name);
        await session.expectCleanPage();
        ++passed;
        console.log(`ok - ${test.name} (${Date.now() - started} ms)`);
      } catch (error) {
        if (error instanceof Skip) {
          ++skipped;
          console.log(`ok - ${test.name} # SKIP ${error.message}`);
          continue;
        }
        ++failed;
        const shot = await session.screenshot();
        console.log(`not ok - ${test.name}`);
        console.log(String(error && error.stack ? error.stack : error).replace(/^/gm, '    '));
        if (shot) console.log(`    screenshot: ${shot}`);
      } finally {
        await session.close();
      }
    }
  } finally {
    await close();
    await server.close();
  }
  console.log(`${passed} passed, ${failed} failed` + (skipped ? `, ${skipped} skipped` : ''));
  return failed === 0 ? 0 : 1;
}

process.exitCode = await main();
