// Seals a built page: version.json names every file the page runs with its size and SHA-256,
// and the version is the hash of that list, so two builds with any file different are two
// versions. The page and its service worker take only files whose hash matches the list, which
// keeps the files of two builds from ever running together. Then .gz and .br copies beside every
// file they make smaller, for servers that send those as they are.
//
// Run: node web/pack.mjs PAGE_DIR
import crypto from 'node:crypto';
import fs from 'node:fs';
import path from 'node:path';
import zlib from 'node:zlib';

const root = path.resolve(process.argv[2] || '');
if (!process.argv[2] || !fs.existsSync(path.join(root, 'index.html'))) {
  console.error('usage: node web/pack.mjs PAGE_DIR (a folder with the built page)');
  process.exit(2);
}

// Before the first frame: the game itself (index.html asks for these by name on a first visit,
// before it has the list). The music comes once the game runs.
const early = ['tavomi.js', 'tavomi.wasm', 'tavomi.data'];
// The service worker is the browser's to update, and the list cannot hold itself.
const unlisted = new Set(['sw.js', 'version.json']);

function filesUnder(dir) {
  return fs.readdirSync(dir, { withFileTypes: true }).flatMap((entry) => {
    const full = path.join(dir, entry.name);
    if (entry.isDirectory()) return filesUnder(full);
    return /\.(gz|br)$/.test(entry.name) ? [] : [path.relative(root, full).split(path.sep).join('/')];
  });
}

const sha256 = (bytes) => crypto.createHash('sha256').update(bytes).digest('hex');
const names = filesUnder(root).filter((name) => !unlisted.has(name)).sort();
for (const name of early) {
  if (!names.includes(name)) {
    console.error(`pack: ${name} is missing from ${root}`);
    process.exit(1);
  }
}
const files = {};
for (const name of names) {
  const bytes = fs.readFileSync(path.join(root, name));
  files[name] = { size: bytes.length, sha256: sha256(bytes) };
}
const late = names.filter((name) => name.startsWith('Data/'));
const version = sha256(JSON.stringify(files)).slice(0, 16);
fs.writeFileSync(path.join(root, 'version.json'), JSON.stringify({ version, early, late, files }, null, 1) + '\n');

let saved = 0;
for (const name of [...names, ...unlisted]) {
  const file = path.join(root, name);
  const bytes = fs.readFileSync(file);
  const copies = {
    gz: zlib.gzipSync(bytes, { level: 9 }),
    br: zlib.brotliCompressSync(bytes, { params: { [zlib.constants.BROTLI_PARAM_QUALITY]: 11,
                                                   [zlib.constants.BROTLI_PARAM_SIZE_HINT]: bytes.length } }),
  };
  for (const [ext, packed] of Object.entries(copies)) {
    // Music and pictures are compressed already: a copy that saves under 5 % is not worth it.
    if (packed.length < bytes.length * 0.95) {
      fs.writeFileSync(`${file}.${ext}`, packed);
      if (ext === 'gz') saved += bytes.length - packed.length;
    } else {
      fs.rmSync(`${file}.${ext}`, { force: true });
    }
  }
}
console.log(`pack: version ${version}, ${names.length} files, gzip saves ${(saved / 1024).toFixed(0)} KiB`);
