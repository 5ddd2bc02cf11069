// The folder kept in the browser: one IndexedDB record per file, each write a transaction whose
// end (complete, error or abort) is waited for, so that a write is stored or told as failed. The
// workbench works on its copy in the module's file system; a commit is stored before it counts,
// other changes (a listing appended, an upload) are written through. Only the tab that uses the
// folder writes: every write first checks that the database still names this tab as its user.
import { app } from './state.js';
import { FOLDER, exists, isFolder, temporaryName } from './files.js';
import { refreshFileList } from './file_list.js';
import { showProblem, clearProblem } from './messages.js';
import { fill, fillParts, tr } from './texts.js';

const DB_NAME = 'kviro-folder';
const DB_VERSION = 1;
const FILES = 'files'; // key: the path below the folder ("SUB/X.KVR"); value: {bytes, time}
const META = 'meta'; // the keys below
const OWNER = 'owner'; // the tab that uses the folder now
const MIGRATED = 'migrated'; // true once the folder of the page before was taken in
const OLD_DB = '/kviro'; // the folder as the page before kept it (emscripten's IDBFS)
const OLD_STORE = 'FILE_DATA'; // its records: key "/kviro/NAME", value {timestamp, mode, contents}
const OPEN_PATIENCE_MS = 5000; // a database not open by then counts as one that cannot be opened
const WRITE_PATIENCE_MS = 20000; // a write not ended by then counts as failed
const RETRY_MS = 4000; // changes that could not be written are tried again this often

// This tab's name in the owner record.
export const tabId = typeof crypto !== 'undefined' && crypto.randomUUID
  ? crypto.randomUUID()
  : String(Math.random()).slice(2) + String(Date.now());

let db = null; // the open database while the folder is kept in it
let kept = new Map(); // path below the folder -> the bytes the database holds, as this tab knows
let taken = () => {}; // called when a write finds that another tab uses the folder now

// Sets what happens when a write finds the folder taken by another tab.
export function whenFolderTaken(handler) {
  taken = handler;
}

// Whether the folder is kept in the browser (else it lasts as long as the page).
export function folderKept() {
  return db !== null;
}

// ---- The database ----

// Opens the folder's database; resolves to {db} or {why: 'version' | 'blocked' | 'error'}.
function openDatabase() {
  return new Promise((resolve) => {
    let done = false;
    const finish = (result) => {
      if (done) {
        if (result.db) result.db.close(); // opened after the page gave up waiting
        return;
      }
      done = true;
      clearTimeout(timer);
      resolve(result);
    };
    const timer = setTimeout(() => finish({ why: 'blocked' }), OPEN_PATIENCE_MS);
    let request;
    try {
      request = indexedDB.open(DB_NAME, DB_VERSION);
    } catch (e) {
      finish({ why: 'error' });
      return;
    }
    request.onupgradeneeded = () => {
      const made = request.result;
      if (!made.objectStoreNames.contains(FILES)) made.createObjectStore(FILES);
      if (!made.objectStoreNames.contains(META)) made.createObjectStore(META);
    };
    request.onsuccess = () => {
      const opened = request.result;
      // Another page that needs the database changed gets it; this tab's writes then fail.
      opened.onversionchange = () => {
        opened.close();
        showProblem('folder', tr('En anden side fra samme sted har lukket mappen i browseren; det, der gemmes nu, gemmes ikke. Genindlæs siden for at bruge mappen igen.'));
      };
      finish({ db: opened });
    };
    request.onerror = (event) => {
      event.preventDefault();
      finish({ why: request.error && request.error.name === 'VersionError' ? 'version' : 'error' });
    };
    request.onblocked = () => finish({ why: 'blocked' });
  });
}

