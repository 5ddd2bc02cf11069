// The browser tests of the web page, one entry per behaviour; run.mjs runs them in order.
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { startBrowser, startSmallStorageBrowser } from './lib/browser.mjs';
import { check, Skip } from './lib/session.mjs';
import { example, fileCommand, memoryPanel, toMainMenu } from './lib/workbench.mjs';

// Fails unless the memory panel shows these cells with these values.
async function expectCells(t, expected, what) {
  const shown = memoryPanel(await t.screen());
  for (const [cell, value] of Object.entries(expected)) {
    if (shown.get(Number(cell)) !== value) {
      throw new Error(`${what}: cell ${cell} shows ${shown.get(Number(cell))}, expected ${value}\n${await t.dump()}`);
    }
  }
}

// The cells of a program file's text: cell number -> value.
function programCells(text) {
  const cells = {};
  const lines = text.split('\r\n');
  for (const line of lines.slice(2, 102)) {
    const [cell, value] = line.trim().split(/\s+/).map(Number);
    cells[cell] = value;
  }
  return cells;
}

// Types numbers into the cells from 0 in Edit and ends Edit with ESC.
async function typeProgram(t, numbers) {
  await t.type('e');
  await t.waitForText(' EDIT ', 1);
  for (const number of numbers) {
    await t.type(String(number));
    await t.press('Enter');
  }
  await t.press('Escape');
  await t.waitForText(' HOVEDMENU ', 1);
}

// Runs the program from the main menu's Run with these numbers typed at IND.
async function runWithInput(t, numbers) {
  await t.type('r');
  for (const number of numbers) {
    await t.waitForText('Maskinkoden IND venter på tal (se skærm)', 4);
    await t.type(String(number));
    await t.press('Enter');
  }
  await t.waitForText('Tryk på ESC', 3);
}

// A file with the given name and bytes in a folder of its own under the test output (which
// each run clears); resolves to its path.
let scratchCount = 0;
async function scratchFile(t, name, bytes) {
  const folder = path.join(t.env.outDir, 'uploads', String(++scratchCount));
  await fs.mkdir(folder, { recursive: true });
  const file = path.join(folder, name);
  await fs.writeFile(file, bytes);
  return file;
}

// The names of the folder list on the page.
async function listedFiles(t) {
  return t.page.$$eval('#file-list .file-name', (names) => names.map((n) => n.textContent));
}

// Whether the keyboard focus is on the screen.
async function screenHasFocus(t) {
  return t.page.evaluate(() => document.activeElement && document.activeElement.id === 'screen');
}

// Saves the program from the main menu under a name (FILE, Save) and, unless told not to, waits
// until it is stored.
async function saveAs(t, name, { stored = true } = {}) {
  await fileCommand(t, 's', 'Save filnavn:');
  await t.type(name);
  await t.press('Enter');
  await t.waitForText('ESC: retur til hovedmenu', 24);
  if (stored) await t.stored();
  await t.press('Escape');
  await t.waitForText(' HOVEDMENU ', 1);
}

