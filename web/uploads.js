// Uploads: files picked or dropped on the screen go into the folder under the workbench's name
// rules, with a line for each file.
import { $, app } from './state.js';
import { FOLDER, UPLOAD_TEMP, LARGEST_FILE, isFolder } from './files.js';
import { addFileStatus } from './messages.js';
import { scheduleSync, storeFiles } from './store.js';
import { nameProblem, foreignCharacters, longestName, sameNamed } from './names.js';
import { fill, fillParts, tr } from './texts.js';

// Why an uploaded file's name cannot be a program's name in the folder, or '' when it can:
// Dir and Load show only .KVR names of the code page's characters that fit the name field.
// The workbench decides; the page words its answer.
function uploadNameProblem(name) {
  switch (nameProblem(name)) {
    case 0:
      return '';
    case 1:
      return tr('det er tomt');
    case 2:
      return tr('det har styretegn');
    case 3:
      return tr('det har "/" eller "\\"');
    case 4:
      return tr('det begynder med et punktum');
    case 5:
      return tr('det begynder eller slutter med mellemrum');
    case 6:
      return tr('det ender ikke på .KVR, og kun programfiler lægges i mappen');
    case 7:
      return fill(tr('det har tegn, som KVIRO ikke har i sit tegnsæt: %1'),
        foreignCharacters(name).slice(0, 8).join(' '));
    case 8:
      return fill(tr('det er længere end %1 tegn'), longestName());
    default:
      return tr('KVIRO kan ikke bruge det');
  }
}

// Whether a drag carries files (and not text or a link).
export function carriesFiles(event) {
  return event.dataTransfer && Array.from(event.dataTransfer.types || []).includes('Files');
}

// Puts uploaded files in the folder, with a line for each file. A name the workbench takes
// for one already there (letter case aside) replaces that file only when confirmed, and the
// folder keeps the uploaded name alone.
export async function upload(files) {
  if (!app.Module) return;
  const FS = app.Module.FS;
  $('file-status').replaceChildren();
  if (!app.ownsFolder || !app.folderReady || app.folderMoved || app.handingOver) {
    addFileStatus(app.folderMoved
      ? tr('Mappen bruges nu i en anden fane; filerne er ikke lagt i mappen her.')
      : tr('Mappen er ikke klar endnu; filerne er ikke lagt i mappen.'));
    return;
  }
  let changed = false;
  for (const file of files) {
    const name = String(file.name);
    const problem = uploadNameProblem(name);
    if (problem) {
      addFileStatus(...fillParts(tr('Filnavnet %1 kan ikke bruges: %2.'), { quoted: name }, problem));
      continue;
    }
    if (file.size > LARGEST_FILE) {
      addFileStatus(...fillParts(tr('Filen %1 er for stor til at være et program og er ikke lagt i mappen.'),
        { quoted: name }));
      continue;
    }
    const others = sameNamed(name);
    if (others.some((other) => isFolder(FOLDER + '/' + other))) {
      addFileStatus(...fillParts(tr('Der er allerede en mappe med navnet %1.'), { quoted: name }));
      continue;
    }
    // The names that differ from the upload's in letter case only: they go.
    const variants = others.filter((other) => other !== name);
    if (others.length) {
      const question = variants.length
        ? fill(tr('Filen %1 findes allerede i mappen som %2 (KVIRO skelner ikke mellem store og små bogstaver). Skal den erstattes?'),
          name, variants.join(tr(' og ')))
        : fill(tr('Filen %1 findes allerede i mappen. Skal den erstattes?'), name);
      if (!window.confirm(question)) {
        if (variants.length) {
          addFileStatus(...fillParts(tr('Filen %1 er ikke erstattet med %2.'), { quoted: variants.join(', ') },
            { quoted: name }));
        } else {
          addFileStatus(...fillParts(tr('Filen %1 er ikke erstattet.'), { quoted: name }));
        }
        continue;
      }
    }
    let bytes;
    try {
      bytes = new Uint8Array(await file.arrayBuffer());
    } catch (e) {
      addFileStatus(...fillParts(tr('Filen %1 kunne ikke læses.'), { quoted: name }));
      continue;
    }
    // The folder may have changed while the file was read.
    if (!app.ownsFolder || app.folderMoved || app.handingOver) {
      addFileStatus(...fillParts(tr('Filen %1 er ikke lagt i mappen: mappen bruges nu i en anden fane.'),
        { quoted: name }));
      continue;
    }
    // Stored first: the file is in the folder only once the browser keeps it.
    const stored = await storeFiles([[name, bytes]], variants);
    if (stored === 'taken') {
      addFileStatus(...fillParts(tr('Filen %1 er ikke lagt i mappen: mappen bruges nu i en anden fane.'),
        { quoted: name }));
      continue;
    }
    if (stored === 'failed') {
      addFileStatus(...fillParts(tr('Filen %1 er ikke lagt i mappen: browseren kunne ikke gemme den (er lageret fuldt?).'),
        { quoted: name }));
      continue;
    }
    try {
      // Written beside its place first, then renamed over the old file, so that the old
      // bytes stay whole until the new ones are; then it takes the uploaded name.
      const target = FOLDER + '/' + (others.includes(name) ? name : others[0] || name);
      FS.writeFile(UPLOAD_TEMP, bytes);
      FS.rename(UPLOAD_TEMP, target);
      changed = true;
      if (target !== FOLDER + '/' + name) FS.rename(target, FOLDER + '/' + name);
      for (const other of sameNamed(name)) {
        if (other !== name) FS.unlink(FOLDER + '/' + other);
      }
      if (variants.length) {
        addFileStatus(...fillParts(tr('Lagt i mappen: %1 i stedet for %2.'), { quoted: name },
          { quoted: variants.join(', ') }));
      } else {
        const placed = others.length ? tr('Lagt i mappen: %1, den gamle er erstattet.') : tr('Lagt i mappen: %1.');
        addFileStatus(...fillParts(placed, { quoted: name }));
      }
    } catch (e) {
      try {
        FS.unlink(UPLOAD_TEMP);
      } catch (ignored) {
        // nothing was left
      }
      changed = true; // the stored folder follows the module's again
      addFileStatus(...fillParts(tr('Filen %1 kunne ikke lægges i mappen.'), { quoted: name }));
    }
  }
  if (files.length === 0) addFileStatus(tr('Ingen filer at lægge i mappen.'));
  if (changed) scheduleSync();
}
