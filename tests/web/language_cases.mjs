// Browser tests of the page's language: ?lang=, the choice beside the screen and what it keeps
// over the reload it makes, the page's own texts from the workbench's catalogue, and the
// English screens of tests/golden/en/ on the page.
import path from 'node:path';
import { check } from './lib/session.mjs';
import { example, fileCommand, memoryPanel } from './lib/workbench.mjs';
import { typeProgram, programCells } from './cases.mjs';

const MAIN_MENU_TITLES = [' HOVEDMENU ', ' MAIN MENU ']; // the main menu's title in each language

// The page's own texts that tell the language: element id -> [Danish, English].
const PAGE_TEXTS = {
  'memory-heading': ['Lageret', 'Memory'],
  'files-heading': ['Filer i mappen', 'Files in the folder'],
  'first-page': ['Første side af lageret', 'First page of memory'],
  'language-heading': ['Sprog', 'Language'],
};

// Fails unless the page's own texts, its lang and its choice are those of a language (0 Danish,
// 1 English).
async function expectPageLanguage(t, which, what) {
  const code = ['da', 'en'][which];
  const shown = await t.page.evaluate((ids) => {
    const texts = {};
    for (const id of ids) texts[id] = document.getElementById(id).textContent;
    return {
      texts,
      lang: document.documentElement.lang,
      chosen: document.getElementById('language').value,
      options: Array.from(document.getElementById('language').options).map((o) => `${o.value}:${o.textContent}`),
      title: document.getElementById('first-page').title,
      placeholder: document.getElementById('speed').placeholder,
    };
  }, Object.keys(PAGE_TEXTS));
  for (const [id, texts] of Object.entries(PAGE_TEXTS)) {
    check(shown.texts[id] === texts[which], `${what}: #${id} reads "${shown.texts[id]}", expected "${texts[which]}"`);
  }
  check(shown.lang === code, `${what}: the page's lang is "${shown.lang}", expected "${code}"`);
  check(shown.chosen === code, `${what}: the choice shows "${shown.chosen}", expected "${code}"`);
  check(shown.options.join(',') === 'da:Dansk,en:English',
    `${what}: the choice offers ${shown.options.join(', ')}, each language by its own name`);
  const title = ['Samme som Ctrl+PgUp', 'Same as Ctrl+PgUp'][which];
  check(shown.title === title, `${what}: the button's title is "${shown.title}", expected "${title}"`);
  const placeholder = ['så hurtigt som muligt', 'as fast as possible'][which];
  check(shown.placeholder === placeholder, `${what}: the speed field says "${shown.placeholder}", expected "${placeholder}"`);
}

// Chooses a language beside the screen and waits for the page's new load to settle.
async function chooseLanguage(t, code) {
  await Promise.all([t.page.waitForNavigation({ waitUntil: 'load' }), t.page.select('#language', code)]);
  await t.settled();
  await t.page.focus('#screen');
}

// Loads the page again in the same tab with another query.
async function goTo(t, query) {
  await t.page.goto(t.env.url + 'index.html' + query, { waitUntil: 'load' });
  await t.settled();
}

// Leaves the title page for the main menu, in whichever language it speaks.
async function toAnyMainMenu(t) {
  await t.press('Enter');
  await t.page.waitForFunction((titles) => titles.some((title) => window.kviro.screen().rows[0].includes(title)),
    { timeout: 15000, polling: 20 }, MAIN_MENU_TITLES);
}

