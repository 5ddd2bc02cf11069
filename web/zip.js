// Zip archives in the browser: reading stored and deflated entries, writing stored or deflated
// ones, with the browser's own (de)compression streams and no library. An archive is outside
// input: every count, size and name in it is checked before it is believed, and an entry never
// inflates past the size its directory gives (a zip bomb ends there).
import { fill, tr } from './texts.js';

// How much an archive may hold; readZip takes others in its second argument.
export const ZIP_LIMITS = Object.freeze({
  archiveBytes: 64 * 1024 * 1024, // the archive itself
  entries: 5000, // entries in its directory, folders included
  entryBytes: 16 * 1024 * 1024, // one entry unpacked
  totalBytes: 64 * 1024 * 1024, // all entries unpacked
  nameBytes: 1024, // one entry's name
  oldCodePage: null, // bytes -> text for names not marked UTF-8; null for code page 437
});

// A fault of the archive as a whole, in Danish for the page.
export class ZipError extends Error {
  constructor(message) {
    super(message);
    this.name = 'ZipError';
  }
}

const LOCAL_HEADER = 0x04034b50;
const CENTRAL_HEADER = 0x02014b50;
const END_OF_DIRECTORY = 0x06054b50;
const ZIP64_END = 0x06064b50;
const ZIP64_LOCATOR = 0x07064b50;
const ZIP64_EXTRA = 0x0001; // the extra field with the 64-bit sizes and offset
const UNICODE_PATH_EXTRA = 0x7075; // Info-ZIP's UTF-8 name beside a name in the old code page
const FLAG_ENCRYPTED = 0x0001;
const FLAG_UTF8 = 0x0800;
const STORED = 0;
const DEFLATED = 8;
const END_RECORD_BYTES = 22;
const MOST_COMMENT_BYTES = 0xffff;
const MOST_ENTRIES_WRITTEN = 0xffff; // without the 64-bit records, which the writer leaves out
const MOST_BYTES_WRITTEN = 0xffffffff;

let crcTable = null;

// The CRC-32 (IEEE, as zip, gzip and PNG use it) of bytes, continuing from a CRC already had.
export function crc32(bytes, crc = 0) {
  if (!crcTable) {
    crcTable = new Uint32Array(256);
    for (let n = 0; n < 256; ++n) {
      let c = n;
      for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
      crcTable[n] = c >>> 0;
    }
  }
  let c = ~crc >>> 0;
  for (let i = 0; i < bytes.length; ++i) c = crcTable[(c ^ bytes[i]) & 0xff] ^ (c >>> 8);
  return ~c >>> 0;
}

// The old code page of zip names (437), for the bytes from 0x80 on.
const CP437_HIGH =
  'ÇüéâäàåçêëèïîìÄÅÉæÆôöòûùÿÖÜ¢£¥₧ƒáíóúñÑªº¿⌐¬½¼¡«»░▒▓│┤╡╢╖╕╣║╗╝╜╛┐└┴┬├─┼╞╟╚╔╩╦╠═╬╧╨╤╥╙╘╒╓╫╪┘┌█▄▌▐▀' +
  'αßΓπΣσµτΦΘΩδ∞φε∩≡±≥≤⌠⌡÷≈°∙·√ⁿ²■\u00a0';

// A name's bytes as text: UTF-8 when the entry says so, otherwise in the old code page (437,
// or the decoder the caller gives for the code page its users' zip tools write).
function decodeName(bytes, utf8, oldCodePage = null) {
  if (utf8) return new TextDecoder('utf-8', { fatal: false }).decode(bytes);
  if (oldCodePage) return oldCodePage(bytes);
  let text = '';
  for (const b of bytes) text += b < 0x80 ? String.fromCharCode(b) : CP437_HIGH[b - 0x80];
  return text;
}

