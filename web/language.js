// The language choice beside the screen: a new choice is remembered and the page loads itself
// again in it (texts.js); the workbench's memory, registers and current file go over to the new
// start (sessionStorage, this tab only), and the folder's last writes end first, so that no work
// is lost.
import { $, app } from './state.js';
import { callExport, hasExport } from './wasm_calls.js';
import { storePending, whenStored } from './store.js';
import { FOLDER } from './files.js';
import { wireLanguageChoice } from './texts.js';

const CARRY_KEY = 'kviro-carried-work'; // sessionStorage: the work the next load starts with
const STORE_WAIT_MS = 5000; // how long the folder's last writes may take before the reload

// Puts the workbench's work where the next load of this tab finds it.
function carryWork() {
  // With writes still open the page asks before it leaves, and the work stays where it is.
  if (!app.running || app.folderMoved || storePending() || !hasExport('kviro_start_with_carried')) return;
  const current = callExport('kviro_current_file', [], { text: true });
  // A current file outside the folder's top (after ChangeDir) would name another file after
  // the new start, which begins there: the program goes over without its name.
  const name = callExport('kviro_current_name', [], { text: true });
  const atTop = current.startsWith(FOLDER + '/') && !current.slice(FOLDER.length + 1).includes('/') &&
    !/[\\/:]/.test(name);
  const work = {
    program: callExport('kviro_program_file', [], { text: true }),
    kept: callExport('kviro_kept_program_file', [], { text: true }),
    name: atTop ? name : '',
    path: atTop ? current : '',
  };
  try {
    sessionStorage.setItem(CARRY_KEY, JSON.stringify(work));
    app.carried = true;
  } catch (e) {
    // no storage: the page asks before it leaves unsaved work behind
  }
}

// Makes the next start begin with the work carried over from the load before, when there is
// some; true when it will.
export function takeCarriedWork() {
  try {
    const work = JSON.parse(sessionStorage.getItem(CARRY_KEY) || 'null');
    sessionStorage.removeItem(CARRY_KEY);
    if (!work || typeof work.program !== 'string' || typeof work.kept !== 'string' ||
        !hasExport('kviro_start_with_carried')) {
      return false;
    }
    const encoder = new TextEncoder();
    return callExport('kviro_start_with_carried', [encoder.encode(work.program), encoder.encode(work.kept),
      String(work.name || ''), String(work.path || '')]) === 0;
  } catch (e) {
    // no storage, or what it held is no work to go on with: a fresh start
    return false;
  }
}

// Wires the choice of language beside the screen: before the page loads itself again, the
// folder's last writes end and the work is carried over.
export function wireLanguage() {
  wireLanguageChoice($('language'), $('language-area'), async () => {
    await Promise.race([whenStored(), new Promise((resolve) => setTimeout(resolve, STORE_WAIT_MS))]);
    carryWork();
  });
}
