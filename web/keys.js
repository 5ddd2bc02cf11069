// Keys: key presses, pasted text and clicks on the menu bar become the DOS keys the workbench
// reads. Which DOS key a key press gives is the workbench's own table, asked of the wasm.
import { $, app, takingKeys } from './state.js';
import { wakeAudio } from './bell.js';
import { showProblem, clearProblem } from './messages.js';
import { wasmTexts, wasmTextRoom, wasmTextWithLength } from './wasm_text.js';
import { tr } from './texts.js';

const canvas = $('screen');

// The bits of a key press for kviro_key_for.
const SHIFT = 1;
const CTRL = 2;
const ALT = 4;
const META = 8;
const ALT_GRAPH = 16;
const COMPOSING = 32;
// In kviro_key_for's answer: the key goes to the workbench wherever the focus is on the page.
const ANYWHERE = 1 << 20;
const COLUMNS = 80;
const ROWS = 25;

// The workbench's decision on a key press: -1 when the key stays the browser's, else the key.
function decision(event) {
  const Module = app.Module;
  if (!Module || typeof Module._kviro_key_for !== 'function') return -1;
  const flags = (event.shiftKey ? SHIFT : 0) | (event.ctrlKey ? CTRL : 0) | (event.altKey ? ALT : 0) |
    (event.metaKey ? META : 0) |
    (event.getModifierState && event.getModifierState('AltGraph') ? ALT_GRAPH : 0) |
    (event.isComposing ? COMPOSING : 0);
  const [code, key] = wasmTexts(Module, event.code || '', event.key || '');
  return Module._kviro_key_for(code, key, flags);
}

// The key bytes of a key press, or null when the key is not the workbench's.
export function keyBytes(event) {
  const d = decision(event);
  if (d < 0) return null;
  return [d & 255, (d >> 8) & 255].slice(0, (d >> 16) & 3);
}

// Hands the key of a decision to the workbench.
function sendDecision(d) {
  if (!app.Module || !takingKeys() || d < 0) return;
  window.kviro.lastKeyAt = performance.now();
  app.Module._kviro_queue_key(d);
}

// Hands the workbench the key a key press with these properties gives (the memory buttons'
// Ctrl+PgUp and Ctrl+PgDn).
export function sendNamedKey(code, init = {}) {
  sendDecision(decision(new KeyboardEvent('keydown', { code, key: code, ...init })));
}

// ESC in fullscreen with the keyboard lock: held down, it leaves fullscreen, and its first press
// reaches the page like a tap, its repeats too, even after fullscreen ended. So such an ESC waits
// for its release and goes to the workbench only when it was not held (no repeats) and
// fullscreen is still on; its repeats go nowhere.
let escHold = null; // {decision, held} of an ESC pressed in locked fullscreen, until its release
let keyboardLocked = false;

// Takes a key press that the workbench decided on: the workbench's keys go to it and do nothing
// else in the browser.
function takeKey(event, d) {
  event.preventDefault();
  event.stopPropagation();
  if (event.code === 'Escape') {
    if (escHold && event.repeat) {
      escHold.held = true;
      return;
    }
    if (keyboardLocked && document.fullscreenElement) {
      escHold = { decision: d, held: false };
      return;
    }
    escHold = null;
  }
  sendDecision(d);
}

// A key press on the screen. While no workbench reads keys, every key keeps its browser action
// (Tab moves on).
export function onKeyDown(event) {
  if (!takingKeys()) return;
  wakeAudio();
  if (event.code === 'Tab' && event.shiftKey && !event.ctrlKey && !event.altKey) {
    event.preventDefault();
    firstControl().focus();
    return;
  }
  const d = decision(event);
  if (d >= 0) takeKey(event, d);
}

// A key press elsewhere on the page: with nothing focused it goes to the screen; on a control
// beside the screen, the keys a browser acts on and the control has no use for (F1, the other
// function keys) still go to the workbench.
function onPageKeyDown(event) {
  if (!takingKeys() || event.target === canvas || event.defaultPrevented) return;
  if (document.activeElement === document.body || document.activeElement === null) {
    backToScreen();
    onKeyDown(event);
    return;
  }
  const d = decision(event);
  if (d >= 0 && (d & ANYWHERE) !== 0) {
    wakeAudio();
    takeKey(event, d);
  }
}

