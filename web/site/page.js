// The page around the program: the desktop with the toy's icon, the window with its frame, stage
// and button, the message boxes, the timers the program asks for, and the profile kept in the
// browser's storage. Every decision of the toy itself is in the module (powapon.js).
import { unlockAudio } from './music/audio.js';
import { fetchAppFolder, fetchBytes, writeAppFolder } from './app_folder.js';
import { openProfileStore } from './profile_store.js';
import { showBox } from './message_box.js';
import { makeWindow } from './window_frame.js';
import { wireProfileTools } from './profile_tools.js';

let state = 'desktop';
const desktop = document.getElementById('desktop');
const icon = document.getElementById('icon');
const note = document.getElementById('profile-note');

// The service worker keeps the site's files for the next visit. It is registered once the program
// has drawn its first frame, so that its downloads do not hold that frame back.
let keepingSite = false;
function keepSite() {
  if (keepingSite || !('serviceWorker' in navigator)) return;
  keepingSite = true;
  navigator.serviceWorker.register('sw.js').catch(() => {});
}

// The module is compiled once and instantiated afresh for every launch.
let compiled = null;
async function compileOnce() {
  compiled ??= WebAssembly.compileStreaming(fetch('powapon.wasm')).catch((error) => {
    compiled = null;
    throw error;
  });
  return compiled;
}

function instantiator(wasm) {
  return (imports, receive) => {
    WebAssembly.instantiate(wasm, imports).then((instance) => receive(instance));
    return {};
  };
}

let appFolder = null;
function appFolderOnce() {
  appFolder ??= fetchAppFolder().catch((error) => {
    appFolder = null;
    throw error;
  });
  return appFolder;
}

// What a start needs, had while the page waits for the click, so that the click only instantiates
// the module: the module compiled, the app folder's files, the caption atlas and the window's table.
// What could not be had is asked for again at the next start.
let prepared = null;
function prepare() {
  prepared ??= Promise.all([compileOnce(), appFolderOnce(), fetchBytes('captions.atlas'), fetchBytes('form.json')])
    .then(([wasm, files, atlas, table]) => {
      if (!atlas) throw new Error('the caption atlas could not be had');
      if (!table) throw new Error("the window's table could not be had");
      return { wasm, files, atlas, table: JSON.parse(new TextDecoder().decode(table)) };
    })
    .catch((error) => {
      prepared = null;
      appFolder = null;
      throw error;
    });
  return prepared;
}

// One run of the program, from the icon's activation to the window's close.
class Program {
  constructor(table) {
    this.table = table;
    this.module = null;
    this.store = null;
    this.timers = new Map();
    this.boxesOpen = 0;
    this.closing = false;
    // A hidden page draws nothing; shown again, it draws the stage as it is by then.
    this.repaintWhenShown = () => this.repaint();
  }

  // The page's side of the window, as the module calls it.
  hooks() {
    return {
      startTimer: (timer, first, interval) => this.startTimer(timer, first, interval),
      stopTimer: (timer) => this.stopTimer(timer),
      showBox: (text, stopIcon) => this.showBox(text, stopIcon),
    };
  }

  startTimer(timer, first, interval) {
    this.stopTimer(timer);
    const tick = () => this.tick(timer);
    if (first === interval) {
      this.timers.set(timer, setInterval(tick, interval));
      return;
    }
    this.timers.set(
      timer,
      setTimeout(() => {
        this.timers.set(timer, setInterval(tick, interval));
        tick();
      }, first),
    );
  }

  stopTimer(timer) {
    clearTimeout(this.timers.get(timer));
    clearInterval(this.timers.get(timer));
    this.timers.delete(timer);
  }

  tick(timer) {
    this.module._powapon_timer(timer);
    this.repaint();
  }

  repaint() {
    if (!this.window || document.hidden) return;
    const stage = this.module._powapon_take_stage();
    if (!stage) return;
    this.window.draw(this.module.HEAPU8, stage);
    this.window.nameStage(this.module.UTF8ToString(this.module._powapon_caption_shown()));
    keepSite();
  }

  async showBox(text, stopIcon) {
    this.boxesOpen += 1;
    this.window?.disable(true);
    await showBox(this.table.applicationTitle, text, stopIcon);
    this.boxesOpen -= 1;
    if (this.boxesOpen === 0 && !this.closing) this.window?.disable(false);
  }

  // A handler that may open a message box: it runs until the box is closed.
  call(name) {
    return this.module.ccall(name, 'number', [], [], { async: true });
  }

  async start(files, atlas) {
    const { module } = this;
    writeAppFolder(module, files);
    const at = module._malloc(atlas.length);
    module.HEAPU8.set(atlas, at);
    this.window = makeWindow(desktop, this.table, {
      press: () => this.press(),
      stageClick: () => this.call('powapon_cg_click'),
      close: () => this.close(),
    });
    try {
      module._powapon_create(at, atlas.length);
    } finally {
      module._free(at);
    }
    await this.call('powapon_form_create');
    this.window.show();
    module._powapon_shown();
    document.addEventListener('visibilitychange', this.repaintWhenShown);
    this.repaint();
  }

  async press() {
    await this.call('powapon_bitbtn1_click');
    this.repaint();
  }

  // A close under way takes no other request, and the window stays inert from the goodbye until it
  // has gone; when the save fails it stays open, as on the desktop, and takes input again.
  async close() {
    if (this.closing) return;
    this.closing = true;
    this.window.disable(true);
    if (!(await this.call('powapon_form_close'))) {
      this.closing = false;
      this.window.disable(false);
      return;
    }
    const kept = await this.store.keep();
    note.hidden = kept;
    this.end();
  }

  end() {
    document.removeEventListener('visibilitychange', this.repaintWhenShown);
    this.module._powapon_end();
    icon.focus();
    for (const timer of [...this.timers.keys()]) this.stopTimer(timer);
    this.window.remove();
    this.window = null;
    state = 'desktop';
  }
}

async function launch() {
  if (state !== 'desktop') return;
  state = 'starting';
  // Inside the gesture: the browser lets the music start only now.
  const audioContext = unlockAudio();
  try {
    const { wasm, files, atlas, table } = await prepare();
    const program = new Program(table);
    const module = await createPowapon({
      audioContext,
      instantiateWasm: instantiator(wasm),
      page: program.hooks(),
    });
    program.module = module;
    program.store = await openProfileStore(module);
    await program.start(files, atlas);
    state = 'running';
  } catch (error) {
    // The site could not be had (no network and nothing kept): the desktop stays as it was.
    console.error('ぽわぽん could not start:', error);
    state = 'desktop';
  }
}

icon.addEventListener('click', launch);
// The profile's tools work on the files as a start has them, without a window.
wireProfileTools({
  instantiate: async () => {
    const [wasm, files] = await Promise.all([compileOnce(), appFolderOnce()]);
    const module = await createPowapon({ instantiateWasm: instantiator(wasm) });
    writeAppFolder(module, files);
    return module;
  },
  running: () => state !== 'desktop',
});
icon.addEventListener('dblclick', (event) => event.preventDefault());
// The icon starts the program from here on.
icon.disabled = false;
prepare().catch(() => {});
