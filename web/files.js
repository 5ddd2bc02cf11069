// The module's file system as the page sees it: the folder and what is in it.
import { app } from './state.js';

export const FOLDER = '/kviro'; // the start directory, kept in IndexedDB
export const MARKER = FOLDER + '/.kviro-init'; // written once the examples were copied in
export const EXAMPLES_RECORD = FOLDER + '/.kviro-examples'; // the examples as delivered
export const UPLOAD_TEMP = '/tmp/kviro-upload'; // an upload is written here, then renamed
// The names of files a write has not finished: a Save's, an upload's, an example's, a source's.
const TEMPORARY = /^\.kviro-(save-|upload$|example$|source$)/;

// Whether a name is one of a temporary file: never listed, never stored.
export function temporaryName(name) {
  return TEMPORARY.test(name);
}

export const LARGEST_FILE = 1024 * 1024; // uploads and ?program= files beyond this are refused

// Whether a path names something in the module's file system.
export function exists(path) {
  try {
    app.Module.FS.stat(path);
    return true;
  } catch (e) {
    return false;
  }
}

// Whether a path names a folder.
export function isFolder(path) {
  try {
    return app.Module.FS.isDir(app.Module.FS.stat(path).mode);
  } catch (e) {
    return false;
  }
}

// The names in a folder of the module's file system, "." and ".." left out; none when it cannot be read.
export function namesIn(folder) {
  try {
    return app.Module.FS.readdir(folder).filter((name) => name !== '.' && name !== '..');
  } catch (e) {
    return [];
  }
}

// The regular files of the folder, sorted by name.
export function folderFiles() {
  const FS = app.Module.FS;
  const files = [];
  for (const name of namesIn(FOLDER)) {
    if (name === '.kviro-init' || name === '.kviro-examples' ||
        temporaryName(name)) {
      continue;
    }
    try {
      const info = FS.stat(FOLDER + '/' + name);
      if (FS.isFile(info.mode)) files.push({ name, size: info.size });
    } catch (e) {
      // gone meanwhile
    }
  }
  files.sort((a, b) => (a.name < b.name ? -1 : a.name > b.name ? 1 : 0));
  return files;
}
