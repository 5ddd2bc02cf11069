// The screen: draws the workbench's virtual console on the canvas (cells, glyphs, colours, the
// blinking cursor), sizes the canvas and keeps the screen's text for readers and tests.
import { $, app, takingKeys } from './state.js';
import { ringBell } from './bell.js';
import { cp865Char } from './code_page.js';
import { updateCurrentFile } from './file_list.js';

const COLUMNS = 80;
const ROWS = 25;
const CELL_WIDTH = 8; // pixels of a character cell: the glyph rows' eight high-order bits
const CELL_HEIGHT = 16; // glyph rows a cell shows
const BLINK_MS = 266; // half a cursor blink period, as VGA text mode (16 frames at 60 Hz)
const TEXT_EVERY_MS = 250; // the screen text is rewritten at most this often

const UNDER_SCREEN = 76; // CSS pixels kept below the screen for the lines under it
// CSS pixels of the window's width that are not the screen's: the controls' column (300), the
// gap before it (16), the page's padding (24) and the room of a scrollbar (16).
const BESIDE_SCREEN = 356;
const SMALLEST_CELL = 8; // device pixels of a cell at least: each glyph pixel on a pixel of its own
const LARGEST_CELL = 48; // device pixels of a cell at most: a 4K screen's width, 37 MB of image

export const canvas = $('screen');
export const screenBox = $('screen-box');
const screenText = $('screen-text');
const context = canvas.getContext('2d', { alpha: false });

// The canvas holds the screen at device resolution: every cell is a whole number of device
// pixels (twice as high as wide, as the 8x16 glyphs), so every cell shows its glyph alike.
let cellWidth = 0; // device pixels of a cell
let cellHeight = 0;
let image = null;
let pixels = null;
let columnBit = null; // the glyph bit each device column of a cell shows
let glyphRow = null; // the glyph row each device row of a cell shows

// Sizes the canvas and its image for cells of `cell` device pixels wide, and which glyph pixel
// each device pixel of a cell shows (the one under its middle).
function useCellSize(cell) {
  cellWidth = cell;
  cellHeight = cell * 2;
  canvas.width = COLUMNS * cellWidth;
  canvas.height = ROWS * cellHeight;
  image = context.createImageData(canvas.width, canvas.height);
  pixels = new Uint32Array(image.data.buffer);
  columnBit = new Uint16Array(cellWidth);
  for (let x = 0; x < cellWidth; ++x) {
    columnBit[x] = 0x8000 >> Math.min(CELL_WIDTH - 1, Math.floor(((x + 0.5) * CELL_WIDTH) / cellWidth));
  }
  glyphRow = new Uint8Array(cellHeight);
  for (let y = 0; y < cellHeight; ++y) {
    glyphRow[y] = Math.min(CELL_HEIGHT - 1, Math.floor(((y + 0.5) * CELL_HEIGHT) / cellHeight));
  }
}
useCellSize(CELL_WIDTH);
const littleEndian = new Uint8Array(new Uint32Array([1]).buffer)[0] === 1;

// What was drawn last, so that a paint redraws only the cells that changed.
const shownCells = new Uint8Array(COLUMNS * ROWS * 3).fill(255);
const shownGlyphs = new Uint16Array(256 * 16);
const glyphChanged = new Uint8Array(256);
let shownPalette = '';
const colours = new Uint32Array(16);
const colourCss = new Array(16).fill('#000');
let shownRevision = -1;
let shownBells = null;
let cursor = { x: 1, y: 1, visible: false };
let cursorDrawn = null; // the cell the cursor block covers on the canvas now
let textDue = 0;
let textTimer = 0;
let paints = 0;

// A pixel value of the image data for an RGB colour.
function pixel(r, g, b) {
  return littleEndian
    ? ((255 << 24) | (b << 16) | (g << 8) | r) >>> 0
    : ((r << 24) | (g << 16) | (b << 8) | 255) >>> 0;
}

// Reads the 16 console colours from the wasm side; true when they changed.
function readPalette() {
  const at = app.Module._kviro_palette();
  const bytes = app.Module.HEAPU8.subarray(at, at + 48);
  const key = bytes.join(',');
  if (key === shownPalette) return false;
  shownPalette = key;
  for (let i = 0; i < 16; ++i) {
    const r = bytes[i * 3];
    const g = bytes[i * 3 + 1];
    const b = bytes[i * 3 + 2];
    colours[i] = pixel(r, g, b);
    colourCss[i] = 'rgb(' + r + ',' + g + ',' + b + ')';
  }
  return true;
}

// Notes which glyphs changed since the last paint; true when any did.
function readGlyphs() {
  const first = app.Module._kviro_glyphs() >>> 1;
  const glyphs = app.Module.HEAPU16.subarray(first, first + 4096);
  let any = false;
  glyphChanged.fill(0);
  for (let i = 0; i < 4096; ++i) {
    if (glyphs[i] !== shownGlyphs[i]) {
      shownGlyphs[i] = glyphs[i];
      glyphChanged[i >> 4] = 1;
      any = true;
    }
  }
  return any;
}

