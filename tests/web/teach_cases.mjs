// The browser tests of the tools beside the screen: the source panel, the step line and the
// trace, step back, "Tjek" and the share link, each against the command line of the same build.
import { promises as fs, readFileSync } from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';
import { startBrowser } from './lib/browser.mjs';
import { check } from './lib/session.mjs';
import { cli, memoryPanel, toMainMenu as toWorkbenchMenu, fileCommand } from './lib/workbench.mjs';

// An example's file as text.
function exampleText(env, name) {
  return readFileSync(path.join(env.sourceDir, 'examples', name), 'latin1');
}

// Leaves the title page for the main menu, the screen settled.
async function toMainMenu(t) {
  await toWorkbenchMenu(t);
  await t.settled();
}

// Clicks a control beside the screen as an element, not at a place: what is around it may move
// (the folder list drawn anew, a line shown) between finding it and a click at its coordinates.
async function press(t, selector) {
  await t.page.$eval(selector, (e) => e.click());
}

// The program file of the workbench's memory and registers, as Save would write it.
async function memoryFile(t) {
  return t.page.evaluate(() =>
    window.kviro.module.UTF8ToString(window.kviro.module._kviro_program_file()));
}

// Puts a text into the source editor as typed.
async function setSource(t, text) {
  await t.page.evaluate((s) => window.kviro.sourcePanel.setText(s), text);
}

// The problems the panel lists, as their lines.
async function listedProblems(t) {
  return t.page.$$eval('#source-problems li', (items) => items.map((i) => i.textContent));
}

// "Oversæt" once the workbench waits in its main menu; waits until the screen is settled.
async function assemble(t) {
  await t.page.waitForFunction(() => window.kviro.idle() && window.kviro.module._kviro_at_main_menu() === 1,
    { timeout: 15000 });
  await press(t, '#source-assemble');
  await t.settled();
}

// Loads a program of the folder from the main menu (FILE, Load).
async function loadProgram(t, name) {
  await t.page.focus('#screen');
  await fileCommand(t, 'l', 'Load filnavn:');
  await t.type(name);
  await t.press('Enter');
  await t.waitForText(' HOVEDMENU ', 1);
  await t.settled();
}

