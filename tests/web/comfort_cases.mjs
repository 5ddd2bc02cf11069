// Browser tests of the page's comfort: the leave question, links, the window's size, printing,
// hosting, the examples kept up to date and the page offline.
import { execFileSync, spawn } from 'node:child_process';
import { promises as fs } from 'node:fs';
import path from 'node:path';
import { check } from './lib/session.mjs';
import { fileCommand, programText, toMainMenu } from './lib/workbench.mjs';
import { serveFolder } from './lib/server.mjs';
import { typeProgram, saveAs, dropFiles, EXAMPLES } from './cases.mjs';

const EXAMPLES_LIST = [...EXAMPLES].sort();
const EXAMPLES_SET = new Set(EXAMPLES);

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

// A copy of the built page in a folder of this test's own, to change as a host would.
async function pageCopy(t, name) {
  const folder = path.join(t.env.outDir, 'hosts', name);
  await fs.rm(folder, { recursive: true, force: true });
  await fs.cp(t.env.webDir, folder, { recursive: true });
  return folder;
}

// A file of the page's folder as the module has it, as text, or null.
async function folderText(t, name) {
  const bytes = await t.folderFile(name);
  return bytes && bytes.toString('latin1');
}

// Serves a folder as a host (on its own port: its own origin) and opens its page in a context
// of its own; resolves to {server, context}.
async function openHosted(t, folder, query = '') {
  const server = await serveFolder(folder);
  const context = await t.newContext();
  await t.openUrl(server.url + 'index.html' + query, context);
  return { server, context };
}

// Waits until the page's service worker has its copy of the page and controls the page;
// resolves to the copy's name.
async function offlineCopy(t) {
  return t.page.evaluate(async () => {
    const registration = await navigator.serviceWorker.ready;
    for (let i = 0; i < 200 && !navigator.serviceWorker.controller; ++i) {
      await new Promise((resolve) => setTimeout(resolve, 25));
    }
    const names = (await caches.keys()).filter((n) => n.startsWith('kviro ' + registration.scope));
    return names.length === 1 ? names[0] : names.join(' | ');
  });
}

// Starts make serve's server (scripts/serve-web) on the built page; resolves to {url, stop}.
async function makeServe(t) {
  const server = spawn('python3', [path.join(t.env.sourceDir, 'scripts', 'serve-web'), '--port', '0', t.env.webDir],
    { stdio: ['ignore', 'pipe', 'ignore'] });
  const url = await new Promise((resolve, reject) => {
    let text = '';
    server.stdout.on('data', (data) => {
      text += data;
      const found = /http:\/\/127\.0\.0\.1:\d+\//.exec(text);
      if (found) resolve(found[0]);
    });
    server.once('exit', (code) => reject(new Error(`scripts/serve-web ended (${code}): ${text}`)));
  });
  return { url, stop: () => new Promise((resolve) => { server.once('exit', resolve); server.kill(); }) };
}

// Opens a page at one place with a frame of another inside; resolves to the frame's address as
// the browser ended up showing it (an error page when the frame was refused).
async function framed(t, outer, inner) {
  const context = await t.newContext();
  const page = await context.newPage();
  await page.goto(outer, { waitUntil: 'load' });
  await page.evaluate((src) => new Promise((resolve) => {
    const frame = document.createElement('iframe');
    frame.addEventListener('load', resolve, { once: true });
    frame.src = src;
    document.body.append(frame);
  }), inner);
  await new Promise((resolve) => setTimeout(resolve, 300));
  const frame = page.frames().find((f) => f !== page.mainFrame());
  const shown = frame ? frame.url() : '';
  await page.close();
  return shown;
}

