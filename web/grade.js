// The grading page: a case file and a class of hand-ins (a folder, a zip file or single files)
// graded by the module as `kviro test` grades them, the report shown as a table and offered
// as the command line's CSV, JSON and text. Nothing is sent anywhere: the files are read here.
// window.kviroGrade is the page's face for tests.
import { readZip, ZipError } from './zip.js';
import { REPORT, gradeClass, readCases, reportBytes } from './grading.js';
import { cleanName, download } from './downloads.js';
import { fill, holdTexts, showTexts, tr, useTexts, wireLanguageChoice } from './texts.js';

const MOST_FILE_BYTES = 2 * 1024 * 1024; // a hand-in larger than this is not read
const MOST_FILES = 5000; // hand-ins read at most
const MOST_TOTAL_BYTES = 64 * 1024 * 1024; // all hand-ins together, read at most
const MOST_CASES_BYTES = 4 * 1024 * 1024 + 1; // enough for the module to say it is too large

const $ = (id) => document.getElementById(id);

const grading = {
  Module: null,
  cases: null, // {name, bytes}
  casesOk: false,
  handIns: null, // {files: [{path, bytes}], args: [...], notes: [...], what: '...'}
  graded: null, // the JSON report, parsed
  gradings: 0, // classes graded since the page opened
  lastMs: 0, // how long the last grading took
};

// Files that could not be read: the page says why.
function notRead(error) {
  showProblem(fill(tr('Filerne kunne ikke læses: %1'), error.message || error));
}

// The folder of a zip file without a name of its own.
function fallbackFolder() {
  return tr('afleveringer');
}

// Shows a problem of the page (or hides the line with '').
function showProblem(text) {
  $('problem').textContent = text;
  $('problem').hidden = text === '';
}

// The module's name decoder for zip names in the old code page: its own code page 865.
function codePage865(bytes) {
  let text = '';
  for (const b of bytes) text += String.fromCodePoint(grading.Module._kviro_unicode(b));
  return text;
}

// A file's bytes, or null when it is larger than a hand-in can be.
async function fileBytes(file, most = MOST_FILE_BYTES) {
  if (file.size > most) return null;
  return new Uint8Array(await file.arrayBuffer());
}

// Reads the chosen case file and grades again.
async function takeCases(file) {
  showProblem('');
  // A file too large is not read: bytes of its size limit stand for it, which the module
  // refuses with the command line's words.
  const bytes = await fileBytes(file, MOST_CASES_BYTES);
  grading.cases = { name: cleanName(file.name) || 'cases', bytes: bytes || new Uint8Array(MOST_CASES_BYTES) };
  regrade();
}

// Hand-ins from single files: each an argument of its own, in the order of their names.
async function handInsFromFiles(files, notes) {
  const out = [];
  let total = 0;
  for (const file of files) {
    if (out.length >= MOST_FILES || total + file.size > MOST_TOTAL_BYTES) {
      notes.push(fill(tr('Kun de første %1 filer er læst (højst %2 filer og %3 MB i alt).'), out.length, MOST_FILES,
        MOST_TOTAL_BYTES / 1024 / 1024));
      break;
    }
    total += Math.min(file.size, MOST_FILE_BYTES + 1);
    const name = cleanName(file.name);
    const bytes = name ? await fileBytes(file) : null;
    if (bytes === null) {
      notes.push(`${file.name}: ${name ? tr('for stor, ikke læst') : tr('navnet kan ikke bruges')}`);
      continue;
    }
    out.push({ path: name, bytes });
  }
  out.sort((a, b) => (a.path < b.path ? -1 : a.path > b.path ? 1 : 0));
  return out;
}

// Hand-ins from a folder's files [{file, path: 'folder/name'}]: the folder is the argument,
// as `kviro test CASES FOLDER`; files in folders below it are not graded there either.
async function handInsFromFolder(entries, notes) {
  const files = [];
  const folders = [];
  let deeper = false;
  let total = 0;
  for (const { file, path } of entries) {
    const parts = path.split('/');
    if (!folders.includes(parts[0])) folders.push(parts[0]);
    if (parts.length !== 2) {
      // Only its place: a folder that holds nothing but folders is graded as such.
      deeper = true;
      if (!path.endsWith('/')) files.push({ path, bytes: new Uint8Array(0) });
      continue;
    }
    if (files.length >= MOST_FILES || total + file.size > MOST_TOTAL_BYTES) {
      notes.push(fill(tr('Kun de første %1 filer er læst (højst %2 filer og %3 MB i alt).'), files.length, MOST_FILES,
        MOST_TOTAL_BYTES / 1024 / 1024));
      break;
    }
    total += Math.min(file.size, MOST_FILE_BYTES + 1);
    const bytes = await fileBytes(file);
    if (bytes === null) notes.push(`${path}: ${tr('for stor, ikke læst')}`);
    else files.push({ path, bytes });
  }
  if (deeper) notes.push(tr('Filer i undermapper er ikke med (kviro test læser dem heller ikke).'));
  return { files, args: folders };
}

