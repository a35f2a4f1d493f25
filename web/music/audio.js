// The page's sound: one AudioContext for the page, at the music's own rate where the browser can
// run one at it. The music's files lie beside this script.
const musicRate = 22050;
let context;

// Call inside the gesture that launches the program: the context is made on the first call and
// resumed on every one. Null when the browser has no Web Audio.
export function unlockAudio() {
  if (context === undefined) context = newContext();
  if (context && context.state !== 'running') context.resume().catch(() => {});
  return context;
}

function newContext() {
  const AudioContextClass = globalThis.AudioContext || globalThis.webkitAudioContext;
  if (!AudioContextClass) return null;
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
  return made;
}
