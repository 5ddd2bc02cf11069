// The web build's workbench under node against the golden screens of tests/golden (Danish) and
// tests/golden/en (English, the workbench told the language before it starts): the same
// keys as tests/test_golden_screens.cpp, typed one at a time whenever the workbench waits for a
// key, and the screen read from kviro_cells() in the form the C++ harness prints it.
//
//   node --no-experimental-fetch tests/web_golden/golden_screens.mjs WEB_DIR [ACTUAL_DIR]
//
// WEB_DIR holds kviro.js and kviro.wasm (build/web). A screen that differs is printed row by
// row and kept in ACTUAL_DIR (default: WEB_DIR/../web-golden-actual).
import fs from 'node:fs';
import path from 'node:path';
import { createRequire } from 'node:module';
import { fileURLToPath } from 'node:url';

const here = path.dirname(fileURLToPath(import.meta.url));
const goldenDir = path.join(here, '..', 'golden');
const webDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build', 'web'));
const actualDir = path.resolve(process.argv[3] || path.join(webDir, '..', 'web-golden-actual'));
const kCaseMs = 20000; // a case that has not reached its last key wait by then has failed

const SPACE = 32, ENTER = 13, ESC = 27;
const F1 = [0, 59];
const key = (text) => [...text].map((c) => c.charCodeAt(0));

// The screens: the keys typed after start-up (the first goes to the title page) and the folder
// the workbench starts in. A case of several starts quits each but the last (Afslut, yes) and
// starts afresh, a program path (in the module's files) loaded where one is given.
const quit = [ESC, ...key('j')];
const cases = [
  { golden: 'title_page', keys: [] },
  { golden: 'workbench', keys: [SPACE] },
  { golden: 'help_panel', keys: [SPACE, ...F1] },
  { golden: 'dialog_over_help', keys: [SPACE, ...F1, ESC] },
  {
    golden: 'directory_list',
    keys: [SPACE, ...key('F'), ...key('D'), ENTER],
    // The folder has the files of the C++ test; the page shows its folder as "/" where the
    // terminal shows the folder's path.
    folder: '/home/elev',
    rootLine: 4,
    files: ['ALFA.KVR', 'BETA.KVR', 'GAMMA.KVR', 'NOTER.TXT'],
  },
  {
    what: 'a start after a workbench with a program and the help panel is a fresh one',
    golden: 'workbench',
    starts: [{ program: '/examples/fact.KVR', keys: [SPACE, ...F1, ...quit] }, { keys: [SPACE] }],
  },
  {
    what: 'a program that cannot be loaded is told, and the machine starts empty',
    golden: 'workbench',
    starts: [{ program: 'MISSING.KVR', keys: [SPACE] }],
    problem: 'MISSING.KVR: ',
  },
];

// The same screens in English: the workbench speaks the language the page gives it before its
// first screen, and answers its questions with y/n.
const quitEnglish = [ESC, ...key('y')];
const englishCases = [
  { golden: 'en/title_page', keys: [] },
  { golden: 'en/workbench', keys: [SPACE] },
  { golden: 'en/help_panel', keys: [SPACE, ...F1] },
  { golden: 'en/dialog_over_help', keys: [SPACE, ...F1, ESC] },
  {
    what: 'a start after a quit in English',
    golden: 'en/workbench',
    starts: [{ keys: [SPACE, ...quitEnglish] }, { keys: [SPACE] }],
  },
  {
    golden: 'en/save_overwrite',
    keys: [SPACE, ...key('FSalfa'), ENTER],
    folder: '/home/student',
    rootLine: 4,
    files: ['ALFA.KVR'],
  },
  { golden: 'en/load_file_not_found', keys: [SPACE, ...key('FLnosuch'), ENTER], folder: '/home/student', rootLine: 4, files: [] },
  { golden: 'en/edit_out_of_range', keys: [SPACE, ...key('E99999'), ENTER] },
  // IND 20 in cell 0, as the program a page starts with (no file name).
  { golden: 'en/ind_wrong_key', keys: [SPACE, ...key('Rx')], startingProgram: programFile({ 0: 820 }) },
].map((testCase) => ({ ...testCase, language: 'en' }));
cases.push(...englishCases);