// Runs a transaction on the folder's stores; resolves to 'ok' once it completed, 'failed' when
// it failed, was aborted or took too long, or what abort(reason) gave.
function transaction(mode, body) {
  return new Promise((resolve) => {
    let done = false;
    let reason = 'failed';
    let tx;
    const finish = (result) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      resolve(result);
    };
    const timer = setTimeout(() => {
      finish('failed');
      try {
        tx.abort();
      } catch (e) {
        // it ended meanwhile
      }
    }, WRITE_PATIENCE_MS);
    try {
      tx = db.transaction([FILES, META], mode);
    } catch (e) {
      finish('failed'); // the database was closed (another page upgraded it)
      return;
    }
    tx.oncomplete = () => finish('ok');
    tx.onabort = () => finish(reason);
    const abort = (why) => {
      reason = why;
      tx.abort();
    };
    try {
      body(tx.objectStore(FILES), tx.objectStore(META), abort);
    } catch (e) {
      abort('failed');
    }
  });
}

// Writes records as the tab that uses the folder: 'ok', 'taken' (another tab uses it now, and
// nothing was written) or 'failed'.
function writeRecords(fill) {
  return transaction('readwrite', (files, meta, abort) => {
    const owner = meta.get(OWNER);
    owner.onsuccess = () => {
      if (owner.result !== tabId) {
        abort('taken');
        return;
      }
      try {
        fill(files, meta);
      } catch (e) {
        abort('failed');
      }
    };
  });
}

// Whether a key of the files store is a path below the folder the page can use.
function usablePath(path) {
  if (typeof path !== 'string' || path === '' || path.length > 4096) return false;
  return path.split('/').every((part) => part !== '' && part !== '.' && part !== '..' &&
    !part.includes('\u0000'));
}

// The bytes of a record's value, or null when it holds none.
function recordBytes(value) {
  if (!value || typeof value !== 'object') return null;
  if (value.bytes instanceof Uint8Array) return value.bytes;
  if (value.bytes instanceof ArrayBuffer) return new Uint8Array(value.bytes);
  return null;
}

// Makes this tab the folder's user and reads every record: {files: [[path, bytes]], unreadable:
// [names], migrated}, or null when the read failed. Temporary files left by an
// interrupted write are removed.
async function claimAndRead() {
  const read = { files: [], unreadable: [], migrated: false };
  const result = await transaction('readwrite', (files, meta) => {
    meta.put(tabId, OWNER);
    const migrated = meta.get(MIGRATED);
    migrated.onsuccess = () => {
      read.migrated = migrated.result === true;
    };
    const cursor = files.openCursor();
    cursor.onsuccess = () => {
      const at = cursor.result;
      if (!at) return;
      const path = at.key;
      const bytes = recordBytes(at.value);
      if (typeof path === 'string' && temporaryName(path.slice(path.lastIndexOf('/') + 1))) {
        at.delete();
      } else if (usablePath(path) && bytes) {
        read.files.push([path, bytes]);
      } else {
        read.unreadable.push(String(path));
      }
      at.continue();
    };
  });
  return result === 'ok' ? read : null;
}

// The folder as the page before kept it: {files, unreadable}, null when there is none,
// or 'failed' when it is there but cannot be read.
function readOldFolder() {
  return new Promise((resolve) => {
    let done = false;
    const finish = (result) => {
      if (done) return;
      done = true;
      clearTimeout(timer);
      resolve(result);
    };
    const timer = setTimeout(() => finish('failed'), OPEN_PATIENCE_MS);
    let request;
    try {
      // Without a version: the database is opened as it is, never upgraded (nor blocked).
      request = indexedDB.open(OLD_DB);
    } catch (e) {
      finish(null);
      return;
    }
    let missing = false;
    request.onupgradeneeded = (event) => {
      // No such database: it is not made.
      if (event.oldVersion === 0) {
        missing = true;
        request.transaction.abort();
      }
    };
    request.onerror = (event) => {
      event.preventDefault();
      finish(missing ? null : 'failed');
    };
    request.onsuccess = () => {
      const old = request.result;
      if (!old.objectStoreNames.contains(OLD_STORE)) {
        old.close();
        finish(null);
        return;
      }
      const read = { files: [], unreadable: [] };
      let tx;
      try {
        tx = old.transaction([OLD_STORE], 'readonly');
      } catch (e) {
        old.close();
        finish('failed');
        return;
      }
      tx.oncomplete = () => {
        old.close();
        finish(read);
      };
      tx.onabort = () => {
        old.close();
        finish('failed');
      };
      const cursor = tx.objectStore(OLD_STORE).openCursor();
      cursor.onsuccess = () => {
        const at = cursor.result;
        if (!at) return;
        const key = at.key;
        const value = at.value;
        const path = typeof key === 'string' && key.startsWith(OLD_DB + '/') ? key.slice(OLD_DB.length + 1) : null;
        const name = path === null ? '' : path.slice(path.lastIndexOf('/') + 1);
        const folder = value && typeof value.mode === 'number' && (value.mode & 0o170000) === 0o040000;
        if (path === null || folder || temporaryName(name)) {
          // the folder itself, a folder in it (made again for its files), an interrupted write
        } else if (usablePath(path) && value && value.contents instanceof Uint8Array) {
          read.files.push([path, value.contents]);
        } else {
          read.unreadable.push(String(path));
        }
        at.continue();
      };
    };
  });
}