export const comfortCases = [
  {
    name: 'the-page-under-make-serve',
    async run(t, env) {
      const served = await makeServe(t);
      try {
        // The page, its module and its worker live under the headers' policy.
        await t.openUrl(served.url + 'index.html');
        await t.expectGolden('title_page');
        const copy = await offlineCopy(t);
        check(copy.includes('kviro '), `the service worker runs under the served policy (${copy})`);
        await t.openUrl(served.url + 'kviro.html');
        await t.expectGolden('title_page');
        // Another site may not frame the page (the tests' own server, which sends no such
        // headers, shows that a frame is possible there).
        const elsewhere = await framed(t, env.url + 'examples/index.json', served.url + 'index.html');
        check(elsewhere !== served.url + 'index.html', `another origin frames the page (${elsewhere})`);
        const unguarded = await framed(t, env.url + 'examples/index.json', env.url + 'index.html');
        check(unguarded === env.url + 'index.html', `a page without the headers can be framed (${unguarded})`);
      } finally {
        await served.stop();
      }
    },
  },
  {
    name: 'examples-from-the-host-reach-the-folder',
    async run(t) {
      const host = await pageCopy(t, 'examples');
      const { server, context } = await openHosted(t, host);
      try {
        check(JSON.stringify((await t.page.$$eval('#file-list .file-name', (n) => n.map((e) => e.textContent))).filter((n) => EXAMPLES_SET.has(n))) ===
          JSON.stringify(EXAMPLES_LIST), 'the first start puts the examples in');
        const delivered = {};
        for (const name of EXAMPLES_LIST) delivered[name] = await folderText(t, name);
        // The student saves over gcd.KVR; the host then changes fact.KVR and gcd.KVR, and adds
        // new.KVR.
        await toMainMenu(t);
        await typeProgram(t, [123]);
        await fileCommand(t, 's', 'Save filnavn:');
        await t.type('gcd');
        await t.press('Enter');
        await t.waitForText('overskrives');
        await t.type('j');
        await t.waitForText('ESC: retur til hovedmenu', 24);
        await t.stored();
        const saved = await folderText(t, 'gcd.KVR') || await folderText(t, 'GCD.KVR');
        check(saved && saved.includes('\r\n0 123\r\n'), 'the student saved over gcd.KVR');
        const newFact = programText(1, 0, [222]);
        const newGcd = programText(2, 0, [333]);
        const added = programText(3, 0, [444]);
        await fs.writeFile(path.join(host, 'examples', 'fact.KVR'), newFact, 'latin1');
        await fs.writeFile(path.join(host, 'examples', 'gcd.KVR'), newGcd, 'latin1');
        await fs.writeFile(path.join(host, 'examples', 'new.KVR'), added, 'latin1');
        const index = JSON.parse(await fs.readFile(path.join(host, 'examples', 'index.json'), 'utf8'));
        await fs.writeFile(path.join(host, 'examples', 'index.json'), JSON.stringify([...index, 'new.KVR']));

        await t.reload();
        check(await folderText(t, 'fact.KVR') === newFact, 'an example the student left alone is brought up to date');
        check(await folderText(t, 'new.KVR') === added, 'an example added on the host arrives');
        const gcd = await folderText(t, 'gcd.KVR') || await folderText(t, 'GCD.KVR');
        check(gcd === saved, 'the example the student saved over stays as saved');
        check(await folderText(t, 'sum.KVR') === delivered['sum.KVR'], 'an unchanged example stays');
        const line = await t.page.$eval('#file-status', (e) => e.textContent);
        check(line.includes('fact.KVR') && line.includes('new.KVR') && !line.includes('gcd'),
          `a line names what arrived ("${line}")`);

        // The host changes fact.KVR again, the student changes it first: it stays the student's.
        await fs.writeFile(path.join(host, 'examples', 'fact.KVR'), programText(5, 0, [555]), 'latin1');
        await dropFiles(t, [{ name: 'fact.KVR', text: programText(6, 0, [666]) }]);
        await t.reload();
        check((await folderText(t, 'fact.KVR')).includes('\r\n0 666\r\n'), 'an example the student replaced stays as uploaded');
        check(await t.page.$eval('#file-status', (e) => e.textContent) === '', 'nothing new: no line');

        // A folder from before the record keeps every example that is not as the host has it.
        await t.page.evaluate(() => window.kviro.module.FS.unlink('/kviro/.kviro-examples'));
        await t.page.evaluate(() => window.kviro.module.kviroFilesChanged());
        await t.stored();
        await fs.writeFile(path.join(host, 'examples', 'sum.KVR'), programText(7, 0, [777]), 'latin1');
        await t.reload();
        check(await folderText(t, 'sum.KVR') === delivered['sum.KVR'], 'without the record an example is never replaced');
        check(await folderText(t, 'new.KVR') === added, 'and the others stay as they are');
      } finally {
        await server.close();
      }
    },
  },
  {
    name: 'the-folder-as-one-zip',
    async run(t) {
      await t.open();
      await dropFiles(t, [{ name: 'æble.KVR', text: programText(0, 0, [850]) }, { name: 'To  ord.KVR', text: programText(0, 0, [1]) }]);
      await t.page.click('#download-folder');
      const zip = await t.download('KVIRO-mappe.zip');
      const listing = JSON.parse(execFileSync('python3', ['-c', `
import io, json, sys, zipfile
archive = zipfile.ZipFile(io.BytesIO(sys.stdin.buffer.read()))
bad = archive.testzip()
print(json.dumps({"bad": bad, "files": {i.filename: archive.read(i).decode("latin-1") for i in archive.infolist()}}))
`], { input: zip }).toString());
      check(listing.bad === null, `the archive's entries are whole (${listing.bad})`);
      const names = await t.page.evaluate(() => window.kviro.module.FS.readdir('/kviro').filter((n) => !n.startsWith('.')).sort());
      check(JSON.stringify(Object.keys(listing.files).sort()) === JSON.stringify(names),
        `the archive holds the folder's files (${Object.keys(listing.files).join(', ')}; the folder: ${names.join(', ')})`);
      for (const name of names) {
        check(listing.files[name] === await folderText(t, name), `${name} is in the archive as in the folder`);
      }
      const line = await t.page.$eval('#file-status', (e) => e.textContent);
      check(line.includes(`${names.length} filer`), `a line says what the archive holds ("${line}")`);
      check(await t.page.evaluate(() => document.activeElement.id === 'screen'), 'the keyboard is back on the screen');
    },
  },
  {
    name: 'the-page-works-offline',
    async run(t) {
      const host = await pageCopy(t, 'offline');
      let { server } = await openHosted(t, host);
      const url = server.url;
      try {
        await toMainMenu(t);
        await typeProgram(t, [850, 950]);
        await saveAs(t, 'OFFLINE');
        const copy = await offlineCopy(t);
        check(copy.includes('kviro '), `the service worker keeps a copy of the page (${copy})`);
        const manifest = await t.page.evaluate(async () => {
          const link = document.querySelector('link[rel="manifest"]');
          return link ? (await fetch(link.href)).json() : null;
        });
        check(manifest && manifest.start_url && manifest.display === 'standalone' && manifest.icons.length > 0,
          'the page has a web app manifest');
        if (t.env.browserName === 'chrome') {
          const cdp = await t.page.createCDPSession();
          // (A test's browser context is private, where no app is installed.)
          const errors = (await cdp.send('Page.getInstallabilityErrors')).installabilityErrors
            .filter((e) => e.errorId !== 'in-incognito');
          check(errors.length === 0, `the page can be installed (${JSON.stringify(errors)})`);
        }
      } finally {
        await server.close();
      }
      // The host is gone: the page starts from the worker's copy, with the folder as it was
      // and a linked example.
      await t.page.reload({ waitUntil: 'load' });
      await t.settled();
      await t.page.focus('#screen');
      await t.expectGolden('title_page');
      const names = await t.page.$$eval('#file-list .file-name', (n) => n.map((e) => e.textContent));
      check(names.includes('OFFLINE.KVR') && names.includes('fact.KVR'), `the folder is there offline (${names.join(', ')})`);
      await t.page.goto(url + 'index.html?program=examples/fact.KVR', { waitUntil: 'load' });
      await t.settled();
      check(await t.page.$eval('#problem', (e) => e.hidden), 'a linked example loads offline');
      await t.page.goto(url, { waitUntil: 'load' });
      await t.settled();
      const shown = await t.screen();
      check(shown && shown.rows.some((r) => r.includes('D E C I M A L')), `the folder's own address is the page offline\n${await t.dump()}`);
    },
  },
  {
    name: 'a-new-build-replaces-the-offline-copy',
    async run(t) {
      const host = await pageCopy(t, 'versions');
      const { server } = await openHosted(t, host);
      let stopped = false;
      try {
        const first = await offlineCopy(t);
        // A new build: another module and style sheet, the worker versioned anew by the build.
        await fs.appendFile(path.join(host, 'kviro.js'), '\n// the next build\n');
        await fs.appendFile(path.join(host, 'page.css'), '\n/* the next build */\n');
        execFileSync('python3', [path.join(t.env.sourceDir, 'scripts', 'web-offline'), host]);
        const before = await fs.readFile(path.join(host, 'service-worker.js'), 'utf8');
        execFileSync('python3', [path.join(t.env.sourceDir, 'scripts', 'web-offline'), host]);
        check(await fs.readFile(path.join(host, 'service-worker.js'), 'utf8') === before, 'versioning again changes nothing');
        await t.reload();
        check((await t.page.evaluate(async () => (await (await fetch('kviro.js')).text()).endsWith('// the next build\n'))),
          'online, the page gets the new module at once');
        await t.page.evaluate(async () => {
          const registration = await navigator.serviceWorker.getRegistration();
          await registration.update();
        });
        let second = first;
        for (let i = 0; i < 100 && (second === first || second.includes('|')); ++i) {
          await new Promise((resolve) => setTimeout(resolve, 100));
          second = await offlineCopy(t);
        }
        check(second !== first && !second.includes('|'), `the new build's copy replaces the old (${first} -> ${second})`);
        await server.close();
        stopped = true;
        // Offline, every file comes from the new build's copy: no old wasm beside a new module.
        await t.page.reload({ waitUntil: 'load' });
        await t.settled();
        const offline = await t.page.evaluate(async () => {
          const text = async (file) => (await fetch(file)).text();
          const bytes = async (file) => new Uint8Array(await (await fetch(file)).arrayBuffer());
          const wasm = await bytes('kviro.wasm');
          return { js: await text('kviro.js'), css: await text('page.css'), wasm: Array.from(wasm.slice(0, 64)), size: wasm.length };
        });
        check(offline.js.endsWith('// the next build\n') && offline.css.endsWith('/* the next build */\n'),
          'offline, the module and the style sheet are the new build\'s');
        const wasm = await fs.readFile(path.join(host, 'kviro.wasm'));
        check(offline.size === wasm.length && Buffer.from(offline.wasm).equals(wasm.subarray(0, 64)), 'and the wasm is the one built with them');
      } finally {
        if (!stopped) await server.close();
      }
    },
  },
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
