// Drives the web build's workbench under node as the page would: a module of build/web's
// kviro.js, keys through kviro_key, the screen read from kviro_cells() at the key waits.
import assert from 'node:assert/strict';
import path from 'node:path';
import { createRequire } from 'node:module';

export const SPACE = 32, ENTER = 13, ESC = 27;
export const F1 = [0, 59];

// The key bytes of a text of ASCII characters.
export const keys = (text) => [...text].map((c) => c.charCodeAt(0));

// Loads kviro.js from a folder; the module factory (createKviro).
export function loadFactory(webDir) {
  const require = createRequire(import.meta.url);
  return require(path.resolve(webDir, 'kviro.js'));
}

// A module with the page's callbacks recorded: frames, problems, ends, files changed and
// listings printed. waitForKey() resolves when the workbench waits for a key with none queued.
export async function startModule(createKviro) {
  // commits: each commit the page was asked to store, [target, the new bytes as text];
  // storeAnswer: what the page answers (true: stored), or a promise of it.
  const record = { frames: 0, problems: [], ended: [], filesChanged: 0, printed: [], commits: [], storeAnswer: true };
  let waiters = [];
  let Module;
  const wake = () => {
    if (!Module || !Module._kviro_waiting()) return;
    const ready = waiters;
    waiters = [];
    for (const resolve of ready) setImmediate(resolve);
  };
  Module = await createKviro({
    kviroFrame: () => {
      ++record.frames;
      wake();
    },
    kviroProblem: (text) => record.problems.push(text),
    kviroEnded: (code) => {
      record.ended.push(code);
      for (const resolve of waiters) setImmediate(resolve);
      waiters = [];
    },
    kviroFilesChanged: () => ++record.filesChanged,
    kviroStoreCommit: (target, bytesPath) => {
      record.commits.push([target, new TextDecoder().decode(Module.FS.readFile(bytesPath))]);
      return record.storeAnswer;
    },
    kviroPrinted: (file) => record.printed.push(file),
    print: () => {},
    printErr: (text) => console.error(text),
  });
  const driver = {
    Module,
    record,
    // Starts the workbench (not awaited: it ends only at Afslut).
    start(program = '', mono = 0) {
      Module.ccall('kviro_start', 'number', ['string', 'number'], [program, mono], { async: true });
    },
    // Resolves at the next key wait with an empty queue (or at the end of the workbench).
    waitForKey(timeoutMs = 20000) {
      return new Promise((resolve, reject) => {
        const timer = setTimeout(() => reject(new Error('no key wait')), timeoutMs);
        waiters.push(() => {
          clearTimeout(timer);
          resolve();
        });
        if (Module._kviro_waiting()) wake();
      });
    },
    // Types keys one at a time, each at a key wait.
    async type(bytes) {
      for (const b of bytes) {
        await driver.waitForKey();
        Module._kviro_key(b);
      }
    },
    // Queues keys at once, whatever the workbench is doing.
    push(bytes) {
      for (const b of bytes) Module._kviro_key(b);
    },
    // Row y (1-based) of the screen as text.
    row(y) {
      const at = Module._kviro_cells();
      const cells = Module.HEAPU8.subarray(at, at + 80 * 25 * 3);
      let text = '';
      for (let x = 0; x < 80; ++x) {
        const ch = cells[((y - 1) * 80 + x) * 3];
        text += String.fromCodePoint(ch === 0 ? 32 : Module._kviro_unicode(ch));
      }
      return text;
    },
    // The whole screen as 25 lines of text.
    text() {
      return Array.from({ length: 25 }, (_, i) => driver.row(i + 1)).join('\n');
    },
  };
  return driver;
}

// A module started in /kviro with the program files given, at the main menu.
export async function atMainMenu(createKviro, files = {}, program = '') {
  const d = await startModule(createKviro);
  d.Module.FS.mkdir('/kviro');
  for (const [name, text] of Object.entries(files)) d.Module.FS.writeFile('/kviro/' + name, text);
  d.start(program);
  await d.type([SPACE]);
  await d.waitForKey();
  assert.match(d.row(1), /HOVEDMENU/);
  return d;
}

// Runs the tests (name -> async function) in order, prints each one's result, and ends the
// process with 0 when all passed, else 1.
export async function runTests(tests) {
  let failures = 0;
  for (const [name, test] of Object.entries(tests)) {
    try {
      await test();
      console.log(`ok   ${name}`);
    } catch (error) {
      ++failures;
      console.log(`FAIL ${name}\n${error.stack}`);
    }
  }
  console.log(failures === 0 ? 'all passed' : `${failures} failed`);
  process.exit(failures === 0 ? 0 : 1);
}
