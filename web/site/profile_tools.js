// The user's my.dat taken out of the browser's storage and put back: the profile a launch would
// read (the stored copy, or the shipped one before the first close) offered as a download; an
// uploaded file stored where a close writes the profile, for the next launch, unless it is larger
// than any profile or the program could not read it; and the stored copy removed, so that the next
// launch reads the shipped one. Which file is which, the module says.
import { openProfileStore } from './profile_store.js';

const LARGEST_PROFILE = 64 * 1024;

// A module instance with the stored folder mounted, for the profile alone: no window is made.
async function withStore(instantiate, work) {
  const module = await instantiate();
  const store = await openProfileStore(module);
  return work(module.FS, store, module);
}

const readFrom = (module) => module.UTF8ToString(module._powapon_profile_read_from());
const writeTo = (module) => module.UTF8ToString(module._powapon_profile_write_to());

// What the program's own reader says of the bytes: "" when they read as a profile, else its error.
function refusal(module, bytes) {
  const at = module._malloc(Math.max(bytes.length, 1));
  try {
    module.HEAPU8.set(bytes, at);
    return module.UTF8ToString(module._powapon_profile_refusal(at, bytes.length));
  } finally {
    module._free(at);
  }
}

const NOT_KEPT = 'このブラウザーには記録を残せませんでした。';

function profileToRead(instantiate) {
  return withStore(instantiate, (FS, store, module) => {
    const path = readFrom(module);
    return FS.analyzePath(path).exists ? FS.readFile(path) : null;
  });
}

async function download(instantiate, say) {
  const bytes = await profileToRead(instantiate);
  if (!bytes) {
    say('my.dat がありません。');
    return;
  }
  const link = document.createElement('a');
  link.href = URL.createObjectURL(new Blob([bytes], { type: 'application/octet-stream' }));
  link.download = 'my.dat';
  link.click();
  setTimeout(() => URL.revokeObjectURL(link.href), 0);
}

async function upload(instantiate, file, say) {
  if (file.size > LARGEST_PROFILE) {
    say(`${file.name} は大きすぎます (64 kB まで)。記録はそのままです。`);
    return;
  }
  const bytes = new Uint8Array(await file.arrayBuffer());
  const outcome = await withStore(instantiate, async (FS, store, module) => {
    const refused = refusal(module, bytes);
    if (refused) return `${file.name} は取り込めません: ${refused} 記録はそのままです。`;
    if (!store.available) return null;
    const path = writeTo(module);
    FS.mkdirTree(path.slice(0, path.lastIndexOf('/')));
    FS.writeFile(`${path}.new`, bytes);
    FS.rename(`${path}.new`, path);
    return (await store.keep()) ? `${file.name} を取り込みました。次の起動から使われます。` : null;
  });
  say(outcome ?? NOT_KEPT);
}

async function reset(instantiate, say) {
  const removed = await withStore(instantiate, async (FS, store, module) => {
    if (!store.available) return false;
    const path = writeTo(module);
    if (FS.analyzePath(path).exists) FS.unlink(path);
    return store.keep();
  });
  say(removed ? '記録を消しました。次の起動から最初の my.dat が使われます。' : NOT_KEPT);
}

// Wires the download button, the upload field and the reset button; only the download is used
// while the program runs.
export function wireProfileTools({ instantiate, running }) {
  const message = document.getElementById('profile-message');
  const say = (text) => {
    message.textContent = text;
  };
  const input = document.getElementById('upload-profile');
  document.getElementById('download-profile').addEventListener('click', () => {
    say('');
    download(instantiate, say);
  });
  input.addEventListener('change', async () => {
    const [file] = input.files;
    input.value = '';
    if (!file) return;
    if (running()) {
      say('ぽわぽんを閉じてから読み込んでください。');
      return;
    }
    await upload(instantiate, file, say);
  });
  document.getElementById('reset-profile').addEventListener('click', async () => {
    if (running()) {
      say('ぽわぽんを閉じてから戻してください。');
      return;
    }
    say('');
    await reset(instantiate, say);
  });
}
