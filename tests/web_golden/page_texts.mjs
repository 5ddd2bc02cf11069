// The page's texts and language from the module under node: the languages, a text looked up in
// the language chosen, a text's places as the page fills them, and a start that carries the
// work of the page's last load over (a new language) with its file and its unsaved changes.
//
//   node --no-experimental-fetch tests/web_golden/page_texts.mjs WEB_DIR
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadFactory, startModule, runTests, SPACE, ESC, keys } from './driver.mjs';
import { programText } from '../web/lib/workbench.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build', 'web'));
const createKviro = loadFactory(webDir);

// Calls an export with texts and byte arrays (each byte array followed by its length), as the
// page does; its result, read as a text when asked.
function call(Module, name, args, { text = false } = {}) {
  const given = [];
  const placed = [];
  try {
    for (const arg of args) {
      const bytes = typeof arg === 'string' ? new TextEncoder().encode(arg) : arg;
      const at = Module._kviro_alloc(bytes.length + 1);
      Module.HEAPU8.set(bytes, at);
      Module.HEAPU8[at + bytes.length] = 0;
      placed.push(at);
      given.push(at);
      if (typeof arg !== 'string') given.push(bytes.length);
    }
    const result = Module['_' + name](...given);
    return text ? Module.UTF8ToString(result) : result;
  } finally {
    for (const at of placed) Module._kviro_free(at);
  }
}

const tests = {
  async 'the page is told the languages and looks its texts up in the one chosen'() {
    const { Module } = await startModule(createKviro);
    assert.equal(Module.UTF8ToString(Module._kviro_languages()), 'da\tDansk\nen\tEnglish\n');
    assert.equal(Module.UTF8ToString(Module._kviro_language()), 'da');
    const text = (danish) => call(Module, 'kviro_text', [danish], { text: true });
    assert.equal(text('Lageret'), 'Lageret');
    for (const unknown of ['xx', '', 'EN', 'en ']) {
      assert.equal(call(Module, 'kviro_set_language', [unknown]), 0, `"${unknown}" is no language`);
      assert.equal(Module.UTF8ToString(Module._kviro_language()), 'da');
    }
    assert.equal(call(Module, 'kviro_set_language', ['en']), 1);
    assert.equal(Module.UTF8ToString(Module._kviro_language()), 'en');
    const cases = [
      ['Lageret', 'Memory'],
      ['Filen %1 kan ikke læses.', 'The file %1 cannot be read.'],
      ['en tekst uden oversættelse', 'en tekst uden oversættelse'],
      // Texts where a word for word English reads wrong.
      ['Mappen bruges nu i en anden fane; kilden er ikke gemt her.',
        'The folder is in use in another tab now; the source is not saved here.'],
      ['Mappen bruges nu i en anden fane; filerne er ikke lagt i mappen her.',
        'The folder is in use in another tab now; the files are not put in the folder here.'],
      ['Filen %1 er ikke lagt i mappen: mappen bruges nu i en anden fane.',
        'The file %1 is not put in the folder: the folder is in use in another tab now.'],
      ['KVIRO bruges nu i en anden fane; programmet er ikke lagt i lageret her.',
        'KVIRO is in use in another tab now; the program is not put in memory here.'],
      ['Filer i undermapper er ikke med (kviro test læser dem heller ikke).',
        'Files in subfolders are left out (kviro test does not read them either).'],
      ['%1 er læst.', '%1 has been read.'],
      ['Linket er kopieret. Den, der åbner det, får programmet i lageret.',
        'The link has been copied. Whoever opens it gets the program in memory.'],
    ];
    for (const [danish, english] of cases) assert.equal(text(danish), english);
    assert.equal(call(Module, 'kviro_set_language', ['da']), 1);
    assert.equal(text('Lageret'), 'Lageret');
  },

  async 'a text is read into its runs of text and its places'() {
    const { Module } = await startModule(createKviro);
    const cases = [
      ['Filen %1 kan ikke læses.', ['Filen ', 1, ' kan ikke læses.']],
      ['%2 før %1', [2, ' før ', 1]],
      ['100%% af %1%%', ['100% af ', 1, '%']],
      ['ingen pladser', ['ingen pladser']],
      ['', []],
      ['%', ['%']],
      ['%0 og %a', ['%0 og %a']],
      ['"citat" \\ og \t', ['"citat" \\ og \t']],
      ['%1%2', [1, 2]],
    ];
    for (const [text, pieces] of cases) {
      assert.deepEqual(JSON.parse(call(Module, 'kviro_text_places', [text], { text: true })), pieces, text);
    }
  },

  async 'a carried start begins with the work, its file and its unsaved changes, once'() {
    const d = await startModule(createKviro);
    const { Module } = d;
    Module.FS.mkdir('/kviro');
    const kept = programText(0, 0, [850, 950, 100]);
    Module.FS.writeFile('/kviro/LANG.KVR', kept);
    const changed = programText(7, 3, [850, 950, 100, 751]);
    const encoder = new TextEncoder();
    assert.equal(call(Module, 'kviro_start_with_carried',
      [encoder.encode(changed), encoder.encode(kept), 'LANG', '/kviro/LANG.KVR']), 0);
    d.start();
    await d.type([SPACE]);
    await d.waitForKey();
    assert.match(d.row(1), /HOVEDMENU/);
    assert.equal(call(Module, 'kviro_program_file', [], { text: true }), changed);
    assert.equal(call(Module, 'kviro_kept_program_file', [], { text: true }), kept);
    assert.equal(Module._kviro_work_unsaved(), 1);
    assert.equal(Module.UTF8ToString(Module._kviro_current_file()), '/kviro/LANG.KVR');
    assert.equal(call(Module, 'kviro_current_name', [], { text: true }), 'LANG');
    // The next start is a fresh one.
    await d.type([ESC, ...keys('j')]);
    await new Promise((resolve) => setTimeout(resolve, 50));
    d.start();
    await d.type([SPACE]);
    await d.waitForKey();
    assert.equal(call(Module, 'kviro_program_file', [], { text: true }), programText(0, 0, []));
    assert.equal(Module._kviro_work_unsaved(), 0);
    assert.equal(call(Module, 'kviro_current_name', [], { text: true }), '');
  },

  async 'carried work that is no program file is refused, and the start is a fresh one'() {
    const d = await startModule(createKviro);
    const { Module } = d;
    const encoder = new TextEncoder();
    const good = encoder.encode(programText(0, 0, [1]));
    for (const [program, kept] of [[encoder.encode('KVIRO DECIMAL\r\nx'), good], [good, encoder.encode('')]]) {
      assert.notEqual(call(Module, 'kviro_start_with_carried', [program, kept, 'X', '/kviro/X.KVR']), 0);
    }
    d.start();
    await d.type([SPACE]);
    await d.waitForKey();
    assert.equal(call(Module, 'kviro_program_file', [], { text: true }), programText(0, 0, []));
    assert.equal(Module._kviro_work_unsaved(), 0);
  },
};

await runTests(tests);
