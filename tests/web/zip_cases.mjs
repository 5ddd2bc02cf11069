// Browser tests of web/zip.js: archives as other tools write them, hostile archives, and what
// the page writes read back by Python's zipfile.
import { execFileSync } from 'node:child_process';
import zlib from 'node:zlib';
import { check } from './lib/session.mjs';

// The CRC-32 of bytes, written out here so that the page's own is checked against another.
function crcOf(bytes) {
  let c = 0xffffffff;
  for (const b of bytes) {
    c ^= b;
    for (let k = 0; k < 8; ++k) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  }
  return (c ^ 0xffffffff) >>> 0;
}

// An archive made by hand, so that a test can make it lie: each entry {name (text or bytes),
// data, method (0 or 8), flags, and the lies: crc, size, packed (the bytes stored),
// sameDataAs (the index of an entry whose local header this one's directory entry points at)}.
export function craftZip(entries) {
  const locals = [];
  const centrals = [];
  const offsets = [];
  let offset = 0;
  for (const e of entries) {
    const name = Buffer.isBuffer(e.name) ? e.name : Buffer.from(e.name, 'utf8');
    const data = Buffer.from(e.data || '');
    const method = e.method ?? 0;
    const packed = e.packed ?? (method === 8 ? zlib.deflateRawSync(data) : data);
    const crc = e.crc ?? crcOf(data);
    const size = e.size ?? data.length;
    const flags = e.flags ?? (Buffer.isBuffer(e.name) ? 0 : 0x0800);
    const local = Buffer.alloc(30);
    local.writeUInt32LE(0x04034b50, 0);
    local.writeUInt16LE(20, 4);
    local.writeUInt16LE(flags, 6);
    local.writeUInt16LE(method, 8);
    local.writeUInt16LE(0x21, 12); // 1980-01-01
    local.writeUInt32LE(crc, 14);
    local.writeUInt32LE(packed.length, 18);
    local.writeUInt32LE(size, 22);
    local.writeUInt16LE(name.length, 26);
    offsets.push(offset);
    const at = e.sameDataAs === undefined ? offset : offsets[e.sameDataAs];
    if (e.sameDataAs === undefined) {
      locals.push(local, name, packed);
      offset += 30 + name.length + packed.length;
    }
    const central = Buffer.alloc(46);
    central.writeUInt32LE(0x02014b50, 0);
    central.writeUInt16LE(20, 4);
    central.writeUInt16LE(20, 6);
    central.writeUInt16LE(flags, 8);
    central.writeUInt16LE(method, 10);
    central.writeUInt16LE(0x21, 14);
    central.writeUInt32LE(crc, 16);
    central.writeUInt32LE(packed.length, 20);
    central.writeUInt32LE(size, 24);
    central.writeUInt16LE(name.length, 28);
    central.writeUInt32LE(at, 42);
    centrals.push(central, name);
  }
  const directory = Buffer.concat(centrals);
  const end = Buffer.alloc(22);
  end.writeUInt32LE(0x06054b50, 0);
  end.writeUInt16LE(entries.length, 8);
  end.writeUInt16LE(entries.length, 10);
  end.writeUInt32LE(directory.length, 12);
  end.writeUInt32LE(offset, 16);
  return Buffer.concat([...locals, directory, end]);
}

// An archive written by Python's zipfile from {name: text or bytes}, stored or deflated by turns,
// with a folder entry.
function pythonZip(files) {
  const script = `
import base64, io, json, sys, zipfile
files = json.load(sys.stdin)
out = io.BytesIO()
with zipfile.ZipFile(out, 'w') as z:
    z.writestr(zipfile.ZipInfo('hand-ins/'), b'')
    for i, (name, data) in enumerate(files.items()):
        z.writestr(name, base64.b64decode(data), zipfile.ZIP_DEFLATED if i % 2 else zipfile.ZIP_STORED)
sys.stdout.write(base64.b64encode(out.getvalue()).decode())
`;
  const input = JSON.stringify(Object.fromEntries(Object.entries(files).map(([n, d]) => [n, Buffer.from(d).toString('base64')])));
  return Buffer.from(execFileSync('python3', ['-c', script], { input }).toString(), 'base64');
}

// What Python's zipfile reads from an archive: {name: base64 of the bytes}, after its own test
// of every entry's CRC.
function pythonUnzip(bytes) {
  const script = `
import base64, io, json, sys, zipfile
z = zipfile.ZipFile(io.BytesIO(base64.b64decode(sys.stdin.read())))
bad = z.testzip()
if bad: sys.exit('bad entry ' + bad)
print(json.dumps({i.filename: base64.b64encode(z.read(i)).decode() for i in z.infolist()}))
`;
  return JSON.parse(execFileSync('python3', ['-c', script], { input: bytes.toString('base64') }).toString());
}

// Opens a page of the server that can import the modules of the page's folder.
async function openModules(t) {
  await t.openUrl(t.env.url + 'zip.js', null, { settle: false });
}

