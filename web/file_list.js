// The list of the folder's files beside the screen, each with its download, and the download of
// the current program.
import { $, app } from './state.js';
import { FOLDER, exists, isFolder, folderFiles } from './files.js';
import { download } from './downloads.js';
import { backToScreen } from './keys.js';
import { fileStatus } from './messages.js';
import { fill, tr } from './texts.js';

// More buttons for a file's line: functions of its name that give a button or null.
export const fileActions = [];

// Shows the folder's files, each with its download button (and those of fileActions); an
// unchanged list stays as it is unless forced.
let listedFolder = null; // the names and sizes the list shows, so an unchanged list stays
export function refreshFileList(force = false) {
  if (!app.Module) return;
  const list = $('file-list');
  const files = folderFiles();
  const signature = JSON.stringify(files);
  updateCurrentFile();
  if (signature === listedFolder && !force) return;
  listedFolder = signature;
  const items = [];
  for (const file of files) {
    const item = document.createElement('li');
    const name = document.createElement('span');
    name.className = 'file-name';
    name.textContent = file.name;
    name.title = file.name;
    const size = document.createElement('span');
    size.className = 'file-size';
    size.textContent = file.size === 1 ? tr('1 byte') : fill(tr('%1 byte'), file.size);
    const button = document.createElement('button');
    button.type = 'button';
    button.textContent = tr('Download');
    button.setAttribute('aria-label', fill(tr('Download %1'), file.name));
    button.addEventListener('click', () => {
      try {
        download(app.Module.FS.readFile(FOLDER + '/' + file.name), file.name);
      } catch (e) {
        fileStatus(fill(tr('Filen %1 kan ikke læses.'), file.name));
        refreshFileList();
      }
      backToScreen();
    });
    item.append(name, ' ', size, ' ', button);
    for (const action of fileActions) {
      const extra = action(file.name);
      if (extra) item.append(' ', extra);
    }
    items.push(item);
  }
  if (items.length === 0) {
    const empty = document.createElement('li');
    empty.textContent = tr('Mappen er tom.');
    items.push(empty);
  }
  list.replaceChildren(...items);
}

// The path of the program file last loaded or saved, when the workbench tells it.
export function currentFile() {
  if (!app.Module || typeof app.Module._kviro_current_file !== 'function') return '';
  try {
    return app.Module.UTF8ToString(app.Module._kviro_current_file());
  } catch (e) {
    return '';
  }
}

// Names the current program file on its download button, which is usable only when there
// is one (the button keeps its place, so nothing below it moves).
export function updateCurrentFile() {
  const button = $('download-current');
  const path = currentFile();
  const there = path !== '' && exists(path) && !isFolder(path);
  button.disabled = !there;
  const text = there
    ? fill(tr('Download det aktuelle program (%1)'), path.slice(path.lastIndexOf('/') + 1))
    : tr('Download det aktuelle program');
  if (button.textContent !== text) button.textContent = text;
}
