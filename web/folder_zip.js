// The whole folder as one zip file: a copy of every file outside the browser.
import { $, app } from './state.js';
import { FOLDER } from './files.js';
import { writeZip, entryPath } from './zip.js';
import { download } from './downloads.js';
import { backToScreen } from './keys.js';
import { fileStatus } from './messages.js';
import { fill, fillParts, tr } from './texts.js';

// The download's name.
function zipName() {
  return tr('KVIRO-mappe.zip');
}

// The files under a folder of the module as zip entries named by their path inside the
// folder; the page's own hidden files are left out, and names a zip file cannot hold are
// noted in skipped.
function folderEntries(folder, prefix, entries, skipped) {
  const FS = app.Module.FS;
  for (const name of FS.readdir(folder).sort()) {
    if (name === '.' || name === '..' || name.startsWith('.kviro-')) continue;
    const path = folder + '/' + name;
    let info;
    try {
      info = FS.stat(path);
    } catch (e) {
      continue; // gone meanwhile
    }
    const inside = prefix + name;
    if (FS.isDir(info.mode)) {
      folderEntries(path, inside + '/', entries, skipped);
    } else if (FS.isFile(info.mode)) {
      if (entryPath(inside).path !== inside) {
        skipped.push(inside);
        continue;
      }
      entries.push({ name: inside, bytes: FS.readFile(path), date: new Date(info.mtime) });
    }
  }
}

// Downloads the folder as one zip file, with a line on what it holds.
export async function downloadFolder() {
  if (!app.Module || !app.folderReady) return;
  const entries = [];
  const skipped = [];
  try {
    folderEntries(FOLDER, '', entries, skipped);
    download(await writeZip(entries, { compress: true }), zipName());
  } catch (e) {
    fileStatus(fill(tr('Mappen kunne ikke pakkes som zip-fil (%1).'), e && e.message ? e.message : tr('fejl')));
    return;
  }
  const parts = [entries.length === 1
    ? fill(tr('%1 holder 1 fil fra mappen.'), zipName())
    : fill(tr('%1 holder %2 filer fra mappen.'), zipName(), entries.length)];
  for (const name of skipped) {
    parts.push(...fillParts(tr(' Ikke med (navnet kan ikke stå i en zip-fil): %1'), { quoted: name }));
  }
  fileStatus(...parts);
}

// Wires the folder's download button.
export function wireFolderDownload() {
  $('download-folder').addEventListener('click', async () => {
    await downloadFolder();
    backToScreen();
  });
}
