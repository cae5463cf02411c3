// The page as an installed app in Debian's headless Chromium: its manifest and icons, play with
// no network after the first visit (the service worker), updates that take effect at the next
// start and never run the files of two builds together, the music that comes after the first
// frame, gamepads, the kept storage and the screen kept on in a run. Each test has a browser of
// its own, so no service worker or storage carries over from another.
//
// Run: node --test tests/web/  (scripts/web.sh test builds first and runs this)
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  centreOf, designToPage, launchBrowser, layerOf, lookAtPlay, pageDir, repo, serve, sleep, until, visibleButtons,
} from './support.mjs';

const viewport = { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
let server, scratch;

before(async () => {
  scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'tavomi-app-'));
  server = await serve(pageDir);
});

after(async () => {
  if (server) await server.close();
  fs.rmSync(scratch, { recursive: true, force: true });
});

// A fresh browser with one phone page; `prepare` runs in the page before any of its scripts.
async function phone(t, prepare) {
  const browser = await launchBrowser();
  t.after(() => browser.close());
  const page = await browser.newPage();
  await page.setViewport(viewport);
  if (prepare) await page.evaluateOnNewDocument(prepare);
  const lines = [];
  page.on('console', (m) => lines.push(m.text()));
  page.on('pageerror', (e) => lines.push(`page error: ${e.message}`));
  return { browser, page, lines };
}

const dump = (page) => page.evaluate(() => (window.Module && Module.tavomi && Module.calledRun ? Module.tavomi.dump() : null));
const stats = (page) => page.evaluate(() => Module.tavomi.stats());
const gameState = (page) => page.evaluate(() => Module.tavomi.state());

async function start(page, url = server.url) {
  await page.goto(url);
  await until(async () => (await dump(page)) && (await stats(page)).frames > 0, 20000, 'the game to start');
}

const sceneUp = (page, name, ms = 15000) => until(async () => {
  const d = await dump(page);
  return d && d.children.length === 1 && layerOf(d) === name ? d : null;
}, ms, name);

async function tap(page, d, node) {
  const at = designToPage(d, viewport, centreOf(node).x, centreOf(node).y);
  await page.touchscreen.tap(at.x, at.y);
}

// From the title into a run of level 1 with the first fighter, by touch.
async function intoRun(page) {
  let d = await sceneUp(page, 'RxnTitleLayer');
  await tap(page, d, visibleButtons(d).find((b) => b.children.some((c) => c.class === 'Label')));
  d = await sceneUp(page, 'RxnPickCharLayer');
  await tap(page, d, visibleButtons(d)[0]);
  d = await sceneUp(page, 'RxnLevelLayer');
  await tap(page, d, visibleButtons(d)[0]);
  await sceneUp(page, 'RxnPlayLayer');
}

// Right keys until three points, each pressed by `press(d, screen, key)`; then the back key
// closes the run and the door scene comes. Returns the game state at the door.
async function playRun(page, press) {
  let screen = null;
  for (const end = Date.now() + 30000; Date.now() < end;) {
    const d = await dump(page);
    screen = lookAtPlay(d);
    assert.ok(screen, `still playing (${layerOf(d)})`);
    if (screen.score >= 3) break;
    if (screen.keys.length) await press(d, screen, screen.keys[0]);
  }
  assert.ok(screen.score >= 3, `scored ${screen.score}`);
  await page.keyboard.press('Backspace');
  await sceneUp(page, 'RxnDoorLayer');
  return gameState(page);
}

const byTouch = (page) => (d, screen, key) => tap(page, d, screen.buttons[key]);

// The service worker has this build whole, music and all, and the page runs under it.
async function keptForOffline(page) {
  await until(() => page.evaluate(async () => {
    const registration = await navigator.serviceWorker.getRegistration();
    if (!registration || !registration.active) return false;
    const meta = await caches.open('tavomi-meta');
    const current = await meta.match(new URL('meta/current', registration.scope).href);
    return current && (await current.text()) === Module.build.version;
  }), 30000, 'the service worker to keep the build');
}

const savedToStorage = (page) =>
  until(() => page.evaluate(() => !Module.saves.busy && Module.saves.synced > 0), 10000, 'the save');

