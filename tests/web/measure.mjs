// Size and speed of the page, as one table of rows with their goals. Browser and native runs
// take turns (browser load, native load, browser load, ...), so a machine busy for a while
// weighs on both alike.
//  - cold first frame: a fresh browser on an emulated 10 Mbit/s link with 40 ms each way, from
//    the start of navigation to the first drawn frame;
//  - bytes before the first frame: what the server sent (gzip where the build has a copy) up to then;
//  - warm start: the second visit with the server gone, from the service worker's cache;
//  - loopback first frame against the native headless launcher's (its --first-frame: the first
//    frame drawn, no screenshot written), from its start, of the page's size in device pixels (and
//    beside it, with no goal, of the launcher's own default size, a third of the pixels);
//  - steps, browser against native, both made as the headless launcher's `step` command makes
//    them (a clock moved by hand, nothing drawn): on the title, and in a run of level 1 from its
//    first prompt; each over enough steps that the browser's clock (0.1 ms) is far below them;
//    the page and the launcher on the same screen at once, their runs by turns, the median of
//    a few runs each;
//  - a still title and a still menu (the fighter select): the page's main-thread busy time per
//    second (the browser's own task duration over a wall time), against the same page told to
//    draw every frame (?draw-every-frame), in turns.
// Prints the table; asserts nothing. Run: node tests/web/measure.mjs (with --rows, the rows as
// scripts/bench.sh gathers them instead: table-row, figure, ours, baseline, ratio, goal, met).
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import readline from 'node:readline';

import {
  NativeGame, centreOf, designToPage, launchBrowser, layerOf, nativeData, nativeLauncher, pageDir, serve, sleep, until,
  visibleButtons,
} from './support.mjs';

const kLoads = 5, kSteps = 60000, kPlaySteps = 1000, kStepRuns = 5, kIdleSeconds = 5;
const phone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// `dump()` and `tap(dump, x, y)` at design points belong to the browser or the native launcher.
const shownIn = (dump) => (name) => until(async () => {
  const d = await dump();
  return d.children.length === 1 && d.children[0].class === name ? d : null;
}, 20000, name);
const press = (tap, d, button) => tap(d, centreOf(button).x, centreOf(button).y);

// From the title to the fighter select, a menu, by a tap on the first mode button.
async function intoMenu(dump, tap) {
  const title = await shownIn(dump)('RxnTitleLayer');
  await press(tap, title, visibleButtons(title).find((b) => b.children.some((c) => c.class === 'Label')));
  return shownIn(dump)('RxnPickCharLayer');
}

// From the title into a run of level 1 with the first fighter, by taps, up to its first prompt.
async function intoRun(dump, tap) {
  let d = await intoMenu(dump, tap);
  await press(tap, d, visibleButtons(d)[0]);
  d = await shownIn(dump)('RxnLevelLayer');
  await press(tap, d, visibleButtons(d)[0]);
  await until(async () => {
    const play = (await dump()).children[0];
    return play.class === 'RxnPlayLayer' && play.children.some((n) => /^key_x/.test(n.frame || ''));
  }, 20000, 'the first prompt');
}

const pageDump = (page) => () => page.evaluate(() => Module.tavomi.dump());
const pageTap = (page) => async (d, x, y) => {
  const at = designToPage(d, page.viewport(), x, y);
  await page.touchscreen.tap(at.x, at.y);
};
const titleShown = (page) => page.evaluate(() => {
  const d = Module.tavomi.dump();
  return d.children.length === 1 && d.children[0].class === 'RxnTitleLayer';
});

const started = (page) => page.evaluate(() => !!(window.Module && Module.calledRun && Module.tavomi.stats().frames > 0));
const firstFrameMs = (page) => page.evaluate(() => Module.tavomi.stats().firstFrameMs);

// One browser turn: cold over the slow link, then warm with the server gone, then on loopback
// with the steps. Every load is in a fresh browser but the warm one, which needs the first.
async function browserTurn(server) {
  const out = {};
  let browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    const cdp = await page.target().createCDPSession();
    await cdp.send('Network.enable');
    await cdp.send('Network.emulateNetworkConditions',
                   { offline: false, latency: 40, downloadThroughput: 10e6 / 8, uploadThroughput: 10e6 / 8 });
    server.sent.log.length = 0;
    const navigated = Date.now();
    await page.goto(server.url);
    await until(() => started(page), 60000, 'the first frame');
    out.cold = await firstFrameMs(page);
    out.before = server.sent.log.filter((e) => e.at <= navigated + out.cold).reduce((sum, e) => sum + e.bytes, 0);
    await cdp.send('Network.emulateNetworkConditions', { offline: false, latency: 0, downloadThroughput: -1, uploadThroughput: -1 });
    // The service worker has the whole build once it is active and names it current.
    await until(() => page.evaluate(async () => {
      const registration = await navigator.serviceWorker.getRegistration();
      if (!registration || !registration.active) return false;
      const meta = await caches.open('tavomi-meta');
      const current = await meta.match(new URL('meta/current', location.href).href);
      return current && (await current.text()) === Module.build.version;
    }), 60000, 'the service worker to keep the build');
    server.offline = true;
    try {
      await page.goto(server.url);
      await until(() => started(page), 20000, 'the offline start');
      out.warm = await firstFrameMs(page);
    } finally {
      server.offline = false;
    }
  } finally {
    await browser.close();
  }
  browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(server.url);
    await until(() => started(page), 20000, 'the first frame');
    out.loopback = await firstFrameMs(page);
  } finally {
    await browser.close();
  }
  return out;
}

