// The page's teaching exports under node, against the command line of the same build: the
// assembler's errors and warnings as `kviro asm` writes them, a source put into memory only at
// the main menu, the listing of memory as `kviro dis` writes it, the line of each Steprun step,
// the trace of the last run as `kviro run --trace` writes it, and the switch of step back.
//
//   node --no-experimental-fetch tests/web_golden/teach_exports.mjs WEB_DIR KVIRO_BINARY
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { mkdtempSync, writeFileSync, readFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadFactory, startModule, atMainMenu, runTests, SPACE, ENTER, ESC, keys } from './driver.mjs';

const BACKSPACE = 8;

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build', 'web'));
const kviro = path.resolve(process.argv[3] || path.join(here, '..', '..', 'build', 'default', 'kviro'));
const createKviro = loadFactory(webDir);
const work = mkdtempSync(path.join(os.tmpdir(), 'kviro-teach-'));

// Runs the command line in the work folder (in Danish, or in the language given); its status,
// standard output and standard error.
function cli(args, input = '', language = 'da') {
  const env = { ...process.env, KVIRO_LANG: language };
  const r = spawnSync(kviro, args, { cwd: work, input, encoding: 'utf8', env });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Chooses the language of the module's texts, as the page does.
function chooseLanguage(d, code) {
  const M = d.Module;
  const at = M._kviro_alloc(code.length + 1);
  M.HEAPU8.set(new TextEncoder().encode(code), at);
  M.HEAPU8[at + code.length] = 0;
  const chosen = M._kviro_set_language(at);
  M._kviro_free(at);
  assert.equal(chosen, 1, code);
}

// An export that takes texts and returns one, called as the page calls it: directly, each text
// (a string as UTF-8, or bytes as they are) written into memory from kviro_alloc.
function call(d, name, ...args) {
  const M = d.Module;
  const pointers = args.map((text) => {
    const bytes = text instanceof Uint8Array ? text : new TextEncoder().encode(text);
    const at = M._kviro_alloc(bytes.length + 1);
    M.HEAPU8.set(bytes, at);
    M.HEAPU8[at + bytes.length] = 0;
    return at;
  });
  const result = M.UTF8ToString(M['_' + name](...pointers));
  for (const at of pointers) M._kviro_free(at);
  return result;
}

// The sources of the table: what `kviro asm` says of each is what the page is given.
const sources = {
  'errors.kvs': 'start: HENT x\n        FOO 3\n        HOP nowhere\nx: 12345\n',
  'warnings.kvs': '        HENT x\n        HOP 0\nx:      5\n',
  'clean.kvs': readFileSync(path.join(here, '..', '..', 'examples', 'fact.kvs'), 'utf8'),
  'bom and æøå.kvs': '\uFEFFløkke: HENT værdi\n  GEM værdi\n  STOP\nværdi: -17\n',
  'empty.kvs': '',
  'registers.kvs': 'A=-12\nP=start\n@ 3\nstart: UD x\n  STOP\nx: 7\n',
  // A zero byte is a character of the source, not its end: what follows it is read too.
  'zero byte.kvs': 'start: HENT x\n STOP\n\0 rest\nx: 5\n',
  'zero byte, then no UTF-8.kvs': new Uint8Array([0x20, 0x53, 0x54, 0x4f, 0x50, 0x0a, 0x00, 0x0a, 0x3b, 0xff, 0x0a, 0x20, 0xff, 0x0a]),
};

const tests = {
  async 'assembling gives the errors and warnings of kviro asm, with line and column'() {
    const d = await startModule(createKviro);
    for (const [name, text] of Object.entries(sources)) {
      writeFileSync(path.join(work, name), text);
      const asm = cli(['asm', name, '-o', '-']);
      const got = JSON.parse(call(d, 'kviro_assemble', name, text));
      const lines = asm.stderr.split('\n').filter((l) => l !== '');
      const expected = got.ok ? lines : lines.slice(0, -1);
      assert.deepEqual([...got.errors, ...got.warnings].map((p) => p.text), expected, name);
      assert.equal(got.ok, asm.status === 0, name);
      assert.equal(got.summary, got.ok ? '' : lines[lines.length - 1], name);
      for (const p of [...got.errors, ...got.warnings]) {
        const place = p.line === 0 ? `${name}: ` : `${name}:${p.line}:${p.column}: `;
        assert.equal(p.text, place + p.message, name);
      }
    }
    // A source larger than kviro asm reads is refused as it refuses it.
    const large = ' STOP\n'.repeat(200000);
    writeFileSync(path.join(work, 'large.kvs'), large);
    const refused = JSON.parse(call(d, 'kviro_assemble', 'large.kvs', large));
    assert.equal(refused.ok, false);
    assert.equal(refused.summary, '');
    assert.deepEqual(refused.errors.map((e) => 'kviro asm: ' + e.text + '\n'),
      [cli(['asm', 'large.kvs', '-o', '-']).stderr]);
    // So is one that is larger only after a zero byte.
    const zeroFirst = ' STOP\n\0' + ' STOP\n'.repeat(200000);
    writeFileSync(path.join(work, 'zero first.kvs'), zeroFirst);
    assert.deepEqual(JSON.parse(call(d, 'kviro_assemble', 'zero first.kvs', zeroFirst)).errors
      .map((e) => 'kviro asm: ' + e.text + '\n'), [cli(['asm', 'zero first.kvs', '-o', '-']).stderr]);
    const errors = JSON.parse(call(d, 'kviro_assemble', 'errors.kvs', sources['errors.kvs'])).errors;
    assert.deepEqual(errors.map((e) => [e.line, e.column]).slice(0, 1), [[2, 9]]);
  },

  async 'a source that assembles is put into memory and registers as kviro asm gives them'() {
    const d = await atMainMenu(createKviro);
    for (const name of ['clean.kvs', 'bom and æøå.kvs', 'warnings.kvs', 'registers.kvs']) {
      writeFileSync(path.join(work, name), sources[name]);
      assert.equal(cli(['asm', name, '-o', 'OUT.KVR']).status, 0);
      const got = JSON.parse(call(d, 'kviro_load_source', name, sources[name]));
      assert.equal(got.loaded, true, name);
      assert.equal(got.reason, '');
      const dis = cli(['dis', 'OUT.KVR']).stdout.replace(/^; .*\n/, '');
      assert.equal(call(d, 'kviro_disassemble', '').replace(/^; .*\n/, ''), dis, name);
    }
    // The screen shows the registers and cells of the last one.
    assert.match(d.row(7), /A:│  -0012 │ +1:│   0000 │/);
    assert.match(d.row(10), /P: +│ 03 │ +4:│   0100 │/);
    assert.match(d.row(9), / 3:│   0905 │/);
    assert.equal(d.Module._kviro_at_main_menu(), 1);
    // The workbench goes on from the menu with the program: Steprun runs it.
    await d.type(keys('S'));
    await d.waitForKey();
    assert.match(d.row(1), /STEPRUN/);
  },

  async 'a source is loaded only in the main menu, and one with errors never'() {
    const d = await atMainMenu(createKviro);
    const before = call(d, 'kviro_disassemble', '');
    let got = JSON.parse(call(d, 'kviro_load_source', 'errors.kvs', sources['errors.kvs']));
    assert.equal(got.loaded, false);
    assert.equal(got.ok, false);
    assert.notEqual(got.reason, '');
    assert.equal(call(d, 'kviro_disassemble', ''), before);
    for (const [enter, leave] of [[keys('F'), [ESC]], [keys('E'), [ESC]], [keys('S'), [ESC]]]) {
      await d.type(enter);
      await d.waitForKey();
      assert.equal(d.Module._kviro_at_main_menu(), 0);
      const screen = d.text();
      got = JSON.parse(call(d, 'kviro_load_source', 'clean.kvs', sources['clean.kvs']));
      assert.equal(got.loaded, false);
      assert.equal(got.ok, true);
      assert.match(got.reason, /hovedmenuen/);
      assert.equal(d.text(), screen);
      assert.equal(call(d, 'kviro_disassemble', ''), before);
      await d.type(leave);
      await d.waitForKey();
      assert.equal(d.Module._kviro_at_main_menu(), 1);
    }
  },

  async 'the listing of memory assembles to the same memory'() {
    const d = await startModule(createKviro);
    d.Module.FS.mkdir('/kviro');
    d.Module.FS.writeFile('/kviro/P.KVR', readFileSync(path.join(here, '..', '..', 'examples', 'primes.KVR')));
    d.start('/kviro/P.KVR');
    await d.type([SPACE]);
    await d.waitForKey();
    const listing = call(d, 'kviro_disassemble', 'P.KVR');
    assert.equal(listing, cli(['dis', path.join(here, '..', '..', 'examples', 'primes.KVR')]).stdout
      .replace(/^; kviro dis .*\n/, '; kviro dis P.KVR\n'));
    assert.equal(d.Module.UTF8ToString(d.Module._kviro_current_file()), '/kviro/P.KVR');
    const got = JSON.parse(call(d, 'kviro_load_source', 'P.kvs', listing));
    assert.equal(got.loaded, true);
    // The program in memory is no longer the file's: Save asks for a name.
    assert.equal(d.Module.UTF8ToString(d.Module._kviro_current_file()), '');
    assert.equal(call(d, 'kviro_disassemble', 'P.KVR'), listing);
    // A title with a line end in it stays one comment line.
    assert.match(call(d, 'kviro_disassemble', 'a\nb'), /^; kviro dis a\\x0ab\n/);
  },

  async 'each Steprun step has its line, and a Run none'() {
    const d = await atMainMenu(createKviro);
    const source = 'start: IND n\n HENT n\n HNUL slut\n UD n\nslut: STOP\nn: 0\n';
    assert.equal(JSON.parse(call(d, 'kviro_load_source', 's.kvs', source)).loaded, true);
    assert.equal(call(d, 'kviro_step_line'), '');
    await d.type(keys('S'));
    const lines = [];
    for (const step of [[SPACE, ...keys('5'), ENTER], [SPACE], [SPACE], [SPACE], [SPACE]]) {
      await d.type(step);
      await d.waitForKey();
      lines.push(call(d, 'kviro_step_line'));
    }
    assert.deepEqual(lines, [
      'IND 05: celle 05 = 5 (læst)',
      'HENT 05: A = celle 05 = 5',
      'HNUL 04: A er 5, ikke 0, P = 03',
      'UD 05: celle 05 = 5 (skrevet)',
      'STOP 00: programmet stopper',
    ]);
    await d.type([ESC]);
    await d.waitForKey();
    assert.equal(call(d, 'kviro_step_line'), 'STOP 00: programmet stopper');
    await d.type(keys('R'));
    await d.waitForKey();
    assert.equal(call(d, 'kviro_step_line'), '');
  },

  async 'the trace of the last run is what kviro run --trace writes'() {
    const source = sources['clean.kvs'];
    writeFileSync(path.join(work, 'fact.kvs'), source);
    writeFileSync(path.join(work, 'FACT.KVR'), readFileSync(path.join(here, '..', '..', 'examples', 'fact.KVR')));
    for (const [what, program] of [['the source, with its labels', 'fact.kvs'], ['a program file', 'FACT.KVR']]) {
      const d = await startModule(createKviro);
      d.Module.FS.mkdir('/kviro');
      d.Module.FS.writeFile('/kviro/FACT.KVR', readFileSync(path.join(work, 'FACT.KVR')));
      d.start(program === 'FACT.KVR' ? '/kviro/FACT.KVR' : '');
      await d.type([SPACE]);
      await d.waitForKey();
      assert.equal(call(d, 'kviro_trace'), '', what);
      if (program === 'fact.kvs') {
        assert.equal(JSON.parse(call(d, 'kviro_load_source', 'fact.kvs', source)).loaded, true);
      }
      // Run, 6 at IND, the end.
      await d.type([...keys('R'), ...keys('6'), ENTER]);
      await d.waitForKey();
      assert.match(d.row(3), /afsluttet/);
      const expected = cli(['run', program, '--input', '6', '--trace', 'T.TXT']);
      assert.equal(expected.stdout, '720\n');
      assert.equal(call(d, 'kviro_trace'), readFileSync(path.join(work, 'T.TXT'), 'utf8'), what);
      // Steprun from the registers reset, stopped with ESC after two steps: traced as far as
      // it went.
      await d.type([ESC, ...keys('NR'), ESC, ...keys('S'), SPACE, ...keys('3'), ENTER, SPACE, ESC]);
      await d.waitForKey();
      const trace = call(d, 'kviro_trace').split('\n');
      assert.equal(trace.length, 6, trace.join('\n'));
      assert.match(trace[1], /start med A = 0 og P = 00/);
      assert.match(trace[2], /IND  15.*0003$/);
      assert.match(trace[4], /stoppet med ESC efter 2 skridt/);
      assert.equal(/etiket/.test(trace[0]), program === 'fact.kvs', what);
      // Memory cleared by Nulstil Lager holds another program: the source's labels are gone.
      await d.type([...keys('NLj'), ESC, ...keys('S'), SPACE, ESC]);
      await d.waitForKey();
      assert.doesNotMatch(call(d, 'kviro_trace'), /etiket/, what);
    }
  },

  async 'in English the errors, the step lines and the trace are those of the English command line'() {
    const d = await atMainMenu(createKviro);
    chooseLanguage(d, 'en');
    try {
      for (const name of ['errors.kvs', 'warnings.kvs']) {
        writeFileSync(path.join(work, name), sources[name]);
        const asm = cli(['asm', name, '-o', '-'], '', 'en');
        const got = JSON.parse(call(d, 'kviro_assemble', name, sources[name]));
        const lines = asm.stderr.split('\n').filter((l) => l !== '');
        assert.deepEqual([...got.errors, ...got.warnings].map((p) => p.text),
          got.ok ? lines : lines.slice(0, -1), name);
        assert.match(lines.join('\n'), /undefined label|warning: /, name);
      }
      const source = sources['clean.kvs'];
      writeFileSync(path.join(work, 'fact.kvs'), source);
      assert.equal(JSON.parse(call(d, 'kviro_load_source', 'fact.kvs', source)).loaded, true);
      await d.type([...keys('R'), ...keys('6'), ENTER]);
      await d.waitForKey();
      cli(['run', 'fact.kvs', '--input', '6', '--trace', 'T-en.TXT'], '', 'en');
      const trace = readFileSync(path.join(work, 'T-en.TXT'), 'utf8');
      assert.match(trace, /^ +step  adr  label/);
      assert.equal(call(d, 'kviro_trace'), trace);
      await d.type([ESC]);
      await d.waitForKey();
      assert.equal(JSON.parse(call(d, 'kviro_load_source', 's.kvs', ' HENT x\n STOP\nx: 5\n')).loaded, true);
      await d.type([...keys('S'), SPACE]);
      await d.waitForKey();
      assert.equal(call(d, 'kviro_step_line'), 'HENT 02: A = cell 02 = 5');
      await d.type([ESC]);
      await d.waitForKey();
    } finally {
      chooseLanguage(d, 'da');
    }
  },

  async 'step back is off until the page switches it on'() {
    const d = await atMainMenu(createKviro);
    assert.equal(d.Module._kviro_history(), 0);
    const source = ' HENT x\n ADD x\n STOP\nx: 21\n';
    assert.equal(JSON.parse(call(d, 'kviro_load_source', 'b.kvs', source)).loaded, true);
    await d.type([...keys('S'), SPACE, SPACE, BACKSPACE]);
    await d.waitForKey();
    assert.match(d.row(10), /│ 02 │/);
    assert.equal(call(d, 'kviro_step_line'), 'ADD 03: A = A + celle 03 = 21 + 21 = 42');
    await d.type([ESC]);
    await d.waitForKey();
    d.Module._kviro_set_history(1);
    assert.equal(d.Module._kviro_history(), 1);
    assert.equal(JSON.parse(call(d, 'kviro_load_source', 'b.kvs', source)).loaded, true);
    await d.type([...keys('S'), SPACE, SPACE, BACKSPACE]);
    await d.waitForKey();
    assert.match(d.row(10), /│ 01 │/);
    assert.match(d.row(7), /A:│   0021 │/);
    assert.equal(call(d, 'kviro_step_line'), 'fortrudt: ADD 03: A = A + celle 03 = 21 + 21 = 42');
    await d.type([BACKSPACE]);
    await d.waitForKey();
    assert.match(d.row(24), /start maskinkodeprogram/);
    await d.type([ESC]);
    d.Module._kviro_set_history(0);
  },
};

await runTests(tests);
