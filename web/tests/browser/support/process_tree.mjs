// A browser's processes as /proc shows them: the processes given, or those whose environment
// carries a mark, and every process below them.
import { readdirSync, readFileSync } from 'node:fs';

function processes() {
  const list = [];
  for (const name of readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    try {
      const stat = readFileSync(`/proc/${name}/stat`, 'utf8');
      list.push({ pid: Number(name), ppid: Number(stat.slice(stat.lastIndexOf(')') + 2).split(' ')[1]) });
    } catch {
      // gone meanwhile
    }
  }
  return list;
}

function marked(pid, mark) {
  try {
    return readFileSync(`/proc/${pid}/environ`, 'utf8').split('\0').includes(mark);
  } catch {
    return false;
  }
}

// The pids of the roots (pids, or a NAME=VALUE their environment holds) and of their descendants.
export function processTree(roots) {
  const all = processes();
  const tree = new Set(
    typeof roots === 'string' ? all.filter((p) => marked(p.pid, roots)).map((p) => p.pid) : roots,
  );
  for (let grown = true; grown; ) {
    grown = false;
    for (const p of all) {
      if (tree.has(p.pid) || !tree.has(p.ppid)) continue;
      tree.add(p.pid);
      grown = true;
    }
  }
  return all.filter((p) => tree.has(p.pid)).map((p) => p.pid);
}
