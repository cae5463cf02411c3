// The page's service worker: the game starts and plays with no network after the first visit.
//
// Each build is one cache, "tavomi-<version>", filled only with files whose SHA-256 matches that
// build's version.json (here and by the page, which takes what it finds there unchecked), and
// used for a start only once it is complete. A start (a navigation) takes the
// newest complete build; the page then asks for every file with ?v=<version>, and that one build
// answers all of them, so the files of two builds never meet. A newer build is fetched in the
// background while the game runs and waits for the next start.
'use strict';

const kPrefix = 'tavomi-';
const kMeta = 'tavomi-meta';   // which build starts the page (current) and which waits (next)

const here = (name) => new URL(name, self.registration.scope).href;
const cacheName = (version) => kPrefix + version;

async function pointer(name) {
  const found = await caches.match(here(`meta/${name}`), { cacheName: kMeta });
  return found ? found.text() : null;
}

async function setPointer(name, version) {
  const meta = await caches.open(kMeta);
  if (version) await meta.put(here(`meta/${name}`), new Response(version));
  else await meta.delete(here(`meta/${name}`));
}

async function sha256(buffer) {
  const digest = new Uint8Array(await crypto.subtle.digest('SHA-256', buffer));
  return Array.from(digest, (b) => b.toString(16).padStart(2, '0')).join('');
}

// The build the server has now, into its own cache; null when it is there already or could not
// be had whole (no network, or files of another build came back: tried again at the next start).
let fetching = null;
function fetchNewest() {
  if (!fetching) fetching = fetchBuild().catch(() => null).finally(() => { fetching = null; });
  return fetching;
}

async function fetchBuild() {
  const listed = await fetch(here('version.json'), { cache: 'no-store' });
  if (!listed.ok) return null;
  const text = await listed.text();
  const build = JSON.parse(text);
  const [current, next] = [await pointer('current'), await pointer('next')];
  if (build.version === current || build.version === next) return null;
  const cache = await caches.open(cacheName(build.version));
  for (const [name, want] of Object.entries(build.files)) {
    const url = here(name);
    if (await cache.match(url)) continue;   // put there by the page, checked as it arrived
    const answer = await fetch(url, { cache: 'no-store' });
    if (!answer.ok) throw new Error(`${name}: ${answer.status}`);
    const bytes = await answer.arrayBuffer();
    if (bytes.byteLength !== want.size || (await sha256(bytes)) !== want.sha256) {
      await caches.delete(cacheName(build.version));
      throw new Error(`${name} is not of build ${build.version}`);
    }
    await cache.put(url, new Response(bytes, { headers: { 'Content-Type': answer.headers.get('Content-Type') || '' } }));
  }
  await cache.put(here('version.json'), new Response(text, { headers: { 'Content-Type': 'application/json' } }));
  await setPointer(current ? 'next' : 'current', build.version);
  await dropOthers();
  return build.version;
}

// Every build's cache but the one running and the one waiting.
async function dropOthers() {
  const keep = new Set([kMeta, cacheName(await pointer('current')), cacheName(await pointer('next'))]);
  for (const name of await caches.keys())
    if (name.startsWith(kPrefix) && !keep.has(name)) await caches.delete(name);
}

// A start: the waiting build, complete by now, becomes the one that runs.
async function start() {
  const [current, next] = await Promise.all([pointer('current'), pointer('next')]);
  if (!next) return current;
  await setPointer('current', next);
  await setPointer('next', null);
  return next;
}

self.addEventListener('install', (event) => {
  event.waitUntil(fetchNewest().then(() => self.skipWaiting()));
});

self.addEventListener('activate', (event) => {
  event.waitUntil(dropOthers().then(() => self.clients.claim()));
});

async function fromCache(version, url) {
  if (!version) return null;
  return caches.match(url, { cacheName: cacheName(version), ignoreSearch: true });
}

async function answer(event) {
  const request = event.request;
  const url = new URL(request.url);
  const name = url.pathname.slice(new URL(self.registration.scope).pathname.length);
  let found = null;
  if (request.mode === 'navigate' && (name === '' || name === 'index.html')) {
    found = await fromCache(await start(), here('index.html'));
    event.waitUntil(fetchNewest());
  } else if (name === 'version.json') {
    found = await fromCache(await pointer('current'), here('version.json'));
  } else {
    found = await fromCache(url.searchParams.get('v') || (await pointer('current')), here(name));
  }
  if (found) return found;
  try {
    return await fetch(request);
  } catch (error) {
    return new Response('', { status: 504, statusText: 'offline' });
  }
}

self.addEventListener('fetch', (event) => {
  const url = new URL(event.request.url);
  if (event.request.method !== 'GET' || !url.href.startsWith(self.registration.scope) ||
      url.pathname.endsWith('/sw.js')) return;
  event.respondWith(answer(event));
});
