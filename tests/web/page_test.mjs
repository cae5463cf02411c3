// The web build in Debian's headless Chromium: the page plays the game as the desktop does.
// Each browser frame is held against the native headless launcher in the same state: the same
// scene graph (dump), the same pixels within a small tolerance, the same bridge calls.
//
// Run: node --test tests/web/  (scripts/web.sh test builds first and runs this)
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { after, before, test } from 'node:test';

import {
  NativeGame, browserLanguages, buttonWithFrame, centreOf, designToPage, findNode, firstDifference, launchBrowser,
  layerOf, lookAtPlay, pageDir, serve, shotDir, sleep, until, visibleButtons,
} from './support.mjs';

// A phone held upright: 360 x 640 CSS pixels at two device pixels each, the desktop's default frame.
const viewport = { width: 360, height: 640, deviceScaleFactor: 2, hasTouch: true, isMobile: true };
const frame = { width: viewport.width * viewport.deviceScaleFactor, height: viewport.height * viewport.deviceScaleFactor };
// WebGL may round a colour or cover an edge pixel differently from our rasteriser; nothing more.
const kChannelSlack = 8, kMostDifferingPixels = 0.001;

let server, browser, page, consoleLines = [];

before(async () => {
  fs.mkdirSync(shotDir, { recursive: true });
  server = await serve(pageDir);
  browser = await launchBrowser();
  page = await browser.newPage();
  page.on('console', (m) => consoleLines.push(m.text()));
  page.on('pageerror', (e) => consoleLines.push(`page error: ${e.message}`));
  await page.setViewport(viewport);
});

after(async () => {
  if (browser) await browser.close();
  if (server) await server.close();
});

const game = {
  dump: () => page.evaluate(() => (window.Module && Module.tavomi && Module.calledRun ? Module.tavomi.dump() : null)),
  state: () => page.evaluate(() => Module.tavomi.state()),
  bridge: () => page.evaluate(() => Module.tavomi.bridge()),
  stats: () => page.evaluate(() => Module.tavomi.stats()),
};

async function load() {
  consoleLines = [];
  await page.goto(server.url);
  await until(game.dump, 20000, 'the game to start in the page');
}

// The scene as it is now in the browser, with its screenshot, taken only while `steady` holds
// before and after the shot (so the picture is of that scene graph).
async function steadyShot(steady, name, ms = 10000) {
  const end = Date.now() + ms;
  while (Date.now() < end) {
    const before = await game.dump();
    if (!before || !steady(before)) {
      await sleep(15);
      continue;
    }
    const png = Buffer.from(await page.screenshot({ type: 'png' }));
    const afterwards = await game.dump();
    if (!firstDifference(before, afterwards)) {
      fs.writeFileSync(path.join(shotDir, `${name}-browser.png`), png);
      return { dump: before, png };
    }
  }
  throw new Error(`the ${name} never held still for a screenshot`);
}

async function nativeShot(native, name) {
  const file = path.join(shotDir, `${name}-desktop.png`);
  await native.run(`shot ${file}`);
  return fs.readFileSync(file);
}

// Per-pixel comparison, decoded by the browser itself.
async function comparePixels(a, b) {
  const scratch = await browser.newPage();
  try {
    return await scratch.evaluate(async (a64, b64, slack) => {
      const decode = async (b64png) => {
        const bytes = Uint8Array.from(atob(b64png), (c) => c.charCodeAt(0));
        const bitmap = await createImageBitmap(new Blob([bytes], { type: 'image/png' }),
                                               { colorSpaceConversion: 'none', premultiplyAlpha: 'none' });
        const canvas = new OffscreenCanvas(bitmap.width, bitmap.height);
        const context = canvas.getContext('2d');
        context.drawImage(bitmap, 0, 0);
        return context.getImageData(0, 0, bitmap.width, bitmap.height);
      };
      const [x, y] = [await decode(a64), await decode(b64)];
      if (x.width !== y.width || x.height !== y.height) return { sizes: [x.width, x.height, y.width, y.height] };
      let worst = 0, differing = 0;
      for (let i = 0; i < x.data.length; i += 4) {
        let d = 0;
        for (let c = 0; c < 3; ++c) d = Math.max(d, Math.abs(x.data[i + c] - y.data[i + c]));
        worst = Math.max(worst, d);
        if (d > slack) ++differing;
      }
      return { width: x.width, height: x.height, worst, differing: differing / (x.width * x.height) };
    }, a.toString('base64'), b.toString('base64'), kChannelSlack);
  } finally {
    await scratch.close();
  }
}