// Draws one cell into the image from its glyph bitmap.
function drawCell(column, row, ch, fg, bg) {
  const fore = colours[fg & 15];
  const back = colours[bg & 15];
  const stride = COLUMNS * cellWidth;
  let at = row * cellHeight * stride + column * cellWidth;
  const glyph = ch * 16;
  for (let y = 0; y < cellHeight; ++y) {
    const bits = shownGlyphs[glyph + glyphRow[y]];
    for (let x = 0; x < cellWidth; ++x) pixels[at + x] = bits & columnBit[x] ? fore : back;
    at += stride;
  }
}

// Paints the screen when the console changed; returns whether it did.
export function paint(force) {
  if (!app.Module || app.broken) return false;
  const revision = app.Module._kviro_revision() >>> 0;
  const bells = app.Module._kviro_bells() >>> 0;
  if (shownBells === null) shownBells = bells;
  if (bells !== shownBells) {
    const rang = bells - shownBells;
    shownBells = bells;
    if (rang > 0) ringBell();
  }
  const newCursor = {
    x: app.Module._kviro_cursor_x(),
    y: app.Module._kviro_cursor_y(),
    visible: app.Module._kviro_cursor_visible() !== 0,
  };
  const cursorMoved =
    newCursor.x !== cursor.x || newCursor.y !== cursor.y || newCursor.visible !== cursor.visible;
  cursor = newCursor;
  // A glyph can change without a cell changing; the comparison is cheap enough for every call.
  const glyphsMoved = readGlyphs();
  if (revision === shownRevision && !force && !glyphsMoved) {
    if (cursorMoved) present();
    return cursorMoved;
  }
  shownRevision = revision;
  const allCells = readPalette() || force;
  const at = app.Module._kviro_cells();
  const cells = app.Module.HEAPU8.subarray(at, at + COLUMNS * ROWS * 3);
  let minRow = ROWS;
  let maxRow = -1;
  for (let row = 0; row < ROWS; ++row) {
    for (let column = 0; column < COLUMNS; ++column) {
      const i = (row * COLUMNS + column) * 3;
      const ch = cells[i];
      const fg = cells[i + 1];
      const bg = cells[i + 2];
      if (
        !allCells &&
        ch === shownCells[i] &&
        fg === shownCells[i + 1] &&
        bg === shownCells[i + 2] &&
        !(glyphsMoved && glyphChanged[ch])
      ) {
        continue;
      }
      shownCells[i] = ch;
      shownCells[i + 1] = fg;
      shownCells[i + 2] = bg;
      drawCell(column, row, ch, fg, bg);
      if (row < minRow) minRow = row;
      if (row > maxRow) maxRow = row;
    }
  }
  if (maxRow >= 0) {
    context.putImageData(
      image, 0, 0, 0, minRow * cellHeight, image.width, (maxRow - minRow + 1) * cellHeight);
    if (cursorDrawn && cursorDrawn.y - 1 >= minRow && cursorDrawn.y - 1 <= maxRow) cursorDrawn = null;
  }
  present();
  ++paints;
  scheduleText();
  return true;
}

// Whether the blinking cursor is in its shown half now.
function blinkOn() {
  return Math.floor(performance.now() / BLINK_MS) % 2 === 0;
}

// Shows the cursor block over its cell in its shown half-period, and takes it away in the
// other half or when it moved. Once nothing reads keys (the end, the folder moved away), a
// cursor the workbench left visible stands still.
export function present() {
  const want = cursor.visible && (blinkOn() || !takingKeys()) && cursor.x >= 1 &&
    cursor.x <= COLUMNS && cursor.y >= 1 && cursor.y <= ROWS;
  if (cursorDrawn && (!want || cursorDrawn.x !== cursor.x || cursorDrawn.y !== cursor.y)) {
    context.putImageData(image, 0, 0, (cursorDrawn.x - 1) * cellWidth,
      (cursorDrawn.y - 1) * cellHeight, cellWidth, cellHeight);
    cursorDrawn = null;
  }
  if (want && !cursorDrawn) {
    const i = ((cursor.y - 1) * COLUMNS + (cursor.x - 1)) * 3;
    // The console's visible cursor is a block over the whole cell, in the cell's text colour.
    context.fillStyle = colourCss[shownCells[i + 1] & 15];
    context.fillRect((cursor.x - 1) * cellWidth, (cursor.y - 1) * cellHeight, cellWidth, cellHeight);
    cursorDrawn = { x: cursor.x, y: cursor.y };
  }
}

let blinkShown = null;
let laidOutRatio = 0; // the device pixel ratio the canvas was sized for
// Redraws the cursor when its blink phase turns, and sizes the canvas afresh when the device
// pixel ratio changed unannounced (not every browser tells of it by an event).
export function blinkTick() {
  const on = blinkOn();
  if (on !== blinkShown) {
    blinkShown = on;
    if (app.Module && cursor.visible) present();
  }
  if ((window.devicePixelRatio || 1) !== laidOutRatio) layout();
}

