// The text form of a whole screen that tests/golden/*.txt hold: per row the characters between
// bars and a colour letter per cell, then the colour pairs the letters stand for.

// Turns window.kviro.screen() into the golden text form.
export function goldenText(screen) {
  const letters = new Map(); // fg * 16 + bg -> letter, given in order of first appearance
  const lines = [];
  for (let y = 0; y < 25; ++y) {
    let map = '';
    for (let x = 0; x < 80; ++x) {
      const key = screen.fg[y][x] * 16 + screen.bg[y][x];
      if (!letters.has(key)) letters.set(key, String.fromCharCode(97 + (letters.size % 26)));
      map += letters.get(key);
    }
    const number = String(y + 1).padStart(2, ' ');
    lines.push(`${number} |${screen.rows[y]}| ${map}`);
  }
  const pairs = [...letters.entries()].sort((a, b) => a[0] - b[0]);
  lines.push(
    'colours:' + pairs.map(([key, letter]) => ` ${letter}=${Math.floor(key / 16)}/${key % 16}`).join(''));
  return lines.join('\n') + '\n';
}

// The rows of two golden texts that differ, for a failure message.
export function goldenDifference(expected, actual) {
  const want = expected.split('\n');
  const got = actual.split('\n');
  const out = [];
  for (let i = 0; i < Math.max(want.length, got.length); ++i) {
    if (want[i] !== got[i]) {
      out.push(`expected: ${want[i] ?? '<none>'}`, `  actual: ${got[i] ?? '<none>'}`);
    }
  }
  return out.join('\n');
}
