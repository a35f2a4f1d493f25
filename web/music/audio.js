// The page's sound: one AudioContext for the page, at the music's own rate where the browser can
// run one at it, with what the music's players need of it. The music's files lie beside this script;
// the build declares the music's facts (powaponMusicFacts) in front of it.
import { MusicSchedule } from './music_schedule.js';

const musicRate = powaponMusicFacts.rate;
let context;

// Call inside the gesture that launches the program: the context is made on the first call and
// resumed on every one. Null when the browser has no Web Audio.
export function unlockAudio() {
  if (context === undefined) {
    context = newContext();
    if (context) resumeAtGestures(context);
  }
  if (context && context.state !== 'running') context.resume().catch(() => {});
  return context;
}

function newContext() {
  const AudioContextClass = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!AudioContextClass) return null;
  // Music, not a sound effect: a phone's silent switch leaves it on.
  if (navigator.audioSession) {
    try {
      navigator.audioSession.type = 'playback';
    } catch {}
  }
  let made;
  try {
    made = new AudioContextClass({ sampleRate: musicRate, latencyHint: 'balanced' });
  } catch {
    try {
      made = new AudioContextClass({ latencyHint: 'balanced' });
    } catch {
      return null;
    }
  }
  made.powaponMusicFolder = new URL('./', import.meta.url).href;
  made.powaponMusicFacts = powaponMusicFacts;
  made.PowaponMusicSchedule = MusicSchedule;
  return made;
}

// A context that the browser suspended or interrupted (a phone call, another tab's sound, a page
// long in the background) comes back at the next gesture anywhere on the page. Only a gesture's
// own handler may resume it: a resume from a timer or a promise stays pending in WebKit. These are
// the events that count as a gesture, pointerup for a touch.
function resumeAtGestures(made) {
  const resume = () => {
    if (made.state === 'suspended' || made.state === 'interrupted') made.resume().catch(() => {});
  };
  for (const type of ['pointerdown', 'pointerup', 'touchend', 'keydown']) {
    document.addEventListener(type, resume, { capture: true, passive: true });
  }
}
