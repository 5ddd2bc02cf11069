// Helpers the browser tests share: reading the workbench's screen, moving through its menus, and
// the command line of the same build.
import { spawnSync } from 'node:child_process';
import { promises as fs, mkdtempSync, writeFileSync } from 'node:fs';
import os from 'node:os';
import path from 'node:path';

// The memory panel as shown: cell number -> value (a signed number).
export function memoryPanel(screen) {
  const cells = new Map();
  for (let row = 5; row <= 20; ++row) {
    for (const match of screen.rows[row].matchAll(/(\d+):│ *(-?) *(\d{4}) │/g)) {
      cells.set(Number(match[1]), Number(match[2] + match[3]));
    }
  }
  return cells;
}

// Leaves the title page for the main menu.
export async function toMainMenu(t) {
  await t.press('Enter');
  await t.waitForText(' HOVEDMENU ', 1);
}

// The command line of the same build: KVIRO_PROGRAM, else build/default/kviro.
export function kviroProgram(env) {
  return process.env.KVIRO_PROGRAM || path.join(env.sourceDir, 'build', 'default', 'kviro');
}

// Runs the command line in a fresh folder holding the files given (name -> text or bytes);
// its status, standard output and standard error.
export function cli(env, args, files = {}, input = '') {
  const work = mkdtempSync(path.join(os.tmpdir(), 'kviro-teach-page-'));
  for (const [name, body] of Object.entries(files)) writeFileSync(path.join(work, name), body);
  const r = spawnSync(kviroProgram(env), args, { cwd: work, input, encoding: 'utf8' });
  return { status: r.status, stdout: r.stdout, stderr: r.stderr };
}

// Gives a command of the FILE menu from the main menu (its letter) and waits for its question.
export async function fileCommand(t, letter, question) {
  await t.type('f');
  await t.waitForText(' FILE ', 1);
  await t.type(letter);
  await t.waitForText(question);
}

// A program file's text: A, P and the first cells as given, the rest 0.
export function programText(a, p, cells) {
  let text = `KVIRO DECIMAL\r\n${a} ${p}\r\n`;
  for (let i = 0; i < 100; ++i) text += `${i} ${cells[i] || 0}\r\n`;
  return text;
}

// The example programs' bytes by name.
export async function example(env, name) {
  return fs.readFile(path.join(env.sourceDir, 'examples', name));
}
