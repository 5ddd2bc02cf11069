// Offline use and installing the page as an app: the service worker (service-worker.js) that
// keeps a copy of the page, for a page from a web host. A page opened from disk (kviro.html)
// holds everything already and has no worker.
import { app } from './state.js';

// Registers the service worker where the browser allows one.
export function keepOffline() {
  if (!('serviceWorker' in navigator) || !window.isSecureContext) return;
  if (location.protocol !== 'https:' && location.protocol !== 'http:') return;
  // The single-file page has no manifest and no worker beside it.
  if (!document.querySelector('link[rel="manifest"]')) return;
  navigator.serviceWorker.register('service-worker.js', { scope: './', updateViaCache: 'none' }).then(
    () => {
      app.offlineWorker = true;
    },
    () => {
      // no offline copy: the page works online as before
    });
}
