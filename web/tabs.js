// One tab at a time uses the folder: a Web Lock held for the tab's life, a hand-over when
// another tab asks, and a note over the screen in the tab that waits or gave the folder away.
import { $, app } from './state.js';
import { whenStored, folderKept, claimFolder, tabId, whenFolderTaken } from './store.js';
import { present, screenBox } from './screen.js';
import { updateFocusHint } from './keys.js';
import { showProblem } from './messages.js';
import { tr } from './texts.js';

const FOLDER_LOCK = 'kviro-folder'; // the Web Lock of the tab that uses the folder
const TABS_CHANNEL = 'kviro-tabs'; // the BroadcastChannel between the page's tabs
const TAKE_OVER_KEY = 'kviro-take-over'; // in sessionStorage: take the folder at once after the reload
const HAND_OVER_MS = 3000; // a tab that has not handed the folder over by then has it taken
const NOTE_DELAY_MS = 400; // a tab closing meanwhile (a reload) hands over before this shows

// One tab uses the folder: it holds a Web Lock for its life, and the database names it as the
// folder's user (written as it gets the lock, in the order the lock is given), so that a write
// of a tab that lost the folder is refused by the database itself. Another tab waits until that
// one closes or hands the folder over, then reads the folder afresh. A tab that asks for the
// folder takes the lock once the other one handed over (or did not answer in time), whatever
// other tabs wait for it. Where there are no Web Locks, the tabs warn of each other.

let tabs = null; // the channel to the page's other tabs
let releaseFolder = null; // lets go of the lock this tab holds
let takeOver = null; // asks the tab that owns the folder to hand it over, while this one waits
let handedOver = null; // called with the asker's name when a tab says it handed the folder over

// Sends a message to the page's other tabs.
function tellTabs(message) {
  if (!tabs) return;
  try {
    tabs.postMessage(message);
  } catch (e) {
    // the other tabs do not hear it
  }
}

// A message from another tab of the page.
function tabMessage(message) {
  if (!message || typeof message !== 'object') return;
  if (message.kind === 'ask' && app.ownsFolder && !app.folderMoved) {
    handOver(message.from);
  } else if (message.kind === 'handed-over' && message.to === tabId) {
    if (handedOver) handedOver();
  } else if (message.kind === 'hello' || message.kind === 'here') {
    if (message.kind === 'hello') tellTabs({ kind: 'here' });
    showProblem('tabs', tr('KVIRO er også åbent i en anden fane, og denne browser kan ikke sikre, at kun én fane bruger mappen. Brug KVIRO i én fane ad gangen: gemmer begge, kan den ene fane fjerne den andens filer.'));
  }
}

// Shows the note over the screen about the folder and another tab; '' takes it away.
function folderNote(text, button) {
  $('folder-note').hidden = text === '';
  $('folder-note-text').textContent = text;
  $('take-over').hidden = !button;
  if (button) $('take-over').textContent = button;
}