export const teachCases = [
  {
    name: 'source-errors-as-kviro-asm-gives-them',
    async run(t, env) {
      await t.open();
      await toMainMenu(t);
      const before = await memoryFile(t);
      const table = [
        ['errors.kvs', 'start: HENT x\n        FOO 3\n        HOP nowhere\nx: 12345\n'],
        ['æble.kvs', 'løkke: HENT værdi\n  GEM værdi\n  HOP løkke æ\nværdi: 1\n'],
        ['tail.kvs', 'HENT 5\n  STOP 3 4\nx: 1 + 2\n@ 100\n'],
      ];
      for (const [name, source] of table) {
        await t.page.$eval('#source-name', (e, n) => { e.value = n; }, name);
        await setSource(t, source);
        await assemble(t);
        const want = cli(env, ['asm', name], { [name]: source });
        check(want.status !== 0, `kviro asm ${name} fails`);
        const got = await listedProblems(t);
        const wanted = want.stderr.trimEnd().split('\n');
        check(JSON.stringify(got) === JSON.stringify(wanted),
          `${name}: the panel lists\n${got.join('\n')}\nkviro asm says\n${wanted.join('\n')}`);
        check((await memoryFile(t)) === before, `${name}: a source with errors leaves memory as it was`);
      }
      // A NUL would end the text handed over: the source is refused where it stands, never
      // assembled shorter than it is.
      await t.page.$eval('#source-name', (e) => { e.value = 'nul.kvs'; });
      await setSource(t, 'HENT 5 ; a\0b\nSTOP\n');
      await press(t, '#source-assemble');
      const nul = await listedProblems(t);
      check(nul.length === 1 && nul[0].startsWith('nul.kvs:1:11: '), `a NUL is named at its place: ${nul}`);
      check((await memoryFile(t)) === before, 'a source with a NUL leaves memory as it was');
      // Choosing an error puts the cursor at its line and column (counted in characters).
      await t.page.$eval('#source-name', (e) => { e.value = 'æble.kvs'; });
      await setSource(t, table[1][1]);
      await assemble(t);
      const places = await t.page.$$eval('#source-problems button', (buttons) =>
        buttons.map((b) => [Number(b.dataset.line), Number(b.dataset.column)]));
      check(places.length > 0, 'the errors are buttons');
      for (let i = 0; i < places.length; ++i) {
        await t.page.$$eval('#source-problems button', (buttons, k) => buttons[k].click(), i);
        const [line, column] = places[i];
        const cursor = await t.page.evaluate(() => {
          const e = document.getElementById('source-text');
          const before = e.value.slice(0, e.selectionStart).split('\n');
          return {
            focused: document.activeElement === e,
            empty: e.selectionStart === e.selectionEnd,
            line: before.length,
            column: [...before[before.length - 1]].length + 1,
          };
        });
        check(cursor.focused && cursor.empty && cursor.line === line && cursor.column === column,
          `the error at ${line}:${column} puts the cursor at ${cursor.line}:${cursor.column}` +
          ` (focused ${cursor.focused})`);
      }
    },
  },
  {
    name: 'source-assembles-into-memory-and-registers',
    async run(t, env) {
      await t.open();
      // Away from the main menu the program is not put in, and the panel says why.
      await setSource(t, exampleText(env, 'sum.kvs'));
      check(await t.page.$eval('#source-menu-note', (e) => e.classList.contains('shown')), 'the title page: the note says why not');
      await press(t, '#source-assemble');
      const why = await t.page.$eval('#source-status', (e) => e.textContent);
      check(why.includes('hovedmenuen'), `outside the main menu the panel says "${why}"`);
      await t.page.focus('#screen');
      await toMainMenu(t);
      await t.page.waitForFunction(() => !document.getElementById('source-menu-note').classList.contains('shown'), { timeout: 3000 });
      const table = [
        ['sum.kvs', exampleText(env, 'sum.kvs')],
        ['registers.kvs', 'A=-12\nP=start\n@ 3\nstart: UD x\n  STOP\nx: 7\n'],
        ['warnings.kvs', '        HENT x\n        HOP 0\nx:      5\n'],
        ['empty.kvs', ''],
      ];
      for (const [name, source] of table) {
        await t.page.$eval('#source-name', (e, n) => { e.value = n; }, name);
        await setSource(t, source);
        await assemble(t);
        await t.settled();
        const want = cli(env, ['asm', name, '-o', '-'], { [name]: source });
        check(want.status === 0, `kviro asm ${name} succeeds`);
        check((await memoryFile(t)) === want.stdout, `${name}: memory and registers are not kviro asm's`);
        const warned = await listedProblems(t);
        const wanted = want.stderr === '' ? [] : want.stderr.trimEnd().split('\n');
        check(JSON.stringify(warned) === JSON.stringify(wanted), `${name}: warnings ${warned} against ${wanted}`);
        // The screen shows it: the register and memory panels as after Load.
        const lines = want.stdout.split('\r\n');
        const shown = memoryPanel(await t.screen());
        for (const cell of [0, 1, 2, 3]) {
          const value = Number(lines[2 + cell].split(' ')[1]);
          check(shown.get(cell) === value, `${name}: the memory panel shows ${shown.get(cell)} in cell ${cell}, not ${value}\n${await t.dump()}`);
        }
      }
      // The screen shows the program: Run of sum adds. Ctrl+Enter in the editor is Oversæt.
      await t.page.$eval('#source-name', (e) => { e.value = 'sum.kvs'; });
      await setSource(t, exampleText(env, 'sum.kvs'));
      await t.page.focus('#source-text');
      await t.page.keyboard.down('Control');
      await t.page.keyboard.press('Enter');
      await t.page.keyboard.up('Control');
      await t.settled();
      check((await t.page.$eval('#source-text', (e) => e.value)) === exampleText(env, 'sum.kvs'),
        'Ctrl+Enter adds no line to the source');
      check((await memoryFile(t)) === cli(env, ['asm', 'sum.kvs', '-o', '-'], { 'sum.kvs': exampleText(env, 'sum.kvs') }).stdout,
        'Ctrl+Enter puts the program into memory');
      await t.settled();
      check(await t.page.evaluate(() => document.activeElement.id === 'screen'), 'the screen has the keyboard after Oversæt');
      await t.type('r');
      for (const n of ['3', '4']) {
        await t.waitForText('Maskinkoden IND venter på tal (se skærm)', 4);
        await t.type(n);
        await t.press('Enter');
      }
      await t.waitForText('Tryk på ESC', 3);
      check((await t.screen()).rows.some((r) => / 7 /.test(r)), 'the assembled program runs: 3 + 4 = 7');
    },
  },
  {
    name: 'source-from-memory-and-back',
    async run(t, env) {
      await t.open();
      await toMainMenu(t);
      for (const name of ['fact.KVR', 'primes.KVR', 'wrong.KVR']) {
        await loadProgram(t, name.replace('.KVR', ''));
        const loaded = await memoryFile(t);
        await press(t, '#source-from-memory');
        const text = await t.page.$eval('#source-text', (e) => e.value);
        const want = cli(env, ['dis', name], { [name]: exampleText(env, name) });
        check(text === want.stdout, `"Fra lageret" of ${name} is not kviro dis:\n${text}\n---\n${want.stdout}`);
        // Memory changed, then "Oversæt" of the listing gives the same memory back.
        await setSource(t, 'STOP\n');
        await assemble(t);
        await t.settled();
        check((await memoryFile(t)) !== loaded, 'another source changes memory: ' + (await t.page.$eval('#source-status', (e) => e.textContent)) + '\n' + (await t.dump()));
        await setSource(t, text);
        await assemble(t);
        await t.settled();
        check((await memoryFile(t)) === loaded, `${name}: "Fra lageret" then "Oversæt" changed memory`);
      }
    },
  },
  {
    name: 'sources-in-the-folder',
    async run(t, env) {
      await t.open();
      const source = exampleText(env, 'gcd.kvs');
      await t.page.$eval('#source-name', (e) => { e.value = 'GCD.KVS'; });
      await setSource(t, source);
      await press(t, '#source-store');
      await t.stored();
      check((await t.folderFile('GCD.KVS')).toString('utf8') === source, 'the source is in the folder as GCD.KVS');
      const listed = await t.page.$$eval('#file-list .file-name', (n) => n.map((e) => e.textContent));
      check(listed.includes('GCD.KVS'), 'the folder list shows the source');
      // Names a source cannot have are refused with their reason.
      for (const [name, reason] of [['GCD.KVR', '.KVS'], ['gcd.txt', '.KVS'], ['a/b.KVS', '"/"'], ['.x.KVS', 'punktum'], ['', '.KVS']]) {
        await t.page.$eval('#source-name', (e, n) => { e.value = n; }, name);
        await press(t, '#source-store');
        const said = await t.page.$eval('#source-status', (e) => e.textContent);
        if (name === '') {
          check(said.includes('PROGRAM.KVS'), `an empty name stores PROGRAM.KVS ("${said}")`);
        } else {
          check(said.includes(reason), `the name "${name}" is refused saying "${reason}": "${said}"`);
        }
      }
      // A name without an extension is given .KVS.
      await t.page.$eval('#source-name', (e) => { e.value = 'mine'; });
      await press(t, '#source-store');
      await t.stored();
      check((await t.folderFile('mine.KVS')) !== null, 'a name without an extension is stored as .KVS');
      // Its download, its own button and a reload.
      await t.page.$eval('#file-list button[aria-label="Download GCD.KVS"]', (b) => b.click());
      check((await t.download('GCD.KVS')).toString('utf8') === source, 'the source downloads as it is');
      await setSource(t, '; something else\n');
      await t.stored();
      await t.reload();
      check((await t.page.$eval('#source-text', (e) => e.value)) === '; something else\n',
        'the editor keeps its text across a reload');
      await t.page.$eval('#file-list button[aria-label="Åbn GCD.KVS i kildefeltet"]', (b) => b.click());
      check((await t.page.$eval('#source-text', (e) => e.value)) === source, '"Åbn" puts the source in the editor');
      check(t.dialogs.some((m) => m.includes('GCD.KVS')), 'the unsaved text is asked about before it goes');
      // An upload: into the folder and the editor; the Load picker shows programs only.
      const folder = path.join(t.env.outDir, 'uploads', 'sources');
      await fs.mkdir(folder, { recursive: true });
      const file = path.join(folder, 'fact.kvs');
      await fs.writeFile(file, exampleText(env, 'fact.kvs'));
      const input = await t.page.$('#source-upload-input');
      await input.uploadFile(file);
      await t.page.waitForFunction(() => window.kviro.module.FS.analyzePath('/kviro/fact.KVS').exists);
      check((await t.page.$eval('#source-text', (e) => e.value)) === exampleText(env, 'fact.kvs'),
        'the uploaded source is in the editor');
      await t.stored();
      // A source dropped on the editor goes the same way.
      await t.page.evaluate((text) => {
        const files = new DataTransfer();
        files.items.add(new File([text], 'dropped.kvs'));
        const box = document.querySelector('.source-editor');
        box.dispatchEvent(new DragEvent('dragover', { dataTransfer: files, bubbles: true, cancelable: true }));
        box.dispatchEvent(new DragEvent('drop', { dataTransfer: files, bubbles: true, cancelable: true }));
      }, exampleText(env, 'down.kvs'));
      await t.page.waitForFunction(() => window.kviro.module.FS.analyzePath('/kviro/dropped.KVS').exists);
      check((await t.page.$eval('#source-text', (e) => e.value)) === exampleText(env, 'down.kvs'),
        'the dropped source is in the editor');
      await t.stored();
      await t.page.focus('#screen');
      await toMainMenu(t);
      await fileCommand(t, 'l', 'Load filnavn:');
      await t.press('Enter');
      await t.waitForText('fact.KVR');
      check(!(await t.screen()).rows.some((r) => /GCD\.KVS|fact\.KVS/i.test(r)), 'the Load picker lists no sources');
    },
  },
];

