// The workbench's run on the page: its start from the title page, its end and an internal fault.
import { $, app, params } from './state.js';
import { paint, present, repaintAll } from './screen.js';
import { backToScreen, updateFocusHint } from './keys.js';
import { refreshFileList } from './file_list.js';
import { showProblem, clearProblem } from './messages.js';
import { giveSharedProgram } from './share.js';
import { tr } from './texts.js';

const MONO_OFF = ['0', 'false', 'no', 'nej', 'off']; // ?mono= values that keep the colours

const mono = params.has('mono') && !MONO_OFF.includes(params.get('mono').trim().toLowerCase());

// Starts a workbench from its title page.
let starts = 0; // how many workbenches were started; an old start's result is not the new one's
export function start() {
  $('ended').hidden = true;
  app.running = true;
  window.kviro.state = 'running';
  repaintAll();
  const generation = ++starts;
  giveSharedProgram(); // a share link's program, at every start as a ?program= file is
  // The work carried over a new language goes on where it was; later starts take the link's
  // program again.
  const path = app.carriedStart ? '' : app.startPath;
  app.carriedStart = false;
  let result;
  try {
    result = app.Module.ccall('kviro_start', 'number', ['string', 'number'], [path, mono ? 1 : 0],
      { async: true });
  } catch (e) {
    ended(-1);
    showProblem('start', tr('KVIRO kunne ikke starte.'));
    return;
  }
  clearProblem('start');
  // Module.kviroEnded says when the workbench ends; the call's own result is the fallback.
  Promise.resolve(result).then(
    (code) => {
      if (app.running && generation === starts) ended(code);
    },
    () => {
      if (app.running && generation === starts) stopped();
    });
  backToScreen();
  updateFocusHint();
}

// Whether memory or registers hold work that leaving the page would lose: the workbench
// knows what it last loaded, saved or started with.
export function workUnsaved() {
  return !!app.Module && typeof app.Module._kviro_work_unsaved === 'function' &&
    app.Module._kviro_work_unsaved() === 1;
}

// The workbench ended (Afslut): the closing screen stays, with a way to start again.
export function ended(code) {
  if (!app.running) return;
  app.running = false;
  window.kviro.state = 'ended';
  window.kviro.exitCode = code;
  paint(true);
  updateFocusHint();
  if (!app.folderMoved) {
    $('ended').hidden = false;
    $('restart').focus();
  }
  refreshFileList();
}

// The workbench stopped on an internal fault: what is on the screen stays, the page offers
// to load itself again (the module cannot run on).
export function stopped() {
  if (app.broken) return;
  app.broken = true;
  app.running = false;
  window.kviro.state = 'ended';
  window.kviro.exitCode = -1;
  showProblem('internal',
    tr('KVIRO stoppede med en intern fejl. Genindlæs siden for at starte igen; det gemte er stadig i mappen.'));
  present();
  updateFocusHint();
  $('restart').textContent = tr('Genindlæs siden');
  $('ended').hidden = false;
  $('restart').focus();
}