// Drops files made in the page onto the screen, as from the desktop: [{name, text}] or
// [{name, size}] (that many bytes of "0"); resolves when the page has said something of each.
async function dropFiles(t, files) {
  await t.page.evaluate((list) => {
    document.getElementById('file-status').replaceChildren();
    const transfer = new DataTransfer();
    for (const file of list) {
      let body = file.text;
      if (file.size !== undefined) body = new Uint8Array(file.size).fill(0x30);
      if (file.random !== undefined) {
        body = new Uint8Array(file.random);
        for (let i = 0; i < body.length; i += 65536) crypto.getRandomValues(body.subarray(i, i + 65536));
      }
      transfer.items.add(new File([body], file.name));
    }
    const box = document.getElementById('screen-box');
    box.dispatchEvent(new DragEvent('dragover', { dataTransfer: transfer, bubbles: true, cancelable: true }));
    box.dispatchEvent(new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
  }, files);
  await t.page.waitForFunction((n) => {
    const status = document.getElementById('file-status');
    const lines = status.querySelectorAll('p').length;
    return (lines >= n || (lines === 0 && status.textContent !== '')) && window.kviro.stored();
  }, { timeout: 15000 }, files.length);
  await new Promise((resolve) => setTimeout(resolve, 200)); // a line too many would show by now
  await t.stored();
  return t.page.$eval('#file-status', (status) => {
    const lines = [...status.querySelectorAll('p')].map((l) => l.textContent);
    return lines.length ? lines : [status.textContent];
  });
}

// Saves the program from the main menu over a file that exists (FILE, Save, yes) and waits
// for the end of the Save: its write-error box, or the file menu.
async function saveOver(t, name) {
  await fileCommand(t, 's', 'Save filnavn:');
  await t.type(name);
  await t.press('Enter');
  await t.waitForText('Filen eksisterer allerede');
  await t.type('j');
  await t.page.waitForFunction(() => {
    const rows = window.kviro.screen().rows.join('\n');
    return window.kviro.idle() && (rows.includes(' FEJL ') || rows.includes('ESC: retur til hovedmenu'));
  }, { timeout: 15000, polling: 20 });
  return (await t.screen()).rows.join('\n');
}

// The bytes of a file as the page's database keeps it (a record per file), or null.
async function storedFile(t, name) {
  const bytes = await t.page.evaluate((key) => new Promise((resolve) => {
    const open = indexedDB.open('kviro-folder');
    open.onerror = () => resolve(null);
    open.onsuccess = () => {
      const db = open.result;
      try {
        const get = db.transaction('files').objectStore('files').get(key);
        get.onsuccess = () => {
          db.close();
          resolve(get.result && get.result.bytes ? Array.from(get.result.bytes) : null);
        };
        get.onerror = () => resolve(null);
      } catch (error) {
        db.close();
        resolve(null);
      }
    };
  }), name);
  return bytes && Buffer.from(bytes);
}

// Fills the origin's storage from the page: random bytes (which nothing compresses) in a
// database of their own, 1 MB records until one fails, then ever smaller ones down to 64
// bytes; resolves to the bytes written.
async function fillStorage(t) {
  return t.page.evaluate(async () => {
    const db = await new Promise((resolve, reject) => {
      const open = indexedDB.open('filler', 1);
      open.onupgradeneeded = () => open.result.createObjectStore('junk');
      open.onsuccess = () => resolve(open.result);
      open.onerror = () => reject(open.error);
    });
    let key = 0;
    const put = (size) => new Promise((resolve) => {
      const bytes = new Uint8Array(size);
      for (let i = 0; i < size; i += 65536) crypto.getRandomValues(bytes.subarray(i, i + 65536));
      const tx = db.transaction('junk', 'readwrite');
      tx.objectStore('junk').put(bytes, key++);
      tx.oncomplete = () => resolve(true);
      tx.onabort = () => resolve(false);
    });
    let total = 0;
    for (let size = 1 << 20; size >= 64;) {
      if (await put(size)) total += size;
      else size >>= 1;
    }
    db.close();
    return total;
  });
}

// Gives the filled storage back.
async function freeStorage(t) {
  await t.page.evaluate(() => new Promise((resolve) => {
    const deleting = indexedDB.deleteDatabase('filler');
    deleting.onsuccess = resolve;
    deleting.onerror = resolve;
    deleting.onblocked = resolve;
  }));
}

// Runs a function in a page of the server's origin that is not the KVIRO page (to set up the
// browser's storage before the page opens), in a context; resolves to its result.
async function inOrigin(t, context, fn, ...args) {
  const page = await context.newPage();
  await page.goto(t.env.url + 'examples/index.json', { waitUntil: 'load' });
  const result = await page.evaluate(fn, ...args);
  return { page, result };
}

// The lines beside the screen.
async function problemLines(t) {
  return t.page.$$eval('#problem p', (ps) => ps.map((p) => p.textContent));
}

// The names of the files in the page's folder (/kviro) as the module has them.
async function folderNames(t) {
  return t.page.evaluate(() => window.kviro.module.FS.readdir('/kviro').filter((n) => !n.startsWith('.')));
}

const EXAMPLES = ['down.KVR', 'fact.KVR', 'gcd.KVR', 'larger.KVR', 'multiply.KVR', 'primes.KVR', 'sum.KVR', 'wrong.KVR'];

export const cases = [
  {
    name: 'title-page',
    async run(t) {
      await t.open();
      await t.expectGolden('title_page');
      const screen = await t.screen();
      check(screen.cursor.visible, 'the title page leaves the cursor visible');
      const version = await t.page.$eval('#version', (e) => e.textContent);
      const built = await t.page.evaluate(() => window.kviro.module.UTF8ToString(window.kviro.module._kviro_version()));
      check(version === built && /\d/.test(version), `the page states version "${version}", the program is "${built}"`);
      const title = await t.page.title();
      check(title.includes(built), `the window title "${title}" names the version`);
      // The cursor blinks: its cell is the text colour in one half of the period, the glyph in
      // the other.
      const phases = await t.page.evaluate(async () => {
        const canvas = document.getElementById('screen');
        const { x, y } = window.kviro.screen().cursor;
        const cw = canvas.width / 80;
        const ch = canvas.height / 25;
        const seen = new Set();
        const started = performance.now();
        while (performance.now() - started < 700) {
          const pixel = canvas.getContext('2d').getImageData(Math.floor((x - 0.5) * cw), Math.floor((y - 0.5) * ch), 1, 1).data;
          seen.add(pixel.slice(0, 3).join(','));
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return seen.size;
      });
      check(phases === 2, `the cursor's cell showed ${phases} looks in 700 ms, a blinking cursor two`);
    },
  },
  {
    name: 'screen-text',
    async run(t) {
      await t.open();
      await t.press('Enter');
      await t.page.waitForFunction(
        () => document.getElementById('screen-text').textContent === window.kviro.screen().rows.join('\n'),
        { timeout: 3000 });
      const live = await t.page.$eval('#screen-text', (e) => e.getAttribute('aria-live'));
      check(live === null || live === 'off', `the screen text is not read aloud on every change (aria-live ${live})`);
    },
  },
  {
    name: 'workbench-and-help',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await t.expectGolden('workbench');
      await t.press('F1');
      await t.expectGolden('help_panel');
      await t.press('F1');
      await t.expectGolden('workbench');
      await t.press('F1', 'Escape');
      await t.expectGolden('dialog_over_help');
    },
  },
  {
    name: 'edit-and-run-with-input',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await typeProgram(t, [850, 950, 100]);
      await expectCells(t, { 0: 850, 1: 950, 2: 100, 3: 0 }, 'after Edit');
      const selected = (await t.screen()).bg[2].slice(12, 15);
      check(selected.every((bg) => bg === 7), 'Run is selected after Edit');
      await t.press('Enter');
      await t.waitForText('Maskinkoden IND venter på tal (se skærm)', 4);
      await t.expectAt(28, 15, '>>', 'the input prompt');
      await t.type('7');
      await t.press('Enter');
      await t.waitForText('Tryk på ESC', 3);
      await t.expectAt(28, 15, '>>7', 'the input line stays');
      await t.expectAt(28, 16, '7 ', 'UD writes the number');
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
    },
  },
  {
    name: 'save-reload-load',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await typeProgram(t, [850, 950, 100]);
      await fileCommand(t, 's', 'Save filnavn:');
      await t.type('prog');
      await t.press('Enter');
      await t.waitForText('ESC: retur til hovedmenu', 24);
      await t.waitForText('PROG.KVR', 4);
      const saved = await t.folderFile('PROG.KVR');
      check(saved && saved.toString('latin1').startsWith('KVIRO DECIMAL\r\n'), `Save wrote /kviro/PROG.KVR (${JSON.stringify(saved && saved.toString('latin1').slice(0, 40))})`);
      check(saved.toString('latin1').includes('\r\n0 850\r\n1 950\r\n2 100\r\n'), 'the saved file holds the cells');
      await t.stored();
      check((await listedFiles(t)).includes('PROG.KVR'), 'the folder list shows the saved file');
      // The current program's own button downloads the file last saved.
      await t.page.waitForFunction(() => !document.getElementById('download-current').disabled, { timeout: 3000 });
      await t.page.click('#download-current');
      check((await t.download('PROG.KVR')).equals(saved), 'the current program downloads as PROG.KVR');
      check(await screenHasFocus(t), 'the screen has the keyboard again after the download');

      await t.reload();
      check((await listedFiles(t)).includes('PROG.KVR'), 'after a reload the folder still holds PROG.KVR');
      await toMainMenu(t);
      await expectCells(t, { 0: 0, 1: 0 }, 'a fresh start');
      await fileCommand(t, 'l', 'Load filnavn:');
      await t.type('prog');
      await t.press('Enter');
      await t.waitForText(' HOVEDMENU ', 1);
      await expectCells(t, { 0: 850, 1: 950, 2: 100 }, 'after Load');
      await runWithInput(t, [7]);
      await t.expectAt(28, 16, '7 ', 'the loaded program runs');
    },
  },
  {
    name: 'the-folder-is-the-whole-file-system',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await typeProgram(t, [850]);
      // At the folder's top ".." stays there and "/" is the folder.
      for (const [typed, name] of [['../x', 'X.KVR'], ['/y', 'Y.KVR'], ['../../z', 'Z.KVR']]) {
        await saveAs(t, typed);
        await t.type('f');
        await t.waitForText(' FILE ', 1);
        check((await t.row(4)).startsWith('/' + name + ' '), `Save of "${typed}" shows /${name}\n${await t.dump()}`);
        await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);
        check(await t.folderFile(name), `Save of "${typed}" wrote ${name} in the folder`);
      }
      await t.reload();
      const listed = await listedFiles(t);
      for (const name of ['X.KVR', 'Y.KVR', 'Z.KVR']) check(listed.includes(name), `${name} is kept over a reload`);
      await toMainMenu(t);
      await t.type('f');
      await t.waitForText(' FILE ', 1);
      check((await t.row(4)).startsWith('/ '), `the information line shows the folder as /\n${await t.dump()}`);
      await t.type('c');
      await t.waitForText('Ny directory:');
      await t.type('..');
      await t.press('Enter');
      await t.waitForText('ESC: retur til hovedmenu', 24);
      check((await t.row(4)).startsWith('/ '), `ChangeDir .. at the top stays there\n${await t.dump()}`);
      await t.type('d');
      await t.waitForText('Filmaske:');
      await t.type('*.*');
      await t.press('Enter');
      await t.waitForText('ESC: exit', 24);
      const shown = (await t.screen()).rows.join('\n');
      check(shown.includes('X.KVR') && !/dev\/|proc\/|tmp\/|kviro\/|examples\//.test(shown),
        `Dir *.* shows the folder alone\n${await t.dump()}`);
      await t.press('Escape');
      await t.type('l');
      await t.waitForText('Load filnavn:');
      await t.press('Enter');
      await t.waitForText('X.KVR');
      check(!(await t.screen()).rows.join('\n').includes('../'), `Load's list at the top has no ../\n${await t.dump()}`);
    },
  },
  {
    name: 'examples-on-first-start',
    async run(t) {
      await t.open();
      const listed = await listedFiles(t);
      for (const name of EXAMPLES) check(listed.includes(name), `the folder holds the example ${name}`);
      const first = await t.folderFile('fact.KVR');
      check(first && first.equals(await example(t.env, 'fact.KVR')), 'fact.KVR is copied as it is');
      check(!listed.includes('.kviro-init'), 'the marker file is not listed');
      // A removed example stays removed: the folder is initialised once.
      await t.page.evaluate(() => {
        window.kviro.module.FS.unlink('/kviro/fact.KVR');
        window.kviro.module.kviroFilesChanged();
      });
      await t.stored();
      await t.reload();
      check(!(await listedFiles(t)).includes('fact.KVR'), 'a removed example is not copied in again');
    },
  },
  {
    name: 'upload-and-download',
    async run(t) {
      await t.open();
      const sum = await example(t.env, 'sum.KVR');
      const file = await scratchFile(t, 'UPLOAD.KVR', sum);
      const input = await t.page.$('#upload-input');
      await input.uploadFile(file);
      await t.page.waitForFunction(() => window.kviro.module.FS.analyzePath('/kviro/UPLOAD.KVR').exists);
      check((await t.folderFile('UPLOAD.KVR')).equals(sum), 'the uploaded bytes are in the folder');
      await t.page.waitForFunction(() => document.activeElement.id === 'screen');
      check((await listedFiles(t)).includes('UPLOAD.KVR'), 'the folder list shows the upload');

      await toMainMenu(t);
      await t.type('f');
      await t.type('l');
      await t.waitForText('Load filnavn:');
      await t.type('upload');
      await t.press('Enter');
      await t.waitForText(' HOVEDMENU ', 1);
      const cells = programCells(sum.toString('latin1'));
      await expectCells(t, { 0: cells[0], 1: cells[1], 2: cells[2] }, 'the uploaded program after Load');

      // Clicked as an element, not at a place: the list may be drawn anew (a refresh after the
      // folder changed) between finding the button and a click at its coordinates.
      await t.page.$eval('#file-list button[aria-label="Download UPLOAD.KVR"]', (b) => b.click());
      check((await t.download('UPLOAD.KVR')).equals(sum), 'the download holds the file');

      // The same name again: replaced only when the question is answered yes.
      const fact = await example(t.env, 'fact.KVR');
      const second = await scratchFile(t, 'UPLOAD.KVR', fact);
      t.dialogAnswer = false;
      await input.uploadFile(second);
      await t.page.waitForFunction(() => document.getElementById('file-status').textContent.includes('ikke erstattet'));
      check(t.dialogs.some((m) => m.includes('UPLOAD.KVR') && m.includes('findes allerede')),
        `the page asks before it replaces (asked: ${t.dialogs.join(' | ')})`);
      check((await t.folderFile('UPLOAD.KVR')).equals(sum), 'a "no" keeps the old file');
      t.dialogAnswer = true;
      await input.uploadFile(second);
      await t.page.waitForFunction(() => document.getElementById('file-status').textContent.includes('Lagt i mappen'));
      check((await t.folderFile('UPLOAD.KVR')).equals(fact), 'a "yes" replaces the file');
      await t.stored();
      await t.reload();
      check((await t.folderFile('UPLOAD.KVR')).equals(fact), 'the replaced file is kept over a reload');
    },
  },
  {
    name: 'drop-a-file',
    async run(t) {
      await t.open();
      await t.page.evaluate(() => {
        const files = new DataTransfer();
        files.items.add(new File(['KVIRO DECIMAL\r\n'], 'DROP.KVR'));
        const box = document.getElementById('screen-box');
        box.dispatchEvent(new DragEvent('dragover', { dataTransfer: files, bubbles: true, cancelable: true }));
        box.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
      });
      await t.page.waitForFunction(() => window.kviro.module.FS.analyzePath('/kviro/DROP.KVR').exists);
      check((await t.folderFile('DROP.KVR')).toString() === 'KVIRO DECIMAL\r\n', 'the dropped file is in the folder');
      check(await t.page.$eval('#drop-note', (e) => e.hidden), 'the drop note goes away');
    },
  },
  {
    name: 'outside-names-stay-text',
    async run(t) {
      await t.open();
      const hostile = '<img src=x onerror=window.hacked=1>.KVR';
      const input = await t.page.$('#upload-input');
      await input.uploadFile(await scratchFile(t, hostile, 'KVIRO DECIMAL\r\n'));
      await t.page.waitForFunction(() => document.getElementById('file-status').textContent.includes('Lagt i mappen'));
      check((await listedFiles(t)).includes(hostile), 'the name is shown as it is, as text');
      check((await t.page.$$('#file-list img, #file-status img')).length === 0, 'no element is made from a name');
      check(!(await t.page.evaluate(() => window.hacked)), 'nothing in a name runs');
      // The marker and other dot names cannot be replaced from outside.
      await input.uploadFile(await scratchFile(t, '.kviro-init', 'x'));
      await t.page.waitForFunction(() => document.getElementById('file-status').textContent.includes('kan ikke bruges'));
      check((await t.folderFile('.kviro-init')).toString() !== 'x', 'the marker file is left alone');
      // A download's or an upload's name loses path separators and control characters.
      const names = [
        ['a/b.KVR', 'ab.KVR'], ['..\\..\\x.KVR', '....x.KVR'], ['tab\there.KVR', 'tabhere.KVR'],
        ['\u0085NEL\u009b.KVR', 'NEL.KVR'], ['\u0007bell\r\n.KVR', 'bell.KVR'], ['..', ''], ['.', ''],
        ['  ', ''], ['ÆØÅ æøå.KVR', 'ÆØÅ æøå.KVR'], ['/', ''],
      ];
      for (const [name, want] of names) {
        const got = await t.page.evaluate((n) => window.kviro.cleanName(n), name);
        check(got === want, `the name ${JSON.stringify(name)} becomes ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
      }
    },
  },
  {
    name: 'print-as-download',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await typeProgram(t, [850, -7]);
      // Print opens the browser's print dialog at once, with the listing on the paper.
      await t.page.evaluate(() => {
        window.__printed = [];
        window.print = () => window.__printed.push(document.getElementById('print-area').textContent);
      });
      await t.type('p');
      await t.page.waitForFunction(() => window.__printed.length > 0, { timeout: 15000 });
      check((await t.downloads()).length === 0, 'Print downloads nothing by itself');
      await t.page.click('#listing-download');
      const listing = (await t.download('KVIRO.PRN')).toString('latin1');
      check((await t.page.evaluate(() => window.__printed))[0] === listing.replace(/\r\n/g, '\n'),
        'the print dialog opens with the listing');
      check(listing.startsWith('\r\n      KVIRO  DECIMAL '), 'the download is the listing from its header');
      check(listing.split('\r\n').length === 60, `the listing has 59 lines (has ${listing.split('\r\n').length - 1})`);
      const line0 = `${' '.repeat(9)} 0:   0850${' '.repeat(13)}50:   0000`;
      check(listing.includes(`\r\n${line0}\r\n`), 'cell 0 is listed');
      check(listing.includes('\r\n          1:  -0007'), 'a negative cell is listed with its sign');
      await t.page.waitForFunction(() => !document.getElementById('listing').hidden);
      const shown = await t.page.$eval('#print-area', (e) => e.textContent);
      check(shown === listing.replace(/\r\n/g, '\n'), 'the print area holds the listing text');

      // A second listing: the folder's file grows, the download holds the new listing alone.
      await fs.rename(path.join(t.downloadDir, 'KVIRO.PRN'), path.join(t.downloadDir, 'first.PRN'));
      await t.settled();
      await t.type('p');
      await t.page.waitForFunction(() => window.__printed.length === 2, { timeout: 15000 });
      await t.page.click('#listing-download');
      const second = (await t.download('KVIRO.PRN')).toString('latin1');
      check((await t.page.evaluate(() => window.__printed))[1] === second.replace(/\r\n/g, '\n'),
        'the print dialog opens with the second listing alone');
      check(second.split('\r\n').length === 60, `the second download holds one listing (${second.split('\r\n').length - 1} lines)`);
      const file = (await t.folderFile('KVIRO.PRN')).toString('latin1');
      check(file.split('\r\n').length === 119, 'the folder file holds both listings');

      // The print button prints the last listing alone again.
      await t.page.click('#listing-print');
      check((await t.page.evaluate(() => window.__printed))[2] === second.replace(/\r\n/g, '\n'),
        'the print button opens the dialog with the last listing again');
      check(await screenHasFocus(t), 'the screen has the keyboard again after the print button');
      if (t.env.browserName === 'chrome') {
        // (Firefox driven through WebDriver BiDi cannot be given the print media type.)
        await t.page.emulateMediaType('print');
        const printed = await t.page.evaluate(() => ({
          page: getComputedStyle(document.getElementById('page')).display,
          listing: getComputedStyle(document.getElementById('print-area')).display,
        }));
        check(printed.page === 'none' && printed.listing !== 'none', 'on paper only the listing shows');
        await t.page.emulateMediaType(null);
      }
    },
  },
  {
    name: 'first-and-last-memory-page',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await t.page.click('#last-page');
      await t.settled();
      let cells = memoryPanel(await t.screen());
      check(cells.has(68) && cells.has(99) && !cells.has(67), `"last page" shows cells 68 to 99 (${[...cells.keys()]})`);
      check(await screenHasFocus(t), 'the screen has the keyboard again after the control');
      await t.page.click('#first-page');
      await t.settled();
      cells = memoryPanel(await t.screen());
      check(cells.has(0) && cells.has(31) && !cells.has(32), `"first page" shows cells 0 to 31 (${[...cells.keys()]})`);
      // By keyboard alone: Shift+Tab leaves the screen for the controls, Enter on a control works.
      await t.page.focus('#screen');
      await t.page.keyboard.down('Shift');
      await t.page.keyboard.press('Tab');
      await t.page.keyboard.up('Shift');
      const focused = await t.page.evaluate(() => document.activeElement.id);
      check(focused === 'first-page', `Shift+Tab goes to the controls (focus on ${focused})`);
      await t.page.keyboard.press('Tab');
      await t.page.keyboard.press('Enter');
      await t.settled();
      cells = memoryPanel(await t.screen());
      check(cells.has(99), 'Enter on "last page" shows the last page');
      check(await screenHasFocus(t), 'and gives the screen the keyboard again');
      check(await t.page.evaluate(() => !!document.querySelector('#screen:focus-visible, #screen:focus')),
        'the focus is visible on the screen');
    },
  },
  {
    name: 'browser-keys-stay-in-the-workbench',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      const keys = ['F1', 'F5', 'Backspace', 'Tab', 'ArrowUp', 'ArrowDown', 'ArrowLeft', 'ArrowRight', 'PageUp',
        'PageDown', 'Home', 'End', 'F3', 'F6', 'F7', 'F10', 'F11', 'F12', 'Space', 'Escape', 'Enter', 'Delete'];
      for (const code of keys) {
        const prevented = await t.page.evaluate((c) => {
          const key = { Space: ' ' }[c] || c;
          const event = new KeyboardEvent('keydown', { code: c, key, bubbles: true, cancelable: true });
          // Sent to a copy of the key handler's decision only: the workbench does not get it.
          return window.kviro.keyBytes(event) !== null;
        }, code);
        check(prevented, `${code} is taken from the browser`);
      }
      await t.page.evaluate(() => (window.__stillHere = true));
      await t.press('F5', 'Backspace');
      await t.page.keyboard.press('Tab');
      await t.settled();
      check(await t.page.evaluate(() => window.__stillHere === true), 'F5 and Backspace leave the page where it is');
      check(await screenHasFocus(t), 'Tab keeps the keyboard on the screen');
      const prevented = await t.page.evaluate(() => {
        const event = new KeyboardEvent('keydown', { code: 'F5', key: 'F5', bubbles: true, cancelable: true });
        document.getElementById('screen').dispatchEvent(event);
        return event.defaultPrevented;
      });
      check(prevented, 'the page prevents the browser action of a key it passes on');
    },
  },
  {
    name: 'key-bytes',
    async run(t) {
      await t.open();
      const table = [
        [{ code: 'ArrowUp', key: 'ArrowUp' }, [0, 72]],
        [{ code: 'ArrowDown', key: 'ArrowDown' }, [0, 80]],
        [{ code: 'ArrowLeft', key: 'ArrowLeft' }, [0, 75]],
        [{ code: 'ArrowRight', key: 'ArrowRight' }, [0, 77]],
        [{ code: 'PageUp', key: 'PageUp' }, [0, 73]],
        [{ code: 'PageDown', key: 'PageDown' }, [0, 81]],
        [{ code: 'PageUp', key: 'PageUp', ctrlKey: true }, [0, 132]],
        [{ code: 'PageDown', key: 'PageDown', ctrlKey: true }, [0, 118]],
        [{ code: 'Home', key: 'Home' }, [0, 71]],
        [{ code: 'End', key: 'End' }, [0, 79]],
        [{ code: 'Delete', key: 'Delete' }, [0, 83]],
        [{ code: 'F1', key: 'F1' }, [0, 59]],
        [{ code: 'F5', key: 'F5' }, [0, 63]],
        [{ code: 'Numpad8', key: 'ArrowUp' }, [0, 72]],
        [{ code: 'Numpad3', key: 'PageDown' }, [0, 81]],
        [{ code: 'Numpad8', key: '8' }, [56]],
        [{ code: 'Enter', key: 'Enter' }, [13]],
        [{ code: 'NumpadEnter', key: 'Enter' }, [13]],
        [{ code: 'Escape', key: 'Escape' }, [27]],
        [{ code: 'Backspace', key: 'Backspace' }, [8]],
        [{ code: 'Tab', key: 'Tab' }, [9]],
        [{ code: 'Space', key: ' ' }, [32]],
        [{ code: 'KeyA', key: 'a' }, [97]],
        [{ code: 'KeyA', key: 'A', shiftKey: true }, [65]],
        [{ code: 'KeyQ', key: 'a' }, [97]], // the character, not the place, on another layout
        [{ code: 'Digit7', key: '/', shiftKey: true }, [47]],
        [{ code: 'Semicolon', key: 'æ' }, [145]],
        [{ code: 'Quote', key: 'ø' }, [155]],
        [{ code: 'BracketLeft', key: 'å' }, [134]],
        [{ code: 'Semicolon', key: 'Æ', shiftKey: true }, [146]],
        [{ code: 'Quote', key: 'Ø', shiftKey: true }, [157]],
        [{ code: 'BracketLeft', key: 'Å', shiftKey: true }, [143]],
        [{ code: 'Digit4', key: '¤', shiftKey: true }, [175]],
        [{ code: 'Digit3', key: '£', altKey: true, ctrlKey: true, modifierAltGraph: true }, [156]],
        [{ code: 'Digit2', key: '@', altKey: true, ctrlKey: true, modifierAltGraph: true }, [64]],
        // As in the terminal: a character the code page lacks is a key DOS has no code for.
        [{ code: 'KeyE', key: '€', altKey: true, ctrlKey: true, modifierAltGraph: true }, [0, 255]],
        [{ code: 'Backquote', key: '§' }, [0, 255]], // a picture glyph of the code page, not a typed character
        // DOS's own codes for the keys with modifiers, as the terminal gives them.
        [{ code: 'F1', key: 'F1', shiftKey: true }, [0, 84]],
        [{ code: 'F1', key: 'F1', ctrlKey: true }, [0, 94]],
        [{ code: 'ArrowLeft', key: 'ArrowLeft', ctrlKey: true }, [0, 115]],
        [{ code: 'ArrowRight', key: 'ArrowRight', ctrlKey: true }, [0, 116]],
        [{ code: 'ArrowUp', key: 'ArrowUp', ctrlKey: true }, [0, 141]],
        [{ code: 'ArrowDown', key: 'ArrowDown', ctrlKey: true }, [0, 145]],
        [{ code: 'Home', key: 'Home', ctrlKey: true }, [0, 119]],
        [{ code: 'ArrowLeft', key: 'ArrowLeft', altKey: true }, [0, 155]], // not the browser's Back
        [{ code: 'Tab', key: 'Tab', shiftKey: true }, [0, 15]],
        [{ code: 'KeyC', key: 'c', ctrlKey: true }, null],
        [{ code: 'KeyR', key: 'r', ctrlKey: true }, null],
        [{ code: 'KeyF', key: 'f', altKey: true }, null],
        [{ code: 'KeyA', key: 'a', metaKey: true }, null],
        [{ code: 'BracketRight', key: 'Dead' }, null],
        [{ code: 'ShiftLeft', key: 'Shift', shiftKey: true }, null],
        [{ code: 'F11', key: 'F11' }, [0, 133]],
        [{ code: 'F12', key: 'F12' }, [0, 134]],
      ];
      for (const [init, want] of table) {
        const got = await t.page.evaluate((i) => window.kviro.keyBytes(new KeyboardEvent('keydown', i)), init);
        check(JSON.stringify(got) === JSON.stringify(want),
          `${JSON.stringify(init)} gives ${JSON.stringify(got)}, expected ${JSON.stringify(want)}`);
      }
    },
  },
  {
    name: 'workbench-keys-from-the-controls',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      const helpShown = async () => (await t.screen()).rows.some((r) => r.includes('Instruktioner'));
      for (const id of ['first-page', 'speed', 'beep', 'upload']) {
        await t.page.focus('#' + id);
        await t.press('F1');
        check(await helpShown(), `F1 with the focus on #${id} shows the help panel`);
        const focused = await t.page.evaluate(() => document.activeElement.id);
        check(focused === id, `the focus stays on #${id} (it is on #${focused})`);
        await t.press('F1');
        check(!(await helpShown()), `F1 again on #${id} hides the help panel`);
      }
      // The browser's own action of a function key is prevented there too; a control's own keys
      // stay its own.
      const prevented = await t.page.evaluate(() => {
        const out = {};
        for (const [code, key] of [['F1', 'F1'], ['F5', 'F5'], ['F12', 'F12'], ['Enter', 'Enter'], ['KeyE', 'e']]) {
          const event = new KeyboardEvent('keydown', { code, key, bubbles: true, cancelable: true });
          document.getElementById('first-page').dispatchEvent(event);
          out[code] = event.defaultPrevented;
        }
        return out;
      });
      await t.settled();
      check(prevented.F1 && prevented.F5 && prevented.F12, `F1, F5 and F12 on a button are the workbench's (${JSON.stringify(prevented)})`);
      check(!prevented.Enter && !prevented.KeyE, `Enter and letters on a button stay the button's (${JSON.stringify(prevented)})`);
      await t.press('F1'); // the dispatched F1 showed the help: hide it again
      check(!(await helpShown()), 'the dispatched F1 reached the workbench');
      await t.page.focus('#speed');
      await t.page.keyboard.type('e5');
      await t.settled();
      check((await t.page.$eval('#speed', (e) => e.value)) === 'e5', 'letters typed in the speed field stay there');
      check((await t.row(1)).includes(' HOVEDMENU '), 'and do not reach the workbench');
    },
  },
  {
    name: 'paste-types-keys',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      const paste = (text, id = 'screen') => t.page.evaluate((text, id) => {
        const data = new DataTransfer();
        data.setData('text/plain', text);
        const event = new ClipboardEvent('paste', { clipboardData: data, bubbles: true, cancelable: true });
        document.getElementById(id).dispatchEvent(event);
        return event.defaultPrevented;
      }, text, id);
      check(await paste('e12\r\n3\u00004\n56\r'), 'a paste on the screen is taken from the browser');
      await t.settled();
      await t.waitForText(' EDIT ', 1);
      // A CR LF pair is one Enter: 34 lands in cell 1, not 2; a zero character is a wrong key
      // (a beep), and the text goes on after it.
      await expectCells(t, { 0: 12, 1: 34, 2: 56, 3: 0 }, 'the pasted numbers');
      check(await paste('\u001b'), 'a pasted ESC is taken');
      await t.settled();
      await t.waitForText(' HOVEDMENU ', 1);
      // A paste with the focus elsewhere is not the workbench's.
      await paste('e', 'speed');
      await t.settled();
      check((await t.row(1)).includes(' HOVEDMENU '), 'a paste into the speed field does not reach the workbench');
      // A text too long for the key queue is typed as far as it goes, and the page says so.
      await t.page.focus('#screen');
      await paste('x'.repeat(70000));
      await t.settled();
      const problem = await t.page.$eval('#problem', (e) => (e.hidden ? '' : e.textContent));
      check(problem.includes('for lang'), `a paste too long is told (problem line: "${problem}")`);
      check((await t.row(1)).includes(' HOVEDMENU '), 'the keys of the long paste were typed (x does nothing here)');
    },
  },
  {
    name: 'clicks-on-the-screen',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      const clickCell = async (column, row, count = 1) => {
        const box = await t.page.$eval('#screen', (e) => {
          const r = e.getBoundingClientRect();
          return { x: r.left, y: r.top, w: r.width, h: r.height };
        });
        await t.page.mouse.click(box.x + ((column - 0.5) * box.w) / 80, box.y + ((row - 0.5) * box.h) / 25, { count });
        await t.settled();
      };
      await t.page.focus('#speed');
      await clickCell(40, 15);
      check(await screenHasFocus(t), 'a click on the screen gives it the keyboard');
      check((await t.row(1)).includes(' HOVEDMENU '), 'a click beside the menu bar picks nothing');
      await t.page.focus('#first-page');
      await clickCell(52, 3);
      await t.waitForText(' FILE ', 1);
      check(await screenHasFocus(t), 'a click on a menu item gives the screen the keyboard too');
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
      await clickCell(52, 3, 2); // a double click: its second click would be Dir in FILE
      check((await t.row(1)).includes(' FILE '), `a double click on File opens FILE alone (row 1: "${await t.row(1)}")`);
      await clickCell(5, 3); // between "Load" and "Save"
      check((await t.row(1)).includes(' FILE '), 'a click between the items picks nothing');
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
      await clickCell(75, 3);
      await t.waitForText('Ønsker du at afslutte');
      await clickCell(2, 3); // the question reads its own keys
      check((await t.screen()).rows.some((r) => r.includes('Ønsker du at afslutte')), 'a click during the question picks nothing');
      await t.press('n');
      await clickCell(2, 3);
      await t.waitForText(' EDIT ', 1);
      await clickCell(13, 3); // Edit reads its own keys
      check((await t.row(1)).includes(' EDIT '), 'a click on row 3 in Edit picks nothing');
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
    },
  },
  {
    name: 'fullscreen-only-with-keyboard-lock',
    async run(t) {
      await t.open();
      const offered = await t.page.$eval('#fullscreen', (e) => !e.hidden);
      const lock = await t.page.evaluate(() => !!(navigator.keyboard && navigator.keyboard.lock));
      check(offered === lock, `the fullscreen control is offered (${offered}) where the keyboard lock is (${lock})`);
      await t.open('', null, {
        before: () => Object.defineProperty(Navigator.prototype, 'keyboard', { get: () => undefined, configurable: true }),
      });
      check(await t.page.$eval('#fullscreen', (e) => e.hidden), 'without a keyboard lock (Firefox) the control is not offered');
      check(await t.page.$eval('#fullscreen-note', (e) => e.hidden), 'nor its note');
    },
  },
  {
    name: 'held-esc-leaving-fullscreen',
    async run(t) {
      await t.open();
      if (!(await t.page.evaluate(() => !!(navigator.keyboard && navigator.keyboard.lock)))) {
        // Firefox: no keyboard lock, no fullscreen control; Chromium must have both.
        check(t.env.browserName !== 'chrome', 'Chromium has the keyboard lock');
        check(await t.page.$eval('#fullscreen', (e) => e.hidden), 'no fullscreen control without a keyboard lock');
        return;
      }
      await toMainMenu(t);
      await t.type('e');
      await t.waitForText(' EDIT ', 1);
      const goFullscreen = async () => {
        await t.page.click('#fullscreen');
        await t.page.waitForFunction(() => !!document.fullscreenElement);
        await t.page.waitForFunction(() => document.activeElement && document.activeElement.id === 'screen');
      };
      await goFullscreen();
      // Held down: the first press, then repeats; the browser leaves fullscreen, and the repeats
      // go on until the key is released (as Chromium in a real window does).
      await t.page.keyboard.down('Escape');
      await t.page.keyboard.down('Escape');
      await t.page.keyboard.down('Escape');
      await t.page.evaluate(() => document.exitFullscreen());
      await t.page.waitForFunction(() => !document.fullscreenElement);
      await t.page.keyboard.down('Escape');
      await t.page.keyboard.down('Escape');
      await t.page.keyboard.up('Escape');
      await t.settled();
      check((await t.row(1)).includes(' EDIT '), `the held ESC that left fullscreen did not reach the workbench (row 1: "${await t.row(1)}")`);
      // A tap in fullscreen is an ESC, once released.
      await goFullscreen();
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
      check(await t.page.evaluate(() => !!document.fullscreenElement), 'a tap of ESC leaves fullscreen on');
      await t.page.evaluate(() => document.exitFullscreen());
      await t.page.waitForFunction(() => !document.fullscreenElement);
      // Out of fullscreen ESC is a key at once again.
      await t.type('e');
      await t.waitForText(' EDIT ', 1);
      await t.page.keyboard.down('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
      await t.page.keyboard.up('Escape');
    },
  },
  {
    name: 'code-page-table',
    async run(t, env) {
      await t.open();
      // The page's table against the program's own.
      const source = await fs.readFile(path.join(env.sourceDir, 'src', 'platform', 'cp865.cpp'), 'utf8');
      const array = (name) => {
        const body = source.match(new RegExp(`${name}\\[\\d+\\] = \\{([^}]*)\\}`))[1];
        return [...body.matchAll(/0x([0-9A-Fa-f]+)/g)].map((m) => parseInt(m[1], 16));
      };
      const low = array('kLowGlyphs');
      const high = array('kHighGlyphs');
      check(low.length === 32 && high.length === 128, 'the program\'s tables were read');
      const page = await t.page.evaluate(() => {
        const out = [];
        for (let b = 0; b < 256; ++b) out.push(window.kviro.cp865ToUnicode(b).codePointAt(0));
        return out;
      });
      for (let b = 0; b < 256; ++b) {
        const want = b < 32 ? low[b] : b === 127 ? 0x2302 : b < 128 ? b : high[b - 128];
        check(page[b] === want, `byte ${b} shows U+${page[b].toString(16)}, the program says U+${want.toString(16)}`);
      }
      const typed = await t.page.evaluate((chars) => chars.map((c) => window.kviro.unicodeToCp865(c)),
        high.map((c) => String.fromCodePoint(c)));
      typed.forEach((byte, i) => check(byte === 128 + i, `U+${high[i].toString(16)} types byte ${byte}, not ${128 + i}`));
    },
  },
  {
    name: 'afslut-and-start-again',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await typeProgram(t, [850]);
      await t.press('Escape');
      await t.waitForText('Ønsker du at afslutte');
      await t.page.keyboard.press('j');
      await t.page.waitForFunction(() => window.kviro.state === 'ended');
      const screen = await t.screen();
      check(screen.rows[1].startsWith('KVIRO afsluttet'), `the closing screen stays (row 2: "${screen.rows[1]}")`);
      check(screen.cursor.visible && screen.cursor.y === 5, 'the cursor stands visible at row 5');
      check(!(await t.page.$eval('#ended', (e) => e.hidden)), 'the page offers to start again');
      check((await t.page.evaluate(() => window.kviro.exitCode)) === 0, 'the workbench ended with 0');
      await t.page.click('#restart');
      await t.settled();
      await t.expectGolden('title_page');
      check(await t.page.$eval('#ended', (e) => e.hidden), 'the control goes away');
      check(await screenHasFocus(t), 'the screen has the keyboard');
      await toMainMenu(t);
      await t.expectGolden('workbench');
    },
  },
  {
    name: 'program-link',
    async run(t) {
      await t.open('?program=examples/fact.KVR');
      check(await t.page.$eval('#problem', (e) => e.hidden), 'no problem is shown');
      await toMainMenu(t);
      const cells = programCells((await example(t.env, 'fact.KVR')).toString('latin1'));
      await expectCells(t, { 0: cells[0], 1: cells[1], 5: cells[5], 17: cells[17] }, 'the linked program');
      await runWithInput(t, [5]);
      check((await t.screen()).rows.some((r) => r.includes(' 120 ') || r.includes('120 ')), 'fact of 5 is 120');
      // An escaped "/" inside the folder is the same path.
      await t.open('?program=examples%252ffact.KVR');
      check(await t.page.$eval('#problem', (e) => e.hidden), 'no problem is shown for an escaped "/"');
      await toMainMenu(t);
      await expectCells(t, { 0: cells[0], 1: cells[1] }, 'the program linked with an escaped "/"');
    },
  },
  {
    name: 'program-link-refused',
    async run(t, env) {
      const host = new URL(env.url).host;
      const table = [
        [`//${host}/secret.KVR`, 'kun stier i sidens egen mappe'],
        [`http://${host}/secret.KVR`, 'kun stier i sidens egen mappe'],
        ['javascript:alert(1)', 'kun stier i sidens egen mappe'],
        ['/secret.KVR', 'kun stier i sidens egen mappe'],
        ['../secret.KVR', 'kun stier i sidens egen mappe'],
        ['examples/../../secret.KVR', 'kun stier i sidens egen mappe'],
        ['%2e%2e/secret.KVR', 'kun stier i sidens egen mappe'],
        // Still escaped after the link's decoding: a server that decodes again would leave the
        // folder.
        ['%2e%2e%2fsecret.KVR', 'kun stier i sidens egen mappe'],
        ['examples%2f..%2f..%2fsecret.KVR', 'kun stier i sidens egen mappe'],
        ['%252e%252e%252fsecret.KVR', 'kun stier i sidens egen mappe'],
        ['%2Fsecret.KVR', 'kun stier i sidens egen mappe'],
        ['..%5csecret.KVR', 'ugyldige tegn'],
        ['examples%5c..%5c..%5csecret.KVR', 'ugyldige tegn'],
        ['examples/fact.KVR%00.txt', 'ugyldige tegn'],
        ['examples%2f%2e%2fsecret.KVR', 'kun stier i sidens egen mappe'],
        ['examples/fact.KVR%3F', 'ugyldige tegn'],
        ['examples%2f%2ffact.KVR', 'ugyldig sti'],
        ['fact%E0.KVR', 'ugyldig sti'],
        ['examples\\fact.KVR', 'ugyldige tegn'],
        ['examples/', 'kun stier i sidens egen mappe'],
        ['', 'tom eller for lang'],
        ['examples/nope.KVR', 'fejl 404'],
        ['index.html', 'index.html'], // fetched, but not a program file: the workbench says so
      ];
      for (const [value, reason] of table) {
        const before = env.server.requests.length;
        await t.open('?program=' + encodeURIComponent(value));
        const problem = await t.page.$eval('#problem', (e) => (e.hidden ? '' : e.textContent));
        check(problem.includes(reason), `?program=${value} shows "${problem}", expected it to say "${reason}"`);
        check(!env.server.requests.slice(before).some((r) => r.path.split('?')[0].includes('secret')),
          `?program=${value} fetched a file outside the page's folder`);
        await toMainMenu(t);
        await expectCells(t, { 0: 0, 1: 0 }, `?program=${value} starts an empty machine`);
        await t.page.close();
      }
    },
  },
  {
    name: 'mono',
    async run(t) {
      await t.open('?mono');
      await t.expectGolden('title_page');
      await toMainMenu(t);
      const screen = await t.screen();
      check(await t.page.evaluate(() => window.kviro.module._kviro_mono() === 1), 'the workbench runs monochrome');
      check(screen.fg[0][0] === 0 && screen.bg[0][0] === 7, 'the title bar is black on light grey');
      check(screen.bg[6][30] === 0, 'the work area is on black');
      const colours = new Set();
      for (let y = 0; y < 25; ++y) for (let x = 0; x < 80; ++x) colours.add(`${screen.fg[y][x]}/${screen.bg[y][x]}`);
      for (const pair of colours) check(/^(0|7|15)\/(0|7)$/.test(pair), `colour pair ${pair} on a monochrome screen`);
    },
  },
  {
    name: 'crisp-canvas',
    async run(t) {
      // 780x480 is the page of an 800x600 window: the smallest cells, 8x16 device pixels, also
      // in a page that opens at that size and never lays out anew.
      for (const [width, height, ratio, openedThere] of [[1280, 900, 1], [1000, 700, 1.5], [1400, 1000, 2],
        [700, 500, 1.25], [780, 480, 1], [780, 480, 1, true]]) {
        await t.open('', null, openedThere ? { viewport: { width, height, deviceScaleFactor: ratio } } : {});
        await t.page.setViewport({ width, height, deviceScaleFactor: ratio });
        await t.page.waitForFunction((r) => window.devicePixelRatio === r, {}, ratio);
        await t.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const result = await t.page.evaluate(() => {
          const canvas = document.getElementById('screen');
          const palette = window.kviro.module.HEAPU8.slice(window.kviro.module._kviro_palette(),
            window.kviro.module._kviro_palette() + 48);
          const allowed = new Set();
          for (let i = 0; i < 16; ++i) allowed.add((palette[i * 3] << 16) | (palette[i * 3 + 1] << 8) | palette[i * 3 + 2]);
          const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          let stray = 0;
          const seen = new Set();
          for (let i = 0; i < data.length; i += 4) {
            const rgb = (data[i] << 16) | (data[i + 1] << 8) | data[i + 2];
            seen.add(rgb);
            if (!allowed.has(rgb)) ++stray;
          }
          const box = canvas.getBoundingClientRect();
          return {
            width: canvas.width, height: canvas.height, cssWidth: box.width, cssHeight: box.height,
            ratio: window.devicePixelRatio, stray, colours: seen.size,
            roomWidth: canvas.parentElement.parentElement.clientWidth,
          };
        });
        // Every glyph pixel's middle shows the cell's text colour where the glyph is set and
        // its background elsewhere (the cursor's cell left out: it blinks).
        const wrong = await t.page.evaluate(() => {
          const module = window.kviro.module;
          const canvas = document.getElementById('screen');
          const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
          const palette = module.HEAPU8.slice(module._kviro_palette(), module._kviro_palette() + 48);
          const glyphs = module.HEAPU16.slice(module._kviro_glyphs() >> 1, (module._kviro_glyphs() >> 1) + 4096);
          const cells = module.HEAPU8.slice(module._kviro_cells(), module._kviro_cells() + 6000);
          const cw = canvas.width / 80;
          const ch = canvas.height / 25;
          const cursor = window.kviro.screen().cursor;
          let bad = 0;
          let first = '';
          for (let row = 0; row < 25; ++row) {
            for (let column = 0; column < 80; ++column) {
              if (cursor.visible && cursor.x === column + 1 && cursor.y === row + 1) continue;
              const [code, fg, bg] = cells.slice((row * 80 + column) * 3, (row * 80 + column) * 3 + 3);
              for (let gy = 0; gy < 16; ++gy) {
                for (let gx = 0; gx < 8; ++gx) {
                  const on = (glyphs[code * 16 + gy] >> (15 - gx)) & 1;
                  const colour = on ? fg : bg;
                  const x = Math.floor(column * cw + (gx + 0.5) * cw / 8);
                  const y = Math.floor(row * ch + (gy + 0.5) * ch / 16);
                  const at = (y * canvas.width + x) * 4;
                  if (data[at] !== palette[colour * 3] || data[at + 1] !== palette[colour * 3 + 1] ||
                      data[at + 2] !== palette[colour * 3 + 2]) {
                    if (!bad) first = `cell ${column + 1},${row + 1} pixel ${gx},${gy}`;
                    ++bad;
                  }
                }
              }
            }
          }
          return bad ? `${bad} glyph pixels wrong, the first at ${first}` : '';
        });
        const what = `at ${width}x${height}, ratio ${ratio}${openedThere ? ', opened there' : ''}`;
        check(wrong === '', `${what}: ${wrong}`);
        check(result.width % 80 === 0 && result.height * 80 === result.width * 25 * 2 / 1,
          `${what}: the backing store ${result.width}x${result.height} is whole cells, twice as high as wide`);
        check(Math.abs(result.cssWidth * result.ratio - result.width) < 0.6,
          `${what}: one canvas pixel is one device pixel (css ${result.cssWidth}, store ${result.width})`);
        check(result.stray === 0, `${what}: ${result.stray} pixels are not console colours (blurred)`);
        check(result.colours >= 3, `${what}: the title page shows its colours (${result.colours})`);
        check(result.cssWidth <= result.roomWidth + 0.5 && result.cssHeight <= height,
          `${what}: the screen (${result.cssWidth}x${result.cssHeight}) fits the window`);
        await t.page.close();
      }
    },
  },
  {
    name: 'speed-control',
    async run(t) {
      await t.open();
      await t.page.evaluate(() => {
        const module = window.kviro.module;
        const original = module._kviro_set_speed;
        window.__speeds = [];
        module._kviro_set_speed = (value) => {
          window.__speeds.push(value);
          original(value);
        };
      });
      const table = [['250', 250], ['', 0], [' 7 ', 7], ['1000000', 1000000], ['0', null], ['1000001', null],
        ['12a', null], ['-5', null], ['1e3', null]];
      for (const [text, want] of table) {
        const got = await t.page.evaluate((value) => {
          window.__speeds = [];
          const field = document.getElementById('speed');
          field.value = value;
          field.dispatchEvent(new Event('change'));
          return { speeds: window.__speeds, invalid: field.getAttribute('aria-invalid') === 'true' };
        }, text);
        if (want === null) {
          check(got.invalid && got.speeds.length === 0, `speed "${text}" is refused`);
        } else {
          check(!got.invalid && got.speeds.join() === String(want), `speed "${text}" sets ${got.speeds}, expected ${want}`);
        }
      }
    },
  },
  {
    name: 'bell',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await t.type('f');
      await t.type('s');
      await t.waitForText('Save filnavn:');
      const before = await t.page.evaluate(() => window.kviro.module._kviro_bells());
      await t.press('Tab'); // a key the name field does not take: the bell
      const after = await t.page.evaluate(() => window.kviro.module._kviro_bells());
      check(after === before + 1, `the workbench rang the bell (${before} -> ${after})`);
      await t.page.waitForFunction(() => document.getElementById('screen-box').classList.contains('bell'),
        { timeout: 3000 });
      await t.press('Escape');
    },
  },
  {
    name: 'single-file-from-disk',
    async run(t, env) {
      await t.openUrl('file://' + path.join(env.webDir, 'kviro.html'));
      await t.expectGolden('title_page');
      const listed = await listedFiles(t);
      for (const name of EXAMPLES) check(listed.includes(name), `opened from disk, the folder holds ${name}`);
      await toMainMenu(t);
      await t.expectGolden('workbench');
    },
  },
  {
    name: 'endless-program-leaves-the-page-responsive',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await typeProgram(t, [1000]); // HOP 0: a loop without end
      await t.page.keyboard.press('r');
      await new Promise((resolve) => setTimeout(resolve, 500));
      check(!(await t.page.evaluate(() => window.kviro.idle())), 'the program runs');
      const started = Date.now();
      await t.page.evaluate(() => document.getElementById('file-list').children.length);
      check(Date.now() - started < 2000, `the page answered after ${Date.now() - started} ms while the program ran`);
      await t.page.keyboard.press(' '); // pauses the run
      await t.settled();
      await t.page.keyboard.press(' '); // and goes on
      await new Promise((resolve) => setTimeout(resolve, 200));
      check(!(await t.page.evaluate(() => window.kviro.idle())), 'SPACE resumes the run');
      await t.page.keyboard.press('Escape');
      await t.waitForText('Maskinkodeprogram afbrudt', 3);
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
    },
  },
  {
    name: 'speed-reaches-the-run',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      // ADD 10 and HOP 0 with cell 10 holding 1: A counts the loops.
      await t.type('e');
      await t.waitForText(' EDIT ', 1);
      for (const number of [410, 1000]) {
        await t.type(String(number));
        await t.press('Enter');
      }
      for (let i = 2; i < 10; ++i) await t.press('ArrowDown');
      await t.type('1');
      await t.press('Enter', 'Escape');
      await t.page.$eval('#speed', (field) => {
        field.value = '20';
        field.dispatchEvent(new Event('change'));
      });
      await t.page.focus('#screen');
      await t.page.keyboard.press('r');
      await new Promise((resolve) => setTimeout(resolve, 1000));
      await t.page.keyboard.press('Escape');
      await t.waitForText('Maskinkodeprogram afbrudt', 3);
      const a = Number((await t.row(7)).match(/A:│ *(-?\d+) │/)[1]);
      check(a >= 2 && a <= 16, `at 20 instructions a second one second of Run adds ${a} (about 10)`);
      await t.press('Escape');
    },
  },
  {
    name: 'fullscreen-takes-the-keyboard',
    async run(t) {
      await t.open();
      // Where the browser has a keyboard lock, the page takes it; elsewhere it goes without.
      const lockable = await t.page.evaluate(() => {
        window.__locked = 0;
        if (!navigator.keyboard || !navigator.keyboard.lock) return false;
        navigator.keyboard.lock = async () => {
          window.__locked += 1;
        };
        return true;
      });
      check(!(await t.page.$eval('#fullscreen', (e) => e.hidden)), 'the page offers fullscreen');
      await t.page.click('#fullscreen');
      await t.page.waitForFunction(() => document.fullscreenElement !== null, { timeout: 5000 });
      check(await t.page.evaluate(() => document.fullscreenElement.id === 'screen-box'), 'the screen goes fullscreen');
      check((await t.page.evaluate(() => window.__locked)) === (lockable ? 1 : 0), 'the keyboard lock is taken where there is one');
      check(await screenHasFocus(t), 'the screen has the keyboard in fullscreen');
      await t.page.evaluate(() => document.exitFullscreen());
    },
  },
  {
    name: 'oversized-files-are-refused',
    async run(t) {
      await t.open();
      const input = await t.page.$('#upload-input');
      await input.uploadFile(await scratchFile(t, 'HUGE.KVR', Buffer.alloc(2 * 1024 * 1024, 0x30)));
      await t.page.waitForFunction(() => document.getElementById('file-status').textContent.includes('for stor'));
      check((await t.folderFile('HUGE.KVR')) === null, 'a file too large for a program stays out of the folder');
      await t.open('?program=BIG.KVR');
      const problem = await t.page.$eval('#problem', (e) => e.textContent);
      check(problem.includes('for stort'), `a linked file too large is refused ("${problem}")`);
    },
  },
  {
    name: 'run-goes-on-in-a-hidden-tab',
    async run(t) {
      await t.open('?program=COUNT.KVR');
      await toMainMenu(t);
      await t.page.keyboard.press('r');
      // Another tab in front: this one is hidden and gets no animation frames.
      const other = await t.page.browserContext().newPage();
      await other.bringToFront();
      const hidden = await t.page.evaluate(() => document.visibilityState);
      check(hidden === 'hidden', `the page is ${hidden} behind the other tab`);
      await t.waitForText('Tryk på ESC', 3);
      check((await t.page.evaluate(() => document.visibilityState)) === 'hidden', 'the run ended while hidden');
      await other.close();
      await t.page.bringToFront();
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
    },
  },
  {
    name: 'no-request-for-a-favicon',
    async run(t, env) {
      // A browser of its own: a browser asks for a site's icon once only.
      const { browser, close } = await startBrowser();
      try {
        const before = env.server.requests.length;
        await t.open('', await browser.createBrowserContext());
        await new Promise((resolve) => setTimeout(resolve, 1000));
        const missing = env.server.requests.slice(before).filter((r) => r.status !== 200);
        check(missing.length === 0,
          `every request of the page is answered (${missing.map((r) => `${r.path} ${r.status}`).join(', ')})`);
        await t.page.close();
      } finally {
        await close();
      }
    },
  },
  {
    name: 'mono-values',
    async run(t) {
      const table = [['?mono', 1], ['?mono=1', 1], ['?mono=ja', 1], ['?mono=0', 0], ['?mono=false', 0],
        ['?mono=FALSE', 0], ['?mono=no', 0], ['?mono=nej', 0], ['?mono=off', 0], ['', 0]];
      for (const [query, want] of table) {
        await t.open(query);
        const got = await t.page.evaluate(() => window.kviro.module._kviro_mono());
        check(got === want, `${query || 'no query'} gives ${got ? 'monochrome' : 'colour'}`);
        await t.page.close();
      }
    },
  },
  {
    name: 'pixel-ratio-change-alone',
    async run(t) {
      await t.open();
      for (const ratio of [2, 1.5, 1.1, 3, 1]) {
        // The window keeps its size; only the ratio changes (another monitor).
        await t.page.setViewport({ width: 1280, height: 900, deviceScaleFactor: ratio });
        await t.page.waitForFunction(() => {
          const canvas = document.getElementById('screen');
          const css = canvas.getBoundingClientRect().width;
          return Math.abs(css * window.devicePixelRatio - canvas.width) < 0.6;
        }, { timeout: 3000 }).catch(() => {});
        const got = await t.page.evaluate(() => {
          const canvas = document.getElementById('screen');
          return { store: canvas.width, css: canvas.getBoundingClientRect().width, ratio: window.devicePixelRatio };
        });
        check(Math.abs(got.css * got.ratio - got.store) < 0.6,
          `at ratio ${ratio} one canvas pixel is one device pixel (css ${got.css}, store ${got.store})`);
      }
    },
  },
  {
    name: 'after-afslut-the-keyboard-reaches-the-restart',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      await t.press('Escape');
      await t.waitForText('Ønsker du at afslutte');
      await t.page.keyboard.press('j');
      await t.waitForState('ended');
      const focused = await t.page.evaluate(() => document.activeElement.id);
      check(focused === 'restart', `the focus moves to "Start KVIRO igen" (it is on "${focused}")`);
      const taken = await t.page.evaluate(() => {
        const event = new KeyboardEvent('keydown', { code: 'Tab', key: 'Tab', bubbles: true, cancelable: true });
        document.getElementById('screen').dispatchEvent(event);
        return event.defaultPrevented;
      });
      check(!taken, 'the screen no longer takes Tab from the browser');
      // The cursor the workbench leaves stands still: one look of its cell, the block.
      const looks = await t.page.evaluate(async () => {
        const canvas = document.getElementById('screen');
        const { x, y } = window.kviro.screen().cursor;
        const cw = canvas.width / 80;
        const ch = canvas.height / 25;
        const module = window.kviro.module;
        const palette = module.HEAPU8.slice(module._kviro_palette(), module._kviro_palette() + 48);
        const fg = window.kviro.screen().fg[y - 1][x - 1];
        const block = Array.from(palette.slice(fg * 3, fg * 3 + 3)).join(',');
        const seen = new Set();
        const started = performance.now();
        while (performance.now() - started < 700) {
          const pixel = canvas.getContext('2d').getImageData(Math.floor((x - 1) * cw + 1), Math.floor((y - 1) * ch + 1), 1, 1).data;
          seen.add(pixel.slice(0, 3).join(','));
          await new Promise((resolve) => setTimeout(resolve, 20));
        }
        return { seen: [...seen], block };
      });
      check(looks.seen.length === 1 && looks.seen[0] === looks.block,
        `the closing screen's cursor stands still as a block of ${looks.block} (${looks.seen.join(' | ')})`);
      check(!(await t.page.$eval('#focus-hint', (e) => e.classList.contains('shown'))),
        'no hint to click the screen, which takes no keys');
      await t.page.keyboard.press('Enter');
      await t.settled();
      await t.expectGolden('title_page');
      check(await screenHasFocus(t), 'the new workbench has the keyboard');
    },
  },
  {
    name: 'program-link-problems-quote-the-value',
    async run(t) {
      await t.open('?program=index.html');
      let problem = await t.page.$eval('#problem', (e) => e.textContent);
      check(!problem.includes('/tmp') && problem.includes('"index.html"'), `the value is quoted as given ("${problem}")`);
      check(problem.includes('KVIRO starter med et tomt lager'), `the line says the machine starts empty ("${problem}")`);
      // A value that turns the writing direction turns nothing outside its quotes.
      await t.open('?program=' + encodeURIComponent('\u202Emissing.KVR'));
      problem = await t.page.$eval('#problem', (e) => e.textContent);
      check(problem.includes('KVIRO starter med et tomt lager'), `the line says the machine starts empty ("${problem}")`);
      const words = await t.page.evaluate(() => {
        const box = document.getElementById('problem');
        const walker = document.createTreeWalker(box, NodeFilter.SHOW_TEXT);
        for (let node = walker.nextNode(); node; node = walker.nextNode()) {
          const i = node.data.indexOf('KVIRO starter');
          if (i < 0) continue;
          const rect = (from, length) => {
            const range = document.createRange();
            range.setStart(node, from);
            range.setEnd(node, from + length);
            return range.getBoundingClientRect();
          };
          const kviro = rect(i, 5);
          const starter = rect(i + 6, 7);
          return { kviro: kviro.left, starter: starter.left, same: Math.abs(kviro.top - starter.top) < 2 };
        }
        return null;
      });
      check(words && words.same && words.kviro < words.starter,
        `"KVIRO starter" reads left to right after the value (${JSON.stringify(words)})`);
    },
  },
  {
    name: 'problem-lines-end-with-their-problem',
    async run(t) {
      await t.open('?program=examples/nope.KVR');
      // The next two writes to IndexedDB fail, the one after succeeds.
      await t.page.evaluate(() => {
        const put = IDBObjectStore.prototype.put;
        let failures = 2;
        IDBObjectStore.prototype.put = function (...args) {
          if (this.name === 'files' && failures > 0) {
            --failures;
            throw new DOMException('full', 'QuotaExceededError');
          }
          return put.apply(this, args);
        };
      });
      const lines = () => t.page.$$eval('#problem p', (ps) => ps.map((p) => p.textContent));
      // A change of the folder outside a commit (as a listing appended), written through.
      const change = (n) => t.page.evaluate((text) => {
        window.kviro.module.FS.writeFile('/kviro/CHANGED.KVR', text);
        window.kviro.module.kviroFilesChanged();
      }, 'KVIRO DECIMAL\r\n' + n);
      for (let i = 0; i < 2; ++i) {
        await change(i);
        await t.stored();
      }
      let shown = await lines();
      check(shown.length === 2 && shown[0].includes('nope.KVR') && shown[1].includes('kunne ikke gemmes'),
        `a line for the link and one for the failed writes (${shown.join(' | ')})`);
      await change(2);
      await t.stored();
      shown = await lines();
      check(shown.length === 1 && shown[0].includes('nope.KVR'), `a write that succeeds takes its line away (${shown.join(' | ')})`);
    },
  },
  {
    name: 'upload-of-a-name-in-another-letter-case',
    async run(t) {
      await t.open();
      const fact = await t.folderFile('fact.KVR');
      const sum = (await example(t.env, 'sum.KVR')).toString('latin1');
      t.dialogAnswer = false;
      let lines = await dropFiles(t, [{ name: 'FACT.KVR', text: sum }]);
      check(t.dialogs.some((m) => m.includes('FACT.KVR') && m.includes('fact.KVR')),
        `the page asks before FACT.KVR replaces fact.KVR (asked: ${t.dialogs.join(' | ')})`);
      check(lines[0].includes('ikke erstattet'), `a "no" is told ("${lines[0]}")`);
      let names = await folderNames(t);
      check(!names.includes('FACT.KVR') && (await t.folderFile('fact.KVR')).equals(fact), 'a "no" leaves fact.KVR alone');

      t.dialogAnswer = true;
      lines = await dropFiles(t, [{ name: 'FACT.KVR', text: sum }]);
      names = await folderNames(t);
      check(names.includes('FACT.KVR') && !names.includes('fact.KVR'), `a "yes" keeps one name (${names.join(', ')})`);
      check((await t.folderFile('FACT.KVR')).toString('latin1') === sum, 'the upload replaced the file');
      // The Danish letters count as letters; other accented ones are not folded.
      const asked = t.dialogs.length;
      await dropFiles(t, [{ name: 'æble.KVR', text: sum }]);
      await dropFiles(t, [{ name: 'ÆBLE.KVR', text: sum }]);
      check(t.dialogs.length === asked + 1, 'ÆBLE.KVR is the same name as æble.KVR');
      await dropFiles(t, [{ name: 'café.KVR', text: sum }]);
      await dropFiles(t, [{ name: 'CAFÉ.KVR', text: sum }]);
      check(t.dialogs.length === asked + 1, 'CAFÉ.KVR is another name than café.KVR');
      names = await folderNames(t);
      check(names.includes('ÆBLE.KVR') && !names.includes('æble.KVR') && names.includes('café.KVR') &&
        names.includes('CAFÉ.KVR'), `the folder holds ${names.join(', ')}`);

      await t.reload();
      names = await folderNames(t);
      check(names.includes('FACT.KVR') && !names.includes('fact.KVR'), `after a reload one name is kept (${names.join(', ')})`);
      await toMainMenu(t);
      await t.type('f');
      await t.type('l');
      await t.waitForText('Load filnavn:');
      await t.type('fact');
      await t.press('Enter');
      await t.waitForText(' HOVEDMENU ', 1);
      const cells = programCells(sum);
      await expectCells(t, { 0: cells[0], 1: cells[1], 2: cells[2] }, 'Load of "fact" finds the upload');
    },
  },
  {
    name: 'upload-names-the-workbench-cannot-use-are-refused',
    async run(t) {
      await t.open();
      const good = 'G'.repeat(76) + '.KVR';
      const table = [
        ['notes.txt', 'KVR'],
        ['fact.KVR.txt', 'KVR'],
        ['L'.repeat(296) + '.KVR', '80 tegn'],
        ['L'.repeat(77) + '.KVR', '80 tegn'],
        ['日本.KVR', 'tegnsæt'],
        ['\u202Eevil.KVR', 'tegnsæt'],
        ['tab\there.KVR', 'styretegn'],
        ['\u0085next.KVR', 'styretegn'],
        [' lead.KVR', 'mellemrum'],
        ['.KVR', 'punktum'],
      ];
      const lines = await dropFiles(t, [...table.map(([name]) => ({ name, text: 'KVIRO DECIMAL\r\n' })),
        { name: good, text: 'KVIRO DECIMAL\r\n' }, { name: 'Små æøå.kvr', text: 'KVIRO DECIMAL\r\n' }]);
      check(lines.length === table.length + 2, `a line for each file (${lines.length}: ${lines.join(' | ')})`);
      table.forEach(([name, reason], i) => {
        check(lines[i].includes('kan ikke bruges') && lines[i].includes(reason),
          `${JSON.stringify(name)} is refused because of "${reason}" ("${lines[i]}")`);
      });
      check(lines[table.length].includes('Lagt i mappen') && lines[table.length + 1].includes('Lagt i mappen'),
        `names of 80 characters and of Danish letters are taken (${lines.slice(table.length).join(' | ')})`);
      const names = await folderNames(t);
      check(names.includes(good) && names.includes('Små æøå.kvr'), 'the usable names are in the folder');
      for (const [name] of table) check(!names.includes(name), `${JSON.stringify(name)} is not in the folder`);
      check(names.every((n) => n.length <= 80 && !/[^\x20-\x7e\u00a0-\u00ff\u0192\u0393-\u03c6\u2000-\u25ff]/.test(n)),
        `no name beyond the workbench's reach (${names.join(', ')})`);
    },
  },
  {
    name: 'several-uploads-each-get-a-line',
    async run(t) {
      await t.open();
      t.dialogAnswer = false;
      const lines = await dropFiles(t, [
        { name: 'HUGE.KVR', size: 2 * 1024 * 1024 },
        { name: 'fact.KVR', text: 'KVIRO DECIMAL\r\n' },
        { name: '', text: 'KVIRO DECIMAL\r\n' },
        { name: 'NEW.KVR', text: 'KVIRO DECIMAL\r\n' },
      ]);
      check(lines.length === 4, `one line for each of four files (${lines.join(' | ')})`);
      check(lines[0].includes('HUGE.KVR') && lines[0].includes('for stor'), `the large file: "${lines[0]}"`);
      check(lines[1].includes('fact.KVR') && lines[1].includes('ikke erstattet'), `the kept file: "${lines[1]}"`);
      check(lines[2].includes('kan ikke bruges'), `the file without a name: "${lines[2]}"`);
      check(lines[3].includes('NEW.KVR') && lines[3].includes('Lagt i mappen'), `the new file: "${lines[3]}"`);
    },
  },
  {
    name: 'one-tab-at-a-time-owns-the-folder',
    async run(t) {
      const context = await t.newContext();
      const a = await t.open('', context);
      // A second tab of the page waits, and says why, while the first one has the folder.
      const b = await t.open('', context, { settle: false });
      await t.waitForState('waiting-for-folder');
      const note = await b.$eval('#folder-note', (e) => (e.hidden ? '' : e.textContent));
      check(note.includes('anden fane'), `the second tab says KVIRO is open in another tab ("${note}")`);
      check(!(await b.$eval('#take-over', (e) => e.hidden)), 'the second tab offers to take the folder');

      // The first tab saves while the second one waits. Then an upload, whose write to
      // IndexedDB is held back until after the second tab asks for the folder.
      t.page = a;
      await a.bringToFront();
      await toMainMenu(t);
      await typeProgram(t, [111]);
      await saveAs(t, 'taba');
      await a.evaluate(() => {
        // A write of a file is held, its transaction kept open by reads, until let go.
        const put = IDBObjectStore.prototype.put;
        window.__heldWrites = [];
        window.__holding = true;
        IDBObjectStore.prototype.put = function (value, key) {
          if (!window.__holding || this.name !== 'files') return put.call(this, value, key);
          window.__heldWrites.push(key);
          const store = this;
          const spin = () => {
            if (window.__holding) store.get('').onsuccess = spin;
            else put.call(store, value, key);
          };
          spin();
          return null;
        };
        const transfer = new DataTransfer();
        transfer.items.add(new File(['KVIRO DECIMAL\r\n'], 'TABU.KVR'));
        document.getElementById('screen-box').dispatchEvent(
          new DragEvent('drop', { dataTransfer: transfer, bubbles: true, cancelable: true }));
      });
      await a.waitForFunction(() => window.__heldWrites.length === 1);

      // The second tab takes the folder over: it reads the stored folder before it starts.
      t.page = b;
      await b.bringToFront();
      await b.click('#take-over');
      await new Promise((resolve) => setTimeout(resolve, 500));
      await a.evaluate(() => {
        window.__holding = false;
      });
      await t.settled();
      check((await folderNames(t)).includes('TABA.KVR'), 'the tab that took the folder over has TABA.KVR');
      check((await folderNames(t)).includes('TABU.KVR'), 'and the upload the first tab was still storing');
      check(await b.$eval('#folder-note', (e) => e.hidden), 'the note goes once the tab has the folder');

      // The first tab says the folder moved, takes no keys and puts no upload in its folder.
      t.page = a;
      await a.bringToFront();
      await t.waitForState('moved');
      const moved = await a.$eval('#folder-note', (e) => (e.hidden ? '' : e.textContent));
      check(moved.includes('anden fane'), `the first tab says the folder moved ("${moved}")`);
      const before = await t.screen();
      await a.focus('#screen');
      await a.keyboard.press('f');
      await new Promise((resolve) => setTimeout(resolve, 300));
      check(JSON.stringify(await t.screen()) === JSON.stringify(before), 'the first tab takes no keys');
      const lines = await dropFiles(t, [{ name: 'LATE.KVR', text: 'KVIRO DECIMAL\r\n' }]);
      check(lines.length === 1 && lines[0].includes('anden fane'), `an upload in the first tab is refused ("${lines}")`);
      check(!(await folderNames(t)).includes('LATE.KVR'), 'the refused upload is not in the first tab\'s folder');

      // The second tab saves; once it is closed, a new tab has both files.
      t.page = b;
      await b.bringToFront();
      await toMainMenu(t);
      await typeProgram(t, [222]);
      await saveAs(t, 'tabb');
      await b.close();
      await t.open('', context);
      const names = await folderNames(t);
      check(names.includes('TABA.KVR') && names.includes('TABB.KVR'),
        `a third tab has the files both tabs saved (${names.join(', ')})`);
      check((await t.folderFile('TABA.KVR')).toString('latin1').includes('\r\n0 111\r\n'), 'TABA.KVR holds what the first tab saved');

      // The first tab takes it back: it starts afresh, and the third tab stops.
      const c = t.page;
      t.page = a;
      await a.bringToFront();
      await Promise.all([a.waitForNavigation({ waitUntil: 'load' }), a.click('#take-over')]);
      await t.settled();
      check((await folderNames(t)).includes('TABB.KVR'), 'taken back, the first tab has TABB.KVR');
      t.page = c;
      await t.waitForState('moved');
    },
  },
  {
    name: 'full-storage-fails-a-save-and-an-upload-until-there-is-room',
    async run(t) {
      const small = await startSmallStorageBrowser();
      if (small.skip) throw new Skip(small.skip);
      try {
        await t.open('', small.browser.defaultBrowserContext());
        await toMainMenu(t);
        await typeProgram(t, [111]);
        await saveAs(t, 'full');
        const before = await t.folderFile('FULL.KVR');
        check(before && (await storedFile(t, 'FULL.KVR')).equals(before), 'the first Save is stored');
        check((await fillStorage(t)) > 0, 'the storage was filled');

        // A Save over the file: the workbench's write-error box, the old file as it was.
        await typeProgram(t, [222]);
        let shown = await saveOver(t, 'full');
        check(shown.includes(' FEJL ') && shown.includes('Fejl under skrivning'), `a write error\n${await t.dump()}`);
        check((await t.folderFile('FULL.KVR')).equals(before), 'the old file stays in the folder');
        check((await storedFile(t, 'FULL.KVR')).equals(before), 'the old file stays in the store');
        const names = await t.page.evaluate(() => window.kviro.module.FS.readdir('/kviro'));
        check(!names.some((n) => n.startsWith('.kviro-save')), `no temporary file is left (${names.join(', ')})`);
        check((await problemLines(t)).some((l) => l.includes('FULL.KVR') && l.includes('ikke gemt') && l.includes('den gamle')),
          `a line says the file is not stored (${(await problemLines(t)).join(' | ')})`);
        check(!(await t.page.$eval('#download-current', (b) => b.disabled)), 'the current program can be downloaded');
        await t.press('Escape');
        await t.waitForText('ESC: retur til hovedmenu', 24);
        await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);

        // A Save under a new name: the line speaks of no old file, for there was none.
        await t.type('f');
        await t.waitForText(' FILE ', 1);
        await t.type('s');
        await t.waitForText('Save filnavn:');
        await t.type('fresh');
        await t.press('Enter');
        await t.waitForText(' FEJL ');
        const fresh = (await problemLines(t)).find((l) => l.includes('FRESH.KVR')) || '';
        check(fresh.includes('ikke gemt') && !fresh.includes('den gamle'), `a new file's line has no old file (${fresh})`);
        check(!(await folderNames(t)).includes('FRESH.KVR'), 'the new file is not in the folder');
        await t.press('Escape');
        await t.waitForText('ESC: retur til hovedmenu', 24);
        await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);

        // An upload is not placed, and says so.
        let lines = await dropFiles(t, [{ name: 'RANDOM.KVR', random: 256 * 1024 }]);
        check(lines.length === 1 && lines[0].includes('ikke lagt i mappen') && lines[0].includes('gemme'),
          `the upload says it was not stored (${lines.join(' | ')})`);
        check(!(await folderNames(t)).includes('RANDOM.KVR'), 'the upload is not in the folder');

        // Once there is room again, both work.
        await freeStorage(t);
        shown = await saveOver(t, 'full');
        check(!shown.includes(' FEJL '), `a Save with room again is stored\n${await t.dump()}`);
        await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);
        const after = await t.folderFile('FULL.KVR');
        check(after.toString('latin1').includes('\r\n0 222\r\n') && (await storedFile(t, 'FULL.KVR')).equals(after),
          'the new program is in the folder and the store');
        check(!(await problemLines(t)).some((l) => l.includes('ikke gemt')), 'the line about the failed Save goes');
        lines = await dropFiles(t, [{ name: 'RANDOM.KVR', random: 256 * 1024 }]);
        check(lines.length === 1 && lines[0].includes('Lagt i mappen'), `the upload is placed (${lines.join(' | ')})`);
        await t.reload();
        check((await listedFiles(t)).includes('RANDOM.KVR'), 'the upload is kept over a reload');
        check((await t.folderFile('FULL.KVR')).equals(after), 'the Save is kept over a reload');
      } finally {
        await small.close();
      }
    },
  },
  {
    name: 'a-record-that-cannot-be-read-is-named-and-skipped',
    async run(t) {
      const context = await t.newContext();
      await t.open('', context);
      const good = 'KVIRO DECIMAL\r\n5 0\r\n';
      await t.page.evaluate((text) => new Promise((resolve, reject) => {
        const open = indexedDB.open('kviro-folder');
        open.onsuccess = () => {
          const tx = open.result.transaction('files', 'readwrite');
          const files = tx.objectStore('files');
          files.put({ bytes: new TextEncoder().encode(text), time: 0 }, 'GOOD.KVR');
          files.put('no file', 'BAD.KVR');
          files.put({ bytes: 'no bytes', time: 0 }, 'WORDS.KVR');
          files.put({ bytes: new Uint8Array(3) }, '../UP.KVR');
          files.put({ bytes: new Uint8Array(3) }, 42);
          files.put({ bytes: new Uint8Array(3) }, '.kviro-save-AbC123');
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onabort = () => reject(tx.error);
        };
      }), good);
      await t.reload();
      const shown = (await problemLines(t)).join(' | ');
      for (const name of ['BAD.KVR', 'WORDS.KVR', '../UP.KVR', '42']) {
        check(shown.includes(name), `the line names ${name} (${shown})`);
      }
      check(!shown.includes('.kviro-save'), `a temporary file is no odd record (${shown})`);
      const listed = await listedFiles(t);
      check(listed.includes('GOOD.KVR') && !listed.includes('BAD.KVR'), `the rest is there (${listed.join(', ')})`);
      check(!listed.some((n) => n.startsWith('.kviro')), 'no temporary file is listed');
      check((await storedFile(t, '.kviro-save-AbC123')) === null, 'the temporary file is removed');
      // The folder works on: a Save is stored.
      await toMainMenu(t);
      await typeProgram(t, [333]);
      await saveAs(t, 'after');
      check((await storedFile(t, 'AFTER.KVR')) !== null, 'a Save after the odd records is stored');
    },
  },
  {
    name: 'the-folder-the-page-kept-before-is-taken-in',
    async run(t) {
      const context = await t.newContext();
      // The folder as the page before kept it: emscripten's IDBFS database "/kviro".
      const { page } = await inOrigin(t, context, () => new Promise((resolve, reject) => {
        const open = indexedDB.open('/kviro', 21);
        open.onupgradeneeded = () => open.result.createObjectStore('FILE_DATA').createIndex('timestamp', 'timestamp');
        open.onsuccess = () => {
          const tx = open.result.transaction('FILE_DATA', 'readwrite');
          const store = tx.objectStore('FILE_DATA');
          const text = (s) => new TextEncoder().encode(s);
          const now = new Date();
          store.put({ timestamp: now, mode: 0o40777 }, '/kviro');
          store.put({ timestamp: now, mode: 0o100644, contents: text('KVIRO DECIMAL\r\n7 0\r\n') }, '/kviro/OLD.KVR');
          store.put({ timestamp: 'not a date', mode: 0o100644, contents: text('KVIRO DECIMAL\r\n8 0\r\n') }, '/kviro/ODD.KVR');
          store.put({ timestamp: now, mode: 0o100644 }, '/kviro/BROKEN.KVR');
          store.put({ timestamp: now, mode: 0o100644, contents: text('half') }, '/kviro/.kviro-save-Xy12Zq');
          store.put({ timestamp: now, mode: 0o100644, contents: text('KVIRO\n') }, '/kviro/.kviro-init');
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onabort = () => reject(tx.error);
        };
      }));
      await page.close();
      await t.open('', context);
      const listed = await listedFiles(t);
      check(listed.includes('OLD.KVR') && listed.includes('ODD.KVR'), `the old folder's files are there (${listed.join(', ')})`);
      check(!listed.some((n) => n.startsWith('.kviro')), 'a temporary file left by a Save is not listed');
      const shown = (await problemLines(t)).join(' | ');
      check(shown.includes('BROKEN.KVR') && !shown.includes('kan ikke bruges'), `the unreadable record is named (${shown})`);
      await toMainMenu(t);
      await typeProgram(t, [444]);
      await saveAs(t, 'new');
      check((await storedFile(t, 'NEW.KVR')) !== null, 'a Save is stored');
      await t.reload();
      const again = await listedFiles(t);
      check(again.includes('OLD.KVR') && again.includes('NEW.KVR'), `both are kept (${again.join(', ')})`);
    },
  },
  {
    name: 'a-database-the-page-cannot-open-leaves-the-workbench-in-memory',
    async run(t) {
      const table = [
        {
          what: 'another connection holds the old folder at an older version',
          setUp: () => new Promise((resolve) => {
            const open = indexedDB.open('/kviro', 1);
            open.onsuccess = () => {
              window.held = open.result; // kept open, and not closed when asked
              resolve();
            };
          }),
          line: null,
        },
        {
          what: 'the folder was made by a newer page',
          setUp: () => new Promise((resolve) => {
            const open = indexedDB.open('kviro-folder', 50);
            open.onupgradeneeded = () => open.result.createObjectStore('files');
            open.onsuccess = () => {
              window.held = open.result;
              resolve();
            };
          }),
          line: 'nyere udgave',
        },
      ];
      for (const c of table) {
        const context = await t.newContext();
        await inOrigin(t, context, c.setUp);
        await t.open('', context);
        const shown = (await problemLines(t)).join(' | ');
        if (c.line) {
          check(shown.includes(c.line) && shown.includes('forsvinder'), `${c.what}: a line says so (${shown})`);
        } else {
          check(!shown.includes('forsvinder'), `${c.what}: the folder is kept (${shown})`);
        }
        await toMainMenu(t);
        await typeProgram(t, [555]);
        await saveAs(t, 'mem');
        check((await t.folderFile('MEM.KVR')) !== null, `${c.what}: a Save works`);
      }
    },
  },
  {
    name: 'a-database-closed-by-another-page-fails-saves-plainly',
    async run(t) {
      const context = await t.newContext();
      await t.open('', context);
      await toMainMenu(t);
      await typeProgram(t, [321]);
      await saveAs(t, 'first');
      const page = t.page;
      // Another page of the origin upgrades the database: the page lets it go.
      const { result } = await inOrigin(t, context, () => new Promise((resolve) => {
        const open = indexedDB.open('kviro-folder', 2);
        open.onsuccess = () => {
          open.result.close();
          resolve('upgraded');
        };
        open.onblocked = () => resolve('blocked');
        open.onerror = () => resolve('error');
      }));
      t.page = page;
      check(result === 'upgraded', `the other page's upgrade goes through (${result})`);
      const shown = (await problemLines(t)).join(' | ');
      check(shown.includes('lukket mappen'), `a line says the folder was closed (${shown})`);
      await typeProgram(t, [654]);
      const screen = await saveOver(t, 'first');
      check(screen.includes(' FEJL '), `a Save then is a write error\n${await t.dump()}`);
    },
  },
  {
    name: 'the-first-save-asks-to-keep-the-folder',
    async run(t) {
      for (const granted of [false, true]) {
        const answer = (g) => {
          Object.defineProperty(navigator.storage, 'persist', { value: async () => g });
          Object.defineProperty(navigator.storage, 'persisted', { value: async () => false });
        };
        const context = await t.newContext();
        const page = await t.openUrl(t.env.url + 'index.html', context, { settle: false, before: `(${answer})(${granted})` });
        await t.settled();
        await page.focus('#screen');
        check(!(await problemLines(t)).some((l) => l.includes('kan slette')), 'nothing is said before a Save');
        await toMainMenu(t);
        await typeProgram(t, [666]);
        await saveAs(t, 'keep');
        await new Promise((resolve) => setTimeout(resolve, 200));
        const said = (await problemLines(t)).some((l) => l.includes('kan slette') && l.includes('Download'));
        check(said === !granted, `persist ${granted ? 'granted' : 'refused'}: ${said ? 'a line' : 'no line'}`);
      }
    },
  },
  {
    name: 'take-over-ping-pong-leaves-one-tab-with-the-folder',
    async run(t) {
      // The tabs that use the folder (the others say why they wait); the pages' states.
      const users = async (pages) => {
        const states = [];
        for (const page of pages) {
          states.push(await page.evaluate(() => ({
            state: window.kviro.state,
            note: document.getElementById('folder-note').hidden ? '' : document.getElementById('folder-note-text').textContent,
          })));
        }
        return states;
      };
      const clickTakeOver = async (page) => {
        const reloads = await page.$eval('#take-over', (b) => b.textContent.includes('igen'));
        await page.bringToFront();
        if (reloads) {
          await Promise.all([page.waitForNavigation({ waitUntil: 'load' }), page.click('#take-over')]);
        } else {
          await page.click('#take-over');
        }
      };
      for (const tabsOpen of [2, 3]) {
        const context = await t.newContext();
        const pages = [await t.open('', context)];
        for (let i = 1; i < tabsOpen; ++i) {
          pages.push(await t.open('', context, { settle: false }));
          await t.waitForState('waiting-for-folder');
        }
        // Each of the others takes the folder, then the first takes it back, all within the time
        // a tab that does not answer is given.
        for (const page of [...pages.slice(1), pages[0]]) {
          await page.waitForFunction(() => !document.getElementById('take-over').hidden, { timeout: 5000 });
          await clickTakeOver(page);
          await new Promise((resolve) => setTimeout(resolve, 300));
        }
        // Past every tab's time for an answer, the first tab alone uses the folder, and stays so.
        await new Promise((resolve) => setTimeout(resolve, 3500));
        const settledStates = async () => {
          const until = Date.now() + 15000;
          for (;;) {
            const states = await users(pages);
            const using = states.filter((s) => s.state === 'running');
            if ((using.length === 1 && states[0].state === 'running') || Date.now() > until) return states;
            await new Promise((resolve) => setTimeout(resolve, 200));
          }
        };
        await settledStates();
        await new Promise((resolve) => setTimeout(resolve, 1000));
        const states = await users(pages);
        const using = states.filter((s) => s.state === 'running');
        check(using.length === 1 && states[0].state === 'running',
          `${tabsOpen} tabs: the first tab alone uses the folder (${JSON.stringify(states)})`);
        for (const s of states.slice(1)) check(s.note.includes('anden fane'), `${tabsOpen} tabs: a tab says why it waits (${JSON.stringify(s)})`);
        t.page = pages[0];
        await t.settled();
        await t.page.focus('#screen');
        await toMainMenu(t);
        for (const page of pages) await page.close();
      }
    },
  },
  {
    name: 'a-commit-while-a-store-runs-is-stored-too',
    async run(t) {
      const context = await t.newContext();
      await t.open('', context);
      await toMainMenu(t);
      await typeProgram(t, [777]);
      // A change written through is held in its store while a Save commits.
      await t.page.evaluate(() => {
        const put = IDBObjectStore.prototype.put;
        window.__holding = true;
        window.__held = 0;
        IDBObjectStore.prototype.put = function (value, key) {
          if (!window.__holding || this.name !== 'files') return put.call(this, value, key);
          ++window.__held;
          const store = this;
          const spin = () => {
            if (window.__holding) store.get('').onsuccess = spin;
            else put.call(store, value, key);
          };
          spin();
          return null;
        };
        const FS = window.kviro.module.FS;
        FS.writeFile('/kviro/LISTING.PRN', 'a listing');
        window.kviro.module.kviroFilesChanged();
      });
      await t.page.waitForFunction(() => window.__held === 1, { timeout: 5000 });
      await fileCommand(t, 's', 'Save filnavn:');
      await t.type('during');
      await t.page.keyboard.press('Enter');
      await new Promise((resolve) => setTimeout(resolve, 300));
      await t.page.evaluate(() => {
        window.__holding = false;
      });
      await t.waitForText('ESC: retur til hovedmenu', 24);
      await t.stored();
      await t.reload();
      const listed = await listedFiles(t);
      check(listed.includes('LISTING.PRN') && listed.includes('DURING.KVR'), `both are kept (${listed.join(', ')})`);
    },
  },
  {
    name: 'a-tab-whose-folder-was-taken-writes-nothing',
    async run(t) {
      const context = await t.newContext();
      // The first tab hears nothing of the others and never learns that its lock was taken.
      const unaware = () => {
        BroadcastChannel.prototype.addEventListener = () => {};
        Object.defineProperty(BroadcastChannel.prototype, 'onmessage', { set() {}, get() { return null; } });
        const request = navigator.locks.request.bind(navigator.locks);
        navigator.locks.request = (...args) => {
          request(...args).catch(() => {});
          return new Promise(() => {});
        };
      };
      const a = await t.open('', context, { before: unaware });
      const b = await t.open('', context, { settle: false });
      await t.waitForState('waiting-for-folder');
      await b.click('#take-over');
      await t.settled();
      await b.focus('#screen');
      await toMainMenu(t);
      await typeProgram(t, [888]);
      await saveAs(t, 'mine');
      // The first tab's copy of the folder lacks MINE.KVR; it changes a file and writes through.
      t.page = a;
      await a.evaluate(() => {
        const FS = window.kviro.module.FS;
        FS.writeFile('/kviro/STALE.KVR', 'KVIRO DECIMAL\r\n');
        window.kviro.module.kviroFilesChanged();
      });
      await t.stored();
      await t.waitForState('moved');
      t.page = b;
      check((await storedFile(t, 'STALE.KVR')) === null, 'the first tab stored nothing');
      check((await storedFile(t, 'MINE.KVR')) !== null, 'the second tab\'s Save is still stored');
      await a.close();
      await b.close();
      await t.open('', context);
      const listed = await listedFiles(t);
      check(listed.includes('MINE.KVR') && !listed.includes('STALE.KVR'), `a new tab has the second tab's folder (${listed.join(', ')})`);
    },
  },
  {
    name: 'a-failed-first-read-is-told-and-overwrites-nothing',
    async run(t) {
      const context = await t.newContext();
      await t.open('', context);
      await toMainMenu(t);
      await typeProgram(t, [999]);
      await saveAs(t, 'kept');
      await t.page.close();
      // The first read of the stored folder fails.
      const failFirstRead = () => {
        let failures = 1;
        const fail = (proto, name) => {
          const real = proto[name];
          proto[name] = function (...args) {
            if (failures > 0) {
              --failures;
              throw new DOMException('read failed', 'UnknownError');
            }
            return real.apply(this, args);
          };
        };
        fail(IDBObjectStore.prototype, 'openCursor');
        fail(IDBIndex.prototype, 'openKeyCursor');
      };
      const page = await t.openUrl(t.env.url + 'index.html', context, { settle: false, before: failFirstRead });
      await t.settled();
      await page.focus('#screen');
      const shown = (await problemLines(t)).join(' | ');
      check(shown.includes('kunne ikke læses') && shown.includes('forsvinder'), `the failed read is told (${shown})`);
      // What this tab does is not stored over the folder.
      await toMainMenu(t);
      await typeProgram(t, [123]);
      await saveAs(t, 'kept');
      await t.page.evaluate(() => window.kviro.module.kviroFilesChanged());
      await t.stored();
      await t.page.close();
      await t.open('', context);
      const kept = await t.folderFile('KEPT.KVR');
      check(kept && kept.toString('latin1').includes('\r\n0 999\r\n'), 'the stored folder is as it was');
    },
  },
  {
    name: 'a-waiting-tab-starts-when-the-other-closes',
    async run(t) {
      const context = await t.newContext();
      const a = await t.open('', context);
      await t.open('', context, { settle: false });
      await t.waitForState('waiting-for-folder');
      await a.close();
      await t.settled();
      check(await t.page.$eval('#folder-note', (e) => e.hidden), 'the note goes when the tab starts');
    },
  },
  {
    name: 'a-tab-that-does-not-answer-loses-the-folder',
    async run(t) {
      const context = await t.newContext();
      // The first tab hears no other tab (as a tab that hangs).
      const deaf = () => {
        BroadcastChannel.prototype.addEventListener = () => {};
        Object.defineProperty(BroadcastChannel.prototype, 'onmessage', { set() {}, get() { return null; } });
      };
      const a = await t.open('', context, { before: deaf });
      const b = await t.open('', context, { settle: false });
      await t.waitForState('waiting-for-folder');
      await b.click('#take-over');
      await t.settled();
      t.page = a;
      await t.waitForState('moved');
      const moved = await a.$eval('#folder-note', (e) => (e.hidden ? '' : e.textContent));
      check(moved.includes('anden fane'), `the tab that lost the folder says so ("${moved}")`);
    },
  },
  {
    name: 'tabs-warn-of-each-other-without-web-locks',
    async run(t) {
      const context = await t.newContext();
      const noLocks = () => {
        delete Navigator.prototype.locks;
      };
      const a = await t.open('', context, { before: noLocks });
      await t.open('', context, { before: noLocks });
      for (const page of [t.page, a]) {
        await page.waitForFunction(() => document.getElementById('problem').textContent.includes('anden fane'),
          { timeout: 5000 });
      }
    },
  },
];

// The helpers that the tests of other files use too.
export { typeProgram, saveAs, dropFiles, expectCells, programCells, listedFiles, screenHasFocus, storedFile, EXAMPLES };
