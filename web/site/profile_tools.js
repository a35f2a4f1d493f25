// The user's my.dat taken out of the browser's storage and put back: the stored copy, or the
// shipped one before the first close, offered as a download; an uploaded file stored in its place
// for the next launch, unless it is larger than any profile.
import { openProfileStore, PROFILE_FOLDER, PROFILE_PATH } from './profile_store.js';

const LARGEST_PROFILE = 64 * 1024;

// A module instance with the stored folder mounted, for the profile alone: no window is made.
async function withStore(instantiate, work) {
  const module = await instantiate();
  const store = await openProfileStore(module, PROFILE_FOLDER);
  return work(module.FS, store);
}

async function storedProfile(instantiate) {
  const stored = await withStore(instantiate, (FS, store) =>
    store.available && FS.analyzePath(PROFILE_PATH).exists ? FS.readFile(PROFILE_PATH) : null,
  );
  if (stored) return stored;
  const response = await fetch('app/dat/my.dat');
  return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
}

async function download(instantiate, say) {
  const bytes = await storedProfile(instantiate);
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
  const kept = await withStore(instantiate, async (FS, store) => {
    if (!store.available) return false;
    const folder = PROFILE_PATH.slice(0, PROFILE_PATH.lastIndexOf('/'));
    FS.mkdirTree(folder);
    FS.writeFile(`${PROFILE_PATH}.new`, bytes);
    FS.rename(`${PROFILE_PATH}.new`, PROFILE_PATH);
    return store.keep();
  });
  say(kept ? `${file.name} を取り込みました。次の起動から使われます。` : 'このブラウザーには記録を残せませんでした。');
}

// Wires the download button and the upload field; neither is used while the program runs.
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
}
