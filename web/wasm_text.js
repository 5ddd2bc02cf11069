// Texts handed to the wasm: put into its text buffer, not on its stack, which a workbench waiting
// for a key still holds.

const encoder = new TextEncoder();

// Puts texts into the wasm's text buffer, each in its share and ended by a zero byte (a text
// too long for its share is cut at a character); their addresses.
export function wasmTexts(Module, ...values) {
  const start = Module._kviro_text_buffer();
  const share = Math.floor(Module._kviro_text_buffer_size() / values.length);
  return values.map((value, i) => {
    const at = start + i * share;
    const room = Module.HEAPU8.subarray(at, at + share - 1);
    const { written } = encoder.encodeInto(String(value), room);
    Module.HEAPU8[at + written] = 0;
    return at;
  });
}

// Puts one text into the wasm's text buffer whole, zero bytes in it too (as far as the buffer
// goes); its address and its length in bytes.
export function wasmTextWithLength(Module, value) {
  const at = Module._kviro_text_buffer();
  const room = Module.HEAPU8.subarray(at, at + Module._kviro_text_buffer_size() - 1);
  const { written } = encoder.encodeInto(String(value), room);
  Module.HEAPU8[at + written] = 0;
  return [at, written];
}

// The room of one text alone in the buffer, in UTF-8 bytes (its ending zero left out).
export function wasmTextRoom(Module) {
  return Module._kviro_text_buffer_size() - 1;
}