// ---- The folder in the module's file system ----

// Makes the folders of a path below the folder.
function makeFolders(path) {
  const FS = app.Module.FS;
  let at = FOLDER;
  const parts = path.split('/');
  for (const part of parts.slice(0, -1)) {
    at += '/' + part;
    if (!exists(at)) FS.mkdir(at);
  }
}

// Puts a stored file into the module's folder; false when it cannot be (a folder of its name).
function placeFile(path, bytes) {
  try {
    makeFolders(path);
    if (isFolder(FOLDER + '/' + path)) return false;
    app.Module.FS.writeFile(FOLDER + '/' + path, bytes);
    return true;
  } catch (e) {
    return false;
  }
}

// The path below the folder of a system path, or null for one outside it.
function pathInFolder(systemPath) {
  const path = String(systemPath);
  return path.startsWith(FOLDER + '/') && path.length > FOLDER.length + 1
    ? path.slice(FOLDER.length + 1)
    : null;
}

// Every file of the module's folder, temporary files left out: path -> bytes.
function folderSnapshot() {
  const FS = app.Module.FS;
  const files = new Map();
  const walk = (below) => {
    let names = [];
    try {
      names = FS.readdir(below === '' ? FOLDER : FOLDER + '/' + below);
    } catch (e) {
      return;
    }
    for (const name of names) {
      if (name === '.' || name === '..' || temporaryName(name)) continue;
      const path = below === '' ? name : below + '/' + name;
      try {
        const info = FS.stat(FOLDER + '/' + path);
        if (FS.isDir(info.mode)) walk(path);
        else if (FS.isFile(info.mode)) files.set(path, FS.readFile(FOLDER + '/' + path));
      } catch (e) {
        // gone meanwhile
      }
    }
  };
  walk('');
  return files;
}

// Whether two byte arrays hold the same bytes.
function sameBytes(a, b) {
  if (!a || !b || a.length !== b.length) return false;
  for (let i = 0; i < a.length; ++i) if (a[i] !== b[i]) return false;
  return true;
}

// The folder lasts as long as the page: a line says why and that nothing is kept.
function inMemory(why) {
  if (db) db.close();
  db = null;
  showProblem('folder', fill(tr('%1 KVIRO virker, men filerne forsvinder, når siden lukkes; Download gemmer en kopi.'), why));
}

// Opens the stored folder's database. Where the browser keeps no folder or the database cannot
// be opened, the folder lasts as long as the page and a line says so.
export async function openStore() {
  const FS = app.Module.FS;
  if (!exists(FOLDER)) FS.mkdir(FOLDER);
  if (typeof indexedDB === 'undefined' || !indexedDB) {
    inMemory(tr('Browseren gemmer ikke mappen her (IndexedDB kan ikke bruges).'));
    return;
  }
  const opened = await openDatabase();
  if (opened.db) {
    db = opened.db;
    return;
  }
  inMemory(opened.why === 'version'
    ? tr('Mappen i browseren er lavet af en nyere udgave af KVIRO og kan ikke åbnes her.')
    : opened.why === 'blocked'
      ? tr('Mappen i browseren kan ikke åbnes: en anden side fra samme sted holder den.')
      : tr('Mappen i browseren kan ikke åbnes.'));
}