function assertSamePixels(result, name) {
  console.log(`${name}: ${(result.differing * 100).toFixed(3)} % of pixels differ by more than ${kChannelSlack}, ` +
              `largest difference ${result.worst}`);
  assert.deepEqual([result.width, result.height], [frame.width, frame.height], `${name} frame size`);
  assert.ok(result.differing <= kMostDifferingPixels, `${name}: too many pixels differ from the desktop`);
}

const noTransition = (dump) => dump.children.length === 1 && !/Transition/.test(dump.children[0].class);
const textRoll = (dump) => dump.children[0].children.at(-1);

async function tap(dump, node) {
  const at = designToPage(dump, viewport, centreOf(node).x, centreOf(node).y);
  await page.touchscreen.tap(at.x, at.y);
}

async function titleUp() {
  if (!page.url().startsWith(server.url)) await load();
  return until(async () => {
    const d = await game.dump();
    return d && noTransition(d) && layerOf(d) === 'RxnTitleLayer' ? d : null;
  }, 10000, 'the title');
}

// The logo, faded in and held, then the title once the cross-fade is over and its credit line is
// fully shown; the desktop is stepped to the same point of the same line.
async function logoAndTitleAsOnTheDesktop(browserKind) {
  await load();
  const native = new NativeGame(frame.width, frame.height);
  try {
    const logoSteady = (d) => layerOf(d) === 'InitWorld' && d.children[0].children[1].opacity === 255;
    const logo = await steadyShot(logoSteady, `logo-${browserKind}`);
    await native.run('wait 1.0');
    assert.equal(firstDifference(logo.dump, await native.dump()), null, 'logo scene graph');
    assertSamePixels(await comparePixels(logo.png, await nativeShot(native, `logo-${browserKind}`)), `logo, ${browserKind}`);

    const titleSteady = (d) => noTransition(d) && layerOf(d) === 'RxnTitleLayer' && textRoll(d).opacity === 255;
    const title = await steadyShot(titleSteady, `title-${browserKind}`);
    for (let i = 0; i < 600; ++i) {
      await native.run('wait 0.05');
      const d = await native.dump();
      if (titleSteady(d) && textRoll(d).text === textRoll(title.dump).text) break;
    }
    assert.equal(firstDifference(title.dump, await native.dump()), null, 'title scene graph');
    assertSamePixels(await comparePixels(title.png, await nativeShot(native, `title-${browserKind}`)), `title, ${browserKind}`);

    // The Java bridge heard the same from both: the title hides the banner.
    assert.deepEqual(await game.bridge(), await native.bridge());
  } finally {
    await native.close();
  }
}

test('the logo and then the title appear as on the desktop', async () => {
  await logoAndTitleAsOnTheDesktop('default');
  // A first start speaks the first of the browser's languages the game speaks.
  assert.equal((await game.state()).lang, 2, `Japanese from the browser's ${browserLanguages.join(', ')}`);
  console.log(`the page drew with the ${(await game.stats()).renderer} renderer`);
});

test('without WebGL the page draws with our rasteriser, as on the desktop', async () => {
  const shared = { browser, page };
  browser = await launchBrowser(['--disable-webgl']);
  page = await browser.newPage();
  await page.setViewport(viewport);
  try {
    await logoAndTitleAsOnTheDesktop('no-webgl');
    assert.equal((await game.stats()).renderer, 'software');
  } finally {
    await browser.close();
    ({ browser, page } = shared);
  }
});