// The path an entry's name gives inside the archive ("a/b.KVR"), or null (with the reason)
// when it may not be unpacked: absolute, a drive, a "..", control characters, too long.
export function entryPath(name) {
  const parts = name.replace(/\\/g, '/').split('/');
  if (name.length === 0) return { path: null, reason: tr('navnet er tomt') };
  if (parts[0] === '' && parts.length > 1) return { path: null, reason: tr('navnet er en absolut sti') };
  if (/^[A-Za-z]:/.test(name)) return { path: null, reason: tr('navnet begynder med et drev') };
  if (/[\u0000-\u001f\u007f]/.test(name)) return { path: null, reason: tr('navnet har styretegn') };
  const kept = [];
  for (let i = 0; i < parts.length; ++i) {
    const part = parts[i];
    if (part === '..') return { path: null, reason: tr('navnet går ud af arkivet (..)') };
    if (part === '.' || (part === '' && i < parts.length - 1)) continue;
    kept.push(part);
  }
  return { path: kept.join('/'), reason: '' };
}

// A little-endian reader over the archive's bytes that reports a read past the end.
class Bytes {
  constructor(bytes) {
    this.bytes = bytes;
    this.view = new DataView(bytes.buffer, bytes.byteOffset, bytes.byteLength);
  }

  need(offset, count) {
    if (offset < 0 || offset + count > this.bytes.length) throw new ZipError(tr('zip-filen er beskadiget (afkortet)'));
  }

  u16(offset) {
    this.need(offset, 2);
    return this.view.getUint16(offset, true);
  }

  u32(offset) {
    this.need(offset, 4);
    return this.view.getUint32(offset, true);
  }

  // A 64-bit number, refused when JavaScript cannot hold it exactly.
  u64(offset) {
    const low = this.u32(offset);
    const high = this.u32(offset + 4);
    if (high >= 0x200000) throw new ZipError(tr('zip-filen er beskadiget (for store tal)'));
    return high * 0x100000000 + low;
  }

  slice(offset, count) {
    this.need(offset, count);
    return this.bytes.subarray(offset, offset + count);
  }
}

// Where the directory is and how many entries it says it has.
function findDirectory(data) {
  const bytes = data.bytes;
  const lowest = Math.max(0, bytes.length - END_RECORD_BYTES - MOST_COMMENT_BYTES);
  let end = -1;
  for (let i = bytes.length - END_RECORD_BYTES; i >= lowest; --i) {
    if (bytes[i] === 0x50 && bytes[i + 1] === 0x4b && data.u32(i) === END_OF_DIRECTORY &&
        i + END_RECORD_BYTES + data.u16(i + 20) <= bytes.length) {
      end = i;
      break;
    }
  }
  if (end < 0) throw new ZipError(tr('ikke en zip-fil'));
  let entries = data.u16(end + 10);
  let size = data.u32(end + 12);
  let offset = data.u32(end + 16);
  // The 64-bit records, when an archive needs (or its writer chose) them.
  if (end >= 20 && data.u32(end - 20) === ZIP64_LOCATOR) {
    const at = data.u64(end - 20 + 8);
    if (data.u32(at) !== ZIP64_END) throw new ZipError(tr('zip-filen er beskadiget (zip64)'));
    entries = data.u64(at + 32);
    size = data.u64(at + 40);
    offset = data.u64(at + 48);
  }
  if (data.u16(end + 4) !== 0 || data.u16(end + 6) !== 0) {
    throw new ZipError(tr('zip-filen er delt i flere dele, som ikke kan læses'));
  }
  if (offset + size > end) throw new ZipError(tr('zip-filen er beskadiget (mappen)'));
  return { entries, offset, size };
}

// The 64-bit values of a zip64 extra field that stand in for the fields that are full.
function applyZip64(data, extra, entry) {
  for (let at = 0; at + 4 <= extra.length;) {
    const id = extra[at] | (extra[at + 1] << 8);
    const length = extra[at + 2] | (extra[at + 3] << 8);
    const body = at + 4;
    if (body + length > extra.length) break;
    if (id === ZIP64_EXTRA) {
      const field = new Bytes(extra.subarray(body, body + length));
      let p = 0;
      for (const key of ['size', 'compressedSize', 'offset']) {
        if (entry[key] === 0xffffffff) {
          entry[key] = field.u64(p);
          p += 8;
        }
      }
    }
    at = body + length;
  }
}