export const languageCases = [
  {
    name: 'language-parameter',
    async run(t) {
      // What the page shows before the module is there: nothing of its Danish texts.
      const seenEarly = () => document.addEventListener('DOMContentLoaded', () => {
        window.__seenEarly = getComputedStyle(document.getElementById('page')).visibility;
      });
      await t.openUrl(t.env.url + 'index.html?lang=en', null, { before: seenEarly });
      await expectPageLanguage(t, 1, '?lang=en');
      const early = await t.page.evaluate(() =>
        [window.__seenEarly, getComputedStyle(document.getElementById('page')).visibility]);
      check(early.join(',') === 'hidden,visible',
        `the page's texts were ${early[0]} before the module and are ${early[1]} after it`);
      const title = await t.page.title();
      check(title.startsWith('KVIRO ') && title.endsWith(' – decimal machine'), `the window title is "${title}"`);
      // The workbench speaks it from its first screen on.
      const language = await t.page.evaluate(() => window.kviro.module.UTF8ToString(window.kviro.module._kviro_language()));
      check(language === 'en', `the workbench speaks "${language}" on a page opened with ?lang=en`);
      await t.expectGolden('en/title_page');
      // The page's scripts say what they write in it too: the folder's list, a refused speed.
      const listed = await t.page.$eval('#file-list li', (item) => ({
        size: item.querySelector('.file-size').textContent,
        button: item.querySelector('button').textContent,
        label: item.querySelector('button').getAttribute('aria-label'),
        name: item.querySelector('.file-name').textContent,
      }));
      check(/^\d+ bytes$/.test(listed.size) && listed.button === 'Download' && listed.label === `Download ${listed.name}`,
        `the folder's list reads ${JSON.stringify(listed)}`);
      await t.page.type('#speed', 'fast');
      await t.page.keyboard.press('Enter');
      const note = await t.page.$eval('#speed-note', (e) => e.textContent);
      check(note === 'Type a whole number from 1 to 1000000, or leave the field empty.', `the refused speed says "${note}"`);
      // A language with its country, as a locale names it.
      await t.open('?lang=en-GB');
      await expectPageLanguage(t, 1, '?lang=en-GB');
      // The page in one file, opened from disk, the same.
      await t.openUrl('file://' + path.join(t.env.webDir, 'kviro.html') + '?lang=en');
      await expectPageLanguage(t, 1, 'kviro.html?lang=en from disk');
      // A language there is not, and none: Danish, the page's own texts as written.
      for (const query of ['?lang=xx', '?lang=', '']) {
        await t.openUrl(t.env.url + 'index.html' + query, null, { before: seenEarly });
        const seen = await t.page.evaluate(() => window.__seenEarly);
        if (query !== '?lang=xx') check(seen === 'visible', `the Danish page's texts are ${seen} before the module (${query})`);
        await expectPageLanguage(t, 0, `"${query}"`);
        await t.expectGolden('title_page');
      }
      // The grading page takes it too.
      await t.openUrl(t.env.url + 'grade.html?lang=en', null, { settle: false });
      await t.page.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 15000 });
      const grade = await t.page.evaluate(() => ({
        heading: document.getElementById('cases-heading').textContent,
        note: document.querySelector('#cases-area .note').innerHTML,
        status: document.getElementById('report-status').textContent,
        lang: document.documentElement.lang,
        chosen: document.getElementById('language').value,
      }));
      check(grade.heading === '1. Test cases', `the grading page's heading reads "${grade.heading}"`);
      check(grade.note === 'A file of test cases, as <code>kviro test</code> reads them (for example <code>sum.cases</code>).',
        `the grading page's note keeps its code in place: ${grade.note}`);
      check(grade.status === 'Choose test cases and hand-ins, and they are graded here.',
        `the grading page's status reads "${grade.status}"`);
      check(grade.lang === 'en' && grade.chosen === 'en', `the grading page is "${grade.lang}", its choice "${grade.chosen}"`);
    },
  },
  {
    name: 'language-remembered',
    async run(t) {
      await t.open();
      await expectPageLanguage(t, 0, 'the first load');
      await chooseLanguage(t, 'en');
      await expectPageLanguage(t, 1, 'after choosing English');
      await t.expectGolden('en/title_page');
      // Remembered across loads.
      await t.reload();
      await expectPageLanguage(t, 1, 'a load after choosing English');
      await goTo(t, '');
      await expectPageLanguage(t, 1, 'the page opened again after choosing English');
      // ?lang= wins over the remembered choice, and a choice made there goes into the address.
      await goTo(t, '?lang=da');
      await expectPageLanguage(t, 0, '?lang=da after choosing English');
      await chooseLanguage(t, 'en');
      const address = new URL(t.page.url());
      check(address.searchParams.get('lang') === 'en', `the address after the choice is ${address.href}`);
      await expectPageLanguage(t, 1, 'English chosen on a page opened with ?lang=da');
      // Back to Danish: the page and the workbench as they always were.
      await goTo(t, '');
      await chooseLanguage(t, 'da');
      await expectPageLanguage(t, 0, 'after choosing Danish again');
      await t.expectGolden('title_page');
      await t.reload();
      await expectPageLanguage(t, 0, 'a load after choosing Danish again');
      check(t.dialogs.length === 0, `the page asked ${t.dialogs.join(' | ')} on a change of language with nothing to lose`);
    },
  },
  {
    name: 'language-odd-parameters',
    async run(t) {
      await t.open();
      await chooseLanguage(t, 'en');
      // ?lang= as people type it, and values that name no language: a language the page does not
      // speak leaves the one chosen before; the first of two is taken.
      const seen = [
        ['?lang=EN', 1], ['?lang=%20en%20', 1], ['?lang=xx', 1], ['?lang=', 1], ['?lang=da&lang=en', 0],
        ['?lang=DA', 0], ['?lang=en&lang=da', 1],
      ];
      for (const [query, which] of seen) {
        await goTo(t, query);
        await expectPageLanguage(t, which, `"${query}" with English chosen before`);
      }
      await goTo(t, '?lang=xx');
      await t.expectGolden('en/title_page');
    },
  },
  {
    name: 'language-without-storage',
    async run(t) {
      // A page that may keep nothing (storage blocked by the browser's settings): the address
      // carries the choice over the reload it makes.
      const blockStorage = () => Object.defineProperty(window, 'localStorage', {
        configurable: true,
        get() { throw new DOMException('The page may not use storage.', 'SecurityError'); },
      });
      await t.openUrl(t.env.url + 'index.html', null, { before: blockStorage });
      await expectPageLanguage(t, 0, 'the first load without storage');
      await chooseLanguage(t, 'en');
      const address = new URL(t.page.url());
      check(address.searchParams.get('lang') === 'en', `the address after the choice without storage is ${address.href}`);
      await expectPageLanguage(t, 1, 'English chosen without storage');
      await t.expectGolden('en/title_page');
      await t.reload();
      await expectPageLanguage(t, 1, 'a load after choosing English without storage');
      await chooseLanguage(t, 'da');
      await expectPageLanguage(t, 0, 'Danish chosen again without storage');
      await t.expectGolden('title_page');
    },
  },
  {
    name: 'language-keeps-work',
    async run(t) {
      await t.open();
      await t.press('Enter');
      await t.waitForText(' HOVEDMENU ', 1);
      // A saved program, then changed without a Save: the folder has the one, memory the other.
      await typeProgram(t, [850, 950, 100]);
      await fileCommand(t, 's', 'Save filnavn:');
      await t.type('LANG');
      await t.press('Enter');
      await t.waitForText('ESC: retur til hovedmenu', 24);
      await t.stored();
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
      await t.type('e');
      await t.waitForText(' EDIT ', 1);
      await t.press('ArrowDown', 'ArrowDown', 'ArrowDown');
      await t.type('751');
      await t.press('Enter');
      await t.press('Escape');
      await t.waitForText(' HOVEDMENU ', 1);
      const before = memoryPanel(await t.screen());
      const registers = (await t.screen()).rows.slice(4, 8).join('\n');
      check(await t.page.evaluate(() => window.kviro.module._kviro_work_unsaved() === 1), 'the changed program counts as unsaved');

      await chooseLanguage(t, 'en');
      check(t.dialogs.length === 0, `the change of language asked "${t.dialogs.join(' | ')}" though it keeps the work`);
      await toAnyMainMenu(t);
      const after = memoryPanel(await t.screen());
      for (const cell of [0, 1, 2, 3, 4]) {
        check(after.get(cell) === before.get(cell),
          `cell ${cell} shows ${after.get(cell)} after the change of language, ${before.get(cell)} before`);
      }
      const registersAfter = (await t.screen()).rows.slice(4, 8).join('\n');
      check(registersAfter.replace(/[^0-9 ]/g, '') === registers.replace(/[^0-9 ]/g, ''),
        `the registers changed over the change of language:\n${registers}\n--\n${registersAfter}`);
      const state = await t.page.evaluate(() => ({
        unsaved: window.kviro.module._kviro_work_unsaved(),
        file: window.kviro.module.UTF8ToString(window.kviro.module._kviro_current_file()),
      }));
      check(state.unsaved === 1, 'the program changed before the change of language still counts as unsaved after it');
      check(state.file === '/kviro/LANG.KVR', `the current file after the change of language is "${state.file}"`);
      // Nothing carried over is taken again by a later load: that one starts afresh.
      await t.reload();
      await toAnyMainMenu(t);
      const fresh = memoryPanel(await t.screen());
      check(fresh.get(3) === 0, `a later load starts with cell 3 = ${fresh.get(3)}, not the carried program`);
      // The saved file is in the folder as it was saved.
      const saved = (await t.folderFile('LANG.KVR')).toString('latin1');
      check(saved.split('\r\n').slice(2, 6).join(',') === '0 850,1 950,2 100,3 0', `LANG.KVR holds ${saved.slice(0, 60)}`);
    },
  },
  {
    name: 'language-keeps-linked-work',
    async run(t) {
      // A program of the link, changed: the change goes over the new language, and a start
      // after Quit takes the link's program again.
      await t.open('?program=examples/fact.KVR');
      await t.press('Enter');
      await t.waitForText(' HOVEDMENU ', 1);
      await typeProgram(t, [751]);
      await chooseLanguage(t, 'en');
      await toAnyMainMenu(t);
      const carried = memoryPanel(await t.screen());
      const linked = programCells((await example(t.env, 'fact.KVR')).toString('latin1'));
      check(carried.get(0) === 751 && carried.get(1) === linked[1],
        `after the change of language cells 0 and 1 show ${carried.get(0)} ${carried.get(1)}, expected 751 ${linked[1]}`);
      await t.press('Escape');
      await t.page.keyboard.type('y');
      await t.page.waitForFunction(() => window.kviro.state === 'ended');
      await t.page.click('#restart');
      await t.settled();
      await toAnyMainMenu(t);
      const again = memoryPanel(await t.screen());
      check(again.get(0) === linked[0], `a start after Quit shows cell 0 = ${again.get(0)}, the link's program ${linked[0]}`);
    },
  },
  {
    name: 'language-panels-in-english',
    async run(t) {
      // The panels beside the screen write their own lines in English too, and the texts the
      // workbench gives them.
      await t.open('?lang=en');
      await toAnyMainMenu(t);
      const assemble = async (source) => {
        await t.page.evaluate((text) => window.kviro.sourcePanel.setText(text), source);
        await t.page.$eval('#source-assemble', (e) => e.click());
        await t.settled();
        return t.page.$eval('#source-status', (e) => e.textContent);
      };
      const cases = [
        ['HENT 10\nFOO 3\n', '1 error in the source; nothing put in memory'],
        ['FOO 1\nBAR 2\n', '2 errors in the source; nothing put in memory'],
        ['HENT 10\nSTOP\n', 'Assembled and put in memory.'],
      ];
      for (const [source, status] of cases) {
        const shown = await assemble(source);
        check(shown === status, `assembling ${JSON.stringify(source)} says "${shown}", expected "${status}"`);
      }
      const example = await t.page.$eval('#check-cases', (e) => e.options[e.selectedIndex].textContent);
      check(example.startsWith('example: '), `the case files are offered as "${example}"`);
      const size = await t.page.$eval('#file-list .file-size', (e) => e.textContent);
      check(/^\d+ bytes$/.test(size), `a file's size reads "${size}"`);
    },
  },
  {
    name: 'language-page-without-module',
    async run(t) {
      // A page whose module never comes still shows itself and says why, in the Danish it is
      // written in: only the module knows another language's texts.
      for (const page of ['index.html', 'grade.html']) {
        const context = await t.newContext();
        const tab = await context.newPage();
        await tab.setRequestInterception(true);
        tab.on('request', (request) => (request.url().includes('/kviro.js') ? request.abort() : request.continue()));
        await tab.goto(t.env.url + page + '?lang=en', { waitUntil: 'load' });
        await tab.waitForFunction(() => !document.getElementById('problem').hidden, { timeout: 15000 });
        const shown = await tab.evaluate(() => ({
          problem: document.getElementById('problem').textContent,
          visibility: getComputedStyle(document.getElementById('page')).visibility,
        }));
        check(shown.problem === 'KVIRO kunne ikke indlæses (kviro.js mangler).', `${page} says "${shown.problem}"`);
        check(shown.visibility === 'visible', `${page} is ${shown.visibility} without its module`);
      }
    },
  },
  {
    name: 'language-grading-page-asks',
    async run(t) {
      const open = async () => {
        await t.openUrl(t.env.url + 'grade.html', null, { settle: false });
        await t.page.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 15000 });
      };
      const choose = (code) => t.page.select('#language', code);
      // Nothing chosen yet: the new language comes at once.
      await open();
      await Promise.all([t.page.waitForNavigation({ waitUntil: 'load' }), choose('en')]);
      await t.page.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 15000 });
      const heading = await t.page.$eval('#cases-heading', (e) => e.textContent);
      check(heading === '1. Test cases' && t.dialogs.length === 0, `the grading page reads "${heading}", asked ${t.dialogs}`);
      // Hand-ins chosen: the page asks first, and a no leaves it as it is.
      await t.page.evaluate(() => window.kviroGrade.gradeFiles([{ path: 'A.KVR', bytes: new Uint8Array(0) }], ['A.KVR']));
      t.dialogAnswer = false;
      await choose('da');
      await t.page.waitForFunction(() => document.getElementById('language').value === 'en', { timeout: 5000 });
      check(t.dialogs.length === 1 && t.dialogs[0].startsWith('The test cases and the hand-ins must be chosen again'),
        `the grading page asked ${JSON.stringify(t.dialogs)}`);
      const still = await t.page.evaluate(() => ({ lang: document.documentElement.lang, kept: localStorage.getItem('kviro-lang') }));
      check(still.lang === 'en' && still.kept === 'en', `after a no the page is ${still.lang}, the choice kept ${still.kept}`);
      // A yes: the page comes in Danish.
      t.dialogAnswer = true;
      await Promise.all([t.page.waitForNavigation({ waitUntil: 'load' }), choose('da')]);
      await t.page.waitForFunction(() => window.kviroGrade && window.kviroGrade.ready, { timeout: 15000 });
      const danish = await t.page.$eval('#cases-heading', (e) => e.textContent);
      check(danish === '1. Testtilfælde', `after a yes the grading page reads "${danish}"`);
    },
  },
  {
    name: 'english-golden-screens',
    async run(t) {
      await t.open('?lang=en');
      await t.expectGolden('en/title_page');
      await toAnyMainMenu(t);
      await t.expectGolden('en/workbench');
      await t.press('F1');
      await t.expectGolden('en/help_panel');
      await t.press('F1');
      await t.expectGolden('en/workbench');
      await t.press('F1', 'Escape');
      await t.expectGolden('en/dialog_over_help');
      // Edit refuses a number out of range.
      await t.open('?lang=en');
      await toAnyMainMenu(t);
      await t.type('e');
      await t.type('99999');
      await t.press('Enter');
      await t.expectGolden('en/edit_out_of_range');
    },
  },
];
