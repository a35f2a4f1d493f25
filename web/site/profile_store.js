// The user's profile in the browser's storage: the user's data folder, which the program writes
// their own profile into, is kept in IndexedDB, read when a run starts and written back, in one
// transaction, when the window has closed. Where the browser keeps nothing, the run goes on with
// the folder in memory alone.

function sync(FS, populate) {
  return new Promise((resolve) => {
    try {
      FS.syncfs(populate, (error) => resolve(!error));
    } catch {
      resolve(false);
    }
  });
}

// The browser's IndexedDB, or null where it has none (its storage mount would abort the module) or
// refuses to give it (a getter that throws).
function indexedDBOf() {
  try {
    return globalThis.indexedDB ?? null;
  } catch {
    return null;
  }
}

// At the first save the browser is asked to keep the storage for good rather than clear it when
// space runs short. The answer is not awaited: a browser may ask the visitor first.
let persistAsked = false;
function askToPersist() {
  if (persistAsked || !navigator.storage?.persist) return;
  persistAsked = true;
  navigator.storage.persist().catch(() => {});
}

// Mounts the stored folder where the module has the user's data folder. `available` tells whether
// the browser gave its copy; keep() writes the folder back and tells whether it was kept.
export async function openProfileStore(module) {
  const { FS } = module;
  const folder = module.UTF8ToString(module._powapon_user_data_folder());
  FS.mkdirTree(folder);
  let available = false;
  if (indexedDBOf()) {
    try {
      FS.mount(FS.filesystems.IDBFS ?? module.IDBFS, {}, folder);
      available = await sync(FS, true);
    } catch {
      available = false;
    }
  }
  return {
    available,
    keep: async () => {
      if (!available) return false;
      askToPersist();
      return sync(FS, false);
    },
  };
}
