// The tune in a loop, as js-synthesizer's own guide plays a MIDI file in an AudioWorklet: the
// context at its default rate, made in the click; the FluidSynth runtime and the synthesizer's
// worklet script added, the SoundFont and the tune fetched meanwhile, then the player started.
const fetchBytes = (name) =>
  fetch(name).then((response) => {
    if (!response.ok) throw new Error(`${name}: ${response.status}`);
    return response.arrayBuffer();
  });

let started = false;
document.getElementById('icon').addEventListener('click', async () => {
  if (started) return;
  started = true;
  const context = new AudioContext();
  const files = Promise.all([fetchBytes('default-GM.sf2'), fetchBytes('uu.mid')]);
  await context.audioWorklet.addModule('libfluidsynth-2.4.6.js');
  await context.audioWorklet.addModule('js-synthesizer.worklet.js');
  const synth = new JSSynth.AudioWorkletNodeSynthesizer();
  synth.init(context.sampleRate);
  synth.createAudioNode(context).connect(context.destination);
  const [font, tune] = await files;
  await synth.loadSFont(font);
  await synth.addSMFDataToPlayer(tune);
  synth.setPlayerLoop(-1);
  await synth.playPlayer();
  window.typicalPlaying = true;
});