// A share link's fragment holding these bytes deflated.
function fragmentOf(bytes) {
  return '#program=' + zlib.deflateRawSync(Buffer.from(bytes)).toString('base64url');
}

export const shareCases = [
  {
    name: 'share-link-in-a-fresh-profile',
    async run(t, env) {
      await t.open();
      await toMainMenu(t);
      await setSource(t, 'A=-12\nP=start\n@ 3\nstart: HENT x\n  UD x\n  STOP\nx: -7\n@ 99\n  4321\n');
      await assemble(t);
      await t.settled();
      const program = await memoryFile(t);
      await press(t, '#share-make');
      await t.page.waitForFunction(() => !document.getElementById('share-link').hidden, { timeout: 5000 });
      const link = await t.page.$eval('#share-link', (e) => e.value);
      const page = new URL(t.page.url());
      check(link.startsWith(page.origin + page.pathname + '#program='), `the link ${link} is this page's`);
      check(link.length < page.origin.length + page.pathname.length + 400, `the link is compact (${link.length} characters)`);
      // A fresh profile: the program is in memory, nothing is saved, the page says where it came from.
      const fresh = await startBrowser();
      try {
        const context = await fresh.browser.createBrowserContext();
        const other = await context.newPage();
        await other.goto(link, { waitUntil: 'load' });
        await other.waitForFunction(() => window.kviro && window.kviro.idle(), { timeout: 15000 });
        await other.focus('#screen');
        await other.keyboard.press('Enter');
        await other.waitForFunction(() => window.kviro.idle() && window.kviro.screen().rows[0].includes('HOVEDMENU'),
          { timeout: 15000 });
        const got = await other.evaluate(() => window.kviro.module.UTF8ToString(window.kviro.module._kviro_program_file()));
        check(got === program, `the opened link holds another program:\n${got}`);
        const note = await other.$eval('#origin-note', (e) => (e.hidden ? '' : e.textContent));
        check(note.includes('delt link'), `the page says where the program came from ("${note}")`);
        await other.waitForFunction(() => window.kviro.stored(), { timeout: 15000 });
        const names = await other.evaluate(() => window.kviro.module.FS.readdir('/kviro').filter((n) => !n.startsWith('.')));
        const examples = (await fs.readdir(path.join(env.sourceDir, 'examples'))).filter((n) => n.endsWith('.KVR'));
        check(JSON.stringify(names.sort()) === JSON.stringify(examples.sort()), `the link saved nothing (the folder holds ${names})`);
        const current = await other.evaluate(() => window.kviro.module.UTF8ToString(window.kviro.module._kviro_current_file()));
        check(current === '', `the shared program has no file name (${current})`);
        // Afslut and a new start: the link's program again, as a ?program= file is.
        await other.keyboard.press('Escape');
        await other.waitForFunction(() => window.kviro.idle() && window.kviro.screen().rows.some((r) => r.includes('Ønsker du at afslutte')),
          { timeout: 15000 });
        await other.keyboard.press('j');
        await other.waitForFunction(() => window.kviro.state === 'ended', { timeout: 15000 });
        await other.$eval('#restart', (b) => b.click());
        await other.waitForFunction(() => window.kviro.idle(), { timeout: 15000 });
        await other.focus('#screen');
        await other.keyboard.press('Enter');
        await other.waitForFunction(() => window.kviro.idle() && window.kviro.screen().rows[0].includes('HOVEDMENU'),
          { timeout: 15000 });
        const again = await other.evaluate(() => window.kviro.module.UTF8ToString(window.kviro.module._kviro_program_file()));
        check(again === program, 'a new start has the link\'s program again');
      } finally {
        await fresh.close();
      }
    },
  },
  {
    name: 'share-links-refused',
    async run(t) {
      const zeros = fragmentOf(Buffer.alloc(200000, 0x30));
      const table = [
        ['#program=!!!', 'ugyldige tegn'],
        ['#program=', 'ugyldige tegn'],
        ['#program=' + 'A'.repeat(3000), 'for langt'],
        ['#program=AAAAAAAA', 'ikke et program'],
        [fragmentOf('KVIRO DECIMAL\r\n0 0\r\n'), 'ikke et program'],
        [fragmentOf('hello'), 'ikke et program'],
        [zeros, zeros.length > 2057 ? 'for langt' : 'ikke et program'],
      ];
      for (const [fragment, reason] of table) {
        await t.open('' + fragment);
        const problem = await t.page.$eval('#problem', (e) => (e.hidden ? '' : e.textContent));
        check(problem.includes(reason), `${fragment.slice(0, 40)} shows "${problem}", expected "${reason}"`);
        check(await t.page.$eval('#origin-note', (e) => e.hidden), 'a refused link names no origin');
        await toMainMenu(t);
        const empty = (await memoryFile(t)).split('\r\n').slice(1, 102).every((l) => / 0$|^0$/.test(l));
        check(empty, `${fragment.slice(0, 40)} starts an empty machine`);
        await t.page.close();
      }
    },
  },
];

