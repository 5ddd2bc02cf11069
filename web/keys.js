// Keys: key presses on the screen become the DOS key bytes the workbench reads.
import { $, app, takingKeys } from './state.js';
import { wakeAudio } from './bell.js';
import { typedByte } from './code_page.js';

const canvas = $('screen');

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
export const SCAN_CTRL_PGUP = 132;
export const SCAN_CTRL_PGDN = 118;

// The key bytes of a key press, or null when the key is not the workbench's.
export function keyBytes(event) {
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
    const byte = typedByte(key);
    return byte === undefined ? [] : [byte]; // a character the code page lacks is dropped
  }
  return null;
}

// Hands key bytes to the workbench.
export function sendKey(bytes) {
  if (!app.Module || !takingKeys()) return;
  window.kviro.lastKeyAt = performance.now();
  for (const b of bytes) app.Module._kviro_key(b);
}

// A key press on the screen: the workbench's keys go to it and do nothing else. While no
// workbench reads keys, every key keeps its browser action (Tab moves on).
export function onKeyDown(event) {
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
export function backToScreen() {
  if (takingKeys()) canvas.focus({ preventScroll: true });
}

// Shows the hint that keys do not reach the workbench while something else has the focus.
export function updateFocusHint() {
  const shown = takingKeys() && document.activeElement !== canvas;
  // The hint keeps its room when hidden, so that nothing under it moves on a click.
  $('focus-hint').classList.toggle('shown', shown);
}
