// What the page's handlers take of the stacks, seen by a script that the test server runs in the
// page before its own (startServer's initScripts: [[watchStacks, options]]). It wraps the module's
// factory, createPowapon, as the page calls it, and keeps in window.powaponSeen.stacks:
// - unwinds, one for each handler that a message box suspends: { handler, used, size }, the bytes
//   of Asyncify's data buffer that the unwind filled and the buffer's size as the build made it;
// - depths, with options.probe (the names of the handlers' exports), by handler, the deepest of the
//   points where it called an import or opened a box: { at, headroom, cStack }, headroom being the
//   fewest frames a probe function could still recurse there before the engine refused
//   (RangeError), and cStack the most bytes of the C++ stack (linear memory) in use;
// - shallow: the probe's frames from a task of its own, the same engine's reference.
// options.asyncifyBytes narrows each data buffer to that many bytes, and options.asyncifyShare to
// that share of its size, as a smaller ASYNCIFY_STACK_SIZE would, without a build of its own: an
// unwind that overruns it stops the module (RuntimeError: unreachable), as it would overrun the
// buffer.
export function watchStacks(options = {}) {
  const stacks = (window.powaponSeen.stacks = { unwinds: [], depths: {}, shallow: [] });
  const probed = new Set(options.probe ?? []);

  const probeOnce = () => {
    let frames = 0;
    const down = () => {
      frames += 1;
      down();
    };
    try {
      down();
    } catch {}
    return frames;
  };
  // The better of two: a probe that met its function not yet compiled, or thrown back to the
  // interpreter, reaches less deep than the stack allows.
  const probe = () => Math.max(probeOnce(), probeOnce());
  if (probed.size) {
    // The probe's frames shrink as the engine compiles it: let it settle first.
    for (let i = 0; i < 20; ++i) probe();
    const shallow = () => stacks.shallow.push(probe());
    setTimeout(shallow);
    setInterval(shallow, 500);
  }

  // The handler on the stack: the export that the page called, or that Asyncify rewinds into.
  let handler = null;
  const kHeader = 12;

  const instrument = (module) => {
    const heap = () => new Int32Array(module.asm.memory.buffer);
    stacks.cStackSize = module._emscripten_stack_get_base() - module._emscripten_stack_get_end();
    for (const [name, fn] of Object.entries(module.asm)) {
      if (!name.startsWith('powapon_')) continue;
      module.asm[name] = (...args) => {
        const outer = handler;
        handler = name;
        try {
          return fn(...args);
        } finally {
          handler = outer;
        }
      };
    }
    // The data's header: the buffer's next free byte, then its end; the buffer follows it.
    let data = 0, size = 0, unwinding = null;
    // The runtime calls these through the module's properties; the exports themselves, since
    // emscripten's first call of a property puts the export in its place.
    const { asyncify_start_unwind: startUnwind, asyncify_stop_unwind: stopUnwind } = module.asm;
    module._asyncify_start_unwind = (ptr) => {
      const words = heap();
      data = ptr;
      unwinding = handler;
      size = words[(ptr >> 2) + 1] - (ptr + kHeader);
      const limit = Math.min(size, options.asyncifyBytes ?? size, Math.floor(size * (options.asyncifyShare ?? 1)));
      words[(ptr >> 2) + 1] = ptr + kHeader + limit;
      return startUnwind(ptr);
    };
    module._asyncify_stop_unwind = () => {
      stacks.unwinds.push({ handler: unwinding, used: heap()[data >> 2] - (data + kHeader), size });
      return stopUnwind();
    };
  };

  let moduleNow = null;
  const depthAt = (at) => {
    if (!probed.has(handler)) return;
    const headroom = probe();
    const cStack = moduleNow._emscripten_stack_get_base() - moduleNow.stackSave();
    const deepest = (stacks.depths[handler] ??= { at, headroom, cStack });
    if (headroom < deepest.headroom) Object.assign(deepest, { at, headroom });
    deepest.cStack = Math.max(deepest.cStack, cStack);
  };

  const wrap = (factory) => (settings = {}) => {
    const { page, instantiateWasm } = settings;
    if (page && probed.size) {
      const showBox = page.showBox;
      page.showBox = (...args) => {
        depthAt('showBox');
        return showBox(...args);
      };
    }
    if (instantiateWasm && probed.size) {
      settings.instantiateWasm = (imports, receive) => {
        const env = {};
        for (const [name, fn] of Object.entries(imports.env)) {
          env[name] =
            typeof fn === 'function'
              ? (...args) => {
                  depthAt(name);
                  return fn(...args);
                }
              : fn;
        }
        return instantiateWasm({ ...imports, env, wasi_snapshot_preview1: env }, receive);
      };
    }
    return factory(settings).then((module) => {
      moduleNow = module;
      instrument(module);
      return module;
    });
  };

  // powapon.js declares createPowapon with var, which keeps this accessor and assigns through it.
  let wrapped;
  Object.defineProperty(window, 'createPowapon', {
    configurable: true,
    get: () => wrapped,
    set: (factory) => (wrapped = wrap(factory)),
  });
}

// What the page's script kept (window.powaponSeen.stacks).
export function stacksOf(page) {
  return page.evaluate(() => window.powaponSeen.stacks);
}