// The rows of the check table: [line, input, expected, got, verdict].
async function checkRows(t) {
  return t.page.$$eval('#check-table tr', (rows) =>
    rows.slice(1).map((r) => [...r.children].map((c) => c.textContent)));
}

export const checkCases = [
  {
    name: 'check-examples-as-kviro-test-grades-them',
    async run(t, env) {
      await t.open();
      await toMainMenu(t);
      const examples = (await fs.readdir(path.join(env.sourceDir, 'examples'))).filter((n) => n.endsWith('.cases'));
      check(examples.length > 0, 'the examples have case files');
      for (const cases of examples) {
        const program = cases.replace('.cases', '.KVR');
        await loadProgram(t, program.replace('.KVR', ''));
        await t.page.select('#check-cases', 'example:' + cases);
        await press(t, '#check-run');
        const want = JSON.parse(cli(env, ['test', '--json', '--for-students', cases, program],
          { [cases]: exampleText(env, cases), [program]: exampleText(env, program) }).stdout).programs[0];
        const rows = await checkRows(t);
        check(rows.length === want.cases.length, `${cases}: ${rows.length} rows for ${want.cases.length} cases`);
        want.cases.forEach((c, i) => {
          const [line, input, , , verdict] = rows[i];
          const wanted = c.hidden ? (c.passed ? 'bestået' : 'fejlet') : c.passed ? 'bestået' : c.message;
          check(line === String(c.line) && verdict === wanted,
            `${cases} line ${c.line}: the table says ${line} "${verdict}", kviro test "${wanted}"`);
          check(!c.hidden || input === 'skjult', `${cases} line ${c.line}: a hidden case shows its input "${input}"`);
        });
        const status = await t.page.$eval('#check-status', (e) => e.textContent);
        check(status === `${program}: ${want.passed} af ${want.total} bestået`, `${cases}: the summary "${status}"`);
      }
      // The program as it is in memory: an edited one is graded, not the file.
      await loadProgram(t, 'sum');
      await t.page.$eval('#source-name', (e) => { e.value = 'wrong.kvs'; });
      await setSource(t, exampleText(env, 'wrong.kvs'));
      await assemble(t);
      await t.settled();
      await t.page.select('#check-cases', 'example:sum.cases');
      await press(t, '#check-run');
      const want = JSON.parse(cli(env, ['test', '--json', '--for-students', 'sum.cases', 'PROGRAM.KVR'],
        { 'sum.cases': exampleText(env, 'sum.cases'), 'PROGRAM.KVR': cli(env, ['asm', 'w.kvs', '-o', '-'], { 'w.kvs': exampleText(env, 'wrong.kvs') }).stdout }).stdout).programs[0];
      const verdicts = (await checkRows(t)).map((r) => r[4]);
      check(JSON.stringify(verdicts) === JSON.stringify(want.cases.map((c) => (c.passed ? 'bestået' : c.hidden ? 'fejlet' : c.message))),
        `the source's program is graded: ${verdicts.join(' | ')}`);
    },
  },
  {
    name: 'check-a-case-file-with-errors',
    async run(t, env) {
      await t.open();
      const bad = '3 4 -> 7\nfoo\n1 2 -> x\n';
      const folder = path.join(t.env.outDir, 'uploads', 'cases');
      await fs.mkdir(folder, { recursive: true });
      await fs.writeFile(path.join(folder, 'bad.cases'), bad);
      await (await t.page.$('#check-upload-input')).uploadFile(path.join(folder, 'bad.cases'));
      await t.page.waitForFunction(() => document.getElementById('check-cases').value === 'upload:bad.cases');
      await press(t, '#check-run');
      const got = await t.page.$$eval('#check-problems li', (l) => l.map((e) => e.textContent));
      const want = cli(env, ['test', 'bad.cases', 'sum.KVR'], { 'bad.cases': bad, 'sum.KVR': exampleText(env, 'sum.KVR') });
      check(want.status === 2 && JSON.stringify(got) === JSON.stringify(want.stderr.trimEnd().split('\n')),
        `the case file's errors are listed as kviro test gives them:\n${got.join('\n')}\n---\n${want.stderr}`);
      check(await t.page.$eval('#check-table', (e) => e.hidden), 'no table for a case file with errors');
      // A case file in the folder is offered too.
      await t.page.evaluate((text) => {
        window.kviro.module.FS.writeFile('/kviro/mine.cases', text);
      }, exampleText(env, 'sum.cases'));
      await t.page.focus('#check-cases');
      const offered = await t.page.$$eval('#check-cases option', (o) => o.map((e) => e.value));
      check(offered.includes('folder:mine.cases') && offered.includes('example:sum.cases'),
        `the folder's and the examples' case files are offered (${offered})`);
    },
  },
  {
    name: 'check-cases-link',
    async run(t, env) {
      await t.open('?cases=examples/sum.cases');
      check(await t.page.$eval('#problem', (e) => e.hidden), 'a good ?cases= link shows no problem');
      check((await t.page.$eval('#check-cases', (e) => e.value)) === 'link:sum.cases', 'the linked case file is chosen');
      // On the title page (as in a run or at an input) the program is not graded.
      await press(t, '#check-run');
      const early = await t.page.$eval('#check-status', (e) => e.textContent);
      check(early.includes('venter i hovedmenuen') && (await t.page.$eval('#check-table', (e) => e.hidden)),
        `Tjek outside the main menu grades nothing ("${early}")`);
      await toMainMenu(t);
      await press(t, '#check-run');
      check((await checkRows(t)).length === 7, 'the linked case file grades');
      const host = new URL(env.url).host;
      const table = [
        [`//${host}/secret.KVR`, 'kun stier i sidens egen mappe'],
        ['javascript:alert(1)', 'kun stier i sidens egen mappe'],
        ['../secret.KVR', 'kun stier i sidens egen mappe'],
        ['%2e%2e/secret.KVR', 'kun stier i sidens egen mappe'],
        ['examples\\sum.cases', 'ugyldige tegn'],
        ['examples/nope.cases', 'fejl 404'],
      ];
      for (const [value, reason] of table) {
        const before = env.server.requests.length;
        await t.open('?cases=' + encodeURIComponent(value));
        const problem = await t.page.$eval('#problem', (e) => (e.hidden ? '' : e.textContent));
        check(problem.includes(reason), `?cases=${value} shows "${problem}", expected "${reason}"`);
        check(!env.server.requests.slice(before).some((r) => r.path.split('?')[0].includes('secret')),
          `?cases=${value} fetched a file outside the page's folder`);
        check(!(await t.page.$$eval('#check-cases option', (o) => o.map((e) => e.value))).some((v) => v.startsWith('link:')),
          `?cases=${value} offers no linked case file`);
        await t.page.close();
      }
    },
  },
];

