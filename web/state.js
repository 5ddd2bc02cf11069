// What every room of the page shares: the element lookup, the link's parameters and the state of
// the workbench and the folder in this tab.
export const $ = (id) => document.getElementById(id);

export const params = new URLSearchParams(location.search);

export const app = {
  Module: null, // the wasm workbench once it is loaded
  running: false, // a workbench is between its start and its end
  broken: false, // the module stopped on an internal fault and cannot run again
  startPath: '', // the program kviro_start was given
  carriedStart: false, // the next start carries the work of the page's last load on, the program of the link not
  programValue: '', // the ?program= value as shown in a message
  folderReady: false, // the folder is mounted and read: uploads may go in
  ownsFolder: false, // this tab writes the folder to IndexedDB (no other tab does)
  folderMoved: false, // another tab took the folder: this one neither stores nor takes keys
  handingOver: false, // another tab asked for the folder: no keys, the last writes end first
};

// Whether the workbench reads the keys typed on the screen now.
export function takingKeys() {
  return app.running && !app.folderMoved && !app.handingOver;
}
