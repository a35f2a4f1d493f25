// The app folder: the site serves its files under app/, and the page writes them into the module's
// file system under the program's folder, as they lie beside the desktop's executable.
const SERVED_UNDER = 'app/';

const programFolder = (module) => module.UTF8ToString(module._powapon_program_folder());

// A file's bytes, or null where the server does not give it.
export async function fetchBytes(url) {
  try {
    const response = await fetch(url);
    return response.ok ? new Uint8Array(await response.arrayBuffer()) : null;
  } catch {
    return null;
  }
}

// The app folder as the server has it: a file it does not give is missing, as on a disk.
export async function fetchAppFolder() {
  const list = await (await fetch('app-files.json')).json();
  const files = await Promise.all(list.map(async (path) => [path, await fetchBytes(`${SERVED_UNDER}${path}`)]));
  return files.filter(([, bytes]) => bytes);
}

export function writeAppFolder(module, files) {
  const { FS } = module;
  const folder = programFolder(module);
  FS.mkdirTree(`${folder}cg`);
  FS.mkdirTree(`${folder}dat`);
  for (const [path, bytes] of files) FS.writeFile(`${folder}${path}`, bytes);
  // The app folder is not the user's: the profile is kept in the user's own folder.
  FS.chmod(`${folder}dat`, 0o555);
}