// The release of a key: an ESC tapped in fullscreen counts now.
function onKeyUp(event) {
  if (event.code !== 'Escape' || escHold === null) return;
  const hold = escHold;
  escHold = null;
  if (!hold.held && document.fullscreenElement) sendDecision(hold.decision);
}

// Fullscreen ended or began: an ESC down now is the one that left it; the lock goes with it.
function onFullscreenChange() {
  if (escHold) escHold.held = true;
  if (!document.fullscreenElement) {
    keyboardLocked = false;
    if (navigator.keyboard && navigator.keyboard.unlock) navigator.keyboard.unlock();
  }
}

// Whether the browser can lock the keyboard in fullscreen, so that Ctrl+PgUp and Ctrl+PgDn
// reach the page.
export function canLockKeyboard() {
  return !!(navigator.keyboard && typeof navigator.keyboard.lock === 'function');
}

// Locks the keyboard for fullscreen (to be called once fullscreen is on).
export async function lockKeyboard() {
  await navigator.keyboard.lock();
  keyboardLocked = !!document.fullscreenElement;
}

// The pieces of a text for kviro_paste, each within the wasm's text buffer, a CR LF pair never
// cut apart.
function pastePieces(text) {
  const room = wasmTextRoom(app.Module) - 4;
  const pieces = [];
  let piece = '';
  let bytes = 0;
  for (const c of text) {
    const code = c.codePointAt(0);
    const size = code < 0x80 ? 1 : code < 0x800 ? 2 : code < 0x10000 ? 3 : 4;
    if (bytes + size > room && !(c === '\n' && piece.endsWith('\r'))) {
      pieces.push(piece);
      piece = '';
      bytes = 0;
    }
    piece += c;
    bytes += size;
  }
  if (piece) pieces.push(piece);
  return pieces;
}

// Text pasted while the screen has the focus is typed as keys.
function onPaste(event) {
  if (!takingKeys() || !app.Module) return;
  const text = event.clipboardData ? event.clipboardData.getData('text/plain') : '';
  event.preventDefault();
  if (!text) return;
  wakeAudio();
  window.kviro.lastKeyAt = performance.now();
  for (const piece of pastePieces(text)) {
    const [at, length] = wasmTextWithLength(app.Module, piece);
    if (app.Module._kviro_paste(at, length) !== 1) {
      showProblem('paste', tr('Den indsatte tekst var for lang; kun dens begyndelse blev skrevet.'));
      return;
    }
  }
  clearProblem('paste');
}

// A click on the screen: it gives the screen the keyboard, and on an item of the menu bar it
// picks that item as the item's key does. The second click of a double click picks nothing: it
// would land on the menu the first one opened.
function onClick(event) {
  if (!takingKeys() || !app.Module || event.button !== 0 || event.detail > 1) return;
  const box = canvas.getBoundingClientRect();
  if (box.width <= 0 || box.height <= 0) return;
  const column = Math.floor(((event.clientX - box.left) / box.width) * COLUMNS) + 1;
  const row = Math.floor(((event.clientY - box.top) / box.height) * ROWS) + 1;
  if (column < 1 || column > COLUMNS || row < 1 || row > ROWS) return;
  if (app.Module._kviro_click(column, row) === 1) window.kviro.lastKeyAt = performance.now();
}

// Wires the keyboard, pasting and clicks on the screen.
export function wireKeys() {
  canvas.addEventListener('keydown', onKeyDown);
  canvas.addEventListener('paste', onPaste);
  canvas.addEventListener('click', onClick);
  canvas.addEventListener('focus', updateFocusHint);
  canvas.addEventListener('blur', updateFocusHint);
  canvas.addEventListener('pointerdown', () => {
    wakeAudio();
    backToScreen();
  });
  document.addEventListener('keydown', onPageKeyDown);
  document.addEventListener('keyup', onKeyUp, true);
  document.addEventListener('fullscreenchange', onFullscreenChange);
}

// The first control beside the screen, where Shift+Tab goes.
function firstControl() {
  return $('first-page');
}

// Gives the keyboard back to the screen after a control was used (while the workbench reads
// keys; else the keyboard stays where it is).
export function backToScreen() {
  if (takingKeys()) canvas.focus({ preventScroll: true });
}

// Shows the hint that keys do not reach the workbench while something else has the focus.
export function updateFocusHint() {
  const shown = takingKeys() && document.activeElement !== canvas;
  // The hint keeps its room when hidden, so that nothing under it moves on a click.
  $('focus-hint').classList.toggle('shown', shown);
}
