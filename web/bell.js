// The bell: a short flash of the screen and, when allowed, a short beep.
import { $ } from './state.js';

const screenBox = $('screen-box');

const BEEP_GAP_MS = 150; // bells closer than this make one beep

let audio = null;
let lastBeep = 0;

// Makes the sound device ready; browsers allow that only after a key press or a click.
export function wakeAudio() {
  if (!$('beep').checked) return;
  const Context = window.AudioContext || window.webkitAudioContext;
  if (!Context) return;
  try {
    if (!audio) audio = new Context();
    if (audio.state === 'suspended') audio.resume();
  } catch (e) {
    audio = null;
  }
}

// A short flash of the screen and, when sound is on and allowed, a short beep.
export function ringBell() {
  screenBox.classList.remove('bell');
  void screenBox.offsetWidth; // restarts the flash
  screenBox.classList.add('bell');
  const now = performance.now();
  if (!$('beep').checked || !audio || audio.state !== 'running' || now - lastBeep < BEEP_GAP_MS) {
    return;
  }
  lastBeep = now;
  try {
    const tone = audio.createOscillator();
    const volume = audio.createGain();
    tone.type = 'square';
    tone.frequency.value = 800;
    volume.gain.value = 0.05;
    tone.connect(volume).connect(audio.destination);
    tone.start();
    tone.stop(audio.currentTime + 0.12);
  } catch (e) {
    // no sound then; the flash is enough
  }
}
