// Browser tests of the page's comfort: the leave question, links, the window's size, printing,
// hosting, the examples kept up to date and the page offline.
import { check } from './lib/session.mjs';
import { toMainMenu, typeProgram, saveAs, dropFiles } from './cases.mjs';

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

// Sets the window (CSS pixels at zoom 1) and the zoom, as the browser's zoom does: the page gets
// fewer CSS pixels of the same device pixels; resolves once the screen was laid out again.
async function windowAt(t, width, height, zoom = 1) {
  await t.page.setViewport({ width: Math.round(width / zoom), height: Math.round(height / zoom), deviceScaleFactor: zoom });
  await t.page.waitForFunction((z) => Math.abs(window.devicePixelRatio - z) < 0.01, {}, zoom);
  await t.page.evaluate(() => new Promise((resolve) =>
    setTimeout(() => requestAnimationFrame(() => requestAnimationFrame(resolve)), 120)));
}

// The canvas as laid out: its device pixels a cell, its place in the page and how far the
// page scrolls.
async function screenSize(t) {
  return t.page.evaluate(() => {
    const canvas = document.getElementById('screen');
    const box = canvas.getBoundingClientRect();
    const page = document.scrollingElement;
    return {
      cellWidth: canvas.width / 80,
      cellHeight: canvas.height / 25,
      cssWidth: box.width,
      left: box.left + window.scrollX,
      top: box.top + window.scrollY,
      right: box.right + window.scrollX,
      bottom: box.bottom + window.scrollY,
      scrollWidth: page.scrollWidth,
      scrollHeight: page.scrollHeight,
      ratio: window.devicePixelRatio,
    };
  });
}

export const comfortCases = [
  {
    name: 'the-screen-never-draws-cells-under-8x16',
    async run(t) {
      // Windows too small for 8x16 cells beside the controls: the page of an 800x600 window,
      // half a laptop screen, and smaller ones; the page scrolls to the whole screen.
      for (const [width, height, zoom] of [[780, 480, 1], [683, 740, 1], [668, 640, 1], [500, 380, 1],
        [800, 600, 1.25], [640, 400, 0.9]]) {
        await t.open();
        await windowAt(t, width, height, zoom);
        const size = await screenSize(t);
        const what = `at ${width}x${height}, zoom ${zoom}`;
        check(size.cellWidth >= 8 && size.cellHeight >= 16, `${what}: cells of ${size.cellWidth}x${size.cellHeight} device pixels`);
        check(Number.isInteger(size.cellWidth) && size.cellHeight === size.cellWidth * 2, `${what}: whole cells, twice as high as wide`);
        check(size.left >= 0 && size.top >= 0, `${what}: the screen starts inside the page (${size.left}, ${size.top})`);
        check(size.right <= size.scrollWidth + 0.5 && size.bottom <= size.scrollHeight + 0.5,
          `${what}: the page scrolls to the whole screen (screen to ${size.right}x${size.bottom}, page ${size.scrollWidth}x${size.scrollHeight})`);
        await t.page.close();
      }
    },
  },
  {
    name: 'the-screen-grows-with-the-window-and-the-zoom',
    async run(t) {
      await t.open();
      const widths = async (steps) => {
        const seen = [];
        for (const [width, height, zoom] of steps) {
          await windowAt(t, width, height, zoom);
          const size = await screenSize(t);
          seen.push({ what: `${width}x${height} at ${Math.round(zoom * 100)} %`, cell: size.cellWidth });
        }
        for (let i = 1; i < seen.length; ++i) {
          check(seen[i].cell >= seen[i - 1].cell, `the screen gets smaller from ${seen[i - 1].what} ` +
            `(cells ${seen[i - 1].cell} device pixels wide) to ${seen[i].what} (${seen[i].cell}): ` +
            seen.map((s) => `${s.what}: ${s.cell}`).join(', '));
        }
      };
      await widths([[683, 600, 1], [800, 600, 1], [1000, 700, 1], [1024, 768, 1], [1100, 800, 1],
        [1280, 900, 1], [1600, 1000, 1], [1920, 1080, 1]]);
      await widths([[1280, 900, 0.8], [1280, 900, 0.9], [1280, 900, 1], [1280, 900, 1.1], [1280, 900, 1.25],
        [1280, 900, 1.5], [1280, 900, 1.75], [1280, 900, 2]]);
      await widths([[1366, 768, 1], [1366, 768, 1.1], [1366, 768, 1.25]]);
    },
  },
  {
    name: 'the-controls-do-not-change-the-screen',
    async run(t) {
      const names = [];
      for (let i = 0; i < 30; ++i) names.push({ name: `PROGRAM${String(i).padStart(2, '0')}.KVR`, text: 'KVIRO DECIMAL\r\n' });
      const long = 'ET MEGET LANGT NAVN PÅ ET PROGRAM MED  TO MELLEMRUM OG FLERE ORD I.KVR';
      for (const [width, height] of [[1280, 900], [1100, 800], [1024, 768]]) {
        await t.open();
        await windowAt(t, width, height);
        const before = await screenSize(t);
        // A long current file on the download button, many files in the list (a scrollbar)
        // and a long name in it.
        await dropFiles(t, [...names, { name: long, text: 'KVIRO DECIMAL\r\n' }]);
        await toMainMenu(t);
        await saveAs(t, 'ET_LANGT_NAVN_PAA_EN_FIL');
        await t.page.evaluate(() => new Promise((resolve) => setTimeout(resolve, 400)));
        await t.page.evaluate(() => new Promise((resolve) => requestAnimationFrame(() => requestAnimationFrame(resolve))));
        const label = await t.page.$eval('#download-current', (b) => b.textContent);
        check(label.includes('ET_LANGT_NAVN_PAA_EN_FIL'), `the button names the current file ("${label}")`);
        const scrolls = await t.page.$eval('#file-list', (l) => l.scrollHeight > l.clientHeight);
        check(scrolls, 'the folder list scrolls');
        const after = await screenSize(t);
        check(after.cellWidth === before.cellWidth && Math.abs(after.left - before.left) < 0.5 &&
          Math.abs(after.top - before.top) < 0.5,
          `at ${width}x${height} the screen moved or changed size with the controls ` +
          `(cells ${before.cellWidth} at ${before.left},${before.top}, then ${after.cellWidth} at ${after.left},${after.top})`);
        // No name wraps inside itself: each stands on one line.
        const wrapped = await t.page.$$eval('#file-list .file-name', (spans) => spans.filter((span) => {
          const range = document.createRange();
          range.selectNodeContents(span);
          const tops = new Set([...range.getClientRects()].map((r) => Math.round(r.top)));
          return tops.size > 1;
        }).map((span) => span.textContent));
        check(wrapped.length === 0, `at ${width}x${height} these names wrap: ${wrapped.join(', ')}`);
        const title = await t.page.$$eval('#file-list .file-name', (spans, want) =>
          spans.some((s) => s.textContent === want && s.title === want), long);
        check(title, 'a long name is whole in its title');
        await t.page.close();
      }
    },
  },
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
