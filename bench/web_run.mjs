// Times a Run of count.kvr in the web build under node, as bench/tmux_run.sh times the terminal's:
// from the key that starts the run until the workbench waits at the end message. Each run is a
// fresh module with the program loaded at start-up. Node paints nothing, so the page's own
// drawing is not in these figures (bench/web_page_run.mjs measures the page in Chromium).
//
//   node --no-experimental-fetch bench/web_run.mjs WEB_DIR [RUNS]
import fs from 'node:fs';
import path from 'node:path';
import { fileURLToPath } from 'node:url';
import { loadFactory, startModule, SPACE, keys } from '../tests/web_golden/driver.mjs';

const here = path.dirname(fileURLToPath(import.meta.url));
const webDir = path.resolve(process.argv[2] || path.join(here, '..', 'build', 'web'));
const runs = Number(process.argv[3] || 5);
const instructions = 100002002; // count.kvr up to and including its STOP

const createKviro = loadFactory(webDir);
const program = fs.readFileSync(path.join(here, 'count.kvr'));
const times = [];
for (let i = 0; i < runs; ++i) {
  const d = await startModule(createKviro);
  d.Module.FS.mkdir('/kviro');
  d.Module.FS.writeFile('/kviro/COUNT.KVR', program);
  d.start('/kviro/COUNT.KVR');
  await d.type([SPACE]);
  await d.waitForKey();
  const frames = d.record.frames;
  const start = performance.now();
  d.push(keys('r'));
  await d.waitForKey(600000);
  const ms = performance.now() - start;
  if (!d.row(3).includes('Tryk på ESC')) throw new Error('no end message: ' + d.row(3));
  times.push(ms);
  console.log(`run ${i + 1}: ${ms.toFixed(0)} ms, ${d.record.frames - frames} frames`);
}
const median = [...times].sort((a, b) => a - b)[Math.floor((runs - 1) / 2)];
console.log(`median: ${(median * 1000).toFixed(0)} us, ${(instructions / median / 1000).toFixed(1)} ` +
  'M instr/s');
process.exit(0);
