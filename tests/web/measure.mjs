// Size and speed of the web build, each against a baseline measured in this same run:
//  - the page's download, gzip-compressed as a web server sends it, against its raw size;
//  - the time to the first drawn frame in headless Chromium (from the start of navigation)
//    against the native headless launcher's (from its start to its first drawn frame);
//  - the time of one fixed step, browser against native, both made as the headless launcher's
//    `step` command makes them (a clock moved by hand, nothing drawn): on the title, and in a
//    run of level 1 from its first prompt (reached by the same taps in both).
// Prints ratios; asserts nothing. Run: node tests/web/measure.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { NativeGame, centreOf, designToPage, launchBrowser, layerOf, pageDir, serve, until, visibleButtons } from './support.mjs';

const kLoads = 3, kSteps = 60000, kPlaySteps = 600;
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

async function browserRuns() {
  const server = await serve(pageDir);
  const firstFrames = [], stepTimes = [], playStepTimes = [];
  let renderer = '', sent = 0;
  try {
    for (let i = 0; i < kLoads; ++i) {
      const browser = await launchBrowser();
      try {
        const page = await browser.newPage();
        await page.setViewport({ width: 360, height: 640, deviceScaleFactor: 2 });
        const before = server.sent.bytes;
        await page.goto(server.url);
        await until(() => page.evaluate(() => window.Module && Module.calledRun && Module.tavomi.stats().frames > 0),
                    20000, 'the first frame');
        sent = server.sent.bytes - before;
        const stats = await page.evaluate(() => Module.tavomi.stats());
        firstFrames.push(stats.firstFrameMs);
        renderer = stats.renderer;
        await until(() => page.evaluate(() => {
          const d = Module.tavomi.dump();
          return d.children.length === 1 && d.children[0].class === 'RxnTitleLayer';
        }), 10000, 'the title');
        stepTimes.push(await page.evaluate((n) => Module.tavomi.timeSteps(n), kSteps) / kSteps);
        await page.goto(server.url);
        await until(() => page.evaluate(() => window.Module && Module.calledRun), 20000, 'the page');
        const viewport = page.viewport();
        await intoRun(() => page.evaluate(() => Module.tavomi.dump()), async (d, x, y) => {
          const at = designToPage(d, viewport, x, y);
          await page.mouse.click(at.x, at.y);
        });
        playStepTimes.push(await page.evaluate((n) => Module.tavomi.timeSteps(n), kPlaySteps) / kPlaySteps);
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
  }
  return { firstFrame: median(firstFrames), step: median(stepTimes), playStep: median(playStepTimes), renderer, sent };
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

async function nativeRuns() {
  const firstFrames = [], stepTimes = [], playStepTimes = [];
  const shot = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tavomi-measure-')), 'first.png');
  for (let i = 0; i < kLoads; ++i) {
    const native = new NativeGame(720, 1280);
    try {
      await native.run(`shot ${shot}`);
      firstFrames.push(performance.now() - native.started);
      await native.run('wait 2.5');
      if (layerOf(await native.dump()) !== 'RxnTitleLayer') throw new Error('the native title did not come');
      stepTimes.push(await nativeSeconds(native, `step ${kSteps}`) / kSteps);
    } finally {
      await native.close();
    }
    const run = new NativeGame(720, 1280);
    try {
      await intoRun(async () => {
        await run.run('step 1');
        return run.dump();
      }, (d, x, y) => run.run(`tap ${x} ${y}`));
      playStepTimes.push(await nativeSeconds(run, `step ${kPlaySteps}`) / kPlaySteps);
    } finally {
      await run.close();
    }
  }
  fs.rmSync(path.dirname(shot), { recursive: true, force: true });
  return { firstFrame: median(firstFrames), step: median(stepTimes), playStep: median(playStepTimes) };
}

const raw = fs.readdirSync(pageDir).reduce((sum, f) => sum + fs.statSync(path.join(pageDir, f)).size, 0);
const browser = await browserRuns();
const native = await nativeRuns();
const kb = (bytes) => `${(bytes / 1024).toFixed(0)} KiB`;
const ms = (value) => `${value.toFixed(1)} ms`;
const us = (seconds) => `${(seconds * 1e6).toFixed(2)} us`;
console.log(`download (gzip): ${kb(browser.sent)} of ${kb(raw)} raw = ${(browser.sent / raw).toFixed(2)} x raw`);
console.log(`first frame: browser ${ms(browser.firstFrame)} (${browser.renderer}), native ${ms(native.firstFrame)} ` +
            `= ${(browser.firstFrame / native.firstFrame).toFixed(2)} x native`);
console.log(`title step: browser ${us(browser.step)}, native ${us(native.step)} = ` +
            `${(browser.step / native.step).toFixed(2)} x native (median of ${kLoads} runs of ${kSteps} steps)`);
console.log(`play step: browser ${us(browser.playStep)}, native ${us(native.playStep)} = ` +
            `${(browser.playStep / native.playStep).toFixed(2)} x native (median of ${kLoads} runs of ${kPlaySteps} steps)`);
