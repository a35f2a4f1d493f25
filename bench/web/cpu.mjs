// The CPU a browser's processes use, read from /proc, and an init script that keeps the tests'
// observer of the stage out of the way while it is measured.
import { readFileSync } from 'node:fs';
import { setTimeout as sleep } from 'node:timers/promises';

const kClockTicks = 100; // USER_HZ, as /proc/PID/stat counts

function ticksOf(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    try {
      const stat = readFileSync(`/proc/${pid}/stat`, 'utf8');
      const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
      ticks.set(pid, Number(fields[11]) + Number(fields[12]));
    } catch {
      // gone meanwhile
    }
  }
  return ticks;
}

// The CPU all the browser's processes used over a window of seconds (a process started meanwhile
// counts from nothing).
export async function cpuOver(browser, seconds) {
  const before = ticksOf(browser.processIds());
  await sleep(seconds * 1000);
  const after = ticksOf(browser.processIds());
  let ticks = 0;
  for (const [pid, t] of after) ticks += t - (before.get(pid) ?? 0);
  return { ms: (ticks * 1000) / kClockTicks, processes: after.size };
}

// An init script, run after the tests' observer: while benchObserve(false) holds, the stage's
// drawings go past the observer to the browser's own putImageData (one of a frame's realm), since
// its checks of each drawing cost more than the drawing.
export function gateObserver() {
  const prototype = CanvasRenderingContext2D.prototype;
  const observed = prototype.putImageData;
  let own = null;
  let putImageData = observed;
  window.benchObserve = (on) => {
    if (!own) {
      const frame = document.createElement('iframe');
      frame.hidden = true;
      document.body.append(frame);
      own = frame.contentWindow.CanvasRenderingContext2D.prototype.putImageData;
    }
    putImageData = on ? observed : own;
  };
  prototype.putImageData = function (...args) {
    return putImageData.apply(this, args);
  };
}