// Hand-ins from a zip file: laid out as it unpacks; an archive whose files all lie in one
// folder is that folder, any other is a folder named for the zip file.
async function handInsFromZip(file, notes) {
  let read;
  try {
    read = await readZip(file, { oldCodePage: codePage865 });
  } catch (error) {
    if (error instanceof ZipError) {
      notes.push(`${file.name}: ${error.message}`);
      return { files: [], args: [] };
    }
    throw error;
  }
  for (const s of read.skipped) notes.push(`${file.name}: ${s.name}: ${s.reason}`);
  const paths = read.files.map((f) => f.path);
  const top = paths.length && paths[0].includes('/') ? paths[0].split('/')[0] : null;
  const oneFolder = top !== null && paths.every((p) => p.startsWith(top + '/'));
  const root = oneFolder ? '' : (cleanName(file.name.replace(/\.zip$/i, '')) || fallbackFolder()) + '/';
  const entries = read.files.map((f) => ({ path: root + f.path, file: new Blob([f.bytes]) }));
  return handInsFromFolder(entries, notes);
}

// Takes hand-ins: a zip file, files of a chosen folder (webkitRelativePath) or single files.
async function takeHandIns(fileList, what) {
  showProblem('');
  const notes = [];
  const list = [...fileList];
  let handIns;
  if (list.length === 1 && /\.zip$/i.test(list[0].name) && !list[0].webkitRelativePath) {
    handIns = await handInsFromZip(list[0], notes);
  } else if (list.length && list.every((f) => f.webkitRelativePath)) {
    handIns = await handInsFromFolder(list.map((f) => ({ file: f, path: f.webkitRelativePath })), notes);
  } else {
    const files = await handInsFromFiles(list, notes);
    handIns = { files, args: files.map((f) => f.path) };
  }
  grading.handIns = { ...handIns, notes, what };
  regrade();
}

// The files of a dropped folder (its own files and those below, as a chosen folder gives
// them: [{file, path}]).
async function droppedFolder(entry, prefix, out) {
  const reader = entry.createReader();
  for (;;) {
    const batch = await new Promise((resolve, reject) => reader.readEntries(resolve, reject));
    if (batch.length === 0) return;
    for (const child of batch) {
      const path = `${prefix}/${child.name}`;
      if (child.isDirectory) {
        // Below the folder nothing is graded: that there is one is enough.
        out.push({ file: new Blob([]), path: `${path}/x` });
      } else if (out.length < MOST_FILES) {
        out.push({ file: await new Promise((resolve, reject) => child.file(resolve, reject)), path });
      }
    }
  }
}

// Takes what was dropped on the hand-ins' box: folders, a zip file or single files.
async function dropHandIns(transfer) {
  const entries = [...transfer.items].map((item) => (item.webkitGetAsEntry ? item.webkitGetAsEntry() : null));
  const folders = entries.filter((e) => e && e.isDirectory);
  if (folders.length === 0) {
    await takeHandIns(transfer.files, 'filer');
    return;
  }
  const notes = [];
  const found = [];
  for (const folder of folders) await droppedFolder(folder, folder.name, found);
  const handIns = await handInsFromFolder(found, notes);
  if (folders.length < entries.length) {
    notes.push(tr('Kun de trukne mapper er bedømt, ikke filerne ved siden af dem.'));
  }
  grading.handIns = { ...handIns, notes, what: 'mappe' };
  regrade();
}