// A program file's text: the cells given, the rest and the registers 0.
function programFile(cells) {
  let text = 'KVIRO DECIMAL\r\n0 0\r\n';
  for (let i = 0; i < 100; ++i) text += `${i} ${cells[i] || 0}\r\n`;
  return text;
}

// Hands a text to an export of the module (UTF-8 with a closing 0); its result.
function withText(Module, text, call) {
  const bytes = new TextEncoder().encode(text);
  const at = Module._kviro_alloc(bytes.length + 1);
  Module.HEAPU8.set(bytes, at);
  Module.HEAPU8[at + bytes.length] = 0;
  try {
    return call(at, bytes.length);
  } finally {
    Module._kviro_free(at);
  }
}
// The screen as the C++ harness's DumpScreenCells prints it: each row's text and a letter per
// cell for its colour pair, the letters in the order the pairs first appear, then their key.
function dumpScreen(Module) {
  const at = Module._kviro_cells();
  const cells = Module.HEAPU8.subarray(at, at + 80 * 25 * 3);
  const letters = new Map();
  let out = '';
  for (let y = 0; y < 25; ++y) {
    let text = '';
    let map = '';
    for (let x = 0; x < 80; ++x) {
      const i = (y * 80 + x) * 3;
      const ch = cells[i];
      text += String.fromCodePoint(ch === 0 ? 32 : Module._kviro_unicode(ch));
      const pair = cells[i + 1] * 16 + cells[i + 2];
      if (!letters.has(pair)) letters.set(pair, String.fromCharCode(97 + (letters.size % 26)));
      map += letters.get(pair);
    }
    out += (y + 1 < 10 ? ' ' : '') + (y + 1) + ' |' + text + '| ' + map + '\n';
  }
  out += 'colours:';
  for (const pair of [...letters.keys()].sort((a, b) => a - b)) {
    out += ' ' + letters.get(pair) + '=' + Math.floor(pair / 16) + '/' + (pair % 16);
  }
  return out + '\n';
}

// Starts a fresh module, runs its starts, and resolves with the screen at the last key wait and
// the problems the module told.
async function screenAfter(createKviro, testCase) {
  const starts = testCase.starts || [{ keys: testCase.keys }];
  const problems = [];
  let Module;
  let run = 0;
  let typed = 0;
  let finish, fail;
  const done = new Promise((resolve, reject) => {
    finish = resolve;
    fail = reject;
    setTimeout(() => reject(new Error(
      `start ${run + 1}: no key wait after key ${typed} of ${starts[run].keys.length}`)), kCaseMs);
  });
  const start = () => {
    typed = 0;
    Module.ccall('kviro_start', 'number', ['string', 'number'], [starts[run].program || '', 0],
      { async: true });
  };
  // At each key wait: the next key, or the screen when none is left.
  const onFrame = () => {
    if (!Module || !Module._kviro_waiting()) return;
    setImmediate(() => {
      if (!Module._kviro_waiting()) return;
      if (typed < starts[run].keys.length) {
        Module._kviro_key(starts[run].keys[typed++]);
      } else if (run + 1 < starts.length) {
        fail(new Error(`start ${run + 1} waits for a key after its last one`));
      } else {
        finish({ screen: dumpScreen(Module), problems });
      }
    });
  };
  const onEnded = (code) => {
    if (run + 1 >= starts.length || typed < starts[run].keys.length || code !== 0) {
      fail(new Error(`start ${run + 1} ended with ${code} after key ${typed}`));
      return;
    }
    ++run;
    setImmediate(start);
  };
  Module = await createKviro({
    kviroFrame: onFrame,
    kviroEnded: onEnded,
    kviroProblem: (text) => problems.push(text),
    print: () => {},
    printErr: (text) => console.error(text),
  });
  if (testCase.language && withText(Module, testCase.language, (at) => Module._kviro_set_language(at)) !== 1) {
    throw new Error(`the module does not speak "${testCase.language}"`);
  }
  if (testCase.startingProgram && withText(Module, testCase.startingProgram, (at, size) => Module._kviro_start_with_program(at, size)) !== 0) {
    throw new Error('the module refused the program');
  }
  if (testCase.folder) {
    // The start directory is the folder: /kviro leads there.
    Module.FS.mkdirTree(testCase.folder);
    for (const name of testCase.files) Module.FS.writeFile(`${testCase.folder}/${name}`, 'x');
    Module.FS.symlink(testCase.folder, '/kviro');
  }
  start();
  return done;
}

