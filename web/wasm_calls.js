// Calls of the workbench's plain exports that take texts or bytes: each is written into the
// module's memory from kviro_alloc, with a closing 0, and given back after the call. Such an
// export is called directly, never through ccall, which hands back a Promise while the
// workbench waits for a key.
import { app } from './state.js';

const encoder = new TextEncoder();

// Whether the loaded module has an export (by its name without the leading "_").
export function hasExport(name) {
  return !!app.Module && typeof app.Module['_' + name] === 'function';
}

// Copies bytes into the module's memory with a closing 0; the address, or 0 when full.
function place(bytes) {
  const Module = app.Module;
  const at = Module._kviro_alloc(bytes.length + 1);
  if (!at) return 0;
  Module.HEAPU8.set(bytes, at);
  Module.HEAPU8[at + bytes.length] = 0;
  return at;
}

// Calls an export with arguments (a string as UTF-8 text, a Uint8Array as its bytes followed by
// its length, {text: Uint8Array} as bytes given as a text, a number as it is); its result, a
// pointer read as UTF-8 text when asked.
export function callExport(name, args, { text = false } = {}) {
  const Module = app.Module;
  const given = [];
  const placed = [];
  try {
    for (const arg of args) {
      if (typeof arg === 'number') {
        given.push(arg);
        continue;
      }
      const asText = typeof arg === 'string' || !(arg instanceof Uint8Array);
      const bytes = typeof arg === 'string' ? encoder.encode(arg) : arg instanceof Uint8Array ? arg : arg.text;
      const at = place(bytes);
      if (!at) throw new Error('the module has no room for ' + bytes.length + ' bytes');
      placed.push(at);
      given.push(at);
      if (!asText) given.push(bytes.length);
    }
    const result = Module['_' + name](...given);
    return text ? Module.UTF8ToString(result) : result;
  } finally {
    for (const at of placed) Module._kviro_free(at);
  }
}

// Calls an export that returns JSON text; its value.
export function callJson(name, args) {
  return JSON.parse(callExport(name, args, { text: true }));
}
