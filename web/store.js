// The folder kept in the browser: read at the start and written through after every change.
import { app } from './state.js';
import { FOLDER, exists } from './files.js';
import { refreshFileList } from './file_list.js';
import { showProblem, clearProblem } from './messages.js';

let persistent = true; // IndexedDB holds the folder

// Runs FS.syncfs as a promise.
function syncFolder(populate) {
  return new Promise((resolve) => {
    app.Module.FS.syncfs(populate, (error) => resolve(error || null));
  });
}

// Write-through to IndexedDB: at most one sync running and one queued. Only the tab that
// owns the folder writes it: a sync writes the whole folder as this tab has it.
let syncRunning = false;
let syncQueued = false;
let storedWaiters = []; // resolved when no sync runs or waits
export function scheduleSync() {
  refreshFileList();
  if (!persistent || !app.ownsFolder) return;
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

// Whether a change of the folder is still to be stored.
export function storePending() {
  return syncRunning || syncQueued;
}

// Resolves when every change of the folder so far has been written (or failed to be).
export function whenStored() {
  if (!syncRunning && !syncQueued) return Promise.resolve();
  return new Promise((resolve) => storedWaiters.push(resolve));
}

// The file system that keeps a folder in IndexedDB, or null where there is none.
function idbfs() {
  const FS = app.Module.FS;
  const IDBFS = app.Module.IDBFS || (FS.filesystems && FS.filesystems.IDBFS);
  return IDBFS && typeof indexedDB !== 'undefined' ? IDBFS : null;
}

// Whether the folder can be kept in the browser at all.
export function storageUsable() {
  return idbfs() !== null;
}

// Mounts the folder kept in IndexedDB and reads what it held.
export async function mountFolder() {
  const FS = app.Module.FS;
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
