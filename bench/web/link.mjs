// A network link between the browser and a server, as a proxy on loopback. All the responses share
// the link's rate: one scheduler hands their bytes on in turns, a slice at a time, as TCP shares a
// link among connections; each request waits the link's latency before its first byte. Everything
// the page, its workers and its service worker fetch goes through it, whatever the engine.
// Every slice handed on is logged: { time (ms, wall clock), bytes, path, worker }. What a test
// server adds to a page of the site (its init scripts) is not the site's: it goes through at once
// and is not logged.
import http from 'node:http';

export const kLinks = [
  { name: 'loopback', bitsPerSecond: Infinity, latencyMs: 0 },
  { name: '9 Mbit/s 60 ms', bitsPerSecond: 9e6, latencyMs: 60 },
  { name: '1.6 Mbit/s 150 ms', bitsPerSecond: 1.6e6, latencyMs: 150 },
];

const kSliceBytes = 4096;
const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// The link's one queue: flows take turns; each slice goes out once the link has carried the ones
// before it at its rate.
class SharedRate {
  constructor(bitsPerSecond) {
    this.bytesPerMs = bitsPerSecond / 8000;
    this.flows = [];
    this.pumping = false;
  }

  flow() {
    const flow = { pending: [], closed: false };
    this.flows.push(flow);
    return flow;
  }

  send(flow, chunk, write) {
    if (this.bytesPerMs === Infinity) return write(chunk);
    for (let at = 0; at < chunk.length; at += kSliceBytes) flow.pending.push({ slice: chunk.subarray(at, at + kSliceBytes), write });
    this.pump();
  }

  // Resolves once every slice given so far has been handed on.
  drained(flow) {
    if (!flow.pending.length) return Promise.resolve();
    return new Promise((resolve) => flow.pending.push({ slice: null, write: resolve }));
  }

  async pump() {
    if (this.pumping) return;
    this.pumping = true;
    let due = performance.now();
    for (let turn = 0; ; ++turn) {
      this.flows = this.flows.filter((f) => !f.closed || f.pending.length);
      const waiting = this.flows.filter((f) => f.pending.length);
      if (!waiting.length) break;
      const flow = waiting[turn % waiting.length];
      // Taken off the queue once handed on, so that a flow is drained only when all of it is out.
      const { slice, write } = flow.pending[0];
      if (slice) {
        due = Math.max(due, performance.now() - 5) + slice.length / this.bytesPerMs;
        const ahead = due - performance.now();
        if (ahead > 1) await sleep(ahead);
      }
      flow.pending.shift();
      if (!slice) write();
      else if (!flow.closed) write(slice);
    }
    this.pumping = false;
  }
}

function headBytes(answer) {
  let bytes = `HTTP/1.1 ${answer.statusCode} ${answer.statusMessage}\r\n\r\n`.length;
  for (let i = 0; i < answer.rawHeaders.length; i += 2) bytes += answer.rawHeaders[i].length + answer.rawHeaders[i + 1].length + 4;
  return bytes;
}

// A proxy in front of `upstream` (a URL) that carries its answers over a link like kLinks' ones;
// setLink() changes the link for the requests after it.
export async function startLink(upstream, link = kLinks[0]) {
  const target = new URL(upstream);
  const log = [];
  let rate = new SharedRate(link.bitsPerSecond);
  let latencyMs = link.latencyMs;
  const added = new Map();
  const server = http.createServer((request, response) => {
    const worker = /\/sw\.js$/.test(request.headers.referer ?? '') || request.headers['service-worker'] === 'script';
    const path = request.url;
    const wait = latencyMs;
    const shared = rate;
    const flow = shared.flow();
    response.on('close', () => (flow.closed = true));
    const note = (bytes) => log.push({ time: Date.now(), bytes, path, worker });
    const forward = () => {
      const ask = http.request(
        { host: target.hostname, port: target.port, path, method: request.method, headers: request.headers },
        (answer) => {
          note(headBytes(answer));
          response.writeHead(answer.statusCode, answer.headers);
          let notOurs = added.get(new URL(path, 'http://host').pathname) ?? 0;
          answer.on('data', (chunk) => {
            if (notOurs > 0) {
              const free = Math.min(notOurs, chunk.length);
              response.write(chunk.subarray(0, free));
              chunk = chunk.subarray(free);
              notOurs -= free;
            }
            if (!chunk.length) return;
            shared.send(flow, chunk, (slice) => {
              note(slice.length);
              response.write(slice);
            });
          });
          answer.on('end', async () => {
            await shared.drained(flow);
            flow.closed = true;
            response.end();
          });
        },
      );
      ask.on('error', () => response.destroy());
      request.pipe(ask);
    };
    if (wait > 0) setTimeout(forward, wait);
    else forward();
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`,
    log,
    // The bytes a test server adds to the page at `pathname`.
    setAdded(pathname, bytes) {
      added.set(pathname, bytes);
    },
    setLink(next) {
      rate = new SharedRate(next.bitsPerSecond);
      latencyMs = next.latencyMs;
    },
    // The bytes handed on before a moment of the wall clock (all, or those the filter takes).
    bytesBefore(time, take = () => true) {
      return log.filter((entry) => entry.time <= time && take(entry)).reduce((sum, entry) => sum + entry.bytes, 0);
    },
    // Resolves once nothing went through for quietMs.
    async quiet(quietMs = 2000) {
      for (let count = -1; count !== log.length; ) {
        count = log.length;
        await sleep(quietMs);
      }
    },
    stop: () => new Promise((resolve) => (server.closeAllConnections(), server.close(resolve))),
  };
}
