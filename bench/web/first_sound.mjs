// An init script: the first sound the page makes. Whatever the page connects to an AudioContext's
// destination is also fed to an AnalyserNode of ours, read every few milliseconds for the first
// sample that a 16-bit output would not round to silence (FluidSynth hands on a faint hiss of 1e-8
// before it has any SoundFont). window.benchFirstSound is then { frame, rate, at }, `at` the moment
// on the page's clock that sample reaches the output (by the context's output timestamp), or the
// moment the page heard of it where the context gives no timestamp. Once it is found the analyser
// leaves the graph: it neither renders on the audio thread nor moves the graph onto an AudioWorklet's
// thread (as a recorder of our own would in Chromium), so the CPU measured afterwards is the page's.
export function noteFirstSound() {
  const connect = AudioNode.prototype.connect;
  const listeners = new WeakMap();
  const kReadMs = 4;

  const listenerOf = (context) => {
    if (listeners.has(context)) return listeners.get(context);
    const analyser = new AnalyserNode(context, { fftSize: 2048 });
    const samples = new Float32Array(analyser.fftSize);
    const read = () => {
      if (window.benchFirstSound) {
        analyser.disconnect();
        return;
      }
      // The analyser holds the frames the graph rendered last, up to the context's time.
      const end = Math.round(context.currentTime * context.sampleRate);
      analyser.getFloatTimeDomainData(samples);
      const at = samples.findIndex((sample) => Math.abs(sample) >= 1 / 32768);
      if (at >= 0) {
        const frame = end - samples.length + at;
        const noticed = performance.now();
        const stamp = context.getOutputTimestamp?.();
        const heard = stamp?.performanceTime > 0 ? stamp.performanceTime + (frame / context.sampleRate - stamp.contextTime) * 1000 : noticed;
        window.benchFirstSound = { frame, rate: context.sampleRate, at: heard, noticed };
        analyser.disconnect();
        return;
      }
      setTimeout(read, kReadMs);
    };
    setTimeout(read, kReadMs);
    listeners.set(context, analyser);
    return analyser;
  };

  AudioNode.prototype.connect = function (target, output = 0, ...rest) {
    const result = connect.call(this, target, output, ...rest);
    if (target instanceof AudioDestinationNode && !window.benchFirstSound) connect.call(this, listenerOf(target.context), output);
    return result;
  };
}
