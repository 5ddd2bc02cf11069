// Browser tests of the grading page (grade.html): its reports against the bytes `kviro test`
// writes for the same files, a folder and zip files of hand-ins, a case file with errors.
import { execFileSync, spawnSync } from 'node:child_process';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { check } from './lib/session.mjs';
import { example, kviroProgram } from './lib/workbench.mjs';

// What `kviro test ARGS` writes on standard output and standard error, run in a folder.
function kviroTest(env, cwd, args) {
  const run = spawnSync(kviroProgram(env), ['test', ...args], { cwd, encoding: 'buffer' });
  if (run.error) throw run.error;
  return { stdout: run.stdout, stderr: run.stderr.toString('utf8'), status: run.status };
}

// A small class: a program that passes, a source that does not assemble, a program that
// loops, a source that passes, one that fails some cases, a file that is no program, files the
// command line does not grade (another extension, a subfolder).
async function classFolder(t, where) {
  // sum.KVR with HOP 0 in cell 0: a loop that never ends.
  const loops = (await example(t.env, 'sum.KVR')).toString('latin1').replace('\r\n0 807\r\n', '\r\n0 1000\r\n');
  const files = {
    'anna.KVR': await example(t.env, 'sum.KVR'),
    'bo.kvs': Buffer.from('start: IND a\n       HENTT a\n       STOP\na: 0\n'),
    'carl.KVR': Buffer.from(loops, 'latin1'),
    'dorte.kvs': await example(t.env, 'sum.kvs'),
    'emil.KVR': await example(t.env, 'wrong.KVR'),
    'frida.KVR': Buffer.from('KVIRO DECIMAL\r\ndet er ikke et program\r\n'),
    'noter.txt': Buffer.from('ikke en aflevering'),
    'gammel/anna.KVR': await example(t.env, 'wrong.KVR'),
  };
  const folder = path.join(where, 'klasse');
  for (const [name, bytes] of Object.entries(files)) {
    await fs.mkdir(path.dirname(path.join(folder, name)), { recursive: true });
    await fs.writeFile(path.join(folder, name), bytes);
  }
  await fs.copyFile(path.join(t.env.sourceDir, 'examples', 'sum.cases'), path.join(where, 'sum.cases'));
  return { folder, files, cases: path.join(where, 'sum.cases') };
}

// A zip file of the class folder written by Python's zipfile, deflated, with the folder's name
// in front of every entry or without it.
function zipOf(folder, file, { withFolder }) {
  const script = `
import os, sys, zipfile
folder, out, with_folder = sys.argv[1], sys.argv[2], sys.argv[3] == '1'
with zipfile.ZipFile(out, 'w', zipfile.ZIP_DEFLATED) as z:
    for root, dirs, files in os.walk(folder):
        dirs.sort()
        for name in sorted(files):
            path = os.path.join(root, name)
            inside = os.path.relpath(path, os.path.dirname(folder) if with_folder else folder)
            z.write(path, inside)
`;
  execFileSync('python3', ['-c', script, folder, file, withFolder ? '1' : '0']);
}

// Opens the grading page and waits for its module.
async function openGradePage(t, url = null) {
  await t.openUrl(url || t.env.url + 'grade.html', null, { settle: false });
  await t.page.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 15000 });
}

// Chooses a file (or a folder) in one of the page's file inputs and waits until the page has
// read it: a case file named in its status, hand-ins graded anew.
async function choose(t, input, file) {
  const before = await t.page.evaluate(() => window.kviroGrade.gradings());
  const element = await t.page.$(input);
  await element.uploadFile(file);
  if (input === '#cases-input') {
    await t.page.waitForFunction((name) => document.getElementById('cases-status').textContent.startsWith(name),
      { timeout: 15000 }, path.basename(file));
  } else {
    await t.page.waitForFunction((n) => window.kviroGrade.gradings() > n, { timeout: 15000 }, before);
  }
}