// Grades the hand-ins against the cases, when both are there, and shows the report.
function regrade() {
  const M = grading.Module;
  if (!M) return;
  grading.graded = null;
  if (grading.cases) {
    const read = readCases(M, grading.cases.name, grading.cases.bytes);
    grading.casesOk = read.ok;
    $('cases-status').textContent = read.ok
      ? fill(tr('%1 er læst.'), grading.cases.name)
      : fill(tr('%1 kan ikke bruges:'), grading.cases.name);
    $('cases-problems').textContent = read.problems.join('\n');
    $('cases-problems').hidden = read.ok;
  }
  if (grading.handIns) {
    const h = grading.handIns;
    const read = h.files.filter((f) => f.path.split('/').length <= 2).length; // not the places of subfolders
    $('hand-ins-status').textContent = fill(tr('%1 fil(er) læst.'), read);
    $('hand-ins-notes').replaceChildren(...h.notes.map((n) => {
      const li = document.createElement('li');
      li.textContent = n;
      return li;
    }));
  }
  if (!grading.casesOk || !grading.handIns) {
    showReport();
    return;
  }
  const started = performance.now();
  const { programs, refused } = gradeClass(M, grading.handIns.files, grading.handIns.args);
  if (programs >= 0) grading.graded = JSON.parse(new TextDecoder().decode(reportBytes(M, REPORT.json)));
  grading.lastMs = performance.now() - started;
  ++grading.gradings;
  for (const r of refused) grading.handIns.notes.push(`${r.path}: ${r.why}`);
  if (programs < 0) showProblem(tr('Afleveringerne kunne ikke bedømmes.'));
  showReport();
}

// A table cell with a text.
function cell(tag, text, className = '') {
  const element = document.createElement(tag);
  element.textContent = text;
  if (className) element.className = className;
  return element;
}

// Shows the report as a table: a row per hand-in with a cell per case, and its messages.
function showReport() {
  const report = grading.graded;
  const table = $('report-table');
  for (const id of ['downloads', 'student-downloads', 'student-note']) $(id).hidden = !report;
  table.hidden = !report;
  if (!report) {
    $('report-status').textContent = grading.casesOk && grading.handIns
      ? tr('Der er ingen afleveringer at bedømme.')
      : tr('Vælg testtilfælde og afleveringer, så bedømmes de her.');
    return;
  }
  const programs = report.programs;
  // The cases as the first graded hand-in names them (every hand-in has the same cases).
  const graded = programs.find((p) => p.status === 'graded');
  const names = graded ? graded.cases.map((c) => c.name || fill(tr('linje %1'), c.line)) : [];
  const caseCount = programs.length ? programs[0].total : 0;
  $('report-status').textContent =
    fill(tr('%1 aflevering(er) bedømt mod %2 testtilfælde: %3 bestået, %4 fejlet.'), programs.length, caseCount,
      report.passed, report.failed);
  const skipped = report.skipped || [];
  $('skipped').hidden = skipped.length === 0;
  $('skipped').textContent = skipped.length
    ? fill(tr('Ikke bedømt (hverken programfil eller kilde): %1'), skipped.join(', '))
    : '';
  const head = [cell('th', tr('Aflevering')), cell('th', tr('Bestået')), cell('th', tr('Point'))];
  for (const name of names) head.push(cell('th', name));
  head.push(cell('th', tr('Hvad gik galt')));
  for (const th of head) th.scope = 'col';
  $('report-head').replaceChildren(...head);
  const rows = [];
  for (const p of programs) {
    const row = document.createElement('tr');
    const name = cell('th', p.program);
    name.scope = 'row';
    row.append(name, cell('td', fill(tr('%1 af %2'), p.passed, p.total), p.failed ? 'failed' : 'passed'));
    row.append(cell('td', p.max_score === undefined ? '' : fill(tr('%1 af %2'), p.score, p.max_score)));
    const messages = [];
    if (p.status !== 'graded') {
      const td = cell('td', p.error, 'failed');
      td.colSpan = Math.max(names.length, 1);
      row.append(td);
      messages.push(...p.assembler_errors);
    } else {
      for (const c of p.cases) {
        const td = cell('td', c.passed ? '✓' : '✗', c.passed ? 'passed' : 'failed');
        td.title = c.passed ? tr('bestået') : c.message || tr('fejlet');
        td.setAttribute('aria-label', fill(tr('linje %1: %2'), c.line, c.passed ? tr('bestået') : tr('fejlet')));
        row.append(td);
        if (!c.passed) {
          const line = c.hidden ? tr('linje %1 (skjult): %2') : tr('linje %1: %2');
          messages.push(fill(line, c.line, c.message));
        }
      }
      if (names.length === 0) row.append(cell('td', ''));
    }
    messages.push(...(p.warnings || []));
    const what = document.createElement('td');
    what.className = 'messages';
    for (const m of messages) what.append(cell('div', m));
    row.append(what);
    rows.push(row);
  }
  $('report-body').replaceChildren(...rows);
}