test('the page fills an upright phone and follows it when turned', async () => {
  const phone = { width: 393, height: 852, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
  await page.setViewport(phone);
  // Every size given to the canvas, and whether it was shown then: each new size makes the WebGL
  // context's buffers anew, and an empty canvas of the full size costs the browser to show.
  const watch = await page.evaluateOnNewDocument(() => {
    window.canvasSizes = [];
    for (const side of ['width', 'height']) {
      const own = Object.getOwnPropertyDescriptor(HTMLCanvasElement.prototype, side);
      Object.defineProperty(HTMLCanvasElement.prototype, side, {
        configurable: true, get: own.get,
        set(value) {
          window.canvasSizes.push({ side, value, hidden: getComputedStyle(this).visibility === 'hidden' });
          own.set.call(this, value);
        },
      });
    }
  });
  try {
    await load();
    const title = await titleUp();
    // Every device pixel is the game's; a tall screen keeps the width of 120 and grows in height.
    assert.deepEqual((await game.stats()).frame, [1179, 2556]);
    // The canvas had that size from the start, and was hidden until the game drew in it.
    const sizes = await page.evaluate(() => window.canvasSizes);
    assert.ok(sizes.length > 0, 'the page sizes the canvas');
    assert.deepEqual(sizes.filter((s) => s.value !== (s.side === 'width' ? 1179 : 2556)), [], 'only ever its full size');
    assert.deepEqual(sizes.filter((s) => !s.hidden), [], 'sized while hidden');
    assert.equal(await page.evaluate(() => getComputedStyle(Module.canvas).visibility), 'visible');
    assert.equal(title.w, 120);
    assert.ok(Math.abs(title.h - 120 / 1179 * 2556) < 1e-3, `design height ${title.h}`);
    // Turned on its side: the frame follows, the design stays and is letterboxed at the sides.
    await page.setViewport({ ...phone, width: phone.height, height: phone.width });
    await until(async () => (await game.stats()).frame[0] === 2556, 5000, 'the frame to follow the turn');
    assert.deepEqual((await game.stats()).frame, [2556, 1179]);
    assert.equal((await game.dump()).w, 120);
  } finally {
    await page.removeScriptToEvaluateOnNewDocument(watch.identifier);
    await page.setViewport(viewport);
  }
});

test('a hidden page is the app in the background: its time stands still', async () => {
  await load();
  // The logo held at full strength, at most 1 s before the title is due.
  await until(async () => {
    const d = await game.dump();
    return d && layerOf(d) === 'InitWorld' && d.children[0].children[1].opacity === 255;
  }, 10000, 'the logo');
  const other = await browser.newPage();
  await other.bringToFront();
  assert.ok(await page.evaluate(() => document.hidden));
  await sleep(3000);
  await page.bringToFront();
  await other.close();
  // Back in view, the game goes on from where it was: the logo is still up.
  await sleep(100);
  assert.equal(layerOf(await game.dump()), 'InitWorld');
});

test('a tap on a mode button leads on to the scene the desktop reaches', async () => {
  await load();
  const title = await titleUp();
  const modeButton = visibleButtons(title).find((b) => b.children.some((c) => c.class === 'Label'));
  await tap(title, modeButton);
  const next = await until(async () => {
    const d = await game.dump();
    return d && noTransition(d) && layerOf(d) !== 'RxnTitleLayer' ? d : null;
  }, 10000, 'the next scene after the mode button');

  // The desktop, tapped at the same design point once its title is up.
  const native = new NativeGame(frame.width, frame.height);
  try {
    await native.run('wait 2.5');
    const at = centreOf(modeButton);
    await native.run(`tap ${at.x} ${at.y}`);
    const nativeState = await native.run('wait 1.0');
    assert.equal(layerOf(next), 'RxnPickCharLayer');
    assert.equal(layerOf(await native.dump()), layerOf(next));
    assert.equal((await game.state()).mode, nativeState.mode);
  } finally {
    await native.close();
  }
});

test('sound starts on a touch, also after the browser has stopped it again', async () => {
  await load();
  const sound = () => page.evaluate(() => Module.SDL2.audioContext.state);
  // Headless Chromium lets sound start without a gesture, so the test stops it each time, as a
  // phone does before the first touch and after a call. The second time, only the page's own
  // listeners are left to start it: SDL listens once.
  for (const round of ['first', 'second']) {
    await page.evaluate(() => Module.SDL2.audioContext.suspend());
    assert.equal(await sound(), 'suspended');
    await page.touchscreen.tap(2, 2);   // the top edge of the screen, on no button
    await until(async () => (await sound()) === 'running', 5000, `the sound to run after the ${round} touch`);
  }
});

test('two fingers press two buttons at once', async () => {
  await load();
  const title = await titleUp();
  await game.bridge();   // what building the title asked of the bridge is not what we look for

  const [first, second] = visibleButtons(title).filter((b) => b.children.some((c) => c.class === 'Label'));
  const touchPoint = (node, id) => ({ ...designToPage(title, viewport, centreOf(node).x, centreOf(node).y), id });
  const cdp = await page.target().createCDPSession();
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchStart', touchPoints: [touchPoint(first, 1)] });
  await cdp.send('Input.dispatchTouchEvent',
                 { type: 'touchStart', touchPoints: [touchPoint(first, 1), touchPoint(second, 2)] });
  // A pressed button grows to 1.1.
  const grown = (d, b) => findNode(d, (n) => n.class === 'SimpleButton' && n.y !== b.y && Math.abs(n.y + n.h / 2 - (b.y + b.h / 2)) < 0.01 && n.w > b.w * 1.05);
  await until(async () => {
    const d = await game.dump();
    return grown(d, first) && grown(d, second);
  }, 5000, 'both buttons to be held down');
  // Taken away again: neither button acts.
  await cdp.send('Input.dispatchTouchEvent', { type: 'touchCancel', touchPoints: [] });
  await until(async () => {
    const d = await game.dump();
    return !grown(d, first) && !grown(d, second);
  }, 5000, 'both buttons to be let go');
  // No scene change begins, and no new scene asks the bridge for its banner.
  for (const end = Date.now() + 800; Date.now() < end; await sleep(20))
    assert.ok(noTransition(await game.dump()), 'no scene change after the touches were cancelled');
  assert.deepEqual(await game.bridge(), []);
});

test('a language picked is kept over a reload, also when writes to storage fail or the game\'s code comes late', async () => {
  await load();
  let title = await titleUp();
  // The next write to IndexedDB throws; the one after it is aborted, as when storage is full,
  // which leaves the write without an answer; the third goes through.
  await page.evaluate(() => {
    Module.saves.timeoutMs = 300;
    const transaction = IDBDatabase.prototype.transaction;
    let writes = 0;
    IDBDatabase.prototype.transaction = function (stores, mode) {
      const made = transaction.call(this, stores, mode);
      if (mode !== 'readwrite') return made;
      ++writes;
      if (writes === 1) throw new DOMException('storage is full', 'QuotaExceededError');
      if (writes === 2) made.abort();
      if (writes >= 2) IDBDatabase.prototype.transaction = transaction;
      return made;
    };
  });
  await tap(title, buttonWithFrame(title, 'lang_jp.png'));   // the browser's Japanese
  const flags = await until(async () => {
    const d = await game.dump();
    return d && buttonWithFrame(d, 'lang_en.png') ? d : null;
  }, 5000, 'the language flags');
  await tap(flags, buttonWithFrame(flags, 'lang_en.png'));
  await until(async () => (await game.state()).lang === 1, 5000, 'English to be picked');
  await until(() => page.evaluate(() => Module.saves.synced > 0), 15000, 'the save to reach browser storage');
  const failures = consoleLines.filter((l) => /saving to browser storage failed.*trying again/.test(l));
  assert.equal(failures.length, 2, `both failed writes are logged: ${failures.join(' | ')}`);
  assert.ok(/no answer from storage/.test(failures[1]));

  await load();
  title = await titleUp();
  assert.equal((await game.state()).lang, 1);
  assert.ok(findNode(title, (n) => n.frame === 'logo_e.png'), 'the title shows the English logo');

  // Again with the game's code held back until its saves have long been read from storage: they
  // go into the game's files once its memory is there.
  const late = await page.evaluateOnNewDocument(() => {
    const compile = WebAssembly.compile;
    WebAssembly.compile = (bytes) => new Promise((resolve) => setTimeout(resolve, 1000)).then(() => compile(bytes));
  });
  try {
    await load();
    await titleUp();
  } finally {
    await page.removeScriptToEvaluateOnNewDocument(late.identifier);
  }
  assert.deepEqual(consoleLines.filter((l) => /cannot be read/.test(l)), [], 'the saves were read');
  assert.equal((await game.state()).lang, 1, 'the language picked, with the game\'s code late');
});

const sceneUp = (name) => until(async () => {
  const d = await game.dump();
  return d && noTransition(d) && layerOf(d) === name ? d : null;
}, 10000, name);

test('a still menu sleeps: nothing drawn, few animation frames, its steps all made, and a touch wakes it', async () => {
  await load();
  const title = await titleUp();
  await tap(title, visibleButtons(title).find((b) => b.children.some((c) => c.class === 'Label')));
  const menu = await sceneUp('RxnPickCharLayer');
  await sleep(1500);   // the fighters have come in
  const before = await game.stats();
  await sleep(2000);
  const after = await game.stats();
  const frames = after.frames - before.frames, steps = after.steps - before.steps;
  assert.equal(after.drawn, before.drawn, 'frames drawn on a still menu');
  assert.ok(steps >= 90, `${steps} steps in 2 s: the game's time goes on while the loop sleeps`);
  assert.ok(frames * 5 <= steps, `${frames} frames for ${steps} steps`);
  await tap(menu, visibleButtons(menu)[0]);
  await sceneUp('RxnLevelLayer');
});

test('a run played by touch reaches the door, and its coins outlive a reload', async () => {
  await load();
  let dump = await titleUp();
  await tap(dump, visibleButtons(dump).find((b) => b.children.some((c) => c.class === 'Label')));   // the X buttons
  dump = await sceneUp('RxnPickCharLayer');
  await tap(dump, visibleButtons(dump)[0]);   // the first fighter, the one owned from the start
  dump = await sceneUp('RxnLevelLayer');
  await tap(dump, visibleButtons(dump)[0]);   // level 1
  await sceneUp('RxnPlayLayer');

  // Right keys until three points, as fast as a player who reads the screen.
  let screen = null, shot = false;
  for (const end = Date.now() + 30000; Date.now() < end;) {
    dump = await game.dump();
    screen = lookAtPlay(dump);
    assert.ok(screen, `still playing (${layerOf(dump)})`);
    if (screen.score >= 3) break;
    if (!screen.keys.length) continue;
    if (!shot) {
      fs.writeFileSync(path.join(shotDir, 'play-browser.png'), await page.screenshot({ type: 'png' }));
      shot = true;
    }
    await tap(dump, screen.buttons[screen.keys[0]]);
  }
  assert.ok(screen.score >= 3, `scored ${screen.score}`);
  // The back key closes the run; a run that scored goes on to the door.
  await page.keyboard.press('Backspace');
  dump = await until(async () => {
    const d = await game.dump();
    return d && noTransition(d) && layerOf(d) === 'RxnDoorLayer' ? d : null;
  }, 15000, 'the door scene');
  fs.writeFileSync(path.join(shotDir, 'door-browser.png'), await page.screenshot({ type: 'png' }));
  const state = await game.state();
  assert.ok(state.lastScore >= 3);
  assert.ok(state.coin >= state.lastScore);
  assert.ok((await game.bridge()).some((call) => call.method === 'onReportScore'), 'the score went to the leaderboard');

  await until(() => page.evaluate(() => !Module.saves.busy && Module.saves.synced > 0), 10000, 'the save');
  await load();
  await titleUp();
  assert.equal((await game.state()).coin, state.coin);
});

test('"more games" on the credits opens the store page in a new tab, and the bridge hears of it', async () => {
  await load();
  let dump = await titleUp();
  const labelled = (d) => visibleButtons(d).filter((b) => b.children.some((c) => c.class === 'Label'));
  await tap(dump, labelled(dump)[2]);   // the credits
  dump = await sceneUp('RxnCreditLayer');
  await game.bridge();
  // The tab the page opens is noted, not loaded: the test machine reaches no store.
  await page.evaluate(() => {
    window.opened = [];
    window.open = (url, target) => (window.opened.push([url, target]), {});
  });
  await tap(dump, labelled(dump)[1]);   // more games
  const opened = await until(() => page.evaluate(() => window.opened.length && window.opened), 5000, 'a new tab');
  const asked = (await game.bridge()).filter((call) => call.method === 'onCallOpenUrl');
  assert.equal(asked.length, 1);
  assert.deepEqual(opened, [[asked[0].args[0], '_blank']]);
  assert.match(opened[0][0], /^https:\/\//);
});

// The desktop stepped on until its scene graph is the browser's (the title's text roll and the
// credits' lines move on with time); false when it never gets there.
async function nativeCatchesUp(native, dump) {
  for (let i = 0; i < 400; ++i) {
    if (!firstDifference(dump, await native.dump())) return true;
    await native.run('wait 0.02');
  }
  return false;
}

// Both the page and the desktop, tapped at the same design point.
async function tapBoth(native, dump, node) {
  await tap(dump, node);
  await native.run(`tap ${centreOf(node).x} ${centreOf(node).y}`);
}

// The back key (the phone's back button) on both, to the title: the page's once it stands, the
// desktop's once its cross-fade is over.
async function backToTitleOnBoth(native) {
  await page.keyboard.press('Escape');
  await native.run('pad back down');
  await native.run('pad back up');
  await native.run('wait 1.0');
  return titleUp();
}

// The page's screen once `steady` holds, and the desktop's once it has come to the same scene
// graph, are the same picture. Returns the page's shot.
async function looksAsOnTheDesktop(native, steady, name) {
  const shot = await steadyShot(steady, name);
  assert.ok(await nativeCatchesUp(native, shot.dump), `the desktop's ${name}`);
  assertSamePixels(await comparePixels(shot.png, await nativeShot(native, name)), name);
  return shot;
}

// The door as after a run of three points that leaves the coins short of it: the count, then
// the buttons to go on (in the language shown), reached by the game's script shortcuts on both.
const doorAfterARun = ['set coin 5', 'set lastScore 3', 'set pendingScore 3', 'go door'];
const doorSteady = (d) => noTransition(d) && layerOf(d) === 'RxnDoorLayer' &&
  visibleButtons(d).filter((b) => b.w > 0 && b.children.some((c) => c.class === 'Label')).length === 2;

const flags = ['lang_ch.png', 'lang_en.png', 'lang_jp.png', 'lang_kr.png', 'lang_th.png', 'lang_vn.png'];

test('in each of the six languages the title, the credits and the door look as on the desktop', async () => {
  await load();
  const native = new NativeGame(frame.width, frame.height);
  try {
    await native.run('wait 2.5');
    let title = await titleUp();
    for (let lang = 0; lang < flags.length; ++lang) {
      // The language button shows the flag of the language in use; it opens the flags.
      const current = flags[(await game.state()).lang];
      await tapBoth(native, title, buttonWithFrame(title, current));
      const shown = await until(async () => {
        const d = await game.dump();
        return d && buttonWithFrame(d, flags[lang]) && buttonWithFrame(d, flags[(lang + 1) % flags.length]) ? d : null;
      }, 5000, 'the flags');
      await native.run('wait 0.5');
      await tapBoth(native, shown, buttonWithFrame(shown, flags[lang]));
      await until(async () => (await game.state()).lang === lang, 5000, `language ${lang}`);
      const titleSteady = (d) => noTransition(d) && layerOf(d) === 'RxnTitleLayer' && textRoll(d).opacity === 255;
      const titleShot = await looksAsOnTheDesktop(native, titleSteady, `title-lang${lang}`);

      const labelled = visibleButtons(titleShot.dump).filter((b) => b.children.some((c) => c.class === 'Label'));
      await tapBoth(native, titleShot.dump, labelled[2]);   // the credits
      await looksAsOnTheDesktop(native, (d) => noTransition(d) && layerOf(d) === 'RxnCreditLayer', `credits-lang${lang}`);
      await backToTitleOnBoth(native);

      for (const line of doorAfterARun) {
        assert.ok(await page.evaluate((l) => Module.tavomi.shortcut(l), line), line);
        await native.run(line);
      }
      await looksAsOnTheDesktop(native, doorSteady, `door-lang${lang}`);
      title = await backToTitleOnBoth(native);   // the door's "OK" is its back button
    }
  } finally {
    await native.close();
  }
});
