// The web front end under node: what the page is told (files changed, listings printed, the
// end), the files it can read, a run that never ends staying responsive to SPACE and ESC, the
// pace of a watchable Run, and the key wait the page and its tests look at.
//
//   node --no-experimental-fetch tests/web_golden/front_end.mjs WEB_DIR
import assert from 'node:assert/strict';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadFactory, atMainMenu, runTests, SPACE, ENTER, ESC, keys } from './driver.mjs';
import { programText } from '../web/lib/workbench.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '..', '..', 'build', 'web'));
const createKviro = loadFactory(webDir);

const kEndless = programText(0, 0, [1000]); // HOP 0
const kTwentySteps = programText(0, 0, [...Array(19).fill(499), 100]); // 19 x "ADD 99", STOP

// The time from keys (typed at once, whatever the workbench does) to the next key wait.
async function timeTo(d, bytes) {
  const start = performance.now();
  d.push(bytes);
  await d.waitForKey(60000);
  return performance.now() - start;
}

const tests = {
  async 'Save has the page store the new bytes and leaves a file it can read'(d) {
    d = await atMainMenu(createKviro);
    await d.type([...keys('FS'), ...keys('PROG'), ENTER]);
    await d.waitForKey();
    assert.equal(d.record.commits.length, 1);
    assert.equal(d.record.commits[0][0], '/kviro/PROG.KVR');
    assert.match(d.record.commits[0][1], /^KVIRO DECIMAL\r\n/);
    const info = d.Module.FS.stat('/kviro/PROG.KVR');
    assert.equal(info.mode & 0o777, 0o644);
    assert.match(new TextDecoder().decode(d.Module.FS.readFile('/kviro/PROG.KVR')), /^KVIRO DECIMAL/);
    assert.equal(d.Module.UTF8ToString(d.Module._kviro_current_file()), '/kviro/PROG.KVR');
  },

  async 'a Save the page cannot store, at once or later, is a write error and keeps the old file'(d) {
    for (const answer of [false, new Promise((resolve) => setTimeout(() => resolve(false), 50))]) {
      d = await atMainMenu(createKviro, { 'PROG.KVR': programText(0, 0, [1]) });
      d.record.storeAnswer = answer;
      await d.type([...keys('FS'), ...keys('PROG'), ENTER]);
      await d.waitForKey();
      assert.match(d.text(), /Filen eksisterer allerede/);
      await d.type(keys('J'));
      await d.waitForKey();
      assert.equal(d.record.commits.length, 1);
      assert.match(d.text(), / FEJL /, d.text());
      assert.equal(new TextDecoder().decode(d.Module.FS.readFile('/kviro/PROG.KVR')), programText(0, 0, [1]));
      assert.deepEqual(d.Module.FS.readdir('/kviro').filter((n) => n.startsWith('.kviro')), []);
    }
  },

  async 'Print appends to KVIRO.PRN in the folder and tells the page'(d) {
    d = await atMainMenu(createKviro, { 'P.KVR': programText(0, 0, [1234]) }, '/kviro/P.KVR');
    await d.type(keys('P'));
    await d.waitForKey();
    assert.deepEqual(d.record.printed, ['/kviro/KVIRO.PRN']);
    assert.ok(d.record.filesChanged >= 1);
    const listing = new TextDecoder().decode(d.Module.FS.readFile('/kviro/KVIRO.PRN'));
    assert.match(listing, /KVIRO {2}DECIMAL +P\r\n/);
    assert.match(listing, / 0: {3}1234/);
  },

  async 'a run that never ends keeps the page going and stops with SPACE and ESC'(d) {
    d = await atMainMenu(createKviro, { 'LOOP.KVR': kEndless }, '/kviro/LOOP.KVR');
    d.push(keys('R'));
    // The page's own timers run meanwhile (within a quarter of a second), and frames keep
    // coming, at most about 60 a second.
    const frames = d.record.frames;
    const start = performance.now();
    await new Promise((resolve) => setTimeout(resolve, 500));
    const elapsed = performance.now() - start;
    const rate = ((d.record.frames - frames) * 1000) / elapsed;
    assert.ok(elapsed < 800, `a timer of 500 ms fired after ${elapsed} ms`);
    assert.ok(rate >= 20 && rate <= 70, `${rate} frames a second`);
    assert.equal(d.Module._kviro_waiting(), 0);
    assert.match(d.row(1), / RUN /);
    await timeTo(d, [SPACE]);
    assert.match(d.row(1), /RUN - PAUSE/);
    d.push([SPACE]);
    await new Promise((resolve) => setTimeout(resolve, 100));
    assert.match(d.row(1), / RUN /);
    assert.equal(d.Module._kviro_waiting(), 0);
    await timeTo(d, [ESC]);
    assert.match(d.row(3), /Maskinkodeprogram afbrudt/);
  },

  async 'a watchable Run keeps its pace'(d) {
    d = await atMainMenu(createKviro, { 'TWENTY.KVR': kTwentySteps }, '/kviro/TWENTY.KVR');
    d.Module._kviro_set_speed(100);
    const ms = await timeTo(d, keys('R'));
    assert.match(d.row(3), /Maskinkodeprogram afsluttet/);
    // The last step runs at 190 ms; a step less than a frame ahead may run early.
    assert.ok(ms >= 150 && ms < 2000, `20 steps at 100 a second took ${ms} ms`);
    d.Module._kviro_set_speed(0);
    await d.type([ESC]);
    await d.waitForKey();
    const fast = await timeTo(d, keys('R'));
    assert.ok(fast < 150, `20 steps as fast as it goes took ${fast} ms`);
  },

  async 'a second start while one runs is refused and leaves it as it was'(d) {
    d = await atMainMenu(createKviro);
    const screen = d.text();
    // Directly: ccall would wait for the running start to end.
    assert.equal(d.Module._kviro_start(0, 0), -1);
    assert.equal(d.Module._kviro_waiting(), 1);
    assert.equal(d.text(), screen);
    await d.type(keys('F'));
    await d.waitForKey();
    assert.match(d.row(1), / FILE /);
  },

  async 'a queued key ends the key wait at once'(d) {
    d = await atMainMenu(createKviro);
    assert.equal(d.Module._kviro_waiting(), 1);
    d.push([0, 59]);
    assert.equal(d.Module._kviro_waiting(), 0);
    await d.waitForKey();
    assert.match(d.row(21), /F1:slet hjælp/);
  },

  async 'Afslut tells the page the end, and a mono start is monochrome'(d) {
    d = await atMainMenu(createKviro);
    assert.equal(d.Module._kviro_mono(), 0);
    await d.type([ESC, ...keys('j')]);
    await new Promise((resolve) => setTimeout(resolve, 50));
    assert.deepEqual(d.record.ended, [0]);
    assert.match(d.text(), /KVIRO afsluttet/);
    d.start('', 1);
    await d.waitForKey();
    assert.equal(d.Module._kviro_mono(), 1);
  },
};

await runTests(tests);
