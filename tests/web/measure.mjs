// Size and speed of the page, as one table of rows with their goals. Browser and native runs
// take turns (browser load, native load, browser load, ...), so a machine busy for a while
// weighs on both alike.
//  - cold first frame: a fresh browser on an emulated 10 Mbit/s link with 40 ms each way, from
//    the start of navigation to the first drawn frame;
//  - bytes before the first frame: what the server sent (gzip, as it sends it) up to then;
//  - warm start: the second visit with the server gone, from the service worker's cache;
//  - loopback first frame against the native headless launcher's (its --first-frame: the first
//    frame drawn, no screenshot written), from its start;
//  - steps, browser against native, both made as the headless launcher's `step` command makes
//    them (a clock moved by hand, nothing drawn): on the title, and in a run of level 1 from its
//    first prompt; each over enough steps that the browser's clock (0.1 ms) is far below them,
//    the median of a few runs in each turn;
//  - a still title: the page's main-thread busy time per second (the browser's own task
//    duration over a wall time), against the same page told to draw every frame
//    (?draw-every-frame), in turns.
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

const kLoads = 5, kSteps = 60000, kPlaySteps = 1000, kStepRuns = 3, kIdleSeconds = 5;
const phone = { width: 390, height: 844, deviceScaleFactor: 3, hasTouch: true, isMobile: true };
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// From the title into a run of level 1 with the first fighter, by taps, up to its first prompt.
// `dump()` and `tap(dump, x, y)` at design points belong to the browser or the native launcher.
async function intoRun(dump, tap) {
  const labelled = (d) => visibleButtons(d).filter((b) => b.children.some((c) => c.class === 'Label'));
  const shown = (name) => until(async () => {
    const d = await dump();
    return d.children.length === 1 && d.children[0].class === name ? d : null;
  }, 20000, name);
  const press = async (d, button) => tap(d, centreOf(button).x, centreOf(button).y);
  await press(await shown('RxnTitleLayer'), labelled(await dump())[0]);
  let d = await shown('RxnPickCharLayer');
  await press(d, visibleButtons(d)[0]);
  d = await shown('RxnLevelLayer');
  await press(d, visibleButtons(d)[0]);
  await until(async () => {
    const play = (await dump()).children[0];
    return play.class === 'RxnPlayLayer' && play.children.some((n) => /^key_x/.test(n.frame || ''));
  }, 20000, 'the first prompt');
}

const titleShown = (page) => page.evaluate(() => {
  const d = Module.tavomi.dump();
  return d.children.length === 1 && d.children[0].class === 'RxnTitleLayer';
});
// The median of `runs` answers of `measure`, one after the other.
async function medianOf(runs, measure) {
  const values = [];
  for (let i = 0; i < runs; ++i) values.push(await measure());
  return median(values);
}
const pageSteps = (page, steps) => medianOf(kStepRuns, () => page.evaluate((n) => Module.tavomi.timeSteps(n), steps));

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
    // The service worker has the whole build once it names it current.
    await until(() => page.evaluate(async () => {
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
    await until(() => titleShown(page), 10000, 'the title');
    out.step = await pageSteps(page, kSteps) / kSteps;
    await page.goto(server.url);
    await until(() => started(page), 20000, 'the page');
    const viewport = page.viewport();
    await intoRun(() => page.evaluate(() => Module.tavomi.dump()), async (d, x, y) => {
      const at = designToPage(d, viewport, x, y);
      await page.touchscreen.tap(at.x, at.y);
    });
    out.playStep = await pageSteps(page, kPlaySteps) / kPlaySteps;
  } finally {
    await browser.close();
  }
  return out;
}

// The native launcher's first frame: from its start to the first frame it draws.
function nativeFirstFrame() {
  return new Promise((resolve, reject) => {
    const startedAt = process.hrtime.bigint();   // the same monotonic clock the launcher prints
    const child = spawn(nativeLauncher, ['--headless', '--first-frame', '--data', nativeData], { stdio: ['ignore', 'pipe', 'inherit'] });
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

async function nativeTurn() {
  const out = { firstFrame: await nativeFirstFrame() };
  const native = new NativeGame(phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor);
  try {
    await native.run('wait 2.5');
    if (layerOf(await native.dump()) !== 'RxnTitleLayer') throw new Error('the native title did not come');
    out.step = await medianOf(kStepRuns, () => nativeSeconds(native, `step ${kSteps}`)) / kSteps;
  } finally {
    await native.close();
  }
  const run = new NativeGame(phone.width * phone.deviceScaleFactor, phone.height * phone.deviceScaleFactor);
  try {
    await intoRun(async () => {
      await run.run('step 1');
      return run.dump();
    }, (d, x, y) => run.run(`tap ${x} ${y}`));
    out.playStep = await medianOf(kStepRuns, () => nativeSeconds(run, `step ${kPlaySteps}`)) / kPlaySteps;
  } finally {
    await run.close();
  }
  return out;
}

// The share of wall time the page's main thread is busy on a title left alone, once the logo
// has gone; `query` is the page address's query.
async function stillTitleBusy(server, query) {
  const browser = await launchBrowser();
  try {
    const page = await browser.newPage();
    await page.setViewport(phone);
    await page.goto(server.url + query);
    await until(() => started(page), 20000, 'the first frame');
    await until(() => titleShown(page), 10000, 'the title');
    await sleep(1000);   // the cross-fade into the title is over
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
const browserRuns = [], nativeRuns = [], idleRuns = [];
try {
  for (let i = 0; i < kLoads; ++i) {
    browserRuns.push(await browserTurn(server));
    nativeRuns.push(await nativeTurn());
    idleRuns.push({ drawn: await stillTitleBusy(server, ''), every: await stillTitleBusy(server, '?draw-every-frame') });
  }
} finally {
  await server.close();
}
const b = (key) => median(browserRuns.map((r) => r[key])), n = (key) => median(nativeRuns.map((r) => r[key]));
const idle = (key) => median(idleRuns.map((r) => r[key]));
const build = JSON.parse(fs.readFileSync(path.join(pageDir, 'version.json')));
const gz = (name) => {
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
  ['page: bytes before the first frame (gzip)', kib(b('before')), '-', '-', '<= 1024 KiB', b('before') <= 1024 * 1024],
  ['page: warm start, offline, service worker', ms(b('warm')), '-', '-', '<= 300 ms', b('warm') <= 300],
  ratioRow('page: loopback first frame (baseline: native)', b('loopback'), n('firstFrame'), ms, 4),
  ratioRow(`page: title step, ${kSteps} steps (baseline: native)`, b('step'), n('step'), us, 1.5),
  ratioRow(`page: play step, ${kPlaySteps} steps (baseline: native)`, b('playStep'), n('playStep'), us, null),
  ratioRow('page: still title, main thread busy (baseline: ?draw-every-frame)', idle('drawn'), idle('every'), percent, 0.25),
  ['page: tavomi.wasm / .data / .js (gzip)', `${kib(gz('tavomi.wasm'))} / ${kib(gz('tavomi.data'))} / ${kib(gz('tavomi.js'))}`,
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
