// The workbench's rules for names in the folder, asked of the wasm: why an uploaded file's name
// cannot be a program's name, which characters a name may hold, and which names the workbench
// takes for one.
import { app } from './state.js';
import { wasmTexts } from './wasm_text.js';
import { FOLDER, namesIn } from './files.js';

// The workbench's number for what keeps a name from being an uploaded program's name: 0 for
// none, then empty, control characters, "/" or "\", a leading dot, blanks at its ends, no .KVR,
// characters the code page lacks, too long.
export function nameProblem(name) {
  return app.Module._kviro_name_problem(...wasmTexts(app.Module, name));
}

// The characters of a name that no program's name may hold, each once.
export function foreignCharacters(name) {
  const usable = (c) => app.Module._kviro_name_character(c.codePointAt(0)) === 1;
  return [...new Set([...name].filter((c) => !usable(c)))];
}

// The most characters a program's name may have.
export function longestName() {
  return app.Module._kviro_longest_name();
}

// Whether the workbench takes two names of the folder for one (letter case aside).
export function sameName(a, b) {
  return app.Module._kviro_same_name(...wasmTexts(app.Module, a, b)) === 1;
}

// The folder's names that the workbench takes for this one (letter case aside).
export function sameNamed(name) {
  return namesIn(FOLDER).filter((other) => sameName(name, other));
}