// The native launcher's first frame: from its start to the first frame it draws, `size` its
// --size (none: its own default).
function nativeFirstFrame(size = []) {
  return new Promise((resolve, reject) => {
    const startedAt = process.hrtime.bigint();   // the same monotonic clock the launcher prints
    const child = spawn(nativeLauncher, ['--headless', '--first-frame', ...size, '--data', nativeData], { stdio: ['ignore', 'pipe', 'inherit'] });
    let answer = null;
    readline.createInterface({ input: child.stdout }).on('line', (line) => {
      const m = /^first frame ([0-9.]+)/.exec(line);
      if (m) answer = Number(m[1]) * 1000 - Number(startedAt) / 1e6;
    });
    child.on('close', () => (answer === null ? reject(new Error('no first frame from the launcher')) : resolve(answer)));
  });
}

// Seconds `command` takes in the native launcher, less the time a command's answer takes to come
// back through its pipes (the median of a few answers to `state`, which does nothing).
async function nativeSeconds(native, command) {
  const answers = [];
  for (let i = 0; i < 5; ++i) {
    const start = performance.now();
    await native.ask('state');
    answers.push(performance.now() - start);
  }
  const start = performance.now();
  await native.run(command);
  return Math.max(0, performance.now() - start - median(answers)) / 1000;
}

// The page draws its frame in device pixels: the phone's screen.
const pageFrame = [phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor];

async function nativeTurn() {
  return { firstFrame: await nativeFirstFrame(['--size', ...pageFrame.map(String)]), firstFrameOwnSize: await nativeFirstFrame() };
}

// Seconds a step takes in the page and in the native launcher, both on the same screen: runs of
// `steps` steps, the page's and the launcher's by turns, so a busy moment of the machine weighs
// on both alike; the medians of the runs.
async function stepsByTurns(page, native, steps) {
  const ours = [], base = [];
  for (let i = 0; i < kStepRuns; ++i) {
    ours.push(await page.evaluate((n) => Module.tavomi.timeSteps(n), steps));
    base.push(await nativeSeconds(native, `step ${steps}`));
  }
  return { page: median(ours) / steps, native: median(base) / steps };
}

// The title's and a run's steps, the page against the native launcher.
async function stepTurn(server) {
  const out = {};
  const browser = await launchBrowser();
  const newNative = () => new NativeGame(...pageFrame);
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(server.url);
    await until(() => started(page), 20000, 'the first frame');
    await until(() => titleShown(page), 10000, 'the title');
    const native = newNative();
    try {
      await native.run('wait 2.5');
      if (layerOf(await native.dump()) !== 'RxnTitleLayer') throw new Error('the native title did not come');
      out.title = await stepsByTurns(page, native, kSteps);
    } finally {
      await native.close();
    }
    await page.goto(server.url);
    await until(() => started(page), 20000, 'the page');
    await intoRun(pageDump(page), pageTap(page));
    const run = newNative();
    try {
      await intoRun(async () => {
        await run.run('step 1');
        return run.dump();
      }, (d, x, y) => run.run(`tap ${x} ${y}`));
      out.play = await stepsByTurns(page, run, kPlaySteps);
    } finally {
      await run.close();
    }
  } finally {
    await browser.close();
  }
  return out;
}

// The share of wall time the page's main thread is busy on a screen left alone: the title once
// the logo has gone, or (with `toMenu`) the fighter select once its fighters have come in;
// `query` is the page address's query.
async function stillScreenBusy(server, query, toMenu) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(server.url + query);
    await until(() => started(page), 20000, 'the first frame');
    await until(() => titleShown(page), 10000, 'the title');
    if (toMenu) await intoMenu(pageDump(page), pageTap(page));
    await sleep(1500);   // the cross-fade is over, the fighters have come in
    const cdp = await page.target().createCDPSession();
    await cdp.send('Performance.enable');
    const metrics = async () => Object.fromEntries((await cdp.send('Performance.getMetrics')).metrics.map((m) => [m.name, m.value]));
    const from = await metrics();
    await sleep(kIdleSeconds * 1000);
    const to = await metrics();
    return (to.TaskDuration - from.TaskDuration) / (to.Timestamp - from.Timestamp);
  } finally {
    await browser.close();
  }
}

