// The controls beside the screen and the page's events: memory pages, fullscreen, speed,
// uploads, downloads, the listing, the bell, drops, leaving and resizing.
import { $, app } from './state.js';
import { wakeAudio } from './bell.js';
import { wireKeys, sendNamedKey, backToScreen, canLockKeyboard, lockKeyboard } from './keys.js';
import { screenBox, layout, watchPixelRatio } from './screen.js';
import { carriesFiles, upload } from './uploads.js';
import { download } from './downloads.js';
import { currentFile } from './file_list.js';
import { fileStatus, showProblem, clearProblem } from './messages.js';
import { downloadListing } from './print.js';
import { takeOverClicked } from './tabs.js';
import { fill, tr } from './texts.js';
import { start, workUnsaved } from './workbench.js';
import { storePending } from './store.js';

// Reads the speed field: 0 for as fast as it goes, or instructions per second.
export function applySpeed() {
  const field = $('speed');
  const text = field.value.trim();
  let speed = 0;
  if (text !== '') {
    if (!/^\d{1,7}$/.test(text) || Number(text) < 1 || Number(text) > 1000000) {
      field.setAttribute('aria-invalid', 'true');
      $('speed-note').textContent = tr('Skriv et helt tal fra 1 til 1000000, eller lad feltet stå tomt.');
      return;
    }
    speed = Number(text);
  }
  field.removeAttribute('aria-invalid');
  $('speed-note').textContent = speed === 0
    ? tr('Tomt felt: så hurtigt som muligt. Et tal fra 1 til 1000000 viser hvert skridt.')
    : fill(tr('Run viser hvert skridt med %1 instruktioner pr. sekund.'), speed);
  if (app.Module && typeof app.Module._kviro_set_speed === 'function') app.Module._kviro_set_speed(speed);
}

// Fullscreen with the keyboard lock, so that Ctrl+PgUp and Ctrl+PgDn reach the page.
async function goFullscreen() {
  try {
    await screenBox.requestFullscreen({ navigationUI: 'hide' });
    await lockKeyboard();
    clearProblem('fullscreen');
  } catch (e) {
    showProblem('fullscreen', tr('Fuld skærm kan ikke bruges her.'));
  }
  backToScreen();
}

// Wires the controls beside the screen.
export function wireControls() {
  wireKeys();
  $('first-page').addEventListener('click', () => {
    sendNamedKey('PageUp', { ctrlKey: true });
    backToScreen();
  });
  $('last-page').addEventListener('click', () => {
    sendNamedKey('PageDown', { ctrlKey: true });
    backToScreen();
  });
  // Fullscreen is offered where it brings the keys the browser keeps otherwise: with the
  // keyboard lock (not in Firefox, say).
  if (screenBox.requestFullscreen && canLockKeyboard()) {
    $('fullscreen').hidden = false;
    $('fullscreen-note').hidden = false;
    $('fullscreen').addEventListener('click', goFullscreen);
  }
  document.addEventListener('fullscreenchange', layout);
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
      download(app.Module.FS.readFile(path), path.slice(path.lastIndexOf('/') + 1));
    } catch (e) {
      fileStatus(tr('Det aktuelle program kan ikke læses.'));
    }
    backToScreen();
  });
  $('listing-download').addEventListener('click', () => {
    downloadListing();
    backToScreen();
  });
  $('listing-print').addEventListener('click', () => {
    window.print();
    backToScreen();
  });
  $('take-over').addEventListener('click', takeOverClicked);
  $('restart').addEventListener('click', () => {
    if (app.broken) location.reload();
    else if (!app.running && app.Module && !app.folderMoved) start();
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
    // Work carried over to the page's next load (a new language) is not left behind.
    if (storePending() || (workUnsaved() && !app.carried)) {
      event.preventDefault();
      event.returnValue = '';
    }
  });
  // The screen's size follows the window alone, never the controls beside it.
  window.addEventListener('resize', layout);
  watchPixelRatio();
}