// Waits until this tab may use the folder; resolves to the read of the folder it claimed then
// (at once where it cannot tell, or where the folder is not kept in the browser).
export function acquireFolder() {
  whenFolderTaken(folderTaken);
  if (typeof BroadcastChannel === 'function') {
    try {
      tabs = new BroadcastChannel(TABS_CHANNEL);
      tabs.onmessage = (event) => tabMessage(event.data);
    } catch (e) {
      tabs = null;
    }
  }
  const locks = navigator.locks;
  const lockless = () => {
    app.ownsFolder = true;
    tellTabs({ kind: 'hello' });
    return claimFolder();
  };
  if (!folderKept()) {
    app.ownsFolder = true;
    return Promise.resolve(claimFolder());
  }
  if (!locks || typeof locks.request !== 'function') return Promise.resolve(lockless());
  return new Promise((resolve) => {
    let holding = false; // this tab got the lock (and may have lost it since)
    let stealing = false; // the waiting request was replaced by a steal
    let asked = false; // this tab asked the other one for the folder
    const waiting = new AbortController();
    // Holds the lock until this tab hands the folder over or closes; the database learns at
    // once that this tab uses the folder now.
    const hold = (lock) => {
      if (!lock || holding) return undefined;
      holding = true;
      app.ownsFolder = true;
      const reading = claimFolder();
      folderNote('');
      window.kviro.state = 'loading';
      resolve(reading);
      return new Promise((release) => {
        releaseFolder = release;
      });
    };
    // The lock was taken from this tab, or no lock can be had here.
    const lost = (error) => {
      if (holding) {
        folderTaken();
      } else if (!error || error.name !== 'AbortError') {
        resolve(lockless());
      }
    };
    locks.request(FOLDER_LOCK, { signal: waiting.signal }, hold).catch((error) => {
      if (!stealing) lost(error);
    });
    // Takes the lock, whichever tab holds it; once only, and never after this tab had it.
    const steal = () => {
      if (holding || stealing || app.folderMoved) return;
      stealing = true;
      waiting.abort();
      locks.request(FOLDER_LOCK, { steal: true }, hold).catch(lost);
    };
    setTimeout(() => {
      // (A tab in the background may run this late: after it had the folder and gave it away.)
      if (holding || asked || app.folderMoved) return;
      window.kviro.state = 'waiting-for-folder';
      folderNote(tr('KVIRO er allerede åbent i en anden fane, og mappen i browseren kan kun bruges i én fane ad gangen. Luk den anden fane, eller brug KVIRO her: så holder den anden fane op med at gemme og tage imod taster (gem først dit arbejde dér).'),
      tr('Brug KVIRO i denne fane'));
    }, NOTE_DELAY_MS);
    takeOver = () => {
      if (holding || asked) return;
      asked = true;
      window.kviro.state = 'waiting-for-folder';
      folderNote(tr('Henter mappen fra den anden fane …'));
      handedOver = steal;
      tellTabs({ kind: 'ask', from: tabId });
      // A tab that does not answer (frozen, hung) has the lock taken.
      setTimeout(steal, tabs ? HAND_OVER_MS : 0);
    };
    let askedBeforeReload = false;
    try {
      askedBeforeReload = sessionStorage.getItem(TAKE_OVER_KEY) !== null;
      sessionStorage.removeItem(TAKE_OVER_KEY);
    } catch (e) {
      // no session storage: the control asks again
    }
    if (askedBeforeReload) takeOver();
  });
}

// Another tab asked for the folder: keys stop, the workbench finishes what it does (a Save
// stores its file as it commits), the changes so far are stored, then the lock goes and the
// asking tab hears it.
async function handOver(asker) {
  if (app.handingOver) return;
  app.handingOver = true;
  updateFocusHint();
  const until = performance.now() + HAND_OVER_MS / 3;
  while (app.running && app.Module._kviro_waiting() !== 1 && performance.now() < until) {
    await new Promise((resolve) => setTimeout(resolve, 20));
  }
  await whenStored();
  stopUsingFolder();
  app.ownsFolder = false;
  if (releaseFolder) releaseFolder();
  tellTabs({ kind: 'handed-over', to: asker });
}

// The lock was taken without a hand-over (this tab did not answer in time).
function folderTaken() {
  stopUsingFolder();
  app.ownsFolder = false;
}

// This tab no longer uses the folder: no keys, no uploads, a note over the screen.
function stopUsingFolder() {
  if (app.folderMoved) return;
  app.folderMoved = true;
  window.kviro.state = 'moved';
  screenBox.classList.add('moved');
  $('ended').hidden = true;
  folderNote(tr('KVIRO er taget i brug i en anden fane, og mappen er flyttet med derhen. Her tager KVIRO ikke mod taster og gemmer intet mere.'), tr('Brug KVIRO her igen'));
  present();
  updateFocusHint();
}

// The note's control: take the folder over now, or (in a tab that gave it away) after a
// reload, which starts this tab's workbench afresh.
export function takeOverClicked() {
  if (takeOver && !app.ownsFolder && !app.folderMoved) {
    takeOver();
    return;
  }
  try {
    sessionStorage.setItem(TAKE_OVER_KEY, '1');
  } catch (e) {
    // the reloaded tab shows the control again
  }
  location.reload();
}