// The UTF-8 name of an Info-ZIP Unicode path field, when it belongs to this name.
function unicodePath(extra, rawName) {
  for (let at = 0; at + 4 <= extra.length;) {
    const id = extra[at] | (extra[at + 1] << 8);
    const length = extra[at + 2] | (extra[at + 3] << 8);
    const body = at + 4;
    if (body + length > extra.length) break;
    if (id === UNICODE_PATH_EXTRA && length >= 5 && extra[body] === 1) {
      const crc = new DataView(extra.buffer, extra.byteOffset + body + 1, 4).getUint32(0, true);
      if (crc === crc32(rawName)) return decodeName(extra.subarray(body + 5, body + length), true);
    }
    at = body + length;
  }
  return null;
}

// Reads the directory's entries (nothing unpacked yet).
function readDirectory(data, limits) {
  const directory = findDirectory(data);
  if (directory.entries > limits.entries) {
    throw new ZipError(fill(tr('zip-filen har %1 filer, flere end %2'), directory.entries, limits.entries));
  }
  const entries = [];
  let at = directory.offset;
  const stop = directory.offset + directory.size;
  for (let n = 0; n < directory.entries; ++n) {
    if (at + 46 > stop || data.u32(at) !== CENTRAL_HEADER) {
      throw new ZipError(tr('zip-filen er beskadiget (mappen)'));
    }
    const nameLength = data.u16(at + 28);
    const extraLength = data.u16(at + 30);
    const commentLength = data.u16(at + 32);
    const rawName = data.slice(at + 46, nameLength);
    const extra = data.slice(at + 46 + nameLength, extraLength);
    const flags = data.u16(at + 8);
    const entry = {
      flags,
      method: data.u16(at + 10),
      time: data.u16(at + 12),
      date: data.u16(at + 14),
      crc: data.u32(at + 16),
      compressedSize: data.u32(at + 20),
      size: data.u32(at + 24),
      offset: data.u32(at + 42),
      name: '',
      nameTooLong: nameLength > limits.nameBytes,
    };
    applyZip64(data, extra, entry);
    entry.name = (!(flags & FLAG_UTF8) && unicodePath(extra, rawName)) ||
      decodeName(rawName, flags & FLAG_UTF8, limits.oldCodePage);
    entries.push(entry);
    at += 46 + nameLength + extraLength + commentLength;
    if (at > stop) throw new ZipError(tr('zip-filen er beskadiget (mappen)'));
  }
  return { entries, directoryOffset: directory.offset };
}

// Bytes through a compression or decompression stream, stopped beyond a size; null when they
// do not go through (not deflated, cut short) or grow beyond it.
export async function throughStream(stream, bytes, largest) {
  const writer = stream.writable.getWriter();
  writer.write(bytes).catch(() => {});
  writer.close().catch(() => {});
  const reader = stream.readable.getReader();
  const parts = [];
  let size = 0;
  try {
    for (;;) {
      const { value, done } = await reader.read();
      if (done) break;
      size += value.length;
      if (size > largest) {
        reader.cancel().catch(() => {});
        return null;
      }
      parts.push(value);
    }
  } catch (e) {
    return null;
  }
  const out = new Uint8Array(size);
  let at = 0;
  for (const part of parts) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}

// The date of a DOS date and time, as the local time they were written in.
function dosDate(date, time) {
  return new Date(1980 + (date >> 9), ((date >> 5) & 15) - 1, date & 31, time >> 11, (time >> 5) & 63, (time & 31) * 2);
}

