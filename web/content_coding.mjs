// Which content coding answers a request, as its Accept-Encoding allows: brotli or gzip where the
// file gains from them, else the file as it is.
import { readFile } from 'node:fs/promises';
import { promisify } from 'node:util';
import { brotliCompress, constants, gzip } from 'node:zlib';

// The codings we offer, in the order we prefer them when the request weighs them alike.
export const kCodings = ['br', 'gzip'];

// The coding's weight (q) for each name the header lists; null when there is no header.
function weights(header) {
  if (header === undefined) return null;
  const listed = new Map();
  for (const part of header.split(',')) {
    const [name, ...parameters] = part.toLowerCase().split(';').map((piece) => piece.trim());
    if (!name) continue;
    let q = 1;
    for (const parameter of parameters) {
      const [key, value] = parameter.split('=').map((piece) => piece.trim());
      if (key === 'q') q = Number(value);
    }
    listed.set(name, Number.isNaN(q) ? 0 : q);
  }
  return listed;
}

// The coding to answer with among `offered` (names from kCodings): one of them, 'identity', or null
// when the request takes none of them, not even the file as it is. The file as it is is taken as
// a last resort unless the header says otherwise; codings weighed alike go in our order.
export function chooseCoding(header, offered) {
  const listed = weights(header);
  if (!listed) return 'identity';
  const lastResort = 0.001;
  const weight = (name) => listed.get(name) ?? listed.get('*') ?? (name === 'identity' ? lastResort : 0);
  const acceptable = [...offered, 'identity'].filter((name) => weight(name) > 0);
  if (!acceptable.length) return null;
  return acceptable.reduce((best, name) => (weight(name) > weight(best) ? name : best));
}

const compressors = {
  br: (bytes) =>
    promisify(brotliCompress)(bytes, {
      params: {
        // The best, except for the large files, where it would take tens of seconds for little more.
        [constants.BROTLI_PARAM_QUALITY]: bytes.length > 1 << 20 ? 5 : 11,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }),
  gzip: (bytes) => promisify(gzip)(bytes, { level: 9 }),
};

// Each file's codings, made once per version of the file (its path, size and modification time)
// and only those that come out smaller than the file (a file that gains nothing goes as it is).
export class CodedFiles {
  #versions = new Map();

  // { identity: bytes, br?: bytes, gzip?: bytes } for the file as stat gave it.
  codings(file, info) {
    const version = `${info.size}:${info.mtimeMs}`;
    const known = this.#versions.get(file);
    if (known?.version === version) return known.codings;
    const codings = (async () => {
      const identity = await readFile(file);
      const coded = { identity };
      for (const name of kCodings) {
        const bytes = await compressors[name](identity);
        if (bytes.length < identity.length) coded[name] = bytes;
      }
      return coded;
    })();
    this.#versions.set(file, { version, codings });
    codings.catch(() => {
      if (this.#versions.get(file)?.codings === codings) this.#versions.delete(file);
    });
    return codings;
  }
}
