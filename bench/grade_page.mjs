// Times the grading page in headless Chromium: `node bench/grade_page.mjs BUILD/web [RUNS]`
// (after `make web` and tests/web/install.sh). A class of 90 hand-ins (60 sources that pass,
// 20 programs with a wrong sum, 5 sources that loop, 5 that do not assemble) against a case
// file of 10 cases, graded on the page from the files handed over to the table shown; the
// median of RUNS gradings. The goal: within 0.5 s.
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { startBrowser } from '../tests/web/lib/browser.mjs';
import { serveFolder } from '../tests/web/lib/server.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '..', 'build', 'web'));
const runs = Number(process.argv[3] || 5);

const CASES = [
  '3 4 -> 7',
  '-5 5 -> 0',
  '1234 4321 -> 5555',
  '0 0 -> 0',
  '-9999 -1 -> 0',
  '9999 1 -> 0',
  '100 200 -> 300',
  '-1 -1 -> -2',
  'hidden 4000 5999 -> 9999 @9=9999',
  'hidden 17 25 -> 42',
].join('\n') + '\n';

// The hand-ins: {path, text}.
async function handIns() {
  const sum = await fs.readFile(path.join(here, '..', 'examples', 'sum.kvs'), 'utf8');
  const wrong = await fs.readFile(path.join(here, '..', 'examples', 'wrong.KVR'), 'latin1');
  const files = [];
  for (let i = 0; i < 60; ++i) files.push({ path: `klasse/elev${String(i).padStart(2, '0')}.kvs`, text: sum });
  for (let i = 60; i < 80; ++i) files.push({ path: `klasse/elev${i}.KVR`, text: wrong });
  const loop = 'start: IND a\n       IND b\nigen:  HOP igen\na: 0\nb: 0\n';
  for (let i = 80; i < 85; ++i) files.push({ path: `klasse/elev${i}.kvs`, text: loop });
  for (let i = 85; i < 90; ++i) files.push({ path: `klasse/elev${i}.kvs`, text: 'start: HENTT a\nSTOP\n' });
  return files;
}

async function main() {
  const server = await serveFolder(webDir);
  const { browser, close } = await startBrowser();
  try {
    const page = await browser.newPage();
    await page.goto(server.url + 'grade.html', { waitUntil: 'load' });
    await page.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 30000 });
    const times = await page.evaluate(async (cases, files, runs) => {
      const { readCases } = await import(new URL('grading.js', location.href).href);
      const encoder = new TextEncoder();
      const M = window.kviroGrade.module;
      if (!readCases(M, 'sum.cases', encoder.encode(cases)).ok) throw new Error('the case file cannot grade');
      // The page grades against the case file it has; this one is given to it as a file.
      const input = document.getElementById('cases-input');
      const transfer = new DataTransfer();
      transfer.items.add(new File([cases], 'sum.cases'));
      input.files = transfer.files;
      input.dispatchEvent(new Event('change'));
      await new Promise((resolve) => setTimeout(resolve, 200));
      const handIns = files.map((f) => ({ path: f.path, bytes: encoder.encode(f.text) }));
      const out = [];
      for (let i = 0; i < runs; ++i) {
        const started = performance.now();
        window.kviroGrade.gradeFiles(handIns, ['klasse']);
        out.push(performance.now() - started);
        await new Promise((resolve) => setTimeout(resolve, 50));
      }
      const report = window.kviroGrade.report();
      return { out, programs: report.programs.length, passed: report.passed, failed: report.failed };
    }, CASES, await handIns(), runs);
    const sorted = [...times.out].sort((a, b) => a - b);
    console.log(`grading page: ${times.programs} hand-ins x 10 cases (${times.passed} passed, ${times.failed} failed), ` +
      `${browser ? await browser.version() : ''}`);
    console.log(`  runs: ${times.out.map((t) => t.toFixed(0)).join(' ')} ms; median ${sorted[Math.floor((runs - 1) / 2)].toFixed(0)} ms (goal: 500 ms)`);
  } finally {
    await close();
    await server.close();
  }
}

await main();
