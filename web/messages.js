// The lines beside the screen: problems, one line for each kind, and the lines under the file
// buttons; outside values (names, links) in them are quoted as text.
import { $ } from './state.js';

const SHOWN_VALUE = 80; // characters of an outside value (a name, a link) quoted in a message

// A value from outside (a file name, a link) as a message quotes it: control characters
// shown as "?", cut at SHOWN_VALUE characters.
function shownValue(value) {
  const characters = [...String(value).replace(/[\u0000-\u001f\u007f-\u009f]/g, '?')];
  return characters.length > SHOWN_VALUE
    ? characters.slice(0, SHOWN_VALUE).join('') + '…'
    : characters.join('');
}

// The nodes of a message: texts as they are, {quoted: value} as the value in quotes, isolated
// from the text around it, so that no character in it turns the line's direction.
function messageNodes(parts) {
  return parts.map((part) => {
    if (typeof part === 'string') return document.createTextNode(part);
    const value = document.createElement('bdi');
    value.textContent = shownValue(part.quoted);
    const quoted = document.createElement('span');
    quoted.append('"', value, '"');
    return quoted;
  });
}

// The problems shown beside the screen, one line for each kind, in the order they came.
const problems = new Map();

// Shows a line about something that went wrong, replacing the line of the same kind.
export function showProblem(kind, ...parts) {
  problems.set(kind, parts);
  renderProblems();
}

// Takes away the line of a kind whose problem is over.
export function clearProblem(kind) {
  if (problems.delete(kind)) renderProblems();
}

// Writes the problem lines.
function renderProblems() {
  const box = $('problem');
  const lines = [];
  for (const parts of problems.values()) {
    const line = document.createElement('p');
    line.append(...messageNodes(parts));
    lines.push(line);
  }
  box.replaceChildren(...lines);
  box.hidden = lines.length === 0;
}

// A line under the file buttons, in place of what they said before.
export function fileStatus(...parts) {
  $('file-status').replaceChildren();
  addFileStatus(...parts);
}

// One more line under the file buttons.
export function addFileStatus(...parts) {
  const line = document.createElement('p');
  line.append(...messageNodes(parts));
  $('file-status').append(line);
}
