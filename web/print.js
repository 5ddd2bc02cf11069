// Printed listings: the last listing appended to the printer file goes to the browser's print
// dialog at once, and is offered as a download of its own.
import { $, app } from './state.js';
import { cp865Text } from './code_page.js';
import { download } from './downloads.js';
import { scheduleSync } from './store.js';
import { fill, tr } from './texts.js';

const LISTING_HEADER = '\r\n      KVIRO  DECIMAL '; // how every printed listing begins

let listingBytes = null;
let listingName = 'KVIRO.PRN';

// A listing was printed to a file: the last listing goes to the print area and the print
// dialog opens with it, once the workbench waits again (the dialog holds the page while open).
export function printed(path) {
  const name = typeof path === 'number' ? app.Module.UTF8ToString(path) : String(path);
  let bytes;
  try {
    bytes = app.Module.FS.readFile(name);
  } catch (e) {
    $('listing').hidden = false;
    $('listing-status').textContent = fill(tr('Udskriften %1 kan ikke læses.'), name);
    return;
  }
  const header = Array.from(LISTING_HEADER, (c) => c.charCodeAt(0));
  let start = 0;
  for (let i = bytes.length - header.length; i >= 0; --i) {
    let same = true;
    for (let k = 0; k < header.length && same; ++k) same = bytes[i + k] === header[k];
    if (same) {
      start = i;
      break;
    }
  }
  listingBytes = bytes.slice(start);
  listingName = name.slice(name.lastIndexOf('/') + 1);
  $('print-area').textContent = cp865Text(listingBytes).replace(/\r\n/g, '\n');
  $('listing').hidden = false;
  $('listing-status').textContent =
    fill(tr('Lageret er udskrevet til %1 i mappen og sendt til browserens udskrift.'), listingName);
  scheduleSync();
  setTimeout(() => window.print(), 0);
}

// Offers the last listing, and it alone, as a download.
export function downloadListing() {
  if (listingBytes) download(listingBytes, listingName);
}