// Reads an archive (bytes, an ArrayBuffer or a Blob such as a File), with limits (and a name
// decoder) other than ZIP_LIMITS where the second argument gives them: resolves to
// {files: [{name, path, bytes, date}], skipped: [{name, reason}]} with the files in the
// archive's order, folders left out. A fault of the whole archive rejects with a ZipError;
// an entry that cannot be unpacked (encrypted, another method, damaged, a name that leaves the
// archive, a name twice) is skipped with its reason.
export async function readZip(input, limits = {}) {
  const most = { ...ZIP_LIMITS, ...limits };
  const size = input instanceof Blob ? input.size : input.byteLength;
  if (size > most.archiveBytes) {
    throw new ZipError(fill(tr('zip-filen fylder %1 byte, mere end %2'), size, most.archiveBytes));
  }
  let bytes = input;
  if (input instanceof Blob) bytes = new Uint8Array(await input.arrayBuffer());
  else if (input instanceof ArrayBuffer) bytes = new Uint8Array(input);
  const data = new Bytes(bytes);
  const { entries, directoryOffset } = readDirectory(data, most);

  // The entries' data must lie one after the other before the directory: entries that share
  // their data are the other kind of zip bomb.
  const byOffset = entries.map((e, i) => i).sort((a, b) => entries[a].offset - entries[b].offset);
  let free = 0;
  const placed = new Map();
  for (const i of byOffset) {
    const e = entries[i];
    if (e.offset < free || data.u32(e.offset) !== LOCAL_HEADER) {
      throw new ZipError(tr('zip-filen er beskadiget (filerne overlapper hinanden)'));
    }
    const start = e.offset + 30 + data.u16(e.offset + 26) + data.u16(e.offset + 28);
    if (start + e.compressedSize > directoryOffset) throw new ZipError(tr('zip-filen er beskadiget (afkortet)'));
    placed.set(i, start);
    free = start + e.compressedSize;
  }

  const files = [];
  const skipped = [];
  const seen = new Set();
  let total = 0;
  for (let i = 0; i < entries.length; ++i) {
    const e = entries[i];
    const skip = (reason) => skipped.push({ name: e.name, reason });
    if (e.nameTooLong) {
      skip(fill(tr('navnet er længere end %1 byte'), most.nameBytes));
      continue;
    }
    const { path, reason } = entryPath(e.name);
    if (path === null) {
      skip(reason);
      continue;
    }
    if (/[/\\]$/.test(e.name)) continue; // a folder
    if (e.flags & FLAG_ENCRYPTED) {
      skip(tr('filen er krypteret'));
      continue;
    }
    if (e.method !== STORED && e.method !== DEFLATED) {
      skip(fill(tr('filen er pakket på en måde, der ikke kan læses her (metode %1)'), e.method));
      continue;
    }
    if (e.size > most.entryBytes) {
      skip(fill(tr('filen fylder %1 byte pakket ud, mere end %2'), e.size, most.entryBytes));
      continue;
    }
    if (total + e.size > most.totalBytes) {
      throw new ZipError(fill(tr('zip-filen fylder mere end %1 byte pakket ud'), most.totalBytes));
    }
    if (seen.has(path)) {
      skip(tr('navnet står to gange i zip-filen'));
      continue;
    }
    const stored = data.slice(placed.get(i), e.compressedSize);
    let bytes = null;
    if (e.method === STORED) {
      bytes = e.compressedSize === e.size ? stored.slice() : null;
    } else {
      try {
        bytes = await throughStream(new DecompressionStream('deflate-raw'), stored, e.size);
      } catch (error) {
        bytes = null;
      }
    }
    if (bytes === null || bytes.length !== e.size || crc32(bytes) !== e.crc) {
      skip(tr('filen er beskadiget'));
      continue;
    }
    seen.add(path);
    total += bytes.length;
    files.push({ name: e.name, path, bytes, date: dosDate(e.date, e.time) });
  }
  return { files, skipped };
}

// Bytes deflated by the browser.
async function deflate(bytes) {
  const stream = new Blob([bytes]).stream().pipeThrough(new CompressionStream('deflate-raw'));
  return new Uint8Array(await new Response(stream).arrayBuffer());
}