// A golden screen as the page shows it, whose folder is its whole file system: the path at the
// start of a row (the information line) becomes "/" in the path's colour, the rest unchanged.
function asRootFolder(screen, row) {
  const lines = screen.split('\n');
  const at = row - 1;
  const match = lines[at].match(/^( ?\d+ \|)(\S*)(.*)\| (.*)$/);
  const [, head, folder, rest, colours] = match;
  const length = [...folder].length;
  lines[at] = head + '/' + ' '.repeat(length - 1) + rest + '| ' +
    colours[0] + colours[length].repeat(length - 1) + colours.slice(length);
  return lines.join('\n');
}

// The rows in which two screens differ.
function differences(expected, actual) {
  const want = expected.split('\n');
  const got = actual.split('\n');
  const lines = [];
  for (let i = 0; i < Math.max(want.length, got.length); ++i) {
    if (want[i] !== got[i]) {
      lines.push(`expected: ${want[i] ?? '<none>'}\n  actual: ${got[i] ?? '<none>'}`);
    }
  }
  return lines.join('\n');
}

async function main() {
  // Each module started listens on the process; there is one module for each case.
  process.setMaxListeners(4 * cases.length);
  const require = createRequire(import.meta.url);
  const createKviro = require(path.join(webDir, 'kviro.js'));
  let failures = 0;
  for (const testCase of cases) {
    const goldenFile = path.join(goldenDir, testCase.golden + '.txt');
    const name = testCase.what ? `${testCase.golden} (${testCase.what})` : testCase.golden;
    let result;
    try {
      result = await screenAfter(createKviro, testCase);
    } catch (error) {
      console.log(`FAIL ${name}: ${error.message}`);
      ++failures;
      continue;
    }
    const told = result.problems.join(' | ');
    const problemRight = testCase.problem
      ? result.problems.length === 1 && told.startsWith(testCase.problem)
      : result.problems.length === 0;
    if (!problemRight) {
      console.log(`FAIL ${name}: told "${told}", expected ` +
        (testCase.problem ? `one problem starting "${testCase.problem}"` : 'none'));
      ++failures;
    }
    const golden = fs.readFileSync(goldenFile, 'utf8');
    const expected = testCase.rootLine ? asRootFolder(golden, testCase.rootLine) : golden;
    if (result.screen === expected) {
      if (problemRight) console.log(`ok   ${name}`);
      continue;
    }
    ++failures;
    fs.mkdirSync(actualDir, { recursive: true });
    const kept = path.join(actualDir, testCase.golden + '.txt');
    fs.mkdirSync(path.dirname(kept), { recursive: true });
    fs.writeFileSync(kept, result.screen);
    console.log(`FAIL ${name}: the screen differs from ${goldenFile} ` +
      `(actual screen kept in ${kept})\n${differences(expected, result.screen)}`);
  }
  console.log(failures === 0 ? 'all screens match' : `${failures} screen(s) differ`);
  // The module's message port would keep node running.
  process.exit(failures === 0 ? 0 : 1);
}

main().catch((error) => {
  console.error(error);
  process.exit(1);
});
