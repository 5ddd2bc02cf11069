// The program a ?program= link names: checked, fetched and put where the workbench's start
// reads it.
import { app, params } from './state.js';
import { LARGEST_FILE, exists } from './files.js';
import { cleanName } from './downloads.js';
import { showProblem } from './messages.js';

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
  if (value.length === 0 || value.length > 512) return { error: 'tom eller for lang' };
  const path = fullyDecoded(value);
  if (path === null) return { error: 'ugyldig sti' };
  if (/[\u0000-\u001f\u007f-\u009f\\]/.test(path)) return { error: 'ugyldige tegn' };
  if (/^[A-Za-z][A-Za-z0-9+.-]*:/.test(path) || path.startsWith('/')) {
    return { error: 'kun stier i sidens egen mappe' };
  }
  if (/[?#]/.test(path)) return { error: 'ugyldige tegn' };
  const parts = path.split('/');
  // A folder is no program; nor does a path lead up or stay where it is.
  if (parts.some((part) => part === '.' || part === '..') || parts[parts.length - 1] === '') {
    return { error: 'kun stier i sidens egen mappe' };
  }
  if (parts.some((part) => part === '')) return { error: 'ugyldig sti' };
  let url;
  try {
    url = new URL(parts.map(encodeURIComponent).join('/'), location.href);
  } catch (e) {
    return { error: 'ugyldig sti' };
  }
  const folder = location.pathname.slice(0, location.pathname.lastIndexOf('/') + 1);
  if (url.origin !== location.origin || url.protocol !== location.protocol ||
      !url.pathname.startsWith(folder) || url.pathname.endsWith('/')) {
    return { error: 'kun stier i sidens egen mappe' };
  }
  const name = cleanName(parts[parts.length - 1]);
  if (name === '') return { error: 'ugyldig sti' };
  return { url, name };
}

// Fetches the program a ?program= link names and puts it where kviro_start can read it.
export async function prepareProgram() {
  if (!params.has('program')) return '';
  const value = params.get('program');
  app.programValue = value;
  const place = programUrl(value);
  if (place.error) {
    showProblem('program', 'Programmet ', { quoted: value }, ' hentes ikke (' + place.error +
      '). KVIRO starter med et tomt lager.');
    return '';
  }
  let bytes;
  try {
    const answer = await fetch(place.url.href, { redirect: 'error', credentials: 'same-origin' });
    if (!answer.ok) throw new Error('fejl ' + answer.status);
    const length = Number(answer.headers.get('content-length') || '0');
    if (length > LARGEST_FILE) throw new Error('for stort');
    bytes = new Uint8Array(await answer.arrayBuffer());
    if (bytes.length > LARGEST_FILE) throw new Error('for stort');
  } catch (e) {
    const why = e && /^(fejl \d+|for stort)$/.test(e.message) ? e.message : 'findes ikke';
    showProblem('program', 'Programmet ', { quoted: value }, ' kunne ikke hentes (' + why +
      '). KVIRO starter med et tomt lager.');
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
  showProblem('program', 'Programmet ', { quoted: app.programValue }, ' kan ikke bruges (' + reason +
    '). KVIRO starter med et tomt lager.');
}