// The cell that fits a room of device pixels, within the smallest and largest cell.
function fittingCell(width, height) {
  const cell = Math.min(Math.floor(width / COLUMNS), Math.floor(height / (ROWS * 2)));
  return Math.max(SMALLEST_CELL, Math.min(LARGEST_CELL, cell));
}

// The last layout beside the controls: the window's device pixels, the pixel ratio and the cell.
let lastLayout = null;

// Sizes the canvas: its backing store in device pixels, each cell a whole number of them,
// as large as the window allows with the screen's proportions kept, and never below 8x16 (the
// page scrolls instead). The room is the window's less a fixed allowance for the controls, so
// that nothing the controls show changes the screen; and a screen does not shrink when the
// window grows or the page is zoomed in (the controls then wrap under it, or the page scrolls).
export function layout() {
  const ratio = window.devicePixelRatio || 1;
  laidOutRatio = ratio;
  let cell;
  if (document.fullscreenElement === screenBox) {
    cell = fittingCell(window.innerWidth * ratio, window.innerHeight * ratio);
  } else {
    const windowWidth = window.innerWidth * ratio;
    const windowHeight = window.innerHeight * ratio;
    // Room under the screen is kept for a line or two (a problem, "Start KVIRO igen").
    const top = screenBox.getBoundingClientRect().top + window.scrollY;
    cell = fittingCell(windowWidth - BESIDE_SCREEN * ratio, windowHeight - (top + UNDER_SCREEN) * ratio);
    const last = lastLayout;
    // A window as large or larger at a ratio as large or larger (a zoom in) keeps the cell.
    if (last && windowWidth >= last.width - 2 && windowHeight >= last.height - 2 && ratio >= last.ratio) {
      cell = Math.max(cell, last.cell);
    }
    lastLayout = { width: windowWidth, height: windowHeight, ratio, cell };
  }
  if (cell !== cellWidth || canvas.width !== COLUMNS * cell) {
    useCellSize(cell);
    cursorDrawn = null;
    if (app.Module) paint(true);
  }
  canvas.style.width = canvas.width / ratio + 'px';
  canvas.style.height = canvas.height / ratio + 'px';
}

// Follows changes of the device pixel ratio (zoom, another monitor): a query for the ratio
// of now, asked afresh after each change. It is kept, so that it lives as long as it waits.
let ratioQuery = null;
export function watchPixelRatio() {
  if (!window.matchMedia) return;
  const query = window.matchMedia('(resolution: ' + (window.devicePixelRatio || 1) + 'dppx)');
  const changed = () => {
    if (ratioQuery !== query) return;
    layout();
    watchPixelRatio();
  };
  ratioQuery = query;
  if (query.addEventListener) query.addEventListener('change', changed, { once: true });
  else if (query.addListener) query.addListener(changed);
}

// The 25 rows as Unicode text.
function screenRows() {
  const cells = currentCells();
  const rows = [];
  for (let row = 0; row < ROWS; ++row) {
    let text = '';
    for (let column = 0; column < COLUMNS; ++column) {
      const ch = cells[(row * COLUMNS + column) * 3];
      text += ch === 0 ? ' ' : cp865Char(ch);
    }
    rows.push(text);
  }
  return rows;
}

// The console's cells as they are in the wasm memory now.
function currentCells() {
  const at = app.Module._kviro_cells();
  return app.Module.HEAPU8.subarray(at, at + COLUMNS * ROWS * 3);
}

// Rewrites the screen text soon, at most a few times a second.
function scheduleText() {
  if (textTimer) return;
  const wait = Math.max(0, textDue - performance.now());
  textTimer = setTimeout(() => {
    textTimer = 0;
    textDue = performance.now() + TEXT_EVERY_MS;
    screenText.textContent = screenRows().join('\n');
    updateCurrentFile();
  }, wait);
}

// The screen for tests and tools: rows, colours per cell and the cursor.
export function screen() {
  if (!app.Module) return null;
  const cells = currentCells();
  const fg = [];
  const bg = [];
  for (let row = 0; row < ROWS; ++row) {
    const f = [];
    const b = [];
    for (let column = 0; column < COLUMNS; ++column) {
      const i = (row * COLUMNS + column) * 3;
      f.push(cells[i + 1]);
      b.push(cells[i + 2]);
    }
    fg.push(f);
    bg.push(b);
  }
  return {
    rows: screenRows(),
    fg,
    bg,
    cursor: {
      x: app.Module._kviro_cursor_x(),
      y: app.Module._kviro_cursor_y(),
      visible: app.Module._kviro_cursor_visible() !== 0,
    },
  };
}

// Makes the next paint draw every cell (a new workbench's first screen).
export function repaintAll() {
  shownRevision = -1;
}

// How many paints drew something.
export function paintCount() {
  return paints;
}
