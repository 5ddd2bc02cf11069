// The module's grading in JavaScript's terms: a case file read, the program in the workbench's
// memory checked against it ("Tjek"), a class of hand-ins graded, the reports as bytes. Every
// verdict, message and report is the module's, which grades as `kviro test` does.
import { tr } from './texts.js';

// The reports kviro_grade_report gives.
export const REPORT = Object.freeze({
  text: 0, // `kviro test`
  csv: 1, // --csv
  json: 2, // --json
  studentText: 3, // the same three with --for-students
  studentCsv: 4,
  studentJson: 5,
  caseProblems: 6, // why the case file cannot grade, a line each
  check: 7, // the JSON of the last check
});

const encoder = new TextEncoder();

// Calls fn with the address of bytes (and a closing 0) in the module's memory, then frees them.
function withBytes(Module, bytes, fn) {
  const address = Module._kviro_alloc(bytes.length + 1);
  if (!address) throw new Error(tr('KVIRO har ikke hukommelse nok til filen'));
  try {
    Module.HEAPU8.set(bytes, address);
    Module.HEAPU8[address + bytes.length] = 0;
    return fn(address);
  } finally {
    Module._kviro_free(address);
  }
}

// Calls fn with the address of a text's UTF-8 (and a closing 0).
function withText(Module, text, fn) {
  return withBytes(Module, encoder.encode(text), fn);
}

// A report's bytes, copied out of the module's memory.
export function reportBytes(Module, form) {
  const address = Module._kviro_grade_report(form);
  return Module.HEAPU8.slice(address, address + Module._kviro_grade_report_size());
}

// A report as text.
export function reportText(Module, form) {
  return new TextDecoder().decode(reportBytes(Module, form));
}

// Reads a case file (its name and bytes): {ok, problems: [lines as `kviro test` writes them]}.
export function readCases(Module, name, bytes) {
  const result = withText(Module, name, (n) => withBytes(Module, bytes, (b) => Module._kviro_grade_cases(n, b, bytes.length)));
  if (result < 0) return { ok: false, problems: [`${name}: ${tr('navnet kan ikke bruges som filnavn')}`] };
  if (result === 0) return { ok: true, problems: [] };
  return { ok: false, problems: reportText(Module, REPORT.caseProblems).split('\n').filter((l) => l !== '') };
}

// Checks the program in the workbench's memory (as a file of that name) against the cases
// read: the JSON of `kviro test --json --for-students` for it, parsed; null without cases.
export function checkProgram(Module, name) {
  if (withText(Module, name, (n) => Module._kviro_check(n)) < 0) return null;
  return JSON.parse(reportText(Module, REPORT.check));
}

// Grades hand-ins against the cases read: files [{path, bytes}] laid out as in a folder, and
// the arguments of `kviro test` (folders or files among them). Resolves to
// {programs: the count graded (-1 when it could not grade), refused: [{path, why}]}.
export function gradeClass(Module, files, args) {
  Module._kviro_grade_clear();
  const refused = [];
  for (const file of files) {
    const result = withText(Module, file.path, (p) => withBytes(Module, file.bytes, (b) => Module._kviro_grade_add(p, b, file.bytes.length)));
    if (result !== 0) {
      refused.push({ path: file.path, why: result === 1 ? tr('navnet kan ikke bruges') : tr('kunne ikke skrives') });
    }
  }
  const list = [];
  for (const arg of args) {
    if (list.length) list.push(0);
    list.push(...encoder.encode(arg));
  }
  const bytes = Uint8Array.from(list);
  const programs = withBytes(Module, bytes, (a) => Module._kviro_grade_class(a, bytes.length));
  return { programs, refused };
}
