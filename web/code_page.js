// Code page 865, the screen's character set, as the workbench has it: the Unicode character of
// each byte and the byte a typed character gives, read from the wasm once it is loaded.

let chars = null; // the Unicode character of each byte, as a string
let typed = null; // a typed character -> its byte: printable ASCII and the upper half

// Reads the code page from the workbench.
export function loadCodePage(Module) {
  chars = [];
  typed = new Map();
  for (let b = 0; b < 256; ++b) chars.push(String.fromCodePoint(Module._kviro_unicode(b)));
  for (let b = 32; b < 256; ++b) if (b !== 127) typed.set(chars[b], b);
}

// The character the screen shows for a byte.
export function cp865Char(byte) {
  return chars ? chars[byte & 255] : '?';
}

// The byte a typed character gives, or undefined when the code page lacks it.
export function typedByte(ch) {
  return typed ? typed.get(ch) : undefined;
}

// The byte of a character for the page's tools: -1 when the code page lacks it.
export function cp865Byte(ch) {
  const byte = typedByte(ch);
  return byte === undefined ? -1 : byte;
}

// The text of code page 865 bytes, line ends kept.
export function cp865Text(bytes) {
  let text = '';
  for (const b of bytes) text += b === 13 || b === 10 || b === 12 ? String.fromCharCode(b) : cp865Char(b);
  return text;
}
