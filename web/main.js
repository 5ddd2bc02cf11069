// The KVIRO web page: loads the workbench (kviro.js), the folder and the program of the link,
// then starts the workbench on the canvas. window.kviro is the page's face for tests and tools.
import { $, app } from './state.js';
import { loadCodePage, cp865Char, cp865Byte } from './code_page.js';
import { paint, blinkTick, layout, screen, paintCount } from './screen.js';
import { keyBytes } from './keys.js';
import { showProblem } from './messages.js';
import { acquireFolder } from './tabs.js';
import { openStore, loadFolder, scheduleSync, storeCommit, storePending } from './store.js';
import { updateExamples } from './examples.js';
import { keepOffline } from './offline.js';
import { wireFolderDownload } from './folder_zip.js';
import { refreshFileList } from './file_list.js';
import { prepareProgram, programProblem, programUrl } from './program_link.js';
import { cleanName } from './downloads.js';
import { printed } from './print.js';
import { start, ended, stopped } from './workbench.js';
import { applySpeed, wireControls } from './controls.js';
import { wireSourcePanel, sourcePanel } from './source_panel.js';
import { prepareSharedProgram, shareLink, wireShare } from './share.js';
import { wireCheckPanel } from './check_panel.js';
import { wireStepPanel, stepPanel } from './step_panel.js';
import { fill, holdTexts, showTexts, tr, useTexts } from './texts.js';
import { takeCarriedWork, wireLanguage } from './language.js';

// Paints on every animation frame where the console moved (and on the workbench's own call).
function animationFrame() {
  paint(false);
  blinkTick();
  requestAnimationFrame(animationFrame);
}

// Loads the workbench, the folder and the program of the link, then starts.
async function boot() {
  holdTexts();
  wireControls();
  layout();
  keepOffline();
  wireFolderDownload();
  if (typeof window.createKviro !== 'function') {
    showProblem('load', tr('KVIRO kunne ikke indlæses (kviro.js mangler).'));
    showTexts();
    return;
  }
  try {
    app.Module = await window.createKviro({
      kviroFrame: () => paint(false),
      kviroEnded: (code) => ended(code),
      kviroProblem: (text) =>
        programProblem(typeof text === 'number' ? app.Module.UTF8ToString(text) : String(text)),
      kviroFilesChanged: () => scheduleSync(),
      kviroStoreCommit: (target, bytesPath) => storeCommit(target, bytesPath),
      kviroPrinted: (path) => printed(path),
      onAbort: () => setTimeout(stopped, 0),
      print: () => {},
      printErr: (text) => console.warn(text),
    });
  } catch (e) {
    showProblem('load', tr('KVIRO kunne ikke indlæses i denne browser.'));
    showTexts();
    return;
  }
  // The language comes first: every text after it, the workbench's first screen too, is in it.
  useTexts(app.Module);
  window.kviro.module = app.Module;
  loadCodePage(app.Module);
  try {
    $('version').textContent = app.Module.UTF8ToString(app.Module._kviro_version());
  } catch (e) {
    $('version').textContent = '?';
  }
  document.title = fill(tr('KVIRO %1 – decimal maskine'), $('version').textContent);
  wireLanguage();
  setInterval(blinkTick, 50);
  await openStore();
  const reading = await acquireFolder();
  if (app.folderMoved) return;
  await loadFolder(reading);
  await updateExamples();
  app.folderReady = true;
  refreshFileList();
  wireSourcePanel();
  wireShare();
  wireStepPanel();
  await wireCheckPanel();
  // A share link's program comes first; the page then starts with no program file.
  app.startPath = (await prepareSharedProgram()) ? '' : await prepareProgram();
  // The work of the page before it loaded itself again in another language goes on.
  app.carriedStart = takeCarriedWork();
  applySpeed();
  layout();
  if (app.folderMoved) return;
  start();
  requestAnimationFrame(animationFrame);
}

window.kviro = {
  state: 'loading',
  exitCode: null,
  lastKeyAt: 0,
  screen,
  paints: paintCount,
  cp865ToUnicode: cp865Char,
  unicodeToCp865: cp865Byte,
  keyBytes,
  // The workbench waits for a key and has none queued: the screen is settled.
  idle: () =>
    !!app.Module && app.running && typeof app.Module._kviro_waiting === 'function' &&
    app.Module._kviro_waiting() === 1,
  // Every change of the folder has reached IndexedDB.
  stored: () => !storePending(),
  programUrl: (value) => {
    const place = programUrl(value);
    return place.error ? { error: place.error } : { href: place.url.href, name: place.name };
  },
  cleanName,
  sourcePanel,
  shareLink,
  stepPanel,
};

boot();
