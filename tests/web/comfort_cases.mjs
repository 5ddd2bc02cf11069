// Browser tests of the page's comfort: the leave question, links, the window's size, printing,
// hosting, the examples kept up to date and the page offline.
import { check } from './lib/session.mjs';
import { toMainMenu, typeProgram, saveAs } from './cases.mjs';

// Closes the page as the browser's close button does; resolves to whether the page asked the
// leave question (which is then answered "leave").
async function closeAsks(t) {
  const page = t.page;
  let asked = false;
  page.on('dialog', (dialog) => {
    if (dialog.type() === 'beforeunload') asked = true;
  });
  const closed = new Promise((resolve) => page.once('close', resolve));
  await page.close({ runBeforeUnload: true });
  await Promise.race([closed, new Promise((resolve) => setTimeout(resolve, 5000))]);
  check(page.isClosed(), 'the page closes once the question is answered');
  return asked;
}

export const comfortCases = [
  {
    name: 'leaving-with-unsaved-work-asks',
    async run(t) {
      const table = [
        ['nothing done', '', async () => {}, false],
        ['a program typed into memory', '', async () => typeProgram(t, [850, 950]), true],
        ['typed, then saved', '', async () => {
          await typeProgram(t, [850]);
          await saveAs(t, 'KEPT');
        }, false],
        ['saved, then changed', '', async () => {
          await typeProgram(t, [850]);
          await saveAs(t, 'KEPT');
          await typeProgram(t, [1]);
        }, true],
        ['the linked program untouched', '?program=examples/fact.KVR', async () => {}, false],
        ['the linked program run', '?program=examples/sum.KVR', async () => {
          await t.type('r');
          await t.waitForText('Maskinkoden IND venter på tal (se skærm)', 4);
        }, true],
        ['typed, then Afslut', '', async () => {
          await typeProgram(t, [850]);
          await t.press('Escape');
          await t.waitForText('Ønsker du at afslutte');
          await t.page.keyboard.press('j');
          await t.page.waitForFunction(() => window.kviro.state === 'ended');
        }, false],
      ];
      for (const [what, query, work, asks] of table) {
        await t.open(query);
        await toMainMenu(t);
        await work();
        const asked = await closeAsks(t);
        check(asked === asks, `${what}: leaving ${asks ? 'asks' : 'does not ask'} (it ${asked ? 'asked' : 'did not'})`);
      }
    },
  },
];
