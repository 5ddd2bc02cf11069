// Beside the screen while a program is stepped: the line that says what the last Steprun step
// did, the download of the last Run's or Steprun's trace as kviro run --trace writes it, and
// the step back option (Backspace undoes the last instruction in Steprun; off by default).
import { $, app } from './state.js';
import { callExport, hasExport } from './wasm_calls.js';
import { download } from './downloads.js';
import { currentFile } from './file_list.js';
import { backToScreen } from './keys.js';
import { tr } from './texts.js';

const HISTORY_KEY = 'kviro-history'; // localStorage: "on" when step back was chosen
const FOLLOW_MS = 100; // how often the line is brought up to date while the workbench waits

// Brings the step line up to what the workbench says of its last step.
let shownLine = null;
function followStep() {
  if (!app.Module || !app.running || app.Module._kviro_waiting() !== 1) return;
  const line = callExport('kviro_step_line', [], { text: true });
  if (line === shownLine) return;
  shownLine = line;
  $('step-line').textContent = line;
  $('step-line').classList.toggle('empty', line === '');
}

// The trace's file name: the program's name with .trace, or kviro.trace.
function traceName() {
  const path = currentFile();
  const name = path ? path.slice(path.lastIndexOf('/') + 1).replace(/\.KVR$/i, '') : '';
  return (name || 'kviro') + '.trace';
}

// Offers the trace of the last run as a download.
function downloadTrace() {
  const trace = callExport('kviro_trace', [], { text: true });
  if (trace === '') {
    $('step-status').textContent = tr('Der er ingen kørsel at vise sporet af endnu: brug Run eller Steprun først.');
    return;
  }
  $('step-status').textContent = '';
  download(new TextEncoder().encode(trace), traceName());
  backToScreen();
}

// Turns step back on or off, as the checkbox says, and keeps the choice.
function applyHistory() {
  const on = $('history').checked;
  app.Module._kviro_set_history(on ? 1 : 0);
  try {
    localStorage.setItem(HISTORY_KEY, on ? 'on' : 'off');
  } catch (e) {
    // the choice lasts until the page closes
  }
}

// Wires the panel once the workbench is loaded.
export function wireStepPanel() {
  if (!hasExport('kviro_step_line')) return;
  $('step').hidden = false;
  $('trace-download').addEventListener('click', downloadTrace);
  if (hasExport('kviro_set_history')) {
    let on = false;
    try {
      on = localStorage.getItem(HISTORY_KEY) === 'on';
    } catch (e) {
      // no storage: off, as at every start
    }
    $('history').checked = on;
    applyHistory();
    $('history').addEventListener('change', () => {
      applyHistory();
      backToScreen();
    });
  } else {
    $('history-choice').hidden = true;
  }
  setInterval(followStep, FOLLOW_MS);
}

// For tests and tools: the line shown now.
export const stepPanel = {
  line: () => {
    followStep();
    return $('step-line').textContent;
  },
};
