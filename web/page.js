// The KVIRO web page: draws the workbench's virtual console on a canvas, turns key presses into
// the DOS key bytes the workbench reads, keeps the start folder in the browser (IndexedDB) and
// offers uploads, downloads and printed listings beside the screen.
'use strict';

(function () {
  const COLUMNS = 80;
  const ROWS = 25;
  const CELL_WIDTH = 8; // pixels of a character cell: the glyph rows' eight high-order bits
  const CELL_HEIGHT = 16; // glyph rows a cell shows
  const BLINK_MS = 266; // half a cursor blink period, as VGA text mode (16 frames at 60 Hz)
  const TEXT_EVERY_MS = 250; // the screen text is rewritten at most this often
  const FOLDER = '/kviro'; // the start directory, kept in IndexedDB
  const MARKER = FOLDER + '/.kviro-init'; // written once the examples were copied in
  const UPLOAD_TEMP = FOLDER + '/.kviro-upload'; // an upload is written here, then renamed
  const PROGRAM_DIR = '/tmp/program'; // where a ?program= file is put for the start
  const LARGEST_FILE = 1024 * 1024; // uploads and ?program= files beyond this are refused
  const LISTING_HEADER = '\r\n      KVIRO  DECIMAL '; // how every printed listing begins
  const BEEP_GAP_MS = 150; // bells closer than this make one beep
  const UNDER_SCREEN = 76; // CSS pixels kept below the screen for the lines under it
  const LARGEST_CELL = 48; // device pixels of a cell at most: a 4K screen's width, 37 MB of image
  const LONGEST_NAME = 80; // characters of a file name at most: what the workbench's name field holds
  const SHOWN_VALUE = 80; // characters of an outside value (a name, a link) quoted in a message
  const MONO_OFF = ['0', 'false', 'no', 'nej', 'off']; // ?mono= values that keep the colours
  const FOLDER_LOCK = 'kviro-folder'; // the Web Lock of the tab that uses the folder
  const TABS_CHANNEL = 'kviro-tabs'; // the BroadcastChannel between the page's tabs
  const TAKE_OVER_KEY = 'kviro-take-over'; // in sessionStorage: take the folder at once after the reload
  const HAND_OVER_MS = 3000; // a tab that has not handed the folder over by then has it taken
  const NOTE_DELAY_MS = 400; // a tab closing meanwhile (a reload) hands over before this shows

  // The PC screen's characters of code page 865, indexed by byte.
  const LOW_GLYPHS = [
    0x0020, 0x263a, 0x263b, 0x2665, 0x2666, 0x2663, 0x2660, 0x2022, 0x25d8, 0x25cb, 0x25d9,
    0x2642, 0x2640, 0x266a, 0x266b, 0x263c, 0x25ba, 0x25c4, 0x2195, 0x203c, 0x00b6, 0x00a7,
    0x25ac, 0x21a8, 0x2191, 0x2193, 0x2192, 0x2190, 0x221f, 0x2194, 0x25b2, 0x25bc,
  ];
  const HIGH_GLYPHS = [
    0x00c7, 0x00fc, 0x00e9, 0x00e2, 0x00e4, 0x00e0, 0x00e5, 0x00e7, 0x00ea, 0x00eb, 0x00e8,
    0x00ef, 0x00ee, 0x00ec, 0x00c4, 0x00c5, 0x00c9, 0x00e6, 0x00c6, 0x00f4, 0x00f6, 0x00f2,
    0x00fb, 0x00f9, 0x00ff, 0x00d6, 0x00dc, 0x00f8, 0x00a3, 0x00d8, 0x20a7, 0x0192, 0x00e1,
    0x00ed, 0x00f3, 0x00fa, 0x00f1, 0x00d1, 0x00aa, 0x00ba, 0x00bf, 0x2310, 0x00ac, 0x00bd,
    0x00bc, 0x00a1, 0x00ab, 0x00a4, 0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562,
    0x2556, 0x2555, 0x2563, 0x2551, 0x2557, 0x255d, 0x255c, 0x255b, 0x2510, 0x2514, 0x2534,
    0x252c, 0x251c, 0x2500, 0x253c, 0x255e, 0x255f, 0x255a, 0x2554, 0x2569, 0x2566, 0x2560,
    0x2550, 0x256c, 0x2567, 0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256b,
    0x256a, 0x2518, 0x250c, 0x2588, 0x2584, 0x258c, 0x2590, 0x2580, 0x03b1, 0x00df, 0x0393,
    0x03c0, 0x03a3, 0x03c3, 0x00b5, 0x03c4, 0x03a6, 0x0398, 0x03a9, 0x03b4, 0x221e, 0x03c6,
    0x03b5, 0x2229, 0x2261, 0x00b1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00f7, 0x2248, 0x00b0,
    0x2219, 0x00b7, 0x221a, 0x207f, 0x00b2, 0x25a0, 0x00a0,
  ];

  // The Unicode character of each code page 865 byte, as a string.
  const CP865_CHARS = [];
  for (let b = 0; b < 256; ++b) {
    let code = b;
    if (b < 32) code = LOW_GLYPHS[b];
    else if (b === 127) code = 0x2302;
    else if (b >= 128) code = HIGH_GLYPHS[b - 128];
    CP865_CHARS.push(String.fromCodePoint(code));
  }

  // What a typed character gives: printable ASCII as itself, the upper half by the table.
  const TYPED_BYTES = new Map();
  for (let b = 32; b < 127; ++b) TYPED_BYTES.set(String.fromCharCode(b), b);
  for (let b = 128; b < 256; ++b) TYPED_BYTES.set(CP865_CHARS[b], b);

  // Keys read by their place on the keyboard: the DOS scan code of an extended key.
  const EXTENDED_BY_CODE = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, PageUp: 73, PageDown: 81,
    Home: 71, End: 79, Insert: 82, Delete: 83,
    F1: 59, F2: 60, F3: 61, F4: 62, F5: 63, F6: 64, F7: 65, F8: 66, F9: 67, F10: 68,
  };
  // The same keys by their meaning, for the keypad with Num Lock off.
  const EXTENDED_BY_KEY = {
    ArrowUp: 72, ArrowDown: 80, ArrowLeft: 75, ArrowRight: 77, PageUp: 73, PageDown: 81,
    Home: 71, End: 79, Insert: 82, Delete: 83,
  };
  const PLAIN_BY_CODE = { Enter: 13, NumpadEnter: 13, Escape: 27, Backspace: 8, Tab: 9 };
  const SCAN_CTRL_PGUP = 132;
  const SCAN_CTRL_PGDN = 118;

  const $ = (id) => document.getElementById(id);
  const canvas = $('screen');
  const screenBox = $('screen-box');
  const screenText = $('screen-text');
  const context = canvas.getContext('2d', { alpha: false });
  const params = new URLSearchParams(location.search);
  const mono = params.has('mono') && !MONO_OFF.includes(params.get('mono').trim().toLowerCase());

  let Module = null; // the wasm workbench once it is loaded
  let running = false; // a workbench is between its start and its end
  let broken = false; // the module stopped on an internal fault and cannot run again
  let startPath = ''; // the program kviro_start was given
  let programValue = ''; // the ?program= value as shown in a message
  let persistent = true; // IndexedDB holds the folder
  let folderReady = false; // the folder is mounted and read: uploads may go in
  let ownsFolder = false; // this tab writes the folder to IndexedDB (no other tab does)
  let folderMoved = false; // another tab took the folder: this one neither stores nor takes keys

  // The canvas holds the screen at device resolution: every cell is a whole number of device
  // pixels (twice as high as wide, as the 8x16 glyphs), so every cell shows its glyph alike.
  let cellWidth = CELL_WIDTH; // device pixels of a cell
  let cellHeight = CELL_HEIGHT;
  let image = context.createImageData(COLUMNS * cellWidth, ROWS * cellHeight);
  let pixels = new Uint32Array(image.data.buffer);
  let columnBit = new Uint16Array(cellWidth); // the glyph bit each device column of a cell shows
  let glyphRow = new Uint8Array(cellHeight); // the glyph row each device row of a cell shows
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
    const at = Module._kviro_palette();
    const bytes = Module.HEAPU8.subarray(at, at + 48);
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
    const first = Module._kviro_glyphs() >>> 1;
    const glyphs = Module.HEAPU16.subarray(first, first + 4096);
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
  function paint(force) {
    if (!Module || broken) return false;
    const revision = Module._kviro_revision() >>> 0;
    const bells = Module._kviro_bells() >>> 0;
    if (shownBells === null) shownBells = bells;
    if (bells !== shownBells) {
      const rang = bells - shownBells;
      shownBells = bells;
      if (rang > 0) ringBell();
    }
    const newCursor = {
      x: Module._kviro_cursor_x(),
      y: Module._kviro_cursor_y(),
      visible: Module._kviro_cursor_visible() !== 0,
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
    const at = Module._kviro_cells();
    const cells = Module.HEAPU8.subarray(at, at + COLUMNS * ROWS * 3);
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

  // Whether the workbench reads the keys typed on the screen now.
  function takingKeys() {
    return running && !folderMoved;
  }

  // Shows the cursor block over its cell in its shown half-period, and takes it away in the
  // other half or when it moved. Once nothing reads keys (the end, the folder moved away), a
  // cursor the workbench left visible stands still.
  function present() {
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
  function blinkTick() {
    const on = blinkOn();
    if (on !== blinkShown) {
      blinkShown = on;
      if (Module && cursor.visible) present();
    }
    if ((window.devicePixelRatio || 1) !== laidOutRatio) layout();
  }

  // Sizes the canvas: its backing store in device pixels, each cell a whole number of them,
  // as large as the room allows with the screen's proportions kept.
  function layout() {
    const ratio = window.devicePixelRatio || 1;
    laidOutRatio = ratio;
    const full = document.fullscreenElement === screenBox;
    const roomWidth = full ? window.innerWidth : screenBox.parentElement.clientWidth;
    // Room under the screen is kept for a line or two (a problem, "Start KVIRO igen").
    const top = screenBox.getBoundingClientRect().top + window.scrollY;
    const roomHeight = full ? window.innerHeight : Math.max(200, window.innerHeight - top - UNDER_SCREEN);
    const width = Math.max(3, Math.floor((roomWidth * ratio) / COLUMNS));
    const height = Math.max(6, Math.floor((roomHeight * ratio) / ROWS));
    const cell = Math.max(3, Math.min(LARGEST_CELL, width, Math.floor(height / 2)));
    if (cell !== cellWidth || canvas.width !== COLUMNS * cell) {
      cellWidth = cell;
      cellHeight = cell * 2;
      canvas.width = COLUMNS * cellWidth;
      canvas.height = ROWS * cellHeight;
      image = context.createImageData(canvas.width, canvas.height);
      pixels = new Uint32Array(image.data.buffer);
      columnBit = new Uint16Array(cellWidth);
      // Each device pixel shows the glyph pixel under its middle.
      for (let x = 0; x < cellWidth; ++x) {
        columnBit[x] = 0x8000 >> Math.min(CELL_WIDTH - 1, Math.floor(((x + 0.5) * CELL_WIDTH) / cellWidth));
      }
      glyphRow = new Uint8Array(cellHeight);
      for (let y = 0; y < cellHeight; ++y) {
        glyphRow[y] = Math.min(CELL_HEIGHT - 1, Math.floor(((y + 0.5) * CELL_HEIGHT) / cellHeight));
      }
      cursorDrawn = null;
      if (Module) paint(true);
    }
    canvas.style.width = canvas.width / ratio + 'px';
    canvas.style.height = canvas.height / ratio + 'px';
  }

  // Follows changes of the device pixel ratio (zoom, another monitor): a query for the ratio
  // of now, asked afresh after each change. It is kept, so that it lives as long as it waits.
  let ratioQuery = null;
  function watchPixelRatio() {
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
        text += ch === 0 ? ' ' : CP865_CHARS[ch];
      }
      rows.push(text);
    }
    return rows;
  }

  // The console's cells as they are in the wasm memory now.
  function currentCells() {
    const at = Module._kviro_cells();
    return Module.HEAPU8.subarray(at, at + COLUMNS * ROWS * 3);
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
  function screen() {
    if (!Module) return null;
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
        x: Module._kviro_cursor_x(),
        y: Module._kviro_cursor_y(),
        visible: Module._kviro_cursor_visible() !== 0,
      },
    };
  }

  // ---- The bell ----

  let audio = null;
  let lastBeep = 0;

  // Makes the sound device ready; browsers allow that only after a key press or a click.
  function wakeAudio() {
    if (!$('beep').checked) return;
    const Context = window.AudioContext || window.webkitAudioContext;
    if (!Context) return;
    try {
      if (!audio) audio = new Context();
      if (audio.state === 'suspended') audio.resume();
    } catch (e) {
      audio = null;
    }
  }

  // A short flash of the screen and, when sound is on and allowed, a short beep.
  function ringBell() {
    screenBox.classList.remove('bell');
    void screenBox.offsetWidth; // restarts the flash
    screenBox.classList.add('bell');
    const now = performance.now();
    if (!$('beep').checked || !audio || audio.state !== 'running' || now - lastBeep < BEEP_GAP_MS) {
      return;
    }
    lastBeep = now;
    try {
      const tone = audio.createOscillator();
      const volume = audio.createGain();
      tone.type = 'square';
      tone.frequency.value = 800;
      volume.gain.value = 0.05;
      tone.connect(volume).connect(audio.destination);
      tone.start();
      tone.stop(audio.currentTime + 0.12);
    } catch (e) {
      // no sound then; the flash is enough
    }
  }

  // ---- Keys ----

  // The key bytes of a key press, or null when the key is not the workbench's.
  function keyBytes(event) {
    if (event.isComposing || event.metaKey) return null;
    const altGraph = event.getModifierState && event.getModifierState('AltGraph');
    if (event.ctrlKey && !altGraph) {
      if (event.altKey) return null;
      if (event.code === 'PageUp' || event.key === 'PageUp') return [0, SCAN_CTRL_PGUP];
      if (event.code === 'PageDown' || event.key === 'PageDown') return [0, SCAN_CTRL_PGDN];
      return null; // the browser's own shortcuts stay the browser's
    }
    if (event.altKey && !altGraph) return null;
    const own = (table, name) => Object.prototype.hasOwnProperty.call(table, name);
    if (own(PLAIN_BY_CODE, event.code)) return [PLAIN_BY_CODE[event.code]];
    if (own(EXTENDED_BY_CODE, event.code)) return [0, EXTENDED_BY_CODE[event.code]];
    if (own(EXTENDED_BY_KEY, event.key)) return [0, EXTENDED_BY_KEY[event.key]];
    const key = event.key;
    if (typeof key === 'string' && [...key].length === 1) {
      const byte = TYPED_BYTES.get(key);
      return byte === undefined ? [] : [byte]; // a character the code page lacks is dropped
    }
    return null;
  }

  // Hands key bytes to the workbench.
  function sendKey(bytes) {
    if (!Module || !takingKeys()) return;
    window.kviro.lastKeyAt = performance.now();
    for (const b of bytes) Module._kviro_key(b);
  }

  // A key press on the screen: the workbench's keys go to it and do nothing else. While no
  // workbench reads keys, every key keeps its browser action (Tab moves on).
  function onKeyDown(event) {
    if (!takingKeys()) return;
    wakeAudio();
    if (event.code === 'Tab' && event.shiftKey && !event.ctrlKey && !event.altKey) {
      event.preventDefault();
      firstControl().focus();
      return;
    }
    const bytes = keyBytes(event);
    if (bytes === null) return;
    event.preventDefault();
    event.stopPropagation();
    if (bytes.length) sendKey(bytes);
  }

  // The first control beside the screen, where Shift+Tab goes.
  function firstControl() {
    return $('first-page');
  }

  // Gives the keyboard back to the screen after a control was used (while the workbench reads
  // keys; else the keyboard stays where it is).
  function backToScreen() {
    if (takingKeys()) canvas.focus({ preventScroll: true });
  }

  // Shows the hint that keys do not reach the workbench while something else has the focus.
  function updateFocusHint() {
    const shown = takingKeys() && document.activeElement !== canvas;
    // The hint keeps its room when hidden, so that nothing under it moves on a click.
    $('focus-hint').classList.toggle('shown', shown);
  }

  // ---- Files ----

  // Whether a path names something in the module's file system.
  function exists(path) {
    try {
      Module.FS.stat(path);
      return true;
    } catch (e) {
      return false;
    }
  }

  // Whether a path names a folder.
  function isFolder(path) {
    try {
      return Module.FS.isDir(Module.FS.stat(path).mode);
    } catch (e) {
      return false;
    }
  }

  // Runs FS.syncfs as a promise.
  function syncFolder(populate) {
    return new Promise((resolve) => {
      Module.FS.syncfs(populate, (error) => resolve(error || null));
    });
  }

  // Write-through to IndexedDB: at most one sync running and one queued. Only the tab that
  // owns the folder writes it: a sync writes the whole folder as this tab has it.
  let syncRunning = false;
  let syncQueued = false;
  let storedWaiters = []; // resolved when no sync runs or waits
  function scheduleSync() {
    refreshFileList();
    if (!persistent || !ownsFolder) return;
    if (syncRunning) {
      syncQueued = true;
      return;
    }
    syncRunning = true;
    syncFolder(false).then((error) => {
      syncRunning = false;
      if (error) {
        showProblem('storage',
          'Mappen kunne ikke gemmes i browseren; de sidste ændringer er måske ikke gemt.');
      } else {
        clearProblem('storage');
      }
      if (syncQueued) {
        syncQueued = false;
        scheduleSync();
        if (syncRunning) return;
      }
      const waiters = storedWaiters;
      storedWaiters = [];
      for (const resolve of waiters) resolve();
    });
  }

  // Resolves when every change of the folder so far has been written (or failed to be).
  function whenStored() {
    if (!syncRunning && !syncQueued) return Promise.resolve();
    return new Promise((resolve) => storedWaiters.push(resolve));
  }

  // The file system that keeps a folder in IndexedDB, or null where there is none.
  function idbfs() {
    const FS = Module.FS;
    const IDBFS = Module.IDBFS || (FS.filesystems && FS.filesystems.IDBFS);
    return IDBFS && typeof indexedDB !== 'undefined' ? IDBFS : null;
  }

  // Whether the folder can be kept in the browser at all.
  function storageUsable() {
    return idbfs() !== null;
  }

  // Mounts the folder kept in IndexedDB and reads what it held.
  async function mountFolder() {
    const FS = Module.FS;
    const IDBFS = idbfs();
    if (!exists(FOLDER)) FS.mkdir(FOLDER);
    if (!IDBFS) {
      persistent = false;
    } else {
      try {
        FS.mount(IDBFS, {}, FOLDER);
        const error = await syncFolder(true);
        if (error) persistent = false;
      } catch (e) {
        persistent = false;
      }
    }
    if (!persistent) {
      showProblem('folder', 'Browseren gemmer ikke mappen her (IndexedDB kan ikke bruges); ' +
        'filerne forsvinder, når siden lukkes.');
    }
  }

  // ---- One tab at a time ----
  // Each tab holds its own copy of the folder, and a sync writes that copy over the stored one:
  // two tabs writing would remove each other's files. So one tab owns the folder (it holds a
  // Web Lock for its life); another tab waits until that one closes or hands the folder over,
  // then reads the folder afresh. Where there are no Web Locks, the tabs warn of each other.

  let tabs = null; // the channel to the page's other tabs
  let releaseFolder = null; // lets go of the lock this tab holds
  let takeOver = null; // asks the tab that owns the folder to hand it over, while this one waits

  // Sends a message to the page's other tabs.
  function tellTabs(message) {
    if (!tabs) return;
    try {
      tabs.postMessage(message);
    } catch (e) {
      // the other tabs do not hear it
    }
  }

  // A message from another tab of the page.
  function tabMessage(message) {
    if (!message || typeof message !== 'object') return;
    if (message.kind === 'hand-over' && ownsFolder && !folderMoved) {
      handOver();
    } else if (message.kind === 'hello' || message.kind === 'here') {
      if (message.kind === 'hello') tellTabs({ kind: 'here' });
      showProblem('tabs', 'KVIRO er også åbent i en anden fane, og denne browser kan ikke sikre, ' +
        'at kun én fane bruger mappen. Brug KVIRO i én fane ad gangen: gemmer begge, kan den ene ' +
        'fane fjerne den andens filer.');
    }
  }

  // Shows the note over the screen about the folder and another tab; '' takes it away.
  function folderNote(text, button) {
    $('folder-note').hidden = text === '';
    $('folder-note-text').textContent = text;
    $('take-over').hidden = !button;
    if (button) $('take-over').textContent = button;
  }

  // Waits until this tab may use the folder; resolves at once where it cannot tell.
  function acquireFolder() {
    if (typeof BroadcastChannel === 'function') {
      try {
        tabs = new BroadcastChannel(TABS_CHANNEL);
        tabs.onmessage = (event) => tabMessage(event.data);
      } catch (e) {
        tabs = null;
      }
    }
    const locks = navigator.locks;
    const lockless = () => {
      ownsFolder = true;
      tellTabs({ kind: 'hello' });
    };
    if (!storageUsable() || !locks || typeof locks.request !== 'function') {
      lockless();
      return Promise.resolve();
    }
    return new Promise((resolve) => {
      let waitGivenUp = false; // the waiting request was replaced by a steal
      let asked = false; // this tab asked the other one for the folder
      const waiting = new AbortController();
      // Holds the lock until this tab hands the folder over or closes.
      const hold = (lock) => {
        if (!lock) return undefined;
        if (!ownsFolder) {
          ownsFolder = true;
          folderNote('');
          window.kviro.state = 'loading';
          resolve();
        }
        return new Promise((release) => {
          releaseFolder = release;
        });
      };
      // The lock was taken from this tab, or no lock can be had here.
      const lost = (error) => {
        if (ownsFolder) {
          folderTaken();
        } else if (!error || error.name !== 'AbortError') {
          lockless();
          resolve();
        }
      };
      locks.request(FOLDER_LOCK, { signal: waiting.signal }, hold).catch((error) => {
        if (!waitGivenUp) lost(error);
      });
      setTimeout(() => {
        if (ownsFolder || asked) return;
        window.kviro.state = 'waiting-for-folder';
        folderNote('KVIRO er allerede åbent i en anden fane, og mappen i browseren kan kun bruges ' +
          'i én fane ad gangen. Luk den anden fane, eller brug KVIRO her: så holder den anden ' +
          'fane op med at gemme og tage imod taster (gem først dit arbejde dér).',
        'Brug KVIRO i denne fane');
      }, NOTE_DELAY_MS);
      takeOver = () => {
        if (ownsFolder || asked) return;
        asked = true;
        window.kviro.state = 'waiting-for-folder';
        folderNote('Henter mappen fra den anden fane …');
        tellTabs({ kind: 'hand-over' });
        // A tab that does not answer (frozen, hung) has the lock taken.
        setTimeout(() => {
          if (ownsFolder) return;
          waitGivenUp = true;
          waiting.abort();
          locks.request(FOLDER_LOCK, { steal: true }, hold).catch(lost);
        }, tabs ? HAND_OVER_MS : 0);
      };
      let askedBeforeReload = false;
      try {
        askedBeforeReload = sessionStorage.getItem(TAKE_OVER_KEY) !== null;
        sessionStorage.removeItem(TAKE_OVER_KEY);
      } catch (e) {
        // no session storage: the control asks again
      }
      if (askedBeforeReload) takeOver();
    });
  }

  // Another tab asked for the folder: keys stop, the workbench finishes what it does (a Save
  // stores the folder as it commits), the changes so far are stored, then the lock goes.
  async function handOver() {
    stopUsingFolder();
    const until = performance.now() + HAND_OVER_MS / 3;
    while (running && Module._kviro_waiting() !== 1 && performance.now() < until) {
      await new Promise((resolve) => setTimeout(resolve, 20));
    }
    await whenStored();
    ownsFolder = false;
    if (releaseFolder) releaseFolder();
  }

  // The lock was taken without a hand-over (this tab did not answer in time).
  function folderTaken() {
    stopUsingFolder();
    ownsFolder = false;
  }

  // This tab no longer uses the folder: no keys, no uploads, a note over the screen.
  function stopUsingFolder() {
    if (folderMoved) return;
    folderMoved = true;
    window.kviro.state = 'moved';
    screenBox.classList.add('moved');
    $('ended').hidden = true;
    folderNote('KVIRO er taget i brug i en anden fane, og mappen er flyttet med derhen. Her tager ' +
      'KVIRO ikke mod taster og gemmer intet mere.', 'Brug KVIRO her igen');
    present();
    updateFocusHint();
  }

  // The note's control: take the folder over now, or (in a tab that gave it away) after a
  // reload, which starts this tab's workbench afresh.
  function takeOverClicked() {
    if (takeOver && !ownsFolder && !folderMoved) {
      takeOver();
      return;
    }
    try {
      sessionStorage.setItem(TAKE_OVER_KEY, '1');
    } catch (e) {
      // the reloaded tab shows the control again
    }
    location.reload();
  }

  // Whether a name is one the examples may have.
  function exampleName(name) {
    return typeof name === 'string' && /^[A-Za-z0-9_-]{1,8}\.KVR$/.test(name);
  }

  // Copies the example programs into the folder on its first start.
  async function copyExamples() {
    const FS = Module.FS;
    if (exists(MARKER)) return;
    let complete = true;
    const put = (name, bytes) => {
      if (!exists(FOLDER + '/' + name)) FS.writeFile(FOLDER + '/' + name, bytes);
    };
    if (isFolder('/examples')) {
      for (const name of FS.readdir('/examples')) {
        if (exampleName(name)) put(name, FS.readFile('/examples/' + name));
      }
    } else {
      try {
        const answer = await fetch('examples/index.json', { cache: 'no-cache', redirect: 'error' });
        if (!answer.ok) throw new Error(String(answer.status));
        const names = await answer.json();
        if (!Array.isArray(names)) throw new Error('index');
        for (const name of names) {
          if (!exampleName(name)) continue;
          const file = await fetch('examples/' + name, { redirect: 'error' });
          if (!file.ok) {
            complete = false;
            continue;
          }
          put(name, new Uint8Array(await file.arrayBuffer()));
        }
      } catch (e) {
        complete = false;
      }
    }
    if (complete) {
      FS.writeFile(MARKER, 'KVIRO\n');
    } else {
      showProblem('examples', 'Eksempelprogrammerne kunne ikke hentes; mappen starter uden dem.');
    }
    scheduleSync();
  }

  // A file's name fit for a download or the folder: no path separators, no control characters.
  function cleanName(name) {
    let clean = String(name).replace(/[\u0000-\u001f\u007f-\u009f/\\]/g, '');
    clean = clean.trim();
    return clean === '' || clean === '.' || clean === '..' ? '' : clean;
  }

  // Offers bytes as a download under a file name.
  function download(bytes, name) {
    const blob = new Blob([bytes], { type: 'application/octet-stream' });
    const url = URL.createObjectURL(blob);
    const link = document.createElement('a');
    link.href = url;
    link.download = cleanName(name) || 'KVIRO-fil';
    link.hidden = true;
    document.body.appendChild(link);
    link.click();
    link.remove();
    setTimeout(() => URL.revokeObjectURL(url), 60000);
  }

  // The regular files of the folder, sorted by name.
  function folderFiles() {
    const FS = Module.FS;
    const files = [];
    let names = [];
    try {
      names = FS.readdir(FOLDER);
    } catch (e) {
      return files;
    }
    for (const name of names) {
      if (name === '.' || name === '..' || name === '.kviro-init' || name === '.kviro-upload') {
        continue;
      }
      try {
        const info = FS.stat(FOLDER + '/' + name);
        if (FS.isFile(info.mode)) files.push({ name, size: info.size });
      } catch (e) {
        // gone meanwhile
      }
    }
    files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
    return files;
  }

  // Shows the folder's files, each with its download button.
  let listedFolder = null; // the names and sizes the list shows, so an unchanged list stays
  function refreshFileList() {
    if (!Module) return;
    const list = $('file-list');
    const files = folderFiles();
    const signature = JSON.stringify(files);
    updateCurrentFile();
    if (signature === listedFolder) return;
    listedFolder = signature;
    const items = [];
    for (const file of files) {
      const item = document.createElement('li');
      const name = document.createElement('span');
      name.className = 'file-name';
      name.textContent = file.name;
      const size = document.createElement('span');
      size.className = 'file-size';
      size.textContent = file.size + ' byte';
      const button = document.createElement('button');
      button.type = 'button';
      button.textContent = 'Download';
      button.setAttribute('aria-label', 'Download ' + file.name);
      button.addEventListener('click', () => {
        try {
          download(Module.FS.readFile(FOLDER + '/' + file.name), file.name);
        } catch (e) {
          fileStatus('Filen ' + file.name + ' kan ikke læses.');
          refreshFileList();
        }
        backToScreen();
      });
      item.append(name, ' ', size, ' ', button);
      items.push(item);
    }
    if (items.length === 0) {
      const empty = document.createElement('li');
      empty.textContent = 'Mappen er tom.';
      items.push(empty);
    }
    list.replaceChildren(...items);
  }

  // The path of the program file last loaded or saved, when the workbench tells it.
  function currentFile() {
    if (!Module || typeof Module._kviro_current_file !== 'function') return '';
    try {
      return Module.UTF8ToString(Module._kviro_current_file());
    } catch (e) {
      return '';
    }
  }

  // Names the current program file on its download button, which is usable only when there
  // is one (the button keeps its place, so nothing below it moves).
  function updateCurrentFile() {
    const button = $('download-current');
    const path = currentFile();
    const there = path !== '' && exists(path) && !isFolder(path);
    button.disabled = !there;
    const text = there
      ? 'Download det aktuelle program (' + path.slice(path.lastIndexOf('/') + 1) + ')'
      : 'Download det aktuelle program';
    if (button.textContent !== text) button.textContent = text;
  }

  // A line under the file buttons, in place of what they said before.
  function fileStatus(...parts) {
    $('file-status').replaceChildren();
    addFileStatus(...parts);
  }

  // One more line under the file buttons.
  function addFileStatus(...parts) {
    const line = document.createElement('p');
    line.append(...messageNodes(parts));
    $('file-status').append(line);
  }

  // Takes the letters a..z, æ, ø and å as their capitals, as the workbench does when it
  // compares names; no other character is folded.
  function foldedName(name) {
    return name.replace(/[a-zæøå]/g, (c) => c.toUpperCase());
  }

  // Why an uploaded file's name cannot be a program's name in the folder, or '' when it can:
  // Dir and Load show only .KVR names of the code page's characters that fit the name field.
  function uploadNameProblem(name) {
    if (name === '') return 'det er tomt';
    if (/[\u0000-\u001f\u007f-\u009f]/.test(name)) return 'det har styretegn';
    if (/[/\\]/.test(name)) return 'det har "/" eller "\\"';
    if (name.startsWith('.')) return 'det begynder med et punktum';
    if (name !== name.trim()) return 'det begynder eller slutter med mellemrum';
    if (!/.\.kvr$/i.test(name)) return 'det ender ikke på .KVR, og kun programfiler lægges i mappen';
    const foreign = [...new Set([...name].filter((c) => !TYPED_BYTES.has(c)))];
    if (foreign.length) {
      return 'det har tegn, som KVIRO ikke har i sit tegnsæt: ' + foreign.slice(0, 8).join(' ');
    }
    if ([...name].length > LONGEST_NAME) return 'det er længere end ' + LONGEST_NAME + ' tegn';
    return '';
  }

  // The files of the folder that the workbench takes for the same name (letter case aside).
  function sameNamed(name) {
    const folded = foldedName(name);
    let names = [];
    try {
      names = Module.FS.readdir(FOLDER);
    } catch (e) {
      return [];
    }
    return names.filter((other) => other !== '.' && other !== '..' && foldedName(other) === folded);
  }

  // Puts uploaded files in the folder, with a line for each file. A name the workbench takes
  // for one already there (letter case aside) replaces that file only when confirmed, and the
  // folder keeps the uploaded name alone.
  async function upload(files) {
    if (!Module) return;
    const FS = Module.FS;
    $('file-status').replaceChildren();
    if (!ownsFolder || !folderReady || folderMoved) {
      addFileStatus(folderMoved
        ? 'Mappen bruges nu i en anden fane; filerne er ikke lagt i mappen her.'
        : 'Mappen er ikke klar endnu; filerne er ikke lagt i mappen.');
      return;
    }
    let changed = false;
    for (const file of files) {
      const name = String(file.name);
      const problem = uploadNameProblem(name);
      if (problem) {
        addFileStatus('Filnavnet ', { quoted: name }, ' kan ikke bruges: ' + problem + '.');
        continue;
      }
      if (file.size > LARGEST_FILE) {
        addFileStatus('Filen ', { quoted: name },
          ' er for stor til at være et program og er ikke lagt i mappen.');
        continue;
      }
      const others = sameNamed(name);
      if (others.some((other) => isFolder(FOLDER + '/' + other))) {
        addFileStatus('Der er allerede en mappe med navnet ', { quoted: name }, '.');
        continue;
      }
      // The names that differ from the upload's in letter case only: they go.
      const variants = others.filter((other) => other !== name);
      if (others.length) {
        const question = 'Filen ' + name + ' findes allerede i mappen' +
          (variants.length
            ? ' som ' + variants.join(' og ') + ' (KVIRO skelner ikke mellem store og små bogstaver)'
            : '') + '. Skal den erstattes?';
        if (!window.confirm(question)) {
          if (variants.length) {
            addFileStatus('Filen ', { quoted: variants.join(', ') }, ' er ikke erstattet med ',
              { quoted: name }, '.');
          } else {
            addFileStatus('Filen ', { quoted: name }, ' er ikke erstattet.');
          }
          continue;
        }
      }
      let bytes;
      try {
        bytes = new Uint8Array(await file.arrayBuffer());
      } catch (e) {
        addFileStatus('Filen ', { quoted: name }, ' kunne ikke læses.');
        continue;
      }
      // The folder may have changed while the file was read.
      if (!ownsFolder || folderMoved) {
        addFileStatus('Filen ', { quoted: name }, ' er ikke lagt i mappen: mappen bruges nu i en anden fane.');
        continue;
      }
      try {
        // Written beside its place first, then renamed over the old file, so that the old
        // bytes stay whole until the new ones are; then it takes the uploaded name.
        const target = FOLDER + '/' + (others.includes(name) ? name : others[0] || name);
        FS.writeFile(UPLOAD_TEMP, bytes);
        FS.rename(UPLOAD_TEMP, target);
        changed = true;
        if (target !== FOLDER + '/' + name) FS.rename(target, FOLDER + '/' + name);
        for (const other of sameNamed(name)) {
          if (other !== name) FS.unlink(FOLDER + '/' + other);
        }
        if (variants.length) {
          addFileStatus('Lagt i mappen: ', { quoted: name }, ' i stedet for ',
            { quoted: variants.join(', ') }, '.');
        } else {
          addFileStatus('Lagt i mappen: ', { quoted: name }, others.length ? ', den gamle er erstattet.' : '.');
        }
      } catch (e) {
        try {
          FS.unlink(UPLOAD_TEMP);
        } catch (ignored) {
          // nothing was left
        }
        addFileStatus('Filen ', { quoted: name }, ' kunne ikke lægges i mappen.');
      }
    }
    if (files.length === 0) addFileStatus('Ingen filer at lægge i mappen.');
    if (changed) scheduleSync();
  }

  // ---- Printed listings ----

  let listingBytes = null;
  let listingName = 'KVIRO.PRN';

  // The text of code page 865 bytes, line ends kept.
  function cp865Text(bytes) {
    let text = '';
    for (const b of bytes) text += b === 13 || b === 10 || b === 12 ? String.fromCharCode(b) : CP865_CHARS[b];
    return text;
  }

  // A listing was printed to a file: the last listing goes out as a download and to the
  // print area.
  function printed(path) {
    const name = typeof path === 'number' ? Module.UTF8ToString(path) : String(path);
    let bytes;
    try {
      bytes = Module.FS.readFile(name);
    } catch (e) {
      $('listing').hidden = false;
      $('listing-status').textContent = 'Udskriften ' + name + ' kan ikke læses.';
      return;
    }
    const header = Array.from(LISTING_HEADER, (c) => c.charCodeAt(0));
    let start = 0;
    for (let i = bytes.length - header.length; i >= 0; --i) {
      let same = true;
      for (let k = 0; k < header.length && same; ++k) same = bytes[i + k] === header[k];
      if (same) {
        start = i;
        break;
      }
    }
    listingBytes = bytes.slice(start);
    listingName = name.slice(name.lastIndexOf('/') + 1);
    $('print-area').textContent = cp865Text(listingBytes).replace(/\r\n/g, '\n');
    $('listing').hidden = false;
    $('listing-status').textContent =
      'Lageret er udskrevet til ' + listingName + ' i mappen; udskriften hentes som fil.';
    download(listingBytes, listingName);
    scheduleSync();
  }

  // ---- Start and end ----

  // A value from outside (a file name, a link) as a message quotes it: control characters
  // shown as "?", cut at SHOWN_VALUE characters.
  function shownValue(value) {
    const characters = [...String(value).replace(/[\u0000-\u001f\u007f-\u009f]/g, '?')];
    return characters.length > SHOWN_VALUE
      ? characters.slice(0, SHOWN_VALUE).join('') + '…'
      : characters.join('');
  }

  // The nodes of a message: texts as they are, {quoted: value} as the value in quotes, isolated
  // from the text around it, so that no character in it turns the line's direction.
  function messageNodes(parts) {
    return parts.map((part) => {
      if (typeof part === 'string') return document.createTextNode(part);
      const value = document.createElement('bdi');
      value.textContent = shownValue(part.quoted);
      const quoted = document.createElement('span');
      quoted.append('"', value, '"');
      return quoted;
    });
  }

  // The problems shown beside the screen, one line for each kind, in the order they came.
  const problems = new Map();

  // Shows a line about something that went wrong, replacing the line of the same kind.
  function showProblem(kind, ...parts) {
    problems.set(kind, parts);
    renderProblems();
  }

  // Takes away the line of a kind whose problem is over.
  function clearProblem(kind) {
    if (problems.delete(kind)) renderProblems();
  }

  // Writes the problem lines.
  function renderProblems() {
    const box = $('problem');
    const lines = [];
    for (const parts of problems.values()) {
      const line = document.createElement('p');
      line.append(...messageNodes(parts));
      lines.push(line);
    }
    box.replaceChildren(...lines);
    box.hidden = lines.length === 0;
  }

  // Why a ?program= value is refused, or '' for a same-origin path inside the page's folder.
  function programUrl(value) {
    if (value.length === 0 || value.length > 512) return { error: 'tom eller for lang' };
    if (/[\u0000-\u001f\u007f\\]/.test(value)) return { error: 'ugyldige tegn' };
    if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(value) || value.startsWith('/')) {
      return { error: 'kun stier i sidens egen mappe' };
    }
    if (/[?#]/.test(value)) return { error: 'ugyldige tegn' };
    let url;
    try {
      url = new URL(value, location.href);
    } catch (e) {
      return { error: 'ugyldig sti' };
    }
    const folder = location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1);
    if (url.origin !== location.origin || url.protocol !== location.protocol ||
        !url.pathname.startsWith(folder) || url.pathname.endsWith('/')) {
      return { error: 'kun stier i sidens egen mappe' };
    }
    let name;
    try {
      name = cleanName(decodeURIComponent(url.pathname.slice(url.pathname.lastIndexOf('/') + 1)));
    } catch (e) {
      return { error: 'ugyldig sti' };
    }
    if (name === '') return { error: 'ugyldig sti' };
    return { url, name };
  }

  // Fetches the program a ?program= link names and puts it where kviro_start can read it.
  async function prepareProgram() {
    if (!params.has('program')) return '';
    const value = params.get('program');
    programValue = value;
    const place = programUrl(value);
    if (place.error) {
      showProblem('program', 'Programmet ', { quoted: value }, ' hentes ikke (' + place.error +
        '). KVIRO starter med et tomt lager.');
      return '';
    }
    let bytes;
    try {
      const answer = await fetch(place.url.href, { redirect: 'error', credentials: 'same-origin' });
      if (!answer.ok) throw new Error('fejl ' + answer.status);
      const length = Number(answer.headers.get('content-length') || '0');
      if (length > LARGEST_FILE) throw new Error('for stort');
      bytes = new Uint8Array(await answer.arrayBuffer());
      if (bytes.length > LARGEST_FILE) throw new Error('for stort');
    } catch (e) {
      const why = e && /^(fejl \d+|for stort)$/.test(e.message) ? e.message : 'findes ikke';
      showProblem('program', 'Programmet ', { quoted: value }, ' kunne ikke hentes (' + why +
        '). KVIRO starter med et tomt lager.');
      return '';
    }
    const FS = Module.FS;
    if (!exists('/tmp')) FS.mkdir('/tmp');
    if (!exists(PROGRAM_DIR)) FS.mkdir(PROGRAM_DIR);
    const path = PROGRAM_DIR + '/' + place.name;
    FS.writeFile(path, bytes);
    return path;
  }

  // The workbench could not load the program of the link: its reason, told of the value the
  // link gave (not the place the page put the file in).
  function programProblem(text) {
    const prefix = startPath + ': ';
    const reason = startPath !== '' && text.startsWith(prefix) ? text.slice(prefix.length) : text;
    showProblem('program', 'Programmet ', { quoted: programValue }, ' kan ikke bruges (' + reason +
      '). KVIRO starter med et tomt lager.');
  }

  // Starts a workbench from its title page.
  let starts = 0; // how many workbenches were started; an old start's result is not the new one's
  function start() {
    $('ended').hidden = true;
    running = true;
    window.kviro.state = 'running';
    shownRevision = -1;
    const generation = ++starts;
    let result;
    try {
      result = Module.ccall('kviro_start', 'number', ['string', 'number'], [startPath, mono ? 1 : 0],
        { async: true });
    } catch (e) {
      ended(-1);
      showProblem('start', 'KVIRO kunne ikke starte.');
      return;
    }
    clearProblem('start');
    // Module.kviroEnded says when the workbench ends; the call's own result is the fallback.
    Promise.resolve(result).then(
      (code) => {
        if (running && generation === starts) ended(code);
      },
      () => {
        if (running && generation === starts) stopped();
      });
    backToScreen();
    updateFocusHint();
  }

  // The workbench ended (Afslut): the closing screen stays, with a way to start again.
  function ended(code) {
    if (!running) return;
    running = false;
    window.kviro.state = 'ended';
    window.kviro.exitCode = code;
    paint(true);
    updateFocusHint();
    if (!folderMoved) {
      $('ended').hidden = false;
      $('restart').focus();
    }
    refreshFileList();
  }

  // The workbench stopped on an internal fault: what is on the screen stays, the page offers
  // to load itself again (the module cannot run on).
  function stopped() {
    if (broken) return;
    broken = true;
    running = false;
    window.kviro.state = 'ended';
    window.kviro.exitCode = -1;
    showProblem('internal',
      'KVIRO stoppede med en intern fejl. Genindlæs siden for at starte igen; det gemte er stadig i mappen.');
    present();
    updateFocusHint();
    $('restart').textContent = 'Genindlæs siden';
    $('ended').hidden = false;
    $('restart').focus();
  }

  // Reads the speed field: 0 for as fast as it goes, or instructions per second.
  function applySpeed() {
    const field = $('speed');
    const text = field.value.trim();
    let speed = 0;
    if (text !== '') {
      if (!/^\d{1,7}$/.test(text) || Number(text) < 1 || Number(text) > 1000000) {
        field.setAttribute('aria-invalid', 'true');
        $('speed-note').textContent = 'Skriv et helt tal fra 1 til 1000000, eller lad feltet stå tomt.';
        return;
      }
      speed = Number(text);
    }
    field.removeAttribute('aria-invalid');
    $('speed-note').textContent = speed === 0
      ? 'Tomt felt: så hurtigt som muligt. Et tal fra 1 til 1000000 viser hvert skridt.'
      : 'Run viser hvert skridt med ' + speed + ' instruktioner pr. sekund.';
    if (Module && typeof Module._kviro_set_speed === 'function') Module._kviro_set_speed(speed);
  }

  // Fullscreen with the keyboard lock, so that Ctrl+PgUp and Ctrl+PgDn reach the page.
  async function goFullscreen() {
    try {
      await screenBox.requestFullscreen({ navigationUI: 'hide' });
      if (navigator.keyboard && navigator.keyboard.lock) await navigator.keyboard.lock();
      clearProblem('fullscreen');
    } catch (e) {
      showProblem('fullscreen', 'Fuld skærm kan ikke bruges her.');
    }
    backToScreen();
  }

  // Wires the controls beside the screen.
  function wireControls() {
    canvas.addEventListener('keydown', onKeyDown);
    canvas.addEventListener('focus', updateFocusHint);
    canvas.addEventListener('blur', updateFocusHint);
    canvas.addEventListener('pointerdown', () => {
      wakeAudio();
      backToScreen();
    });
    // A key pressed while nothing has the focus goes to the screen.
    document.addEventListener('keydown', (event) => {
      if (!takingKeys()) return;
      if (document.activeElement === document.body || document.activeElement === null) {
        backToScreen();
        onKeyDown(event);
      }
    });
    $('first-page').addEventListener('click', () => {
      sendKey([0, SCAN_CTRL_PGUP]);
      backToScreen();
    });
    $('last-page').addEventListener('click', () => {
      sendKey([0, SCAN_CTRL_PGDN]);
      backToScreen();
    });
    if (screenBox.requestFullscreen) {
      $('fullscreen').hidden = false;
      $('fullscreen-note').hidden = !(navigator.keyboard && navigator.keyboard.lock);
      $('fullscreen').addEventListener('click', goFullscreen);
    }
    document.addEventListener('fullscreenchange', () => {
      if (!document.fullscreenElement && navigator.keyboard && navigator.keyboard.unlock) {
        navigator.keyboard.unlock();
      }
      layout();
    });
    $('speed').addEventListener('change', applySpeed);
    $('speed').addEventListener('keydown', (event) => {
      if (event.key === 'Enter') {
        applySpeed();
        backToScreen();
      }
    });
    $('upload').addEventListener('click', () => $('upload-input').click());
    $('upload-input').addEventListener('change', async () => {
      const input = $('upload-input');
      await upload(Array.from(input.files || []));
      input.value = '';
      backToScreen();
    });
    $('download-current').addEventListener('click', () => {
      const path = currentFile();
      try {
        download(Module.FS.readFile(path), path.slice(path.lastIndexOf('/') + 1));
      } catch (e) {
        fileStatus('Det aktuelle program kan ikke læses.');
      }
      backToScreen();
    });
    $('listing-download').addEventListener('click', () => {
      if (listingBytes) download(listingBytes, listingName);
      backToScreen();
    });
    $('listing-print').addEventListener('click', () => {
      window.print();
      backToScreen();
    });
    $('take-over').addEventListener('click', takeOverClicked);
    $('restart').addEventListener('click', () => {
      if (broken) location.reload();
      else if (!running && Module && !folderMoved) start();
    });
    try {
      $('beep').checked = localStorage.getItem('kviro-beep') !== 'off';
    } catch (e) {
      // no storage: the bell sounds
    }
    $('beep').addEventListener('change', () => {
      try {
        localStorage.setItem('kviro-beep', $('beep').checked ? 'on' : 'off');
      } catch (e) {
        // the choice lasts until the page closes
      }
      wakeAudio();
      backToScreen();
    });
    // Files dropped on the screen go into the folder.
    const carriesFiles = (event) =>
      event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
    screenBox.addEventListener('dragover', (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      event.dataTransfer.dropEffect = 'copy';
      $('drop-note').hidden = false;
    });
    screenBox.addEventListener('dragleave', (event) => {
      // Moving between the screen's own parts is no leaving.
      if (!event.relatedTarget || !screenBox.contains(event.relatedTarget)) $('drop-note').hidden = true;
    });
    screenBox.addEventListener('drop', async (event) => {
      if (!carriesFiles(event)) return;
      event.preventDefault();
      $('drop-note').hidden = true;
      await upload(Array.from(event.dataTransfer.files || []));
      backToScreen();
    });
    window.addEventListener('beforeunload', (event) => {
      if (syncRunning || syncQueued) {
        event.preventDefault();
        event.returnValue = '';
      }
    });
    window.addEventListener('resize', layout);
    if (window.ResizeObserver) new ResizeObserver(layout).observe(screenBox.parentElement);
    watchPixelRatio();
  }

  // Paints on every animation frame where the console moved (and on the workbench's own call).
  function animationFrame() {
    paint(false);
    blinkTick();
    requestAnimationFrame(animationFrame);
  }

  // Loads the workbench, the folder and the program of the link, then starts.
  async function boot() {
    wireControls();
    layout();
    if (typeof window.createKviro !== 'function') {
      showProblem('load', 'KVIRO kunne ikke indlæses (kviro.js mangler).');
      return;
    }
    try {
      Module = await window.createKviro({
        kviroFrame: () => paint(false),
        kviroEnded: (code) => ended(code),
        kviroProblem: (text) =>
          programProblem(typeof text === 'number' ? Module.UTF8ToString(text) : String(text)),
        kviroFilesChanged: () => scheduleSync(),
        kviroPrinted: (path) => printed(path),
        onAbort: () => setTimeout(stopped, 0),
        print: () => {},
        printErr: (text) => console.warn(text),
      });
    } catch (e) {
      showProblem('load', 'KVIRO kunne ikke indlæses i denne browser.');
      return;
    }
    window.kviro.module = Module;
    try {
      $('version').textContent = Module.UTF8ToString(Module._kviro_version());
    } catch (e) {
      $('version').textContent = '?';
    }
    document.title = 'KVIRO ' + $('version').textContent + ' – decimal maskine';
    setInterval(blinkTick, 50);
    await acquireFolder();
    if (folderMoved) return;
    await mountFolder();
    await copyExamples();
    folderReady = true;
    refreshFileList();
    startPath = await prepareProgram();
    applySpeed();
    layout();
    if (folderMoved) return;
    start();
    requestAnimationFrame(animationFrame);
  }

  window.kviro = {
    state: 'loading',
    exitCode: null,
    lastKeyAt: 0,
    screen,
    paints: () => paints,
    cp865ToUnicode: (byte) => CP865_CHARS[byte & 255],
    unicodeToCp865: (ch) => (TYPED_BYTES.has(ch) ? TYPED_BYTES.get(ch) : -1),
    keyBytes,
    // The workbench waits for a key and has none queued: the screen is settled.
    idle: () =>
      !!Module && running && typeof Module._kviro_waiting === 'function' &&
      Module._kviro_waiting() === 1,
    // Every change of the folder has reached IndexedDB.
    stored: () => !syncRunning && !syncQueued,
    programUrl: (value) => {
      const place = programUrl(value);
      return place.error ? { error: place.error } : { href: place.url.href, name: place.name };
    },
    cleanName,
  };

  boot();
})();
