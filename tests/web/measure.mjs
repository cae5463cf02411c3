// Size and speed of the web build, each against a baseline measured in this same run:
//  - the page's download, gzip-compressed as a web server sends it, against its raw size;
//  - the time to the first drawn frame in headless Chromium (from the start of navigation)
//    against the native headless launcher's (from its start to its first drawn frame);
//  - the time of one fixed step on the title, browser against native, both made as the
//    headless launcher's `step` command makes them (a clock moved by hand, nothing drawn).
// Prints ratios; asserts nothing. Run: node tests/web/measure.mjs
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';

import { NativeGame, launchBrowser, layerOf, pageDir, serve, until } from './support.mjs';

const kLoads = 3, kSteps = 60000;
const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

async function browserRuns() {
  const server = await serve(pageDir);
  const firstFrames = [], stepTimes = [];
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
      } finally {
        await browser.close();
      }
    }
  } finally {
    await server.close();
  }
  return { firstFrame: median(firstFrames), step: median(stepTimes), renderer, sent };
}

async function nativeRuns() {
  const firstFrames = [], stepTimes = [];
  const shot = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'tavomi-measure-')), 'first.png');
  for (let i = 0; i < kLoads; ++i) {
    const native = new NativeGame(720, 1280);
    try {
      await native.run(`shot ${shot}`);
      firstFrames.push(performance.now() - native.started);
      await native.run('wait 2.5');
      if (layerOf(await native.dump()) !== 'RxnTitleLayer') throw new Error('the native title did not come');
      const start = performance.now();
      await native.run(`step ${kSteps}`);
      stepTimes.push((performance.now() - start) / 1000 / kSteps);
    } finally {
      await native.close();
    }
  }
  fs.rmSync(path.dirname(shot), { recursive: true, force: true });
  return { firstFrame: median(firstFrames), step: median(stepTimes) };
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