// readZip in the page on these bytes: {files: [{name, path, bytes (base64)}], skipped} or
// {error: message}.
// With nordic set, names not marked UTF-8 are read in code page 865 (its Danish letters).
async function readInPage(t, bytes, limits = {}, nordic = false) {
  return t.page.evaluate(async (b64, limits, nordic) => {
    const { readZip, ZipError } = await import(new URL('zip.js', location.href).href);
    const bytes = Uint8Array.from(atob(b64), (c) => c.charCodeAt(0));
    const letters = { 0x91: 'æ', 0x92: 'Æ', 0x9b: 'ø', 0x9d: 'Ø', 0x86: 'å', 0x8f: 'Å' };
    if (nordic) limits.oldCodePage = (name) => Array.from(name, (b) => letters[b] || String.fromCharCode(b)).join('');
    try {
      const { files, skipped } = await readZip(bytes, limits);
      const base64 = (a) => btoa(Array.from(a, (x) => String.fromCharCode(x)).join(''));
      return { files: files.map((f) => ({ name: f.name, path: f.path, bytes: base64(f.bytes) })), skipped };
    } catch (error) {
      return { error: error instanceof ZipError ? error.message : `not a ZipError: ${error}` };
    }
  }, Buffer.from(bytes).toString('base64'), limits, nordic);
}

const zeros = Buffer.alloc(4 * 1024 * 1024); // deflates to a few KB