test('the manifest makes the page an app: names, icons, portrait, the logo screen\'s colours, a favicon', async (t) => {
  const { page } = await phone(t);
  await start(page);
  const cdp = await page.target().createCDPSession();
  const parsed = await cdp.send('Page.getAppManifest');
  assert.deepEqual(parsed.errors, [], 'the browser reads the manifest without complaint');
  const manifest = JSON.parse(parsed.data);
  assert.equal(manifest.name, 'Tavomi');
  assert.equal(manifest.short_name, 'Tavomi');
  assert.ok(manifest.description.length > 20);
  assert.ok(['fullscreen', 'standalone'].includes(manifest.display));
  assert.equal(manifest.orientation, 'portrait');
  assert.equal(manifest.background_color, '#ffffff');   // the white of the logo screen
  assert.ok(/^#[0-9a-f]{6}$/.test(manifest.theme_color));
  // Every icon is there, a PNG of the size it claims; one is maskable.
  const icons = await page.evaluate(async (list) => Promise.all(list.map(async (icon) => {
    const answer = await fetch(icon.src);
    const bitmap = await createImageBitmap(await answer.blob());
    return { ...icon, type: answer.headers.get('Content-Type'), real: `${bitmap.width}x${bitmap.height}` };
  })), manifest.icons);
  for (const icon of icons) assert.equal(icon.real, icon.sizes, `${icon.src} is ${icon.real}`);
  for (const size of ['192x192', '512x512']) assert.ok(icons.some((i) => i.sizes === size && i.purpose !== 'maskable'), size);
  assert.ok(icons.some((i) => i.purpose === 'maskable'));
  // The favicon is a picture, not the empty one of before.
  const favicon = await page.evaluate(async () => {
    const href = document.querySelector('link[rel=icon]').href;
    const bitmap = await createImageBitmap(await (await fetch(href)).blob());
    return [bitmap.width, bitmap.height];
  });
  assert.deepEqual(favicon, [32, 32]);
});

test('after the first visit the service worker starts the game with no network, and progress is kept', async (t) => {
  const { page } = await phone(t);
  await start(page);
  await keptForOffline(page);
  await until(() => page.evaluate(() => Object.values(Module.page.music).every((m) => m === 'here') &&
                                         Object.keys(Module.page.music).length === Module.build.late.length),
              30000, 'the music');
  await start(page);
  assert.ok(await page.evaluate(() => !!navigator.serviceWorker.controller), 'the page runs under the service worker');
  await intoRun(page);
  const online = await playRun(page, byTouch(page));
  await savedToStorage(page);

  server.offline = true;
  t.after(() => { server.offline = false; });
  await start(page);
  await sceneUp(page, 'RxnTitleLayer');
  assert.equal((await gameState(page)).coin, online.coin, 'the coins of the run before going offline');
  await intoRun(page);
  const offline = await playRun(page, byTouch(page));
  assert.ok(offline.coin > online.coin, `coins ${online.coin} -> ${offline.coin}`);
  await savedToStorage(page);
  await start(page);
  await sceneUp(page, 'RxnTitleLayer');
  assert.equal((await gameState(page)).coin, offline.coin, 'the coins won offline');
  // The music came from the service worker too.
  await until(() => page.evaluate(() => Object.values(Module.page.music).every((m) => m === 'here')), 10000, 'the music offline');
});

// Another build of the page: this one with its script marked `mark` (and with `ownCode`, its
// game's code too: a custom section, which changes nothing it does), sealed anew.
function buildLike(from, name, mark, ownCode = false) {
  const dir = path.join(scratch, name);
  fs.cpSync(from, dir, { recursive: true });
  fs.appendFileSync(path.join(dir, 'tavomi.js'), `\nwindow.tavomiMark = ${JSON.stringify(mark)};\n`);
  if (ownCode) {
    const section = Buffer.from(mark);
    fs.appendFileSync(path.join(dir, 'tavomi.wasm'), Buffer.concat([Buffer.from([0, section.length + 1, section.length]), section]));
  }
  execFileSync(process.execPath, [path.join(repo, 'web/pack.mjs'), dir], { stdio: 'ignore' });
  return dir;
}

const running = (page) => page.evaluate(() => ({ version: Module.build.version, mark: window.tavomiMark || null }));

test('a new build takes effect at the next start, and the files of two builds never run together', async (t) => {
  const a = buildLike(pageDir, 'a', 'A'), b = buildLike(a, 'b', 'B');
  const versionOf = (dir) => JSON.parse(fs.readFileSync(path.join(dir, 'version.json'))).version;
  // Servers caught half-way through an update: C lists a script of its own but serves B's; D lists
  // a game's code of its own but serves B's.
  const [c, d] = [buildLike(b, 'c', 'C'), buildLike(b, 'd', 'D', true)];
  for (const [dir, file] of [[c, 'tavomi.js'], [d, 'tavomi.wasm']]) {
    for (const ext of ['', '.gz', '.br']) {
      fs.rmSync(path.join(dir, `${file}${ext}`), { force: true });
      if (fs.existsSync(path.join(b, `${file}${ext}`))) fs.copyFileSync(path.join(b, `${file}${ext}`), path.join(dir, `${file}${ext}`));
    }
  }
  t.after(() => { server.root = pageDir; });

  // A first visit to a half-updated server does not start a game of mixed files: C's script is
  // never run; D's script may start, but its game never does.
  const sayNewVersion = (page) => until(() => page.evaluate(() => /new version/.test(document.getElementById('status').textContent)),
                                        20000, 'the page to say a new version is coming');
  for (const [dir, mark] of [[c, undefined], [d, 'D']]) {
    server.root = dir;
    const { page } = await phone(t);
    await page.goto(server.url);
    await sayNewVersion(page);
    assert.equal(await page.evaluate(() => window.tavomiMark), mark, 'the script that ran');
    assert.equal(await page.evaluate(() => !!(window.Module && Module.calledRun)), false, 'no game started');
  }

  server.root = a;
  const { page } = await phone(t);
  await start(page);
  await keptForOffline(page);
  assert.deepEqual(await running(page), { version: versionOf(a), mark: 'A' });

  // B on the server: the start still runs A while B comes in the background.
  server.root = b;
  await start(page);
  assert.deepEqual(await running(page), { version: versionOf(a), mark: 'A' });
  const waiting = () => page.evaluate(async () => {
    const meta = await caches.open('tavomi-meta');
    const next = await meta.match(new URL('meta/next', location.href).href);
    return next ? next.text() : null;
  });
  await until(async () => (await waiting()) === versionOf(b), 30000, 'build B to be kept for the next start');
  await start(page);
  assert.deepEqual(await running(page), { version: versionOf(b), mark: 'B' });

  // C's files do not match its list: the service worker keeps none of it, and B goes on.
  server.root = c;
  await start(page);
  await sleep(3000);
  assert.equal(await waiting(), null);
  assert.ok(!(await page.evaluate(() => caches.keys())).includes(`tavomi-${versionOf(c)}`));
  await start(page);
  assert.deepEqual(await running(page), { version: versionOf(b), mark: 'B' });
});

test('music that comes late starts when it arrives, and the game does not wait for it', async (t) => {
  const release = server.hold((url) => /\/bgm\//.test(url));
  t.after(release);
  const { page } = await phone(t);
  await start(page);
  await sceneUp(page, 'RxnTitleLayer');   // logo and title came, without the music
  const before = await stats(page);
  assert.match(before.music.waiting, /bgm\/.+\.mp3$/, 'the title asked for its track');
  assert.equal(before.music.playing, false);
  await sleep(500);
  assert.ok((await stats(page)).frames > before.frames, 'the game goes on meanwhile');
  release();
  await until(async () => {
    const now = (await stats(page)).music;
    return now.waiting === '' && now.playing;
  }, 10000, 'the title track to start');
});

test('the page asks the browser to keep its storage', async (t) => {
  const { page } = await phone(t, () => {
    window.persistAsked = 0;
    const persist = navigator.storage.persist.bind(navigator.storage);
    navigator.storage.persist = () => { window.persistAsked++; return persist(); };
  });
  await start(page);
  await until(() => page.evaluate(() => Module.page.persist !== null), 5000, 'the answer');
  assert.equal(await page.evaluate(() => window.persistAsked), 1);
});

// A standard gamepad the test holds: `press(i)` and `letGo(i)` move its button i.
function installPad() {
  const buttons = Array.from({ length: 17 }, () => ({ pressed: false, touched: false, value: 0 }));
  const pad = { id: 'Test pad (STANDARD GAMEPAD)', index: 0, connected: true, mapping: 'standard', timestamp: 1,
                axes: [0, 0, 0, 0], buttons };
  navigator.getGamepads = () => [pad, null, null, null];
  window.testPad = {
    connect: () => {
      const event = new Event('gamepadconnected');
      event.gamepad = pad;
      window.dispatchEvent(event);
    },
    set: (i, down) => {
      Object.assign(buttons[i], { pressed: down, touched: down, value: down ? 1 : 0 });
      pad.timestamp++;
    },
  };
}

test('a gamepad plays a run with the desktop\'s buttons', async (t) => {
  const { page } = await phone(t, installPad);
  await start(page);
  await page.evaluate(() => testPad.connect());
  await until(async () => (await stats(page)).pads === 1, 5000, 'the pad to be opened');
  await intoRun(page);
  const state = await playRun(page, async (d, screen, key) => {
    const before = screen.keys.length;
    await page.evaluate((i) => testPad.set(i, true), key);   // A, B, X, Y are the answer buttons
    await sleep(50);
    await page.evaluate((i) => testPad.set(i, false), key);
    await until(async () => {
      const now = lookAtPlay(await dump(page));
      return !now || now.keys.length !== before || now.score >= 3;
    }, 3000, 'the key to be taken');
  });
  assert.ok(state.lastScore >= 3);
});

test('a run keeps the screen on; the title and a hidden page let it go', async (t) => {
  const { browser, page } = await phone(t);
  await start(page);
  const calls = () => page.evaluate(() => Module.page.wakeLock.map((c) => c.call).filter((c) => c !== 'refused'));
  await sceneUp(page, 'RxnTitleLayer');
  await sleep(400);
  assert.deepEqual(await calls(), [], 'no lock on the title');
  await intoRun(page);
  await until(async () => (await calls()).at(-1) === 'request', 2000, 'the lock in the run');
  const other = await browser.newPage();
  await other.bringToFront();
  await until(async () => (await calls()).at(-1) === 'release', 2000, 'the lock let go when hidden');
  await page.bringToFront();
  await other.close();
  await until(async () => (await calls()).at(-1) === 'request', 2000, 'the lock again in view');
  await page.keyboard.press('Backspace');
  await until(async () => (await calls()).at(-1) === 'release', 5000, 'the lock let go after the run');
  assert.deepEqual(await calls(), ['request', 'release', 'request', 'release']);
  const supported = await page.evaluate(() => 'wakeLock' in navigator);
  console.log(`wake lock: ${supported ? 'the browser has it' : 'recorded only, the browser has none'}`);
});

test('a phone held on its side is asked to turn upright; upright, the hint is gone', async (t) => {
  const { page } = await phone(t);
  await start(page);
  await sceneUp(page, 'RxnTitleLayer');   // the language is known from here on
  const hint = () => page.evaluate(() => ({
    shown: getComputedStyle(document.getElementById('turn')).display !== 'none',
    text: document.getElementById('turn-text').textContent,
  }));
  assert.equal((await hint()).shown, false);
  await page.setViewport({ ...viewport, width: viewport.height, height: viewport.width });
  await until(async () => (await hint()).shown, 3000, 'the hint');
  // In the game's language.
  const texts = ['請把手機轉成直向', 'Turn your phone upright', 'スマホを縦にしてください', '휴대폰을 세로로 돌려 주세요',
                 'กรุณาหมุนโทรศัพท์เป็นแนวตั้ง', 'Hãy xoay điện thoại theo chiều dọc'];
  const lang = (await gameState(page)).lang;
  await until(async () => (await hint()).text === texts[lang], 3000, `the hint in language ${lang}`);
  const frames = (await stats(page)).frames;
  await sleep(300);
  assert.ok((await stats(page)).frames > frames, 'the game goes on beneath the hint');
  await page.setViewport(viewport);
  await until(async () => !(await hint()).shown, 3000, 'the hint to go');
});
