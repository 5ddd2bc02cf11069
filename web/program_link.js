// The program a ?program= link names: checked, fetched and put where the workbench's start
// reads it.
import { app, params } from './state.js';
import { LARGEST_FILE, exists } from './files.js';
import { cleanName } from './downloads.js';
import { showProblem } from './messages.js';
import { fill, fillParts, tr } from './texts.js';

const PROGRAM_DIR = '/tmp/program'; // where a ?program= file is put for the start

const MOST_DECODINGS = 8; // a value still escaped after this many decodings is refused

// A ?program= value with every %-escape decoded, however often it was encoded, so that what
// is checked is what a server that decodes again would open; null when it cannot be decoded.
function fullyDecoded(value) {
  let text = value;
  for (let round = 0; /%[0-9A-Fa-f]{2}/.test(text); ++round) {
    if (round === MOST_DECODINGS) return null;
    try {
      text = decodeURIComponent(text);
    } catch (e) {
      return null;
    }
  }
  return text;
}

// Why a ?program= value is refused, or where it leads: a same-origin path inside the page's
// folder, fetched as the decoded path (each part encoded once), and the file's name.
export function programUrl(value) {
  if (value.length === 0 || value.length > 512) return { error: tr('tom eller for lang') };
  const path = fullyDecoded(value);
  if (path === null) return { error: tr('ugyldig sti') };
  if (/[\u0000-\u001f\u007f-\u009f\\]/.test(path)) return { error: tr('ugyldige tegn') };
  if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(path) || path.startsWith('/')) {
    return { error: tr('kun stier i sidens egen mappe') };
  }
  if (/[?#]/.test(path)) return { error: tr('ugyldige tegn') };
  const parts = path.split('/');
  // A folder is no program; nor does a path lead up or stay where it is.
  if (parts.some((part) => part === '.' || part === '..') || parts[parts.length - 1] === '') {
    return { error: tr('kun stier i sidens egen mappe') };
  }
  if (parts.some((part) => part === '')) return { error: tr('ugyldig sti') };
  let url;
  try {
    url = new URL(parts.map(encodeURIComponent).join('/'), location.href);
  } catch (e) {
    return { error: tr('ugyldig sti') };
  }
  const folder = location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1);
  if (url.origin !== location.origin || url.protocol !== location.protocol ||
      !url.pathname.startsWith(folder) || url.pathname.endsWith('/')) {
    return { error: tr('kun stier i sidens egen mappe') };
  }
  const name = cleanName(parts[parts.length - 1]);
  if (name === '') return { error: tr('ugyldig sti') };
  return { url, name };
}

// A fetch of the page's own folder that failed: the server's status, or 0 for a file too large.
export class FetchProblem extends Error {
  constructor(status) {
    super(status ? 'status ' + status : 'too large');
    this.status = status;
  }
}

// Why a fetch failed, as a message says it.
export function fetchProblem(error) {
  if (!(error instanceof FetchProblem)) return tr('findes ikke');
  return error.status ? fill(tr('fejl %1'), error.status) : tr('for stort');
}

// Fetches the program a ?program= link names and puts it where kviro_start can read it.
export async function prepareProgram() {
  if (!params.has('program')) return '';
  const value = params.get('program');
  app.programValue = value;
  const place = programUrl(value);
  if (place.error) {
    showProblem('program', ...fillParts(tr('Programmet %1 hentes ikke (%2). KVIRO starter med et tomt lager.'),
      { quoted: value }, place.error));
    return '';
  }
  let bytes;
  try {
    const answer = await fetch(place.url.href, { redirect: 'error', credentials: 'same-origin' });
    if (!answer.ok) throw new FetchProblem(answer.status);
    const length = Number(answer.headers.get('content-length') || '0');
    if (length > LARGEST_FILE) throw new FetchProblem(0);
    bytes = new Uint8Array(await answer.arrayBuffer());
    if (bytes.length > LARGEST_FILE) throw new FetchProblem(0);
  } catch (e) {
    showProblem('program', ...fillParts(tr('Programmet %1 kunne ikke hentes (%2). KVIRO starter med et tomt lager.'),
      { quoted: value }, fetchProblem(e)));
    return '';
  }
  const FS = app.Module.FS;
  if (!exists('/tmp')) FS.mkdir('/tmp');
  if (!exists(PROGRAM_DIR)) FS.mkdir(PROGRAM_DIR);
  const path = PROGRAM_DIR + '/' + place.name;
  FS.writeFile(path, bytes);
  return path;
}

// The workbench could not load the program of the link: its reason, told of the value the
// link gave (not the place the page put the file in).
export function programProblem(text) {
  const prefix = app.startPath + ': ';
  const reason = app.startPath !== '' && text.startsWith(prefix) ? text.slice(prefix.length) : text;
  showProblem('program', ...fillParts(tr('Programmet %1 kan ikke bruges (%2). KVIRO starter med et tomt lager.'),
    { quoted: app.programValue }, reason));
}