// Compares the page's six downloads with the command line's reports of the same files.
async function expectDownloadsLikeCommandLine(t, cwd, args, what) {
  const forms = [
    ['#download-csv', 'sum-rapport.csv', ['--csv', '-']],
    ['#download-json', 'sum-rapport.json', ['--json']],
    ['#download-text', 'sum-rapport.txt', []],
    ['#download-student-csv', 'sum-elever.csv', ['--for-students', '--csv', '-']],
    ['#download-student-json', 'sum-elever.json', ['--for-students', '--json']],
    ['#download-student-text', 'sum-elever.txt', ['--for-students']],
  ];
  for (const [button, name, options] of forms) {
    await fs.rm(path.join(t.downloadDir, name), { force: true });
    await t.page.click(button);
    const got = await t.download(name);
    const want = kviroTest(t.env, cwd, [...options, 'sum.cases', ...args]).stdout;
    if (!got.equals(want)) {
      throw new Error(`${what}: ${name} differs from kviro test ${options.join(' ')}:\n--- page\n${got}\n--- kviro test\n${want}`);
    }
  }
}

export const gradeCases = [
  {
    name: 'check-the-program-in-memory-like-the-command-line',
    async run(t) {
      // Each example in the workbench's memory checked against its case file, as
      // `kviro test --json --for-students` grades the program file.
      const where = path.join(t.env.outDir, 'check');
      await fs.mkdir(where, { recursive: true });
      for (const example of ['down', 'fact', 'gcd', 'larger', 'multiply', 'primes', 'sum', 'wrong']) {
        await t.open(`?program=examples/${example}.KVR`);
        await t.press('Enter');
        await t.waitForText(' HOVEDMENU ', 1);
        const cases = await fs.readFile(path.join(t.env.sourceDir, 'examples', `${example}.cases`));
        const name = `${example.toUpperCase()}.KVR`;
        await fs.copyFile(path.join(t.env.sourceDir, 'examples', `${example}.KVR`), path.join(where, name));
        await fs.writeFile(path.join(where, `${example}.cases`), cases);
        const got = await t.page.evaluate(async (casesName, bytes, program) => {
          const { readCases, checkProgram } = await import(new URL('grading.js', location.href).href);
          const M = window.kviro.module;
          const read = readCases(M, casesName, Uint8Array.from(bytes));
          return read.ok ? checkProgram(M, program) : read.problems;
        }, `${example}.cases`, [...cases], name);
        const want = JSON.parse(kviroTest(t.env, where, ['--json', '--for-students', `${example}.cases`, name]).stdout.toString());
        check(JSON.stringify(got) === JSON.stringify(want),
          `${example}: the check gives\n${JSON.stringify(got)}\nkviro test gives\n${JSON.stringify(want)}`);
        const hidden = want.programs[0].cases.filter((c) => c.hidden);
        check(hidden.every((c) => c.message === undefined), `${example}: a hidden case shows more than passed or failed`);
      }
    },
  },
  {
    name: 'grade-page-folder-like-the-command-line',
    async run(t) {
      const where = path.join(t.env.outDir, 'grade-class');
      const { folder, cases } = await classFolder(t, where);
      await openGradePage(t);
      const note = await t.page.$eval('#private', (e) => e.textContent);
      check(note.includes('Intet forlader browseren'), `the page does not say that nothing leaves the browser ("${note}")`);
      await choose(t, '#cases-input', cases);
      await choose(t, '#folder-input', folder);
      const report = await t.page.evaluate(() => window.kviroGrade.report());
      check(report && report.programs.length === 6, `the page graded ${report && report.programs.length} hand-ins, expected 6`);
      await expectDownloadsLikeCommandLine(t, where, ['klasse'], 'a folder');
      // A row per hand-in, its verdicts and what went wrong.
      const rows = await t.page.$$eval('#report-body tr', (trs) => trs.map((tr) => [...tr.children].map((c) => c.textContent)));
      const byName = Object.fromEntries(rows.map((r) => [r[0], r]));
      const table = [
        ['klasse/anna.KVR', '7 af 7', /^(✓ ){6}✓$/],
        ['klasse/bo.kvs', '0 af 7', /kilden kan ikke oversættes.*bo\.kvs:2/s],
        ['klasse/carl.KVR', '0 af 7', /løkke/],
        ['klasse/dorte.kvs', '7 af 7', /^(✓ ){6}✓$/],
        ['klasse/emil.KVR', '0 af 7', /linje 2: forkert output: ventede 7, fik 8/],
        ['klasse/frida.KVR', '0 af 7', /data ikke brugbare/],
      ];
      for (const [name, passed, wrong] of table) {
        const row = byName[name];
        check(row, `the table has no row for ${name}: ${JSON.stringify(rows)}`);
        check(row[1] === passed, `${name}: the table says ${row[1]}, expected ${passed}`);
        check(wrong.test(row.slice(3).join(' ').trim()), `${name}: the row reads ${JSON.stringify(row)}, expected ${wrong}`);
      }
      check(!rows.some((r) => /noter|gammel/.test(r[0])), 'files the command line does not grade are in the table');
      const skipped = await t.page.$eval('#skipped', (e) => (e.hidden ? '' : e.textContent));
      check(skipped.includes('klasse/noter.txt'), `the page does not name the file it left out ("${skipped}")`);
    },
  },
  {
    name: 'grade-page-zip-like-the-command-line',
    async run(t) {
      const where = path.join(t.env.outDir, 'grade-zip');
      const { folder, cases } = await classFolder(t, where);
      await openGradePage(t);
      await choose(t, '#cases-input', cases);
      for (const withFolder of [true, false]) {
        const zip = path.join(where, withFolder ? 'aflevering.zip' : 'klasse.zip');
        zipOf(folder, zip, { withFolder });
        await choose(t, '#zip-input', zip);
        const notes = await t.page.$eval('#hand-ins-notes', (e) => e.textContent);
        check(notes.includes('undermapper'), `the page does not say that the subfolder is left out ("${notes}")`);
        await expectDownloadsLikeCommandLine(t, where, ['klasse'], `a zip file ${withFolder ? 'with' : 'without'} the folder's name`);
      }
      // An archive that is no zip file is named with its reason.
      const broken = path.join(where, 'broken.zip');
      await fs.writeFile(broken, 'PK\u0003\u0004 not really');
      await t.page.$('#zip-input').then((e) => e.uploadFile(broken));
      await t.page.waitForFunction(() => document.getElementById('hand-ins-notes').textContent.includes('broken.zip'), { timeout: 5000 });
      const said = await t.page.$eval('#hand-ins-notes', (e) => e.textContent);
      check(/ikke en zip-fil/.test(said), `a broken zip file is reported as "${said}"`);
    },
  },
  {
    name: 'grade-page-case-file-errors-as-the-command-line',
    async run(t) {
      const where = path.join(t.env.outDir, 'grade-bad-cases');
      const { folder } = await classFolder(t, where);
      await openGradePage(t);
      const table = [
        ['fejl.cases', '3 4 -> 7\n3 x -> 7\nhidden -> 12345\n'],
        ['tom.cases', '# kun en kommentar\n\n'],
      ];
      for (const [name, text] of table) {
        const file = path.join(where, name);
        await fs.writeFile(file, text);
        await t.page.$('#cases-input').then((e) => e.uploadFile(file));
        await t.page.waitForFunction((n) => document.getElementById('cases-status').textContent.startsWith(n), { timeout: 5000 }, name);
        const shown = await t.page.$eval('#cases-problems', (e) => e.textContent);
        const want = kviroTest(t.env, where, [name, 'klasse']).stderr.trimEnd();
        check(want !== '' && shown === want, `${name}: the page says\n${shown}\nkviro test says\n${want}`);
      }
      // With hand-ins but no case file that can grade, there is no report to download.
      await t.page.$('#folder-input').then((e) => e.uploadFile(folder));
      await t.page.waitForFunction(() => document.getElementById('hand-ins-status').textContent !== '', { timeout: 5000 });
      const hidden = await t.page.$eval('#downloads', (e) => e.hidden);
      check(hidden, 'the downloads are offered without a case file that can grade');
    },
  },
  {
    name: 'grade-page-single-file-from-disk',
    async run(t) {
      const where = path.join(t.env.outDir, 'grade-single');
      const { folder, cases } = await classFolder(t, where);
      await openGradePage(t, 'file://' + path.join(t.env.webDir, 'kviro-grade.html'));
      await choose(t, '#cases-input', cases);
      await choose(t, '#folder-input', folder);
      await expectDownloadsLikeCommandLine(t, where, ['klasse'], 'the single-file page');
    },
  },
];
