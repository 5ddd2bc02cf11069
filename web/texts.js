// The page's texts in the language chosen. Every text is written in Danish where it is used
// (in a call of tr in the scripts, data-tr and data-tr-ATTR in the HTML) and the workbench's own
// catalogue gives it in the language chosen (kviro_text): the page keeps no texts of its own.
// The language is ?lang= when it names one, else the one chosen beside the screen before
// (localStorage), else Danish.

const LANGUAGE_KEY = 'kviro-lang'; // localStorage: the language chosen beside the screen
const SOURCE_LANGUAGE = 'da'; // the language the texts are written in
const HOLD_MS = 5000; // the longest the page's texts wait for their language

let Module = null; // the loaded workbench that knows the texts

// Calls an export of the module with a text (UTF-8 with a closing 0); its result, read as a text
// (before the text given is freed: a Danish text comes back as the same address) when asked,
// null without the module.
function callWithText(name, text, { readText = false } = {}) {
  if (!Module || typeof Module['_' + name] !== 'function') return null;
  const bytes = new TextEncoder().encode(String(text));
  const at = Module._kviro_alloc(bytes.length + 1);
  if (!at) return null;
  try {
    Module.HEAPU8.set(bytes, at);
    Module.HEAPU8[at + bytes.length] = 0;
    const result = Module['_' + name](at);
    return readText ? Module.UTF8ToString(result) : result;
  } finally {
    Module._kviro_free(at);
  }
}

// The same for an export that gives a text.
function textCall(name, text) {
  return callWithText(name, text, { readText: true });
}

// A Danish text in the language chosen (the Danish itself until the module is there).
export function tr(danish) {
  const text = textCall('kviro_text', danish);
  return text === null ? String(danish) : text;
}

// A text's places %1..%9 filled with the values in order, as a list of parts: the runs of text
// and the values as they are given (a message's {quoted: value}).
export function fillParts(text, ...values) {
  const placed = textCall('kviro_text_places', text);
  // Only before the module is there (a text filled while it loads, or when it could not load):
  // the same reading.
  const pieces = placed !== null
    ? JSON.parse(placed)
    : String(text).split(/(%[1-9%])/).filter((piece) => piece !== '')
      .map((piece) => (piece === '%%' ? '%' : /^%[1-9]$/.test(piece) ? Number(piece[1]) : piece));
  const parts = [];
  for (const piece of pieces) {
    let part = typeof piece === 'number' ? values[piece - 1] : piece;
    if (part === undefined) continue;
    if (typeof part === 'number') part = String(part);
    if (typeof part === 'string' && typeof parts[parts.length - 1] === 'string') parts[parts.length - 1] += part;
    else parts.push(part);
  }
  return parts;
}

// The same as one text.
export function fill(text, ...values) {
  return fillParts(text, ...values).map((part) => String(part)).join('');
}

// The language the page asks for first: ?lang=, else the remembered choice, else Danish.
export function wantedLanguage() {
  return wantedLanguages()[0];
}

// The languages the page asks for, best first: ?lang= (the first one given), the remembered
// choice, Danish; the first the workbench speaks is taken.
function wantedLanguages() {
  const wanted = [];
  const asked = new URLSearchParams(location.search).get('lang');
  if (asked && asked.trim()) wanted.push(asked.trim().toLowerCase());
  try {
    const remembered = localStorage.getItem(LANGUAGE_KEY);
    if (remembered) wanted.push(remembered);
  } catch (e) {
    // no storage: nothing remembered
  }
  wanted.push(SOURCE_LANGUAGE);
  return wanted;
}

// The languages the workbench speaks: [{code, name}], each by its own name.
export function languages() {
  if (!Module || typeof Module._kviro_languages !== 'function') return [];
  return Module.UTF8ToString(Module._kviro_languages()).split('\n').filter((line) => line !== '')
    .map((line) => {
      const [code, name] = line.split('\t');
      return { code, name };
    });
}

// The code of the language the texts come in now.
export function currentLanguage() {
  return Module && typeof Module._kviro_language === 'function'
    ? Module.UTF8ToString(Module._kviro_language())
    : SOURCE_LANGUAGE;
}

// Remembers a language chosen beside the screen for the next loads of the page; false when the
// page cannot keep it (no storage).
export function rememberLanguage(code) {
  try {
    localStorage.setItem(LANGUAGE_KEY, code);
    return localStorage.getItem(LANGUAGE_KEY) === code;
  } catch (e) {
    return false;
  }
}

// Keeps the page's texts out of sight while they wait for the module to give them in another
// language than they are written in (no Danish shown first); showTexts, or a while, ends it.
export function holdTexts() {
  if (wantedLanguage() === SOURCE_LANGUAGE) return;
  document.documentElement.classList.add('kviro-texts-coming');
  setTimeout(showTexts, HOLD_MS);
}

// Shows the page's texts as they are now.
export function showTexts() {
  document.documentElement.classList.remove('kviro-texts-coming');
}

// Takes the texts from a loaded module in the language the page asks for (an unknown one leaves
// Danish), before the workbench draws anything, and puts the page's own texts in it.
export function useTexts(module) {
  Module = module;
  // "en-GB" is English, as a locale is; an unknown ?lang= leaves the remembered choice.
  const codes = wantedLanguages().flatMap((wanted) => [wanted, wanted.split(/[-_]/)[0]]);
  for (const code of codes) {
    if (callWithText('kviro_set_language', code) === 1) break;
  }
  document.documentElement.lang = currentLanguage();
  translatePage(document);
  showTexts();
}

// Fills a choice of language (a <select>) with the workbench's languages and shows its area;
// a new choice is remembered, the address's ?lang= follows it, and the page loads itself again
// once beforeReload has done (false from it: the page stays as it is).
export function wireLanguageChoice(choice, area, beforeReload = async () => {}) {
  const spoken = languages();
  if (spoken.length < 2) return;
  choice.replaceChildren(...spoken.map(({ code, name }) => {
    const option = document.createElement('option');
    option.value = code;
    option.lang = code;
    option.textContent = name;
    return option;
  }));
  choice.value = currentLanguage();
  area.hidden = false;
  choice.addEventListener('change', async () => {
    const code = choice.value;
    if (code === currentLanguage()) return;
    if ((await beforeReload()) === false) {
      choice.value = currentLanguage();
      return;
    }
    // Without storage the address carries the choice over the reload.
    const remembered = rememberLanguage(code);
    const address = new URL(location.href);
    if (address.searchParams.has('lang') || !remembered) {
      address.searchParams.set('lang', code);
      history.replaceState(history.state, '', address.href);
    }
    location.reload();
  });
}

// Puts the texts of the elements marked data-tr (their text) and data-tr-ATTR (an attribute)
// below root in the language chosen.
export function translatePage(root) {
  for (const element of root.querySelectorAll('*')) {
    for (const { name, value } of Array.from(element.attributes)) {
      if (name === 'data-tr') {
        // The places of the text are the element's own elements (a checkbox, a <code>), in order.
        const inside = Array.from(element.children);
        if (inside.length) element.replaceChildren(...fillParts(tr(value), ...inside));
        else element.textContent = tr(value);
      } else if (name.startsWith('data-tr-')) element.setAttribute(name.slice('data-tr-'.length), tr(value));
    }
  }
}