// Puts a source's program into memory from the main menu.
async function placeSource(t, source, name = 'PROGRAM.KVS') {
  await t.page.$eval('#source-name', (e, n) => { e.value = n; }, name);
  await setSource(t, source);
  await assemble(t);
  await t.page.focus('#screen');
}

// The step line beside the screen once the workbench waits.
async function stepLine(t) {
  await t.settled();
  return t.page.evaluate(() => window.kviro.stepPanel.line());
}

// One step of Steprun: MELLEMRUM, and a number typed when IND asks.
async function step(t, input) {
  await t.press(' ');
  const rows = (await t.screen()).rows;
  if (rows[3].includes('Maskinkoden IND venter på tal')) {
    check(input !== undefined, 'IND asks for a number the test did not give');
    await t.type(String(input));
    await t.press('Enter');
    return true;
  }
  return false;
}

// The machine and the work area of the screen (the panels and the output), for a moment.
async function moment(t) {
  const rows = (await t.screen()).rows.slice(4, 21).join('\n');
  return (await memoryFile(t)) + rows;
}

export const stepCases = [
  {
    name: 'step-line-for-each-instruction',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      const table = [
        ['A=3\nTOM 7\n', undefined, 'TOM 07: tom ordre, intet sker'],
        ['STOP\n', undefined, 'STOP 00: programmet stopper'],
        ['HENT 50\n@ 50\n17\n', undefined, 'HENT 50: A = celle 50 = 17'],
        ['A=42\nGEM 50\n', undefined, 'GEM 50: celle 50 = A = 42'],
        ['A=17\nADD 51\n@ 51\n3\n', undefined, 'ADD 51: A = A + celle 51 = 17 + 3 = 20'],
        ['A=17\nSUB 51\n@ 51\n-3\n', undefined, 'SUB 51: A = A - celle 51 = 17 - (-3) = 20'],
        ['A=500\nMULT 51\n@ 51\n30\n', undefined,
          'MULT 51: A = A * celle 51 = 500 * 30 = 15000, de sidste fire cifre: 5000'],
        ['A=-17\nDIV 51\n@ 51\n5\n', undefined, 'DIV 51: A = A / celle 51 = (-17) / 5 = -3'],
        ['IND 20\n', 5, 'IND 20: celle 20 = 5 (læst)'],
        ['UD 30\n@ 30\n17\n', undefined, 'UD 30: celle 30 = 17 (skrevet)'],
        ['HOP 12\n', undefined, 'HOP 12: P = 12'],
        ['HNUL 12\n', undefined, 'HNUL 12: A er 0, P = 12'],
        ['A=3\nHNEG 12\n', undefined, 'HNEG 12: A er 3, ikke negativ, P = 01'],
      ];
      for (const [source, input, line] of table) {
        await placeSource(t, source);
        await t.type('s');
        await t.waitForText('MELLEMRUM: start maskinkodeprogram', 24);
        await step(t, input);
        const shown = await stepLine(t);
        check(shown === line, `${JSON.stringify(source)}: the step line reads "${shown}", expected "${line}"`);
        // Back to the main menu for the next program.
        for (let i = 0; i < 3 && !(await t.row(1)).includes('HOVEDMENU'); ++i) await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);
      }
      // A Run says no step.
      await placeSource(t, 'HENT 50\nSTOP\n');
      await t.type('r');
      await t.waitForText('Tryk på ESC', 3);
      check((await stepLine(t)) === '', 'after a Run there is no step line');
    },
  },
  {
    name: 'trace-download-as-kviro-run-trace',
    async run(t, env) {
      await t.open();
      await toMainMenu(t);
      await press(t, '#trace-download');
      check((await t.page.$eval('#step-status', (e) => e.textContent)).includes('ingen kørsel'),
        'before any run the page says there is no trace');
      await t.page.focus('#screen');
      // A source from the panel (its labels in the trace), stepped to its end.
      await placeSource(t, exampleText(env, 'sum.kvs'), 'sum.kvs');
      await t.type('s');
      await t.waitForText('MELLEMRUM: start maskinkodeprogram', 24);
      const inputs = [3, 4];
      for (let i = 0; i < 7; ++i) if (await step(t, inputs[0])) inputs.shift();
      await press(t, '#trace-download');
      let want = cli(env, ['run', 'sum.kvs', '--input', '3,4', '--trace', '-'], { 'sum.kvs': exampleText(env, 'sum.kvs') });
      let got = (await t.download('kviro.trace')).toString('utf8');
      check(got === want.stderr, `the Steprun's trace is not kviro run --trace's:\n${got}\n---\n${want.stderr}`);
      // A program file loaded, then Run.
      await fs.rm(path.join(t.downloadDir, 'kviro.trace'));
      for (let i = 0; i < 3 && !(await t.row(1)).includes('HOVEDMENU'); ++i) await t.press('Escape');
      await loadProgram(t, 'fact');
      await t.type('r');
      await t.waitForText('Maskinkoden IND venter på tal (se skærm)', 4);
      await t.type('5');
      await t.press('Enter');
      await t.waitForText('Tryk på ESC', 3);
      await press(t, '#trace-download');
      want = cli(env, ['run', 'fact.KVR', '--input', '5', '--trace', '-'], { 'fact.KVR': exampleText(env, 'fact.KVR') });
      got = (await t.download('fact.trace')).toString('utf8');
      check(got === want.stderr, `the Run's trace is not kviro run --trace's:\n${got}\n---\n${want.stderr}`);
    },
  },
  {
    name: 'step-back-brings-every-state-back',
    async run(t, env) {
      await t.open();
      check(!(await t.page.$eval('#history', (e) => e.checked)), 'step back is off by default');
      await press(t, '#history');
      check(await t.page.evaluate(() => window.kviro.module._kviro_history() === 1), 'the checkbox turns step back on');
      await t.page.focus('#screen');
      await toMainMenu(t);
      const table = [
        ['sum', exampleText(env, 'sum.kvs'), [3, 4], 7],
        ['fact', exampleText(env, 'fact.kvs'), [3], 24],
        ['arithmetic', 'A=9999\nADD one\nGEM x\nMULT x\nSUB one\nUD x\nDIV zero\none: 1\nx: 0\nzero: 0\n', [], 6],
      ];
      for (const [name, source, inputs, steps] of table) {
        await placeSource(t, source, name + '.kvs');
        await t.type('s');
        await t.waitForText('MELLEMRUM: start maskinkodeprogram', 24);
        await t.press(' ');
        // Recorded after the first step, so that the bottom lines are those of a running program.
        const given = [...inputs];
        if ((await t.row(4)).includes('IND venter')) {
          await t.type(String(given.shift()));
          await t.press('Enter');
        }
        const states = [await moment(t)];
        const asked = [];
        for (let i = 1; i < steps; ++i) {
          asked.push(await step(t, given[0]));
          if (asked[asked.length - 1]) given.shift();
          states.push(await moment(t));
        }
        for (let i = steps - 1; i > 0; --i) {
          await t.press('Backspace');
          const now = await moment(t);
          check(now === states[i - 1], `${name}: ${steps - i} steps back do not give the state after step ${i}:\n` +
            now.split('\n').map((l, k) => [l, states[i - 1].split('\n')[k]]).filter(([a, b]) => a !== b)
              .map(([a, b]) => `  now: ${a}\n  was: ${b}`).join('\n'));
        }
        check((await stepLine(t)).startsWith('fortrudt: '), `${name}: the step line tells the undone step`);
        const again = [...inputs].slice(inputs.length - asked.filter((a) => a).length);
        for (let i = 1; i < steps; ++i) {
          const ask = await step(t, again[0]);
          check(ask === asked[i - 1], `${name}: step ${i + 1} ${ask ? 'asks' : 'does not ask'} for input again, as before it ${asked[i - 1] ? 'did' : 'did not'}`);
          if (ask) again.shift();
          check((await moment(t)) === states[i], `${name}: forward again, step ${i + 1} gives another state\n${await t.dump()}`);
        }
        for (let i = 0; i < 3 && !(await t.row(1)).includes('HOVEDMENU'); ++i) await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);
      }
    },
  },
  {
    name: 'without-step-back-backspace-is-as-before',
    async run(t, env) {
      await t.open();
      await toMainMenu(t);
      check(await t.page.evaluate(() => window.kviro.module._kviro_history() === 0), 'step back is off');
      await placeSource(t, exampleText(env, 'sum.kvs'), 'sum.kvs');
      await t.type('s');
      await t.waitForText('MELLEMRUM: start maskinkodeprogram', 24);
      await step(t, 3);
      await step(t, 4);
      await step(t);
      const before = await t.dump();
      const machine = await memoryFile(t);
      await t.press('Backspace');
      check((await t.dump()) === before && (await memoryFile(t)) === machine,
        `Backspace changed something with step back off:\n${await t.dump()}`);
      check(!(await stepLine(t)).startsWith('fortrudt'), 'nothing is undone');
    },
  },
];