// The name of a download: the case file's name with what it holds.
function downloadName(suffix) {
  const base = (grading.cases ? grading.cases.name : 'kviro').replace(/\.[^.]*$/, '') || 'kviro';
  return `${base}-${suffix}`;
}

// Offers a report of the module's as a download.
function offer(form, suffix) {
  if (!grading.graded) return;
  // The reports are made anew from the grading, which stays in the module until the next.
  download(reportBytes(grading.Module, form), downloadName(suffix));
}

// Lets a box take dropped files.
function dropTarget(box, take) {
  box.addEventListener('dragover', (event) => {
    event.preventDefault();
    box.classList.add('dragging');
  });
  box.addEventListener('dragleave', () => box.classList.remove('dragging'));
  box.addEventListener('drop', (event) => {
    event.preventDefault();
    box.classList.remove('dragging');
    take(event.dataTransfer).catch(notRead);
  });
}

// Connects the buttons, the file inputs and the drop boxes.
function wire() {
  const picker = (button, input, take) => {
    $(button).addEventListener('click', () => $(input).click());
    $(input).addEventListener('change', () => {
      const files = [...$(input).files];
      $(input).value = '';
      if (files.length) take(files).catch(notRead);
    });
  };
  picker('choose-cases', 'cases-input', (files) => takeCases(files[0]));
  picker('choose-folder', 'folder-input', (files) => takeHandIns(files, 'mappe'));
  picker('choose-zip', 'zip-input', (files) => takeHandIns(files, 'zip'));
  picker('choose-files', 'files-input', (files) => takeHandIns(files, 'filer'));
  dropTarget($('cases-area'), async (transfer) => {
    if (transfer.files.length) await takeCases(transfer.files[0]);
  });
  dropTarget($('hand-ins-area'), dropHandIns);
  // Files dropped elsewhere on the page are not opened by the browser instead.
  window.addEventListener('dragover', (event) => event.preventDefault());
  window.addEventListener('drop', (event) => event.preventDefault());
  const offers = [
    ['download-csv', REPORT.csv, tr('rapport') + '.csv'],
    ['download-json', REPORT.json, tr('rapport') + '.json'],
    ['download-text', REPORT.text, tr('rapport') + '.txt'],
    ['download-student-csv', REPORT.studentCsv, tr('elever') + '.csv'],
    ['download-student-json', REPORT.studentJson, tr('elever') + '.json'],
    ['download-student-text', REPORT.studentText, tr('elever') + '.txt'],
  ];
  for (const [id, form, suffix] of offers) $(id).addEventListener('click', () => offer(form, suffix));
}

// Loads the module; the page grades once it is there.
async function boot() {
  holdTexts();
  wire();
  if (typeof window.createKviro !== 'function') {
    showProblem(tr('KVIRO kunne ikke indlæses (kviro.js mangler).'));
    showTexts();
    return;
  }
  try {
    grading.Module = await window.createKviro({ print: () => {}, printErr: (text) => console.warn(text) });
  } catch (error) {
    showProblem(tr('KVIRO kunne ikke indlæses i denne browser.'));
    showTexts();
    return;
  }
  useTexts(grading.Module);
  window.kviroGrade.module = grading.Module;
  $('version').textContent = grading.Module.UTF8ToString(grading.Module._kviro_version());
  document.title = fill(tr('KVIRO %1 – bedømmelse af afleveringer'), $('version').textContent);
  // The files chosen are the browser's to give once: a new language asks for them again.
  wireLanguageChoice($('language'), $('language-area'), async () => !(grading.cases || grading.handIns) ||
    window.confirm(tr('Testtilfældene og afleveringerne skal vælges igen på det nye sprog. Skift sprog?')));
  window.kviroGrade.ready = true;
  regrade();
}

window.kviroGrade = {
  ready: false,
  module: null,
  // How many classes were graded, and the report of the last one (the parsed JSON).
  gradings: () => grading.gradings,
  report: () => grading.graded,
  lastMs: () => grading.lastMs,
  // Grades files made in the page: [{path, bytes}] and the arguments, as the folder would.
  gradeFiles: (files, args) => {
    grading.handIns = { files, args, notes: [], what: 'filer' };
    regrade();
  },
};

boot();
