// Turns a tmux pane, as `capture-pane -p -e -N` writes it, into the golden text form of
// tests/golden/*.txt, so that the terminal front end is compared with the same screens as the
// headless workbench and the web page: node tests/e2e/tmux_golden.mjs < capture > golden.
// The terminal shows each console colour as its nearest xterm-256 entry; the pane's cells are
// mapped back to console colours 0..15 (the terminal's own colours stand for light grey on
// black, as the program draws them).
import { readFileSync } from 'node:fs';
import { goldenText } from '../web/lib/golden.mjs';

// xterm-256 entry -> console colour, for the entries the terminal front end draws with.
const CONSOLE_OF_XTERM = new Map([
  [16, 0], [19, 1], [34, 2], [37, 3], [124, 4], [127, 5], [130, 6], [248, 7],
  [240, 8], [63, 9], [83, 10], [87, 11], [203, 12], [207, 13], [227, 14], [231, 15],
]);
const DEFAULT_FG = 7;
const DEFAULT_BG = 0;

// The console colour of a pane colour ('d': the terminal's own), or -1 when it is none of them.
function consoleColour(value, fallback) {
  if (value === 'd') return fallback;
  if (CONSOLE_OF_XTERM.has(value)) return CONSOLE_OF_XTERM.get(value);
  return -1;
}

// Reads the pane's rows into characters and colours, carrying the SGR state across rows.
export function paneScreen(text, rows = 25, columns = 80) {
  const screen = { rows: [], fg: [], bg: [] };
  let fg = 'd';
  let bg = 'd';
  let reverse = false;
  const applySgr = (params) => {
    const p = params === '' ? [0] : params.split(';').map(Number);
    for (let i = 0; i < p.length; ++i) {
      const v = p[i];
      if (v === 0) { fg = 'd'; bg = 'd'; reverse = false; }
      else if (v === 38 && p[i + 1] === 5) { fg = p[i + 2]; i += 2; }
      else if (v === 48 && p[i + 1] === 5) { bg = p[i + 2]; i += 2; }
      else if (v === 7) reverse = true;
      else if (v === 27) reverse = false;
      else if (v === 39) fg = 'd';
      else if (v === 49) bg = 'd';
    }
  };
  const lines = text.split('\n');
  for (let y = 0; y < rows; ++y) {
    const line = lines[y] ?? '';
    let row = '';
    const fgs = [];
    const bgs = [];
    for (let i = 0; i < line.length && fgs.length < columns;) {
      if (line[i] === '\x1b') {
        const match = /^\x1b\[([0-9;]*)m/.exec(line.slice(i));
        if (match) applySgr(match[1]);
        i += match ? match[0].length : 1;
        continue;
      }
      const ch = String.fromCodePoint(line.codePointAt(i));
      i += ch.length;
      let f = consoleColour(fg, DEFAULT_FG);
      let b = consoleColour(bg, DEFAULT_BG);
      if (reverse) [f, b] = [b, f];
      row += ch;
      fgs.push(f);
      bgs.push(b);
    }
    while (fgs.length < columns) {
      row += ' ';
      fgs.push(consoleColour(fg, DEFAULT_FG));
      bgs.push(consoleColour(bg, DEFAULT_BG));
    }
    screen.rows.push(row);
    screen.fg.push(fgs);
    screen.bg.push(bgs);
  }
  return screen;
}

if (process.argv[1] && import.meta.url.endsWith(process.argv[1].split('/').pop())) {
  process.stdout.write(goldenText(paneScreen(readFileSync(0, 'utf8'))));
}
