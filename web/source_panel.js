// The source panel beside the screen: a .kvs source written or uploaded, "Oversæt" (assembled
// as kviro asm does and put into memory and registers while the workbench waits in its main
// menu), its errors and warnings that move the cursor to their place, "Fra lageret" (kviro dis
// of the memory), and sources kept in the folder as .KVS files. The editor keeps its text
// across a reload.
import { $, app } from './state.js';
import { FOLDER, LARGEST_FILE, exists, isFolder } from './files.js';
import { callExport, callJson, hasExport } from './wasm_calls.js';
import { download } from './downloads.js';
import { carriesFiles } from './uploads.js';
import { scheduleSync } from './store.js';
import { currentFile, fileActions, refreshFileList } from './file_list.js';
import { sameName, sameNamed } from './names.js';
import { backToScreen } from './keys.js';
import { fill, tr } from './texts.js';

const TEXT_KEY = 'kviro-source-text'; // localStorage: the editor's text
const NAME_KEY = 'kviro-source-name'; // localStorage: the source's name
const DEFAULT_NAME = 'PROGRAM.KVS';
const SOURCE_TEMP = FOLDER + '/.kviro-source'; // a source is written here, then renamed
const KEEP_DELAY_MS = 300; // typing pauses this long before the text is kept
const LARGEST_MARKED = 200000; // characters of a text the overlay marks; a longer one is plain

const editor = $('source-text');
const overlay = $('source-overlay');
const gutter = $('source-lines');
const nameField = $('source-name');

let mnemonics = new Set(); // the workbench's mnemonics, from the wasm
let marked = null; // the text the overlay shows
let savedText = ''; // the text last stored, opened or taken from memory (no question replaces it)

// The source's name as the panel has it: the field's, or the default one.
function sourceName() {
  return nameField.value.trim() || DEFAULT_NAME;
}

// A line under the panel's buttons.
function sourceStatus(text) {
  $('source-status').textContent = text;
}

// Keeps the editor's text and name in the browser for the next start; false when it cannot.
let keepTimer = null;
function keepText() {
  clearTimeout(keepTimer);
  keepTimer = null;
  try {
    localStorage.setItem(TEXT_KEY, editor.value);
    localStorage.setItem(NAME_KEY, nameField.value);
    $('source-kept').hidden = true;
    return true;
  } catch (e) {
    $('source-kept').hidden = false;
    return false;
  }
}

// Keeps the text once typing pauses.
function keepSoon() {
  clearTimeout(keepTimer);
  keepTimer = setTimeout(keepText, KEEP_DELAY_MS);
}