export const zipCases = [
  {
    name: 'zip-reads-what-python-writes',
    async run(t) {
      await openModules(t);
      const files = {
        'hand-ins/anna.KVR': 'KVIRO\r\n0000\r\n',
        'hand-ins/bo.kvs': 'IND 20\nUD 20\nSTOP\n'.repeat(50),
        'hand-ins/æble ø.KVR': Buffer.from([0, 1, 2, 255, 254]),
        'hand-ins/tom.KVR': '',
      };
      const got = await readInPage(t, pythonZip(files));
      check(!got.error, `the archive was refused: ${got.error}`);
      check(got.skipped.length === 0, `entries were skipped: ${JSON.stringify(got.skipped)}`);
      check(got.files.map((f) => f.path).join('|') === Object.keys(files).join('|'),
        `the files read are ${got.files.map((f) => f.path).join(', ')}`);
      for (const f of got.files) {
        const want = Buffer.from(files[f.path]).toString('base64');
        check(f.bytes === want, `${f.path} unpacked as ${f.bytes}, expected ${want}`);
      }
    },
  },
  {
    name: 'zip-names-in-the-old-code-page-and-utf-8',
    async run(t) {
      await openModules(t);
      const archive = craftZip([
        { name: Buffer.from([0x91, 0x9b, 0x86, 0x2e, 0x4b, 0x56, 0x52]), data: 'a' }, // æøå.KVR in 437
        { name: 'på skrå.KVR', data: 'b' },
        { name: Buffer.from('windows\\sti\\x.KVR'), data: 'c' },
      ]);
      for (const [nordic, want] of [[false, 'æ¢å.KVR|på skrå.KVR|windows/sti/x.KVR'], [true, 'æøå.KVR|på skrå.KVR|windows/sti/x.KVR']]) {
        const got = await readInPage(t, archive, {}, nordic);
        const paths = got.files ? got.files.map((f) => f.path).join('|') : got.error;
        check(paths === want, `the names read ${nordic ? 'in code page 865' : 'in code page 437'} are ${paths}, expected ${want}`);
      }
    },
  },
  {
    name: 'zip-refuses-hostile-archives',
    async run(t) {
      await openModules(t);
      const bomb = zlib.deflateRawSync(zeros);
      const table = [
        // what, archive, limits, the error expected (or null), the skipped entry's reason expected
        ['not an archive', Buffer.from('KVIRO\r\n0000\r\n'.repeat(10)), {}, /ikke en zip-fil/, null],
        ['an empty file', Buffer.alloc(0), {}, /ikke en zip-fil/, null],
        ['cut short', craftZip([{ name: 'a.KVR', data: 'x'.repeat(200) }]).subarray(0, 150), {}, /ikke en zip-fil|beskadiget/, null],
        ['more entries than allowed', craftZip(['a', 'b', 'c', 'd'].map((n) => ({ name: n, data: n }))), { entries: 3 }, /4 filer, flere end 3/, null],
        ['a name with ..', craftZip([{ name: 'hand-ins/../../x.KVR', data: 'x' }]), {}, null, /\.\./],
        ['an absolute name', craftZip([{ name: '/etc/x.KVR', data: 'x' }]), {}, null, /absolut/],
        ['a backslashed absolute name', craftZip([{ name: '\\x.KVR', data: 'x' }]), {}, null, /absolut/],
        ['a drive', craftZip([{ name: 'C:x.KVR', data: 'x' }]), {}, null, /drev/],
        ['a control character', craftZip([{ name: 'a\u001b[2J.KVR', data: 'x' }]), {}, null, /styretegn/],
        ['a name too long', craftZip([{ name: 'a'.repeat(300), data: 'x' }]), { nameBytes: 255 }, null, /længere end 255/],
        ['a bomb that lies about its size', craftZip([{ name: 'bomb.KVR', method: 8, packed: bomb, data: '', size: 1000, crc: 0 }]), {}, null, /beskadiget/],
        ['a bomb that tells its size', craftZip([{ name: 'bomb.KVR', method: 8, packed: bomb, data: zeros }]), { entryBytes: 1024 * 1024 }, null, /mere end 1048576/],
        ['entries together too large', craftZip([0, 1, 2].map((i) => ({ name: `${i}.KVR`, data: 'x'.repeat(400) }))), { totalBytes: 1000 }, /mere end 1000 byte/, null],
        ['entries that share their data', craftZip([{ name: 'a.KVR', data: 'x'.repeat(100) }, { name: 'b.KVR', sameDataAs: 0, data: 'x'.repeat(100) }]), {}, /overlapper/, null],
        ['a wrong CRC', craftZip([{ name: 'a.KVR', data: 'hello', crc: 1234 }]), {}, null, /beskadiget/],
        ['a stored size that differs', craftZip([{ name: 'a.KVR', data: 'hello', size: 4 }]), {}, null, /beskadiget/],
        ['deflated data that is not deflate', craftZip([{ name: 'a.KVR', method: 8, packed: Buffer.from('not deflate at all'), data: 'hello' }]), {}, null, /beskadiget/],
        ['an encrypted entry', craftZip([{ name: 'a.KVR', data: 'x', flags: 0x0801 }]), {}, null, /krypteret/],
        ['another method', craftZip([{ name: 'a.KVR', data: 'x', method: 12 }]), {}, null, /metode 12/],
        ['a name twice', craftZip([{ name: 'a.KVR', data: 'x' }, { name: 'a.KVR', data: 'y' }]), {}, null, /to gange/],
      ];
      for (const [what, archive, limits, error, reason] of table) {
        const got = await readInPage(t, archive, limits);
        if (error) {
          check(got.error && error.test(got.error), `${what}: ${got.error ? `refused with "${got.error}"` : 'read'}, expected an error ${error}`);
          continue;
        }
        check(!got.error, `${what}: refused with "${got.error}", expected the entry skipped`);
        const reasons = got.skipped.map((s) => s.reason);
        check(reasons.length === 1 && reason.test(reasons[0]), `${what}: skipped ${JSON.stringify(got.skipped)}, expected ${reason}`);
        // Only the first of two entries of one name is read.
        const kept = what === 'a name twice' ? 1 : 0;
        check(got.files.length === kept, `${what}: ${got.files.length} file(s) read beside the skipped one`);
      }
    },
  },
  {
    name: 'zip-writes-what-python-reads',
    async run(t) {
      await openModules(t);
      const written = await t.page.evaluate(async () => {
        const { writeZip, readZip, crc32 } = await import(new URL('zip.js', location.href).href);
        const text = new TextEncoder();
        const files = [
          { name: 'PROG.KVR', bytes: text.encode('KVIRO\r\n' + '0000\r\n'.repeat(100)) },
          { name: 'mappe/æøå.KVR', bytes: new Uint8Array([1, 2, 3]) },
          { name: 'TOM.KVR', bytes: new Uint8Array(0) },
        ];
        const base64 = (a) => btoa(Array.from(a, (x) => String.fromCharCode(x)).join(''));
        const out = {};
        for (const compress of [false, true]) {
          const zip = await writeZip(files, { compress });
          const back = await readZip(zip);
          out[compress] = { zip: base64(zip), back: back.files.map((f) => [f.path, base64(f.bytes)]) };
        }
        let refused = '';
        try {
          await writeZip([{ name: '../x', bytes: new Uint8Array(1) }]);
        } catch (error) {
          refused = error.message;
        }
        const crcs = ['', 'a', 'KVIRO', '123456789'].map((s) => crc32(text.encode(s)));
        return { out, refused, crcs };
      });
      const expected = {
        'PROG.KVR': Buffer.from('KVIRO\r\n' + '0000\r\n'.repeat(100)).toString('base64'),
        'mappe/æøå.KVR': Buffer.from([1, 2, 3]).toString('base64'),
        'TOM.KVR': '',
      };
      for (const compress of ['false', 'true']) {
        const { zip, back } = written.out[compress];
        const bytes = Buffer.from(zip, 'base64');
        check(JSON.stringify(pythonUnzip(bytes)) === JSON.stringify(expected), `compress ${compress}: Python reads ${JSON.stringify(pythonUnzip(bytes))}`);
        check(JSON.stringify(Object.fromEntries(back)) === JSON.stringify(expected), `compress ${compress}: the page reads back ${JSON.stringify(back)}`);
        const deflated = bytes.readUInt16LE(8) === 8;
        check(deflated === (compress === 'true'), `compress ${compress}: the first entry's method is ${bytes.readUInt16LE(8)}`);
      }
      check(/\.\./.test(written.refused), `a name with .. was written (${written.refused})`);
      const want = ['', 'a', 'KVIRO', '123456789'].map((s) => crcOf(Buffer.from(s)));
      check(written.crcs.join() === want.join() && want[3] === 0xcbf43926, `crc32 gives ${written.crcs}, expected ${want}`);
    },
  },
];