// A date as DOS date and time (1980 to 2107, two-second steps).
function dosTime(when) {
  const d = when instanceof Date && !Number.isNaN(when.getTime()) ? when : new Date();
  const year = Math.min(Math.max(d.getFullYear(), 1980), 2107);
  return {
    date: ((year - 1980) << 9) | ((d.getMonth() + 1) << 5) | d.getDate(),
    time: (d.getHours() << 11) | (d.getMinutes() << 5) | (d.getSeconds() >> 1),
  };
}

// Writes an archive of files [{name, bytes, date?}] (names with "/" between folders, written
// as UTF-8); each entry deflated with {compress: true} where that makes it smaller, stored
// otherwise. Resolves to the archive's bytes.
export async function writeZip(files, { compress = false } = {}) {
  if (files.length > MOST_ENTRIES_WRITTEN) {
    throw new ZipError(fill(tr('en zip-fil kan her højst have %1 filer'), MOST_ENTRIES_WRITTEN));
  }
  const encoder = new TextEncoder();
  const parts = [];
  const central = [];
  let offset = 0;
  for (const file of files) {
    const { path, reason } = entryPath(file.name);
    if (path === null || path !== file.name) throw new ZipError(`${file.name}: ${reason || tr('navnet kan ikke stå i en zip-fil')}`);
    const name = encoder.encode(file.name);
    const raw = file.bytes instanceof Uint8Array ? file.bytes : new Uint8Array(file.bytes);
    const crc = crc32(raw);
    let body = raw;
    let method = STORED;
    if (compress && raw.length > 0) {
      const packed = await deflate(raw);
      if (packed.length < raw.length) {
        body = packed;
        method = DEFLATED;
      }
    }
    if (offset + 30 + name.length + body.length > MOST_BYTES_WRITTEN) {
      throw new ZipError(tr('zip-filen ville blive for stor'));
    }
    const { date, time } = dosTime(file.date);
    const local = new DataView(new ArrayBuffer(30));
    local.setUint32(0, LOCAL_HEADER, true);
    local.setUint16(4, 20, true); // version needed: 2.0
    local.setUint16(6, FLAG_UTF8, true);
    local.setUint16(8, method, true);
    local.setUint16(10, time, true);
    local.setUint16(12, date, true);
    local.setUint32(14, crc, true);
    local.setUint32(18, body.length, true);
    local.setUint32(22, raw.length, true);
    local.setUint16(26, name.length, true);
    local.setUint16(28, 0, true);
    parts.push(new Uint8Array(local.buffer), name, body);

    const entry = new DataView(new ArrayBuffer(46));
    entry.setUint32(0, CENTRAL_HEADER, true);
    entry.setUint16(4, 0x0314, true); // made by: Unix, 2.0
    entry.setUint16(6, 20, true);
    entry.setUint16(8, FLAG_UTF8, true);
    entry.setUint16(10, method, true);
    entry.setUint16(12, time, true);
    entry.setUint16(14, date, true);
    entry.setUint32(16, crc, true);
    entry.setUint32(20, body.length, true);
    entry.setUint32(24, raw.length, true);
    entry.setUint16(28, name.length, true);
    entry.setUint32(38, (0o100644 << 16) >>> 0, true); // a plain file, rw-r--r--
    entry.setUint32(42, offset, true);
    central.push(new Uint8Array(entry.buffer), name);
    offset += 30 + name.length + body.length;
  }
  const directorySize = central.reduce((sum, part) => sum + part.length, 0);
  if (offset + directorySize > MOST_BYTES_WRITTEN) throw new ZipError(tr('zip-filen ville blive for stor'));
  const end = new DataView(new ArrayBuffer(END_RECORD_BYTES));
  end.setUint32(0, END_OF_DIRECTORY, true);
  end.setUint16(8, files.length, true);
  end.setUint16(10, files.length, true);
  end.setUint32(12, directorySize, true);
  end.setUint32(16, offset, true);
  const all = [...parts, ...central, new Uint8Array(end.buffer)];
  const out = new Uint8Array(all.reduce((sum, part) => sum + part.length, 0));
  let at = 0;
  for (const part of all) {
    out.set(part, at);
    at += part.length;
  }
  return out;
}
