// The example programs in the folder: put in at the first start, and at every later start the
// examples the host added or changed since, never over a file the student changed or saved.
// What was delivered is kept beside the folder's files (EXAMPLES_RECORD): each example's name
// with the size and CRC-32 of the bytes it was delivered with.
import { app } from './state.js';
import { FOLDER, MARKER, EXAMPLES_RECORD, LARGEST_FILE, exists, isFolder } from './files.js';
import { crc32 } from './zip.js';
import { sameName } from './names.js';
import { scheduleSync } from './store.js';
import { showProblem, clearProblem, fileStatus } from './messages.js';
import { fill, tr } from './texts.js';

const EXAMPLE_TEMP = FOLDER + '/.kviro-example'; // an example is written here, then renamed

// Whether a name is one the examples may have.
function exampleName(name) {
  return typeof name === 'string' && /^[A-Za-z0-9_-]{1,8}\.KVR$/.test(name);
}

// What is known of bytes to tell them from others: their size and CRC-32.
function signature(bytes) {
  return bytes.length + ':' + crc32(bytes).toString(16).padStart(8, '0');
}

// The examples the host has now: [{name, bytes}], or null when none could be had. A page from
// a web host asks the host (so that examples put there later reach the folder), else, or when
// the host does not answer, the examples built into the module.
async function hostExamples() {
  if (location.protocol === 'http:' || location.protocol === 'https:') {
    try {
      const answer = await fetch('examples/index.json', { cache: 'no-cache', redirect: 'error' });
      if (!answer.ok) throw new Error(String(answer.status));
      const names = await answer.json();
      if (!Array.isArray(names)) throw new Error('index');
      const examples = [];
      for (const name of names) {
        if (!exampleName(name)) continue;
        const file = await fetch('examples/' + name, { cache: 'no-cache', redirect: 'error' });
        if (!file.ok) throw new Error(String(file.status));
        const bytes = new Uint8Array(await file.arrayBuffer());
        if (bytes.length <= LARGEST_FILE) examples.push({ name, bytes });
      }
      return examples;
    } catch (e) {
      // the built-in ones below
    }
  }
  const FS = app.Module.FS;
  if (!isFolder('/examples')) return null;
  return FS.readdir('/examples').filter(exampleName).sort()
    .map((name) => ({ name, bytes: FS.readFile('/examples/' + name) }));
}

// The record of what was delivered: name -> signature.
function readRecord() {
  try {
    const record = JSON.parse(app.Module.FS.readFile(EXAMPLES_RECORD, { encoding: 'utf8' }));
    if (record && typeof record === 'object' && !Array.isArray(record)) {
      const delivered = {};
      for (const [name, kept] of Object.entries(record)) {
        if (exampleName(name) && typeof kept === 'string') delivered[name] = kept;
      }
      return delivered;
    }
  } catch (e) {
    // none yet (a folder from before the record, or a new one), or one that cannot be read
  }
  return {};
}

// The file of the folder the workbench takes for this name (letter case aside), or ''.
function folderEntry(name) {
  const FS = app.Module.FS;
  if (exists(FOLDER + '/' + name)) return name;
  for (const other of FS.readdir(FOLDER)) {
    if (other !== '.' && other !== '..' && !other.startsWith('.') && sameName(name, other)) return other;
  }
  return '';
}

// Puts the host's new and changed examples into the folder; a file of the same name that is
// not as it was delivered (changed, saved over, uploaded) stays as it is.
export async function updateExamples() {
  const FS = app.Module.FS;
  const firstStart = !exists(MARKER);
  const examples = await hostExamples();
  if (examples === null) {
    if (firstStart) showProblem('examples', tr('Eksempelprogrammerne kunne ikke hentes; mappen starter uden dem.'));
    return;
  }
  clearProblem('examples');
  const delivered = readRecord();
  const arrived = [];
  for (const { name, bytes } of examples) {
    const wanted = signature(bytes);
    const entry = folderEntry(name);
    if (entry === '') {
      // One delivered before and gone since was taken away: it comes back only changed.
      if (delivered[name] === wanted) continue;
    } else {
      let present = null;
      try {
        present = signature(FS.readFile(FOLDER + '/' + entry));
      } catch (e) {
        continue; // not a file: left alone
      }
      if (present === wanted) {
        delivered[name] = wanted;
        continue;
      }
      if (entry !== name || delivered[name] !== present) continue; // the student's own
    }
    // Written beside its place first, then renamed over it, so that the old bytes stay
    // whole until the new ones are there.
    try {
      FS.writeFile(EXAMPLE_TEMP, bytes);
      FS.rename(EXAMPLE_TEMP, FOLDER + '/' + name);
    } catch (e) {
      try {
        FS.unlink(EXAMPLE_TEMP);
      } catch (ignored) {
        // never written
      }
      continue;
    }
    delivered[name] = wanted;
    arrived.push(name);
  }
  try {
    FS.writeFile(EXAMPLES_RECORD, JSON.stringify(delivered));
    if (firstStart) FS.writeFile(MARKER, 'KVIRO\n');
  } catch (e) {
    // kept in the module only: the next start compares again
  }
  if (!firstStart && arrived.length > 0) {
    fileStatus(fill(tr('Nye eller ændrede eksempler i mappen: %1.'), arrived.join(', ')));
  }
  scheduleSync();
}
