// Browser tests of faults found where the page's pieces meet: its own bookkeeping files and the
// workbench's file commands, and outside values reaching the page.
import { check } from './lib/session.mjs';
import { fileCommand, toMainMenu } from './lib/workbench.mjs';
import { typeProgram, listedFiles, storedFile } from './cases.mjs';

// Opens FILE, Dir with a mask, and gives the screen's text.
async function dirListing(t, mask) {
  await fileCommand(t, 'd', 'Filmaske:');
  await t.type(mask);
  await t.press('Enter');
  await t.waitForText('ESC: exit', 24);
  const shown = { text: (await t.screen()).rows.join('\n'), dump: await t.dump() };
  await t.press('Escape');
  return shown;
}

export const reviewCases = [
  {
    name: 'the-page-bookkeeping-files-stay-out-of-the-workbench',
    async run(t) {
      await t.open();
      await toMainMenu(t);
      const record = await t.folderFile('.kviro-examples');
      check(record, 'the examples record is in the folder');
      for (const mask of ['*.*', '.*', '*']) {
        const shown = await dirListing(t, mask);
        check(!/KVIRO-|kviro-/.test(shown.text), `Dir ${mask} shows none of the page's own files\n${shown.dump}`);
        await t.waitForText(' FILE ', 1);
        await t.press('Escape');
        await t.waitForText(' HOVEDMENU ', 1);
      }
      // A Save under the name of one of them leaves it as it was.
      await typeProgram(t, [850]);
      for (const name of ['.kviro-examples', '.KVIRO-INIT', '.kviro-e']) {
        await fileCommand(t, 's', 'Save filnavn:');
        await t.type(name);
        await t.press('Enter');
        await new Promise((resolve) => setTimeout(resolve, 300));
        await t.type('j'); // overwrite, should it ask
        await new Promise((resolve) => setTimeout(resolve, 300));
        const after = await t.dump();
        // Out of the box, the prompt and the file menu, however many of them are open.
        for (let i = 0; i < 4 && !(await t.row(1)).includes(' HOVEDMENU '); ++i) {
          await t.press('Escape');
          await new Promise((resolve) => setTimeout(resolve, 200));
        }
        await t.waitForText(' HOVEDMENU ', 1);
        await t.stored();
        const kept = await t.folderFile('.kviro-examples');
        check(kept && kept.equals(record), `a Save as "${name}" leaves the examples record\n${after}`);
        check(await t.folderFile('.kviro-init'), `a Save as "${name}" leaves the first-start marker`);
      }
      const listed = await listedFiles(t);
      check(!listed.some((n) => n.toLowerCase().startsWith('.kviro-')), `the folder list shows none of them: ${listed.join(' ')}`);
    },
  },
  {
    name: 'temporary-files-of-every-write-are-removed-at-start',
    async run(t) {
      // What a tab killed in the middle of a write leaves: a Save's, an upload's, an example's
      // and a source's temporary file.
      const temporaries = ['.kviro-save-Q1w2E3', '.kviro-upload', '.kviro-example', '.kviro-source'];
      const context = await t.newContext();
      await t.open('', context);
      await t.page.evaluate((names) => new Promise((resolve, reject) => {
        const open = indexedDB.open('kviro-folder');
        open.onsuccess = () => {
          const tx = open.result.transaction('files', 'readwrite');
          for (const name of names) {
            tx.objectStore('files').put({ bytes: new TextEncoder().encode('KVIRO DECIMAL\r\n'), time: 0 }, name);
          }
          tx.oncomplete = () => {
            open.result.close();
            resolve();
          };
          tx.onabort = () => reject(tx.error);
        };
      }), temporaries);
      await t.reload();
      const listed = await listedFiles(t);
      for (const name of temporaries) {
        check(!listed.includes(name), `${name} is not listed (${listed.join(', ')})`);
        check((await storedFile(t, name)) === null, `${name} is removed at the start`);
      }
    },
  },
];
