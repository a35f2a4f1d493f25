// The page's side of mid_p (web_media_player.cpp): the player's AudioWorkletNode on the page's
// AudioContext, the files it loads, and the messages between the player and its worklet.
mergeInto(LibraryManager.library, {
  $PowaponMusic: {
    players: {},

    // What every launch of the page shares, loaded once for the AudioContext on the first launch:
    // the worklet's scripts, its wasm and the SoundFont.
    shared: function (context) {
      if (context.powaponMusic) return context.powaponMusic;
      const folder = context.powaponMusicFolder || new URL('music/', document.baseURI).href;
      const bytes = (name) =>
        fetch(folder + name).then((response) => {
          if (!response.ok) throw new Error(name + ': ' + response.status);
          return response.arrayBuffer();
        });
      // Nothing of it is fetched before the program's first frame, which it would hold back.
      const afterFirstFrame = Module.firstFrame || Promise.resolve();
      context.powaponMusic = {
        // The processor first: it meets FluidSynth's runtime as that starts.
        scripts: afterFirstFrame
          .then(() => context.audioWorklet.addModule(folder + 'music_worklet.js'))
          .then(() => context.audioWorklet.addModule(folder + 'libfluidsynth-2.4.6.js')),
        wasm: afterFirstFrame.then(() => bytes('music_worklet.wasm')),
        soundFont: afterFirstFrame.then(() => bytes('default-GM.sf2')),
      };
      // Whatever fails is met by the player that waits for it.
      for (const part of Object.values(context.powaponMusic)) part.catch(() => {});
      return context.powaponMusic;
    },

    send: function (music, message) {
      if (music.node) music.node.port.postMessage(message);
      else music.waiting.push(message);
    },

    // The music cannot be had: the play that waits fails, and every Open from here on throws. The
    // visitor hears silence; the console says why (a worklet's own console is not shown by every
    // browser).
    fail: function (player, music, reason) {
      if (music.failed || music.ended) return;
      console.error('ぽわぽん: no music:', reason);
      music.failed = true;
      _powapon_music_outcome(player, -1, 1);
    },

    heard: function (player, music, message) {
      if (music.ended) return;
      if (message.type === 'outcome') {
        _powapon_music_outcome(player, message.playId, message.failed);
      } else if (message.type === 'font-failed') {
        // The stream has failed the waiting play itself.
        if (!music.failed) console.error('ぽわぽん: no music:', message.reason);
        music.failed = true;
      } else if (message.type === 'failed') {
        PowaponMusic.fail(player, music, message.reason);
      }
    },
  },

  powapon_music_begin__deps: ['$PowaponMusic'],
  powapon_music_begin: function (player) {
    const context = Module.audioContext;
    const music = { node: null, waiting: [], failed: false, ended: false, posted: false };
    PowaponMusic.players[player] = music;
    if (!context || !context.audioWorklet || typeof AudioWorkletNode === 'undefined') {
      music.failed = true;
      return;
    }
    const shared = PowaponMusic.shared(context);
    shared.scripts
      .then(() => {
        if (music.ended) return;
        const node = new AudioWorkletNode(context, 'powapon-music', { numberOfInputs: 0, outputChannelCount: [2] });
        node.port.onmessage = (event) => PowaponMusic.heard(player, music, event.data);
        node.onprocessorerror = () => PowaponMusic.fail(player, music, "the music's worklet stopped");
        node.connect(context.destination);
        music.node = node;
        // The browser stops the graph (it suspends or interrupts the context; the page never does)
        // until a gesture resumes it: the play under way starts again from its beginning then.
        let running = context.state === 'running';
        music.stateChanged = () => {
          if (context.state === 'running') {
            running = true;
          } else if (running && (context.state === 'suspended' || context.state === 'interrupted')) {
            running = false;
            node.port.postMessage({ type: 'lose' });
          }
        };
        context.addEventListener('statechange', music.stateChanged);
        shared.wasm.then(
          (bytes) => !music.ended && node.port.postMessage({ type: 'module', bytes }),
          (error) => PowaponMusic.fail(player, music, String(error)),
        );
        for (const message of music.waiting.splice(0)) node.port.postMessage(message);
        shared.soundFont.then(
          (bytes) => !music.ended && node.port.postMessage({ type: 'font', bytes }),
          () => !music.ended && node.port.postMessage({ type: 'font', bytes: null }),
        );
      })
      .catch((error) => PowaponMusic.fail(player, music, String(error)));
  },

  powapon_music_end__deps: ['$PowaponMusic'],
  powapon_music_end: function (player) {
    const music = PowaponMusic.players[player];
    delete PowaponMusic.players[player];
    music.ended = true;
    if (!music.node) return;
    Module.audioContext.removeEventListener('statechange', music.stateChanged);
    music.node.disconnect();
    music.node.port.postMessage({ type: 'end' });
    music.node.port.onmessage = null;
  },

  powapon_music_failed__deps: ['$PowaponMusic'],
  powapon_music_failed: function (player) {
    return PowaponMusic.players[player].failed ? 1 : 0;
  },

  powapon_music_open__deps: ['$PowaponMusic'],
  powapon_music_open: function (player, bytes, size) {
    const music = PowaponMusic.players[player];
    PowaponMusic.send(music, { type: 'open', bytes: HEAPU8.slice(bytes, bytes + size).buffer });
  },

  powapon_music_call__deps: ['$PowaponMusic'],
  powapon_music_call: function (player, call, playId) {
    const music = PowaponMusic.players[player];
    PowaponMusic.send(music, { type: ['close', 'play', 'stop', 'answered'][call], playId });
  },

  powapon_music_post__deps: ['$PowaponMusic'],
  powapon_music_post: function (player) {
    const music = PowaponMusic.players[player];
    if (music.posted) return;
    music.posted = true;
    setTimeout(() => {
      music.posted = false;
      if (!music.ended) _powapon_music_deliver(player);
    }, 0);
  },
});