// The labels a source defines ("name:" at a line's start, "name @ N"), for the overlay.
function definedLabels(lines) {
  const labels = new Set();
  for (const line of lines) {
    const code = line.split(/[;#]/, 1)[0];
    const match = /^\s*([^\s:;#@=+,]+)\s*(:|@)/.exec(code);
    if (match) labels.add(match[1].toLowerCase());
  }
  return labels;
}

// The overlay's nodes for one line: mnemonics, labels and comments set off.
function markLine(line, labels) {
  const nodes = [];
  const span = (kind, text) => {
    const element = document.createElement('span');
    element.className = kind;
    element.textContent = text;
    nodes.push(element);
  };
  const commentAt = line.search(/[;#]/);
  const code = commentAt < 0 ? line : line.slice(0, commentAt);
  const words = /[^\s:@=+,]+/g;
  let at = 0;
  let first = true;
  for (let match = words.exec(code); match; match = words.exec(code)) {
    if (match.index > at) nodes.push(document.createTextNode(code.slice(at, match.index)));
    const word = match[0];
    const defines = first && /^\s*:/.test(code.slice(match.index + word.length));
    if (mnemonics.has(word.toUpperCase())) span('mnemonic', word);
    else if (defines) span('label-defined', word);
    else if (labels.has(word.toLowerCase())) span('label', word);
    else nodes.push(document.createTextNode(word));
    first = false;
    at = match.index + word.length;
  }
  if (at < code.length) nodes.push(document.createTextNode(code.slice(at)));
  if (commentAt >= 0) span('comment', line.slice(commentAt));
  return nodes;
}

// Numbers the lines in the gutter, drawn anew only when their count changed.
let numbered = -1;
function numberLines(count) {
  if (count === numbered) return;
  numbered = count;
  let numbers = '';
  for (let i = 1; i <= count; ++i) numbers += i + '\n';
  gutter.textContent = numbers;
}

// Draws the overlay and the line numbers for the editor's text.
function markSource() {
  const text = editor.value;
  if (text === marked) return;
  marked = text;
  const lines = text.split('\n');
  // A very long text (a pasted file that is no source) stays plain, so that typing stays quick.
  const plain = text.length > LARGEST_MARKED;
  editor.classList.toggle('plain', plain);
  if (plain) {
    overlay.replaceChildren();
    numberLines(lines.length);
    followScroll();
    return;
  }
  const labels = definedLabels(lines);
  const nodes = [];
  lines.forEach((line, i) => {
    if (i > 0) nodes.push(document.createTextNode('\n'));
    nodes.push(...markLine(line, labels));
  });
  // A last empty line still takes its room.
  nodes.push(document.createTextNode('\n'));
  overlay.replaceChildren(...nodes);
  numberLines(lines.length);
  followScroll();
}

// Keeps the overlay and the line numbers where the editor is scrolled to.
function followScroll() {
  overlay.style.transform = `translate(${-editor.scrollLeft}px, ${-editor.scrollTop}px)`;
  gutter.style.transform = `translateY(${-editor.scrollTop}px)`;
}

// The offset in the editor's text of a line and column as the assembler counts them (1-based,
// in characters); line 0 is the start.
function offsetOf(text, line, column) {
  if (line < 1) return 0;
  const lines = text.split('\n');
  let offset = 0;
  for (let i = 0; i < Math.min(line - 1, lines.length); ++i) offset += lines[i].length + 1;
  const here = lines[Math.min(line, lines.length) - 1] || '';
  const before = [...here].slice(0, Math.max(0, column - 1)).join('');
  return Math.min(text.length, offset + before.length);
}

// Moves the editor's cursor to a line and column and shows it.
function moveCursor(line, column) {
  const offset = offsetOf(editor.value, line, column);
  editor.focus();
  editor.setSelectionRange(offset, offset);
  const lineHeight = parseFloat(getComputedStyle(editor).lineHeight) || 18;
  const top = Math.max(0, (line - 1) * lineHeight);
  if (top < editor.scrollTop || top > editor.scrollTop + editor.clientHeight - lineHeight) {
    editor.scrollTop = Math.max(0, top - editor.clientHeight / 3);
  }
  followScroll();
}

// Lists an assembly's errors and warnings, each a button that moves the cursor to its place.
function showProblems(result) {
  const items = [];
  const add = (problem, kind) => {
    const item = document.createElement('li');
    item.className = kind;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = problem.text;
    button.dataset.line = String(problem.line);
    button.dataset.column = String(problem.column);
    button.addEventListener('click', () => moveCursor(problem.line, problem.column));
    item.append(button);
    items.push(item);
  };
  for (const problem of result.errors || []) add(problem, 'error');
  for (const problem of result.warnings || []) add(problem, 'warning');
  if (result.summary) {
    const item = document.createElement('li');
    item.className = 'summary';
    item.textContent = result.summary;
    items.push(item);
  }
  $('source-problems').replaceChildren(...items);
}

// The place of the first NUL character of a text, which a text handed to the wasm cannot hold
// (it would end there): {line, column} or null.
function nulPlace(text) {
  const at = text.indexOf('\0');
  if (at < 0) return null;
  const lines = text.slice(0, at).split('\n');
  return { line: lines.length, column: [...lines[lines.length - 1]].length + 1 };
}

// "Oversæt": assembles the source and, while the workbench waits in its main menu, puts the
// program into memory and registers.
function assembleClicked() {
  if (!hasExport('kviro_load_source')) return;
  keepText();
  if (app.folderMoved) {
    sourceStatus(tr('KVIRO bruges nu i en anden fane; programmet er ikke lagt i lageret her.'));
    return;
  }
  // Never a shorter source than the editor shows: a NUL is refused where it stands.
  const nul = nulPlace(editor.value);
  if (nul) {
    const text = sourceName() + ':' + nul.line + ':' + nul.column + ': ' +
      tr('tegnet NUL (kode 0) kan ikke oversættes her');
    showProblems({ errors: [{ line: nul.line, column: nul.column, text }], warnings: [], summary: '' });
    sourceStatus(tr('Fjern tegnet NUL fra kilden; intet er lagt i lageret.'));
    moveCursor(nul.line, nul.column);
    return;
  }
  let result;
  try {
    result = callJson('kviro_load_source', [sourceName(), editor.value]);
  } catch (e) {
    sourceStatus(tr('Kilden kunne ikke oversættes.'));
    return;
  }
  showProblems(result);
  const warnings = (result.warnings || []).length;
  if (result.loaded) {
    sourceStatus(warnings === 0
      ? tr('Oversat og lagt i lageret.')
      : warnings === 1
        ? tr('Oversat og lagt i lageret (1 advarsel).')
        : fill(tr('Oversat og lagt i lageret (%1 advarsler).'), warnings));
    window.dispatchEvent(new CustomEvent('kviro-program-placed', { detail: { source: sourceName() } }));
    backToScreen();
  } else if (result.ok) {
    sourceStatus(result.reason);
  } else {
    sourceStatus(result.reason || result.summary);
    const first = (result.errors || [])[0];
    if (first) moveCursor(first.line, first.column);
  }
}

// "Fra lageret": the editor gets kviro dis of the memory and registers.
function disassembleClicked() {
  if (!hasExport('kviro_disassemble')) return;
  if (editor.value.trim() !== '' && editor.value !== savedText &&
      !window.confirm(tr('Teksten i kildefeltet erstattes af lageret. Fortsæt?'))) {
    return;
  }
  const path = currentFile();
  const program = path ? path.slice(path.lastIndexOf('/') + 1) : '';
  editor.value = callExport('kviro_disassemble', [program], { text: true });
  savedText = editor.value;
  if (program !== '' && !nameField.value.trim()) nameField.value = program.replace(/\.KVR$/i, '.KVS');
  markSource();
  keepText();
  $('source-problems').replaceChildren();
  sourceStatus(tr('Lageret og registrene som kilde (kviro dis).'));
  editor.focus();
  editor.setSelectionRange(0, 0);
  editor.scrollTop = 0;
  followScroll();
}

// Why a name cannot be a source's name in the folder, in words; '' when it can.
function nameProblemText(name) {
  switch (callExport('kviro_source_name_problem', [name])) {
    case 0:
      return '';
    case 1:
      return tr('det er tomt');
    case 2:
      return tr('det har styretegn');
    case 3:
      return tr('det har "/" eller "\\"');
    case 4:
      return tr('det begynder med et punktum');
    case 5:
      return tr('det begynder eller slutter med mellemrum');
    case 6:
      return tr('det ender ikke på .KVS');
    case 7:
      return tr('det har tegn, som KVIRO ikke har i sit tegnsæt');
    case 8:
      return tr('det er for langt');
    default:
      return tr('KVIRO kan ikke bruge det');
  }
}

// Stores a source in the folder under a name: written beside its place, then renamed over an
// old file, so that the old bytes stay whole until the new ones are. True when stored.
function storeSource(name, bytes, { ask = true } = {}) {
  const problem = nameProblemText(name);
  if (problem) {
    sourceStatus(fill(tr('Navnet "%1" kan ikke bruges: %2.'), name, problem));
    return false;
  }
  if (!app.ownsFolder || !app.folderReady || app.folderMoved) {
    sourceStatus(app.folderMoved
      ? tr('Mappen bruges nu i en anden fane; kilden er ikke gemt her.')
      : tr('Mappen er ikke klar endnu; kilden er ikke gemt.'));
    return false;
  }
  const others = sameNamed(name);
  if (others.some((other) => isFolder(FOLDER + '/' + other))) {
    sourceStatus(fill(tr('Der er allerede en mappe med navnet "%1".'), name));
    return false;
  }
  if (others.length && ask &&
      !window.confirm(fill(tr('Filen %1 findes allerede i mappen. Skal den erstattes?'), others.join(tr(' og '))))) {
    sourceStatus(tr('Kilden er ikke gemt.'));
    return false;
  }
  const FS = app.Module.FS;
  try {
    FS.writeFile(SOURCE_TEMP, bytes);
    FS.rename(SOURCE_TEMP, FOLDER + '/' + name);
    for (const other of others) if (other !== name) FS.unlink(FOLDER + '/' + other);
  } catch (e) {
    try {
      FS.unlink(SOURCE_TEMP);
    } catch (ignored) {
      // nothing was left
    }
    sourceStatus(tr('Kilden kunne ikke gemmes i mappen.'));
    return false;
  }
  scheduleSync();
  return true;
}

// "Gem i mappen": the editor's text as a .KVS file in the folder.
let storedAs = ''; // the name the panel last stored or opened, which it replaces unasked
function storeClicked() {
  // A name without an extension gets .KVS, as Save gives a program's name .KVR.
  let name = sourceName();
  if (!/\.[^.\s]*$/.test(name)) {
    name += '.KVS';
    nameField.value = name;
  }
  const own = storedAs !== '' && sameName(storedAs, name);
  if (storeSource(name, new TextEncoder().encode(editor.value), { ask: !own })) {
    storedAs = name;
    savedText = editor.value;
    sourceStatus(fill(tr('Gemt i mappen som %1.'), name));
  }
  keepText();
}

// Puts a source's text into the editor under its name.
function openText(name, text) {
  editor.value = text;
  nameField.value = name;
  savedText = text;
  storedAs = name;
  marked = null;
  markSource();
  keepText();
  $('source-problems').replaceChildren();
  editor.scrollTop = 0;
  followScroll();
}

// A source's bytes as text, or null when they are not UTF-8 (the assembler then says why).
function sourceText(bytes) {
  try {
    return new TextDecoder('utf-8', { fatal: true }).decode(bytes);
  } catch (e) {
    return null;
  }
}

// Opens a source's bytes in the editor; false, with the assembler's reason listed, when they
// are no text the editor can hold.
function openBytes(name, bytes) {
  const text = sourceText(bytes);
  if (text === null) {
    showProblems(callJson('kviro_assemble', [name, { text: bytes }]));
    sourceStatus(fill(tr('Filen %1 kan ikke åbnes i kildefeltet.'), name));
    return false;
  }
  openText(name, text);
  return true;
}

// Opens a .KVS file of the folder in the editor.
function openFromFolder(name) {
  if (editor.value.trim() !== '' && editor.value !== savedText &&
      !window.confirm(fill(tr('Teksten i kildefeltet erstattes af %1. Fortsæt?'), name))) {
    return;
  }
  let bytes;
  try {
    bytes = app.Module.FS.readFile(FOLDER + '/' + name);
  } catch (e) {
    sourceStatus(fill(tr('Filen %1 kan ikke læses.'), name));
    refreshFileList();
    return;
  }
  if (openBytes(name, bytes)) sourceStatus(fill(tr('Åbnet fra mappen: %1.'), name));
  editor.focus();
}

// Uploaded .kvs files: each goes into the folder as it is, the last one into the editor.
async function uploadSources(files) {
  for (const file of files) {
    const name = String(file.name).replace(/\.kvs$/i, '.KVS');
    if (file.size > LARGEST_FILE) {
      sourceStatus(fill(tr('Filen %1 er for stor til at være en kilde.'), file.name));
      continue;
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      sourceStatus(fill(tr('Filen %1 kunne ikke læses.'), file.name));
      continue;
    }
    if (!storeSource(name, bytes)) continue;
    if (editor.value.trim() !== '' && editor.value !== savedText &&
        !window.confirm(fill(tr('Teksten i kildefeltet erstattes af %1. Fortsæt?'), name))) {
      sourceStatus(fill(tr('Lagt i mappen: %1; kildefeltet er, som det var.'), name));
      continue;
    }
    if (openBytes(name, bytes)) sourceStatus(fill(tr('Lagt i mappen og åbnet: %1.'), name));
  }
}

// Says beside "Oversæt" whether it can put the program into memory now.
function followMenu() {
  if (!hasExport('kviro_at_main_menu')) return;
  const waits = app.running && app.Module._kviro_at_main_menu() === 1;
  // The note keeps its room when hidden, so that nothing under it moves as it comes and goes.
  $('source-menu-note').classList.toggle('shown', !waits);
}

// Wires the panel once the workbench is loaded.
export function wireSourcePanel() {
  if (!hasExport('kviro_load_source')) return;
  $('source').hidden = false;
  mnemonics = new Set(callExport('kviro_mnemonics', [], { text: true }).split(' '));
  try {
    editor.value = localStorage.getItem(TEXT_KEY) || '';
    nameField.value = localStorage.getItem(NAME_KEY) || '';
  } catch (e) {
    // no storage: the editor starts empty
  }
  markSource();
  editor.addEventListener('input', () => {
    markSource();
    keepSoon();
  });
  editor.addEventListener('scroll', followScroll);
  // Ctrl+Enter in the editor is "Oversæt".
  editor.addEventListener('keydown', (event) => {
    if (event.key === 'Enter' && event.ctrlKey && !event.altKey && !event.shiftKey && !event.metaKey) {
      event.preventDefault();
      assembleClicked();
    }
  });
  nameField.addEventListener('input', keepSoon);
  window.addEventListener('pagehide', () => {
    if (keepTimer !== null) keepText();
  });
  $('source-assemble').addEventListener('click', assembleClicked);
  $('source-from-memory').addEventListener('click', disassembleClicked);
  $('source-store').addEventListener('click', storeClicked);
  $('source-download').addEventListener('click', () => {
    download(new TextEncoder().encode(editor.value), sourceName());
  });
  $('source-upload').addEventListener('click', () => $('source-upload-input').click());
  $('source-upload-input').addEventListener('change', async () => {
    const input = $('source-upload-input');
    await uploadSources(Array.from(input.files || []));
    input.value = '';
  });
  // Files dropped on the editor are uploaded sources (the browser would open them instead).
  const editorBox = editor.closest('.source-editor');
  editorBox.addEventListener('dragover', (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    event.dataTransfer.dropEffect = 'copy';
  });
  editorBox.addEventListener('drop', async (event) => {
    if (!carriesFiles(event)) return;
    event.preventDefault();
    await uploadSources(Array.from(event.dataTransfer.files || []));
  });
  // A source in the folder opens in the editor from its line in the list.
  fileActions.push((name) => {
    if (!/\.kvs$/i.test(name)) return null;
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = tr('Åbn');
    button.setAttribute('aria-label', fill(tr('Åbn %1 i kildefeltet'), name));
    button.addEventListener('click', () => openFromFolder(name));
    return button;
  });
  refreshFileList(true);
  setInterval(followMenu, 200);
  followMenu();
}

// For tests and tools: the editor's text and what "Oversæt" would put in.
export const sourcePanel = {
  text: () => editor.value,
  setText: (text) => {
    editor.value = text;
    markSource();
    keepText();
  },
  exists: (name) => exists(FOLDER + '/' + name),
};
