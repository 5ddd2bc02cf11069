// Share links: "Del" gives a link to this page with the program of the memory and registers in
// its fragment (#program=, the program file deflated and in base64url), and a page opened with
// such a link starts with that program in memory, saves nothing and says where it came from.
import { $ } from './state.js';
import { callExport, hasExport } from './wasm_calls.js';
import { showProblem } from './messages.js';
import { throughStream } from './zip.js';
import { fill, tr } from './texts.js';

const FRAGMENT = '#program='; // what a share link's fragment starts with
const LONGEST_LINK_PROGRAM = 2048; // characters of the fragment's program a link may hold
const LARGEST_PROGRAM_FILE = 8192; // bytes a shared program may unpack to (one is about 1 KB)

// Bytes as base64url without padding.
function base64url(bytes) {
  let binary = '';
  for (const b of bytes) binary += String.fromCharCode(b);
  return btoa(binary).replace(/\+/g, '-').replace(/\//g, '_').replace(/=+$/, '');
}

// The bytes of a base64url text, or null when it is none.
function fromBase64url(text) {
  if (!/^[A-Za-z0-9_-]*$/.test(text) || text.length % 4 === 1) return null;
  try {
    const binary = atob(text.replace(/-/g, '+').replace(/_/g, '/'));
    return Uint8Array.from(binary, (c) => c.charCodeAt(0));
  } catch (e) {
    return null;
  }
}

// The share link of the program in memory and registers, or {error}.
export async function shareLink() {
  if (!hasExport('kviro_program_file') || typeof CompressionStream !== 'function') {
    return { error: tr('Denne browser kan ikke lave et link med programmet.') };
  }
  const file = new TextEncoder().encode(callExport('kviro_program_file', [], { text: true }));
  const packed = await throughStream(new CompressionStream('deflate-raw'), file, file.length * 2 + 64);
  if (!packed) return { error: tr('Programmet kunne ikke pakkes til et link.') };
  const program = base64url(packed);
  if (program.length > LONGEST_LINK_PROGRAM) {
    return { error: fill(tr('Programmet er for stort til et link (%1 tegn, højst %2).'), program.length,
      LONGEST_LINK_PROGRAM) };
  }
  // From the whole address, not location.origin: a page opened from disk has the origin
  // "null" in some browsers.
  const page = new URL(location.href);
  page.search = '';
  page.hash = '';
  return { link: page.href + FRAGMENT + program };
}

let sharedFile = null; // the program file of the share link the page was opened with
let given = false; // the next start has it already

// Gives the next start the share link's program again (after Afslut, "Start KVIRO igen").
export function giveSharedProgram() {
  if (sharedFile === null) return;
  if (!given) callExport('kviro_start_with_program', [sharedFile]);
  given = false;
}

// The program of a share link's fragment, put where the workbench's start takes it. True when
// the page was opened with one (loaded or refused with its reason), false without.
export async function prepareSharedProgram() {
  if (!location.hash.startsWith(FRAGMENT)) return false;
  const program = location.hash.slice(FRAGMENT.length);
  const refuse = (why) => {
    showProblem('share', fill(tr('Programmet i linket kan ikke bruges (%1). KVIRO starter med et tomt lager.'), why));
    return true;
  };
  if (program.length > LONGEST_LINK_PROGRAM) return refuse(tr('for langt'));
  if (typeof DecompressionStream !== 'function') return refuse(tr('browseren kan ikke pakke det ud'));
  const packed = fromBase64url(program);
  if (!packed || packed.length === 0) return refuse(tr('ugyldige tegn'));
  const file = await throughStream(new DecompressionStream('deflate-raw'), packed, LARGEST_PROGRAM_FILE);
  if (!file) return refuse(tr('ikke et program'));
  const result = callExport('kviro_start_with_program', [file]);
  if (result !== 0) return refuse(result < 0 ? tr('for stort') : tr('ikke et program'));
  sharedFile = file;
  given = true;
  $('origin-note').textContent =
    tr('Programmet i lageret kommer fra et delt link. Det er ikke gemt i mappen; gem det med File, Save.');
  $('origin-note').hidden = false;
  return true;
}

// Wires "Del": the link is shown to copy, and copied where the browser lets the page.
export function wireShare() {
  if (!hasExport('kviro_program_file')) return;
  $('share').hidden = false;
  $('share-make').addEventListener('click', async () => {
    const made = await shareLink();
    const field = $('share-link');
    if (made.error) {
      field.hidden = true;
      $('share-status').textContent = made.error;
      return;
    }
    field.value = made.link;
    field.hidden = false;
    field.focus();
    field.select();
    let copied = false;
    try {
      if (navigator.clipboard && navigator.clipboard.writeText) {
        await navigator.clipboard.writeText(made.link);
        copied = true;
      }
    } catch (e) {
      // the link stays in the field to copy by hand
    }
    $('share-status').textContent = copied
      ? tr('Linket er kopieret. Den, der åbner det, får programmet i lageret.')
      : tr('Kopiér linket herover. Den, der åbner det, får programmet i lageret.');
  });
  // Another share link typed into the address of this tab: the page starts again with it.
  window.addEventListener('hashchange', () => {
    if (location.hash.startsWith(FRAGMENT)) location.reload();
  });
}