// Makes this tab the folder's user in the database, at once (the tab has just got the folder),
// and reads the stored folder; resolves to what loadFolder takes.
export function claimFolder() {
  return db === null ? Promise.resolve('memory') : claimAndRead();
}

// Puts the stored folder a claim read into the module's folder (the folder of the page before
// taken in on the first start). A read that failed leaves the folder in memory and writes
// nothing, so that the stored folder stays whole for a later start.
export async function loadFolder(reading) {
  const read = await reading;
  if (read === 'memory') return;
  if (!read) {
    inMemory(tr('Mappen i browseren kunne ikke læses; intet i den er ændret.'));
    return;
  }
  const unreadable = read.unreadable;
  for (const [path, bytes] of read.files) {
    if (placeFile(path, bytes)) kept.set(path, bytes);
    else unreadable.push(path);
  }
  if (!read.migrated) await takeInOldFolder(unreadable);
  if (unreadable.length) {
    showProblem('records', ...fillParts(
      tr('Disse poster i mappen i browseren kan ikke læses og er sprunget over: %1. Resten af mappen kan bruges.'),
      { quoted: unreadable.join(', ') }));
  }
}

// Takes the folder of the page before into the database once: its files where the folder has
// none of the same path. A folder that cannot be read is tried again at the next start.
async function takeInOldFolder(unreadable) {
  const old = await readOldFolder();
  if (old === 'failed') {
    showProblem('old-folder', tr('Mappen fra den tidligere udgave af siden kunne ikke læses; den prøves igen næste gang.'));
    return;
  }
  const files = old ? old.files.filter(([path]) => !kept.has(path) && !exists(FOLDER + '/' + path)) : [];
  const placed = files.filter(([path, bytes]) => placeFile(path, bytes));
  if (old) unreadable.push(...old.unreadable);
  const result = await writeRecords((store, meta) => {
    for (const [path, bytes] of placed) store.put({ bytes, time: Date.now() }, path);
    meta.put(true, MIGRATED);
  });
  if (result === 'ok') {
    for (const [path, bytes] of placed) kept.set(path, bytes);
  } else {
    writeFailed(result, tr('Mappen fra den tidligere udgave af siden kunne ikke gemmes i browseren; den prøves igen næste gang.'));
  }
}

// ---- Writing ----

let queue = Promise.resolve(); // the writes, one after another
let writing = 0; // writes queued or running
let waiters = []; // resolved when no write is left
let syncQueued = false; // a write-through waits in the queue
let retryTimer = 0;

// Queues a write; resolves to its result.
function enqueue(write) {
  ++writing;
  const run = queue.then(write).catch(() => 'failed');
  queue = run.then(() => {
    if (--writing === 0) {
      const done = waiters;
      waiters = [];
      for (const resolve of done) resolve();
    }
  });
  return run;
}

// Whether a change of the folder is still to be stored.
export function storePending() {
  return writing > 0;
}

// Resolves when every change of the folder so far has been written (or failed to be).
export function whenStored() {
  if (writing === 0) return Promise.resolve();
  return new Promise((resolve) => waiters.push(resolve));
}

// Whether this tab may write the folder now.
function writable() {
  return db !== null && app.ownsFolder && !app.folderMoved;
}

// A write that did not end as stored: another tab took the folder, or a line says what failed.
function writeFailed(result, text) {
  if (result === 'taken') taken();
  else showProblem('storage', text);
}

// A write was stored: the line about failed writes goes.
function writeStored() {
  clearProblem('storage');
}

// Keeps the new bytes of a committed file (the target's system path and the file holding them);
// resolves to true once stored, or for a file outside the folder or a folder the browser does not
// keep; false when the store failed (the commit then fails and the old file stays).
export async function storeCommit(target, bytesPath) {
  const stored = await storeCommitted(target, bytesPath);
  // The list beside the screen once the commit's rename is done.
  setTimeout(refreshFileList, 0);
  return stored;
}

