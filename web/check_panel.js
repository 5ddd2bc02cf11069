// "Tjek" beside the screen: the program in memory graded against a case file as `kviro test`
// grades it, shown as a table of cases (hidden cases only passed or failed). The case file
// comes from the folder, the page's examples, an upload or the link (?cases=examples/sum.cases).
import { $, app, params } from './state.js';
import { FOLDER, LARGEST_FILE, isFolder, namesIn } from './files.js';
import { hasExport } from './wasm_calls.js';
import { readCases, checkProgram } from './grading.js';
import { currentFile } from './file_list.js';
import { FetchProblem, fetchProblem, programUrl } from './program_link.js';
import { showProblem } from './messages.js';
import { fill, fillParts, tr } from './texts.js';

const EXAMPLES = '/examples'; // the page's examples in the module's own file system

// The case files to choose from: value -> {name, label, bytes()}.
const choices = new Map();

// Whether a name is a case file's.
function casesName(name) {
  return /\.cases$/i.test(name) && !name.startsWith('.');
}

// The case files of a folder of the module's file system, by name.
function casesIn(folder) {
  return namesIn(folder).filter((n) => casesName(n) && !isFolder(folder + '/' + n)).sort();
}

// Fills the choice of case files: the link's or an upload first, the folder's, the examples'.
function listChoices(selected = null) {
  const keep = selected || $('check-cases').value;
  for (const [value, choice] of [...choices]) if (choice.kind !== 'given') choices.delete(value);
  for (const name of casesIn(FOLDER)) {
    choices.set('folder:' + name, {
      kind: 'folder', name, label: name,
      bytes: () => app.Module.FS.readFile(FOLDER + '/' + name),
    });
  }
  for (const name of casesIn(EXAMPLES)) {
    choices.set('example:' + name, {
      kind: 'example', name, label: fill(tr('eksempel: %1'), name),
      bytes: () => app.Module.FS.readFile(EXAMPLES + '/' + name),
    });
  }
  const options = [...choices].map(([value, choice]) => {
    const option = document.createElement('option');
    option.value = value;
    option.textContent = choice.label;
    return option;
  });
  $('check-cases').replaceChildren(...options);
  if (choices.has(keep)) $('check-cases').value = keep;
}

// A case file given by an upload or the link, chosen at once.
function giveCases(kind, name, bytes) {
  const value = kind + ':' + name;
  const label = fill(kind === 'link' ? tr('link: %1') : tr('upload: %1'), name);
  choices.set(value, { kind: 'given', name, label, bytes: () => bytes });
  listChoices(value);
}

// A cell of the table with a text.
function cell(text, tag = 'td') {
  const element = document.createElement(tag);
  element.textContent = text;
  return element;
}

// Numbers as the table shows them.
function numbers(list) {
  return Array.isArray(list) && list.length ? list.join(' ') : '–';
}

// Shows a graded program as a table of its cases.
function showResult(result) {
  const program = result.programs[0];
  const rows = [];
  const head = document.createElement('tr');
  for (const title of [tr('Linje'), tr('Input'), tr('Ventet'), tr('Fik'), tr('Dom')]) head.append(cell(title, 'th'));
  rows.push(head);
  for (const c of program.cases || []) {
    const row = document.createElement('tr');
    row.className = c.passed ? 'passed' : 'failed';
    if (c.hidden) {
      row.append(cell(String(c.line)), cell(tr('skjult')), cell(''), cell(''),
        cell(c.passed ? tr('bestået') : tr('fejlet')));
    } else {
      row.append(cell(String(c.line)), cell(numbers(c.inputs)), cell(numbers(c.expected)),
        cell(numbers(c.actual)), cell(c.passed ? tr('bestået') : c.message));
    }
    rows.push(row);
  }
  $('check-table').replaceChildren(...rows);
  $('check-table').hidden = !(program.cases || []).length;
  const summary = program.error
    ? program.program + ': ' + program.error
    : fill(tr('%1: %2 af %3 bestået'), program.program, program.passed, program.total);
  $('check-status').textContent = summary;
}

// "Tjek": the program in memory against the chosen case file.
function checkClicked() {
  const choice = choices.get($('check-cases').value);
  $('check-problems').replaceChildren();
  $('check-table').hidden = true;
  if (!choice) {
    $('check-status').textContent = tr('Vælg en fil med tilfælde først.');
    return;
  }
  let bytes;
  try {
    bytes = choice.bytes();
  } catch (e) {
    $('check-status').textContent = fill(tr('Filen %1 kan ikke læses.'), choice.name);
    listChoices();
    return;
  }
  const read = readCases(app.Module, choice.name, bytes);
  if (!read.ok) {
    $('check-problems').replaceChildren(...read.problems.map((line) => cell(line, 'li')));
    $('check-status').textContent = tr('Filen med tilfælde kan ikke bruges.');
    return;
  }
  // The program is graded as it stands in memory: only between commands, never halfway
  // through a run or an input, where memory and registers are the run's own.
  if (!hasExport('kviro_at_main_menu') || !app.running || app.Module._kviro_at_main_menu() !== 1) {
    $('check-status').textContent = tr('Tjek kan kun bruges, når KVIRO venter i hovedmenuen.');
    return;
  }
  const path = currentFile();
  const result = checkProgram(app.Module, path ? path.slice(path.lastIndexOf('/') + 1) : '');
  if (!result) {
    $('check-status').textContent = tr('Programmet kunne ikke tjekkes.');
    return;
  }
  showResult(result);
}

// The case file a ?cases= link names: checked as ?program= is, fetched, chosen.
async function linkedCases() {
  if (!params.has('cases')) return;
  const value = params.get('cases');
  const place = programUrl(value);
  if (place.error) {
    showProblem('cases', ...fillParts(tr('Tilfældene %1 hentes ikke (%2).'), { quoted: value }, place.error));
    return;
  }
  try {
    const answer = await fetch(place.url.href, { redirect: 'error', credentials: 'same-origin' });
    if (!answer.ok) throw new FetchProblem(answer.status);
    const bytes = new Uint8Array(await answer.arrayBuffer());
    if (bytes.length > LARGEST_FILE) throw new FetchProblem(0);
    giveCases('link', place.name, bytes);
  } catch (e) {
    showProblem('cases',
      ...fillParts(tr('Tilfældene %1 kunne ikke hentes (%2).'), { quoted: value }, fetchProblem(e)));
  }
}

// Wires the panel once the workbench is loaded.
export async function wireCheckPanel() {
  if (!hasExport('kviro_check') || !hasExport('kviro_grade_cases')) return;
  $('check').hidden = false;
  listChoices();
  $('check-run').addEventListener('click', checkClicked);
  $('check-upload').addEventListener('click', () => $('check-upload-input').click());
  $('check-upload-input').addEventListener('change', async () => {
    const input = $('check-upload-input');
    for (const file of Array.from(input.files || [])) {
      if (file.size > LARGEST_FILE) {
        $('check-status').textContent = fill(tr('Filen %1 er for stor.'), file.name);
        continue;
      }
      try {
        giveCases('upload', String(file.name), new Uint8Array(await file.arrayBuffer()));
        $('check-status').textContent = fill(tr('Valgt: %1.'), file.name);
      } catch (e) {
        $('check-status').textContent = fill(tr('Filen %1 kunne ikke læses.'), file.name);
      }
    }
    input.value = '';
  });
  // The folder's case files change with it.
  $('check-cases').addEventListener('focus', () => listChoices());
  await linkedCases();
}
