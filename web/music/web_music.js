// The page's side of mid_p (web_media_player.cpp): for each player a worker that renders the music
// ahead (music_worker.js) and a schedule on the page's AudioContext that plays it
// (music_schedule.js, which audio.js hands on with the context), joined by a channel of their own;
// the files they load, the messages between the player and its worker, and the context suspended
// while nothing can sound.
mergeInto(LibraryManager.library, {
  $PowaponMusic: {
    players: {},

    // What every launch of the page shares, loaded once for the AudioContext on the first launch:
    // the scripts, the stream's wasm, the synthesizer and the SoundFonts; and the players of every
    // launch, as each launch is a module of its own on the same context.
    shared: function (context) {
      if (context.powaponMusic) return context.powaponMusic;
      const folder = context.powaponMusicFolder || new URL('music/', document.baseURI).href;
      // The program starts only once the page has its core's files, and its first frame needs
      // nothing more of the network: the music's files go at once, so that the music starts with
      // the window, and hold nothing back. The synthesizer and the SoundFonts are taken from the
      // service worker's copy where it keeps one; the player's own files, small, from the server,
      // so that they match the page.
      const kept = (name) =>
        (globalThis.caches ? caches.match(folder + name) : Promise.resolve(undefined)).catch(() => undefined);
      const answer = (name, response) => {
        if (!response.ok) throw new Error(name + ': ' + response.status);
        return response;
      };
      const own = (name) => fetch(folder + name).then((response) => answer(name, response));
      const keptOrFetched = (name) =>
        kept(name)
          .then((copy) => copy || fetch(folder + name))
          .then((response) => answer(name, response));
      const script = (response) =>
        response.arrayBuffer().then((bytes) => URL.createObjectURL(new Blob([bytes], { type: 'text/javascript' })));
      const soundFont = (name) => keptOrFetched(name).then((response) => response.arrayBuffer());
      // The music starts from the title tune's SoundFont, small; the one for every tune is fetched
      // once a worker asks for it (moreFonts), when its music has sounded or a play waits for it,
      // and at the latest a while after the first is in, so that it does not share the link with
      // what the first sound needs.
      const titleSoundFont = soundFont('title-GM.sf2');
      let moreFonts;
      const asked = new Promise((resolve) => (moreFonts = resolve));
      titleSoundFont.then(() => setTimeout(moreFonts, PowaponMusic.moreFontsAfterMs), () => {});
      context.powaponMusic = {
        worker: own('music_worker.js').then(script),
        wasm: own('music_stream.wasm').then((response) => response.arrayBuffer()),
        synth: keptOrFetched('libfluidsynth-2.4.6.js').then((response) => response.text()),
        titleSoundFont,
        soundFont: asked.then(() => soundFont('default-GM.sf2')),
        moreFonts,
        players: new Set(),
      };
      // Whatever fails is met by the player that waits for it.
      for (const part of Object.values(context.powaponMusic)) if (part instanceof Promise) part.catch(() => {});
      return context.powaponMusic;
    },

    send: function (music, message) {
      if (music.worker) music.worker.postMessage(message);
      else music.waiting.push(message);
    },

    // A call of the player's, numbered, so that the schedule's word that nothing can sound is known
    // to come after it.
    call: function (music, message) {
      music.calls += 1;
      music.rested = false;
      PowaponMusic.send(music, Object.assign({ call: music.calls }, message));
    },

    // The music cannot be had: the play that waits fails, and every Open from here on throws. The
    // visitor hears silence; the console says why (a worker's own console is not shown by every
    // browser).
    fail: function (player, music, reason) {
      if (music.failed || music.ended) return;
      console.error('ぽわぽん: no music:', reason);
      music.failed = true;
      _powapon_music_outcome(player, -1, 1);
    },

    heard: function (player, music, message) {
      if (music.ended) return;
      if (message.type === 'more-fonts') {
        PowaponMusic.shared(Module.audioContext).moreFonts();
      } else if (message.type === 'outcome') {
        _powapon_music_outcome(player, message.playId, message.failed);
      } else if (message.type === 'font-failed') {
        // The stream has failed the waiting play itself.
        if (!music.failed) console.error('ぽわぽん: no music:', message.reason);
        music.failed = true;
      } else if (message.type === 'failed') {
        PowaponMusic.fail(player, music, message.reason);
      }
    },

    // Whether the context rests is decided here alone. Once the schedule of every player, of every
    // launch, has said that nothing can sound since its player's last call, and the context runs,
    // it is suspended, so that the browser's audio thread and the sound card may sleep, until the
    // next play wakes it; the page's own suspension is no loss of the graph. A schedule's word is
    // met at once; a close or a resume, which no schedule will speak of, once a stop would have
    // rung out.
    mayRest: function (context, { soon = false } = {}) {
      if (soon) {
        const facts = context.powaponMusicFacts;
        setTimeout(() => PowaponMusic.mayRest(context), (1000 * facts.ringOutFrames) / facts.rate);
        return;
      }
      const { players } = PowaponMusic.shared(context);
      if ([...players].some((music) => !music.rested) || context.state !== 'running') return;
      context.powaponResting = true;
      context.suspend().catch(() => {});
    },

    // The context runs again once the resume is through (statechange); until then a suspension
    // of the page's own that comes through first is still no loss.
    wake: function (context) {
      if (context.powaponResting) context.resume().catch(() => {});
    },

    moreFontsAfterMs: 1000,

    // The context runs, resumed by a play, a gesture or the browser: a gesture's resume finds
    // nothing to sound, too, and the context rests again.
    resumed: function (context) {
      context.powaponResting = false;
      PowaponMusic.mayRest(context, { soon: true });
    },

    // Whether the context stands still because it rests, not because the browser stopped it.
    resting: function (context) {
      return !!context.powaponResting;
    },
  },

  powapon_music_begin__deps: ['$PowaponMusic'],
  powapon_music_begin: function (player) {
    const context = Module.audioContext;
    const music = {
      schedule: null, worker: null, waiting: [], failed: false, ended: false, posted: false, calls: 0, rested: false,
    };
    PowaponMusic.players[player] = music;
    if (!context || !context.PowaponMusicSchedule || typeof Worker === 'undefined') {
      music.failed = true;
      return;
    }
    const shared = PowaponMusic.shared(context);
    shared.players.add(music);
    const failed = (error) => PowaponMusic.fail(player, music, String(error));
    const channel = new MessageChannel();
    music.schedule = new context.PowaponMusicSchedule(context, channel.port2, (call) => {
      if (music.ended || call !== music.calls) return;
      music.rested = true;
      PowaponMusic.mayRest(context);
    });

    // The browser stops the graph (it suspends or interrupts the context) until a gesture resumes
    // it: the play under way starts again from its beginning then. The worker hears whether the
    // graph runs, to know where the listener is.
    let running = context.state === 'running';
    music.stateChanged = () => {
      const now = context.state === 'running';
      if (now) {
        PowaponMusic.resumed(context);
        music.schedule.wake();
      } else if (running && !PowaponMusic.resting(context)) {
        PowaponMusic.send(music, { type: 'lose' });
      }
      if (now !== running) PowaponMusic.send(music, { type: 'context', running: now });
      running = now;
    };
    context.addEventListener('statechange', music.stateChanged);

    shared.worker
      .then((url) => {
        if (music.ended) return;
        const worker = new Worker(url);
        worker.onmessage = (event) => PowaponMusic.heard(player, music, event.data);
        worker.onerror = (event) => {
          event.preventDefault();
          failed("the music's worker stopped: " + event.message);
        };
        worker.postMessage({ type: 'start', port: channel.port1, running }, [channel.port1]);
        music.worker = worker;
        for (const message of music.waiting.splice(0)) worker.postMessage(message);
        shared.synth.then((source) => !music.ended && worker.postMessage({ type: 'synth', source }), failed);
        shared.wasm.then((bytes) => !music.ended && worker.postMessage({ type: 'module', bytes }), failed);
        // The worker is told which tunes each font holds all of (null: every tune).
        const soundFonts = [
          { loaded: shared.titleSoundFont, tunes: context.powaponMusicFacts.titleTunes },
          { loaded: shared.soundFont, tunes: null },
        ];
        for (const font of soundFonts) {
          font.loaded.then(
            (bytes) => !music.ended && worker.postMessage({ type: 'font', bytes, tunes: font.tunes }),
            () => !music.ended && worker.postMessage({ type: 'font', bytes: null, tunes: font.tunes }),
          );
        }
      })
      .catch(failed);
  },

  powapon_music_end__deps: ['$PowaponMusic'],
  powapon_music_end: function (player) {
    const music = PowaponMusic.players[player];
    delete PowaponMusic.players[player];
    music.ended = true;
    const context = Module.audioContext;
    if (!music.schedule) return;
    PowaponMusic.shared(context).players.delete(music);
    context.removeEventListener('statechange', music.stateChanged);
    music.schedule.end();
    if (music.worker) {
      music.worker.postMessage({ type: 'end' });
      music.worker.onmessage = null;
    }
    PowaponMusic.mayRest(context, { soon: true });
  },

  powapon_music_failed__deps: ['$PowaponMusic'],
  powapon_music_failed: function (player) {
    return PowaponMusic.players[player].failed ? 1 : 0;
  },

  powapon_music_open__deps: ['$PowaponMusic'],
  powapon_music_open: function (player, name, bytes, size) {
    const music = PowaponMusic.players[player];
    PowaponMusic.call(music, { type: 'open', name: UTF8ToString(name), bytes: HEAPU8.slice(bytes, bytes + size).buffer });
  },

  powapon_music_call__deps: ['$PowaponMusic'],
  powapon_music_call: function (player, call, playId) {
    const music = PowaponMusic.players[player];
    const type = UTF8ToString(call);
    // Called from a gesture's handler, as a press's play is, the resume is let through by every
    // browser; from a timer, WebKit may keep it waiting until the next gesture (audio.js).
    if (type === 'play' && Module.audioContext) PowaponMusic.wake(Module.audioContext);
    PowaponMusic.call(music, { type, playId });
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