const server = await serve(pageDir);
const browserRuns = [], nativeRuns = [], stepRuns = [], idleRuns = [];
try {
  for (let i = 0; i < kLoads; ++i) {
    browserRuns.push(await browserTurn(server));
    nativeRuns.push(await nativeTurn());
    stepRuns.push(await stepTurn(server));
    const still = {};
    for (const [key, toMenu] of [['title', false], ['menu', true]]) {
      still[key] = await stillScreenBusy(server, '', toMenu);
      still[`${key}Every`] = await stillScreenBusy(server, '?draw-every-frame', toMenu);
    }
    idleRuns.push(still);
  }
} finally {
  await server.close();
}
const b = (key) => median(browserRuns.map((r) => r[key])), n = (key) => median(nativeRuns.map((r) => r[key]));
const idle = (key) => median(idleRuns.map((r) => r[key]));
const step = (screen, side) => median(stepRuns.map((r) => r[screen][side]));
const build = JSON.parse(fs.readFileSync(path.join(pageDir, 'version.json')));
const sentSize = (name) => {
  const file = path.join(pageDir, name);
  return fs.existsSync(`${file}.gz`) ? fs.statSync(`${file}.gz`).size : fs.statSync(file).size;
};
const ms = (v) => `${v.toFixed(1)} ms`, percent = (v) => `${(v * 100).toFixed(1)} %`, us = (s) => `${(s * 1e6).toFixed(2)} us`, kib = (v) => `${(v / 1024).toFixed(0)} KiB`;
// figure, ours, baseline (or '-'), ratio (or '-'), goal, met (true, false or null: no goal)
const ratioRow = (figure, ours, base, format, limit) =>
  [figure, format(ours), format(base), (ours / base).toFixed(2), limit === null ? '-' : `<= ${limit} x`,
   limit === null ? null : ours / base <= limit];
const rows = [
  ['page: cold first frame, 10 Mbit/s 40 ms', ms(b('cold')), '-', '-', '<= 1000 ms', b('cold') <= 1000],
  ['page: bytes before the first frame (as sent)', kib(b('before')), '-', '-', '<= 1024 KiB', b('before') <= 1024 * 1024],
  ['page: warm start, offline, service worker', ms(b('warm')), '-', '-', '<= 300 ms', b('warm') <= 300],
  ratioRow(`page: loopback first frame (baseline: native, ${pageFrame.join('x')})`, b('loopback'), n('firstFrame'), ms, 4),
  ratioRow('page: loopback first frame (baseline: native, its own 720x1280)', b('loopback'), n('firstFrameOwnSize'), ms, null),
  ratioRow(`page: title step, ${kSteps} steps (baseline: native)`, step('title', 'page'), step('title', 'native'), us, 1.5),
  ratioRow(`page: play step, ${kPlaySteps} steps (baseline: native)`, step('play', 'page'), step('play', 'native'), us, null),
  ratioRow('page: still title, main thread busy (baseline: ?draw-every-frame)', idle('title'), idle('titleEvery'), percent, 0.25),
  ratioRow('page: still menu, main thread busy (baseline: ?draw-every-frame)', idle('menu'), idle('menuEvery'), percent, null),
  ['page: tavomi.wasm / .data / .js (as sent)', `${kib(sentSize('tavomi.wasm'))} / ${kib(sentSize('tavomi.data'))} / ${kib(sentSize('tavomi.js'))}`,
   '-', '-', '-', null],
  ['page: music, after the first frame', kib(build.late.reduce((sum, name) => sum + build.files[name].size, 0)), '-', '-', '-', null],
];
if (process.argv.includes('--rows')) {
  for (const r of rows) console.log(['table-row', ...r.slice(0, 5), r[5] === null ? '-' : r[5] ? 'met' : 'NOT MET'].join('\t'));
} else {
  const head = ['figure', 'ours', 'baseline', 'ratio', 'goal', 'met'];
  const cells = rows.map((r) => [...r.slice(0, 5), r[5] === null ? '-' : r[5] ? 'met' : 'NOT MET']);
  const width = head.map((h, c) => Math.max(h.length, ...cells.map((r) => r[c].length)));
  console.log(`median of ${kLoads} turns, headless Chromium as a phone (${phone.width}x${phone.height} at ${phone.deviceScaleFactor}x)`);
  for (const r of [head, width.map((w) => '-'.repeat(w)), ...cells]) console.log(r.map((c, i) => c.padEnd(width[i])).join('  ').trimEnd());
}