// What storeCommit does, before the list follows.
async function storeCommitted(target, bytesPath) {
  const path = pathInFolder(target);
  if (path === null || temporaryName(path.slice(path.lastIndexOf('/') + 1))) return true;
  if (app.folderMoved || (db !== null && !app.ownsFolder)) return false;
  askToKeepFolder();
  if (db === null) return true;
  let bytes;
  try {
    bytes = app.Module.FS.readFile(bytesPath);
  } catch (e) {
    return false;
  }
  const result = await enqueue(() => writeRecords((files) => files.put({ bytes, time: Date.now() }, path)));
  if (result === 'ok') {
    kept.set(path, bytes);
    writeStored();
    return true;
  }
  kept.delete(path); // as far as this tab knows, the database may hold either
  // The commit's rename has not happened: an old file in the folder stays as it was.
  const hadOld = app.Module.FS.analyzePath(target).exists;
  writeFailed(result, fill(hadOld
    ? tr('Browseren kunne ikke gemme %1 (er lageret fuldt?); filen er ikke gemt, og den gamle er, som den var.')
    : tr('Browseren kunne ikke gemme %1 (er lageret fuldt?); filen er ikke gemt.'), path));
  return false;
}

// Stores files and removes others in one write (an upload replacing names of another letter
// case): 'ok', 'memory' (the folder is not kept: nothing to store), 'taken' or 'failed'.
export async function storeFiles(files, removed = []) {
  if (db === null) return app.folderMoved ? 'taken' : 'memory';
  if (!writable()) return 'taken';
  const result = await enqueue(() => writeRecords((store) => {
    for (const [path, bytes] of files) store.put({ bytes, time: Date.now() }, path);
    for (const path of removed) store.delete(path);
  }));
  if (result === 'ok') {
    for (const [path, bytes] of files) kept.set(path, bytes);
    for (const path of removed) kept.delete(path);
    writeStored();
  } else {
    for (const [path] of files) kept.delete(path);
    if (result === 'taken') taken();
  }
  return result;
}

// Writes the changes of the folder through to the database soon: what differs from the stored
// records is written, what is gone is removed. At most one waits; one that starts later sees
// every change made before it starts.
export function scheduleSync() {
  refreshFileList();
  if (!writable() || syncQueued) return;
  syncQueued = true;
  enqueue(async () => {
    // A commit's rename follows its store at once: the folder is read after it.
    await new Promise((resolve) => setTimeout(resolve, 0));
    syncQueued = false;
    if (!writable()) return 'taken';
    const now = folderSnapshot();
    const changed = [...now].filter(([path, bytes]) => !sameBytes(kept.get(path), bytes));
    const gone = [...kept.keys()].filter((path) => !now.has(path));
    if (changed.length === 0 && gone.length === 0) return 'ok';
    const result = await writeRecords((files) => {
      for (const [path, bytes] of changed) files.put({ bytes, time: Date.now() }, path);
      for (const path of gone) files.delete(path);
    });
    if (result === 'ok') {
      for (const [path, bytes] of changed) kept.set(path, bytes);
      for (const path of gone) kept.delete(path);
      clearTimeout(retryTimer);
      retryTimer = 0;
      writeStored();
    } else {
      writeFailed(result, tr('Mappens sidste ændringer kunne ikke gemmes i browseren (er lageret fuldt?); KVIRO prøver igen.'));
      if (result !== 'taken' && !retryTimer) {
        retryTimer = setTimeout(() => {
          retryTimer = 0;
          scheduleSync();
        }, RETRY_MS);
      }
    }
    return result;
  });
}

// ---- Keeping the folder ----

let keepAsked = false;

// At the first Save: asks the browser to keep the folder even when it runs short of room; when
// it will not, a line says that it may clear the folder.
function askToKeepFolder() {
  if (keepAsked) return;
  keepAsked = true;
  const refused = () => showProblem('persist', tr('Browseren har ikke lovet at beholde mappen: den kan slette den, hvis den mangler plads. Download gemmer en kopi af et program.'));
  const storage = navigator.storage;
  if (!storage || typeof storage.persist !== 'function') {
    refused();
    return;
  }
  Promise.resolve(typeof storage.persisted === 'function' ? storage.persisted() : false)
    .then((already) => already || storage.persist())
    .then((granted) => {
      if (granted) clearProblem('persist');
      else refused();
    }, refused);
}
