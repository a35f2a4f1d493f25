// An init script: the first sound the page makes. Whatever the page connects to an AudioContext's
// destination is also fed to a recorder of ours, which notes the context frame of the first sample
// that a 16-bit output would not round to silence (FluidSynth hands on a faint hiss of 1e-8 before
// it has any SoundFont). window.benchFirstSound is then { frame, rate, at }, `at` the moment on
// the page's clock that sample reaches the output (by the context's output timestamp), or the
// moment the page heard of it where the context gives no timestamp.
export function noteFirstSound() {
  const processor = `
registerProcessor('bench-first-sound', class extends AudioWorkletProcessor {
  process(inputs) {
    for (const input of inputs) {
      for (const channel of input) {
        const at = channel.findIndex((sample) => Math.abs(sample) >= 1 / 32768);
        if (at < 0) continue;
        this.port.postMessage(currentFrame + at);
        return false;
      }
    }
    return true;
  }
});`;
  const moduleUrl = URL.createObjectURL(new Blob([processor], { type: 'text/javascript' }));
  const connect = AudioNode.prototype.connect;
  const recorders = new WeakMap();

  const recorderOf = (context) => {
    if (!recorders.has(context)) {
      const made = context.audioWorklet.addModule(moduleUrl).then(() => {
        const recorder = new AudioWorkletNode(context, 'bench-first-sound', { numberOfOutputs: 1 });
        recorder.port.onmessage = ({ data: frame }) => {
          if (window.benchFirstSound) return;
          const noticed = performance.now();
          const stamp = context.getOutputTimestamp?.();
          const at = stamp?.performanceTime > 0 ? stamp.performanceTime + (frame / context.sampleRate - stamp.contextTime) * 1000 : noticed;
          window.benchFirstSound = { frame, rate: context.sampleRate, at, noticed };
        };
        // Kept in the graph, silent.
        connect.call(connect.call(recorder, new GainNode(context, { gain: 0 })), context.destination);
        return recorder;
      });
      made.catch((error) => console.warn('bench: no sound recorder:', error));
      recorders.set(context, made);
    }
    return recorders.get(context);
  };

  for (const name of ['AudioContext', 'webkitAudioContext']) {
    const Original = window[name];
    if (!Original || Original.benchWrapped) continue;
    window[name] = class extends Original {
      static benchWrapped = true;
      constructor(...args) {
        super(...args);
        if (this.audioWorklet) recorderOf(this);
      }
    };
  }

  AudioNode.prototype.connect = function (target, output = 0, ...rest) {
    const result = connect.call(this, target, output, ...rest);
    if (target instanceof AudioDestinationNode && target.context.audioWorklet) {
      recorderOf(target.context).then((recorder) => connect.call(this, recorder, output), () => {});
    }
    return result;
  };
}
