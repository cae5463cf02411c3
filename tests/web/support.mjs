// What the page test stands on: a loopback server for build/web/, Debian's Chromium driven by
// puppeteer-core, the native headless launcher as the reference, and small helpers over the
// launcher's dump JSON.
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { createRequire } from 'node:module';

const here = path.dirname(new URL(import.meta.url).pathname);
export const repo = path.resolve(here, '../..');
export const pageDir = process.env.TAVOMI_WEB_PAGE || path.join(repo, 'build/web');
export const nativeLauncher = process.env.TAVOMI_NATIVE || path.join(repo, 'build/default/desktop/tavomi');
export const nativeData = process.env.TAVOMI_DATA || path.join(repo, 'build/default/data');
export const shotDir = process.env.TAVOMI_WEB_SHOTS || path.join(repo, 'build/web-test');
const nodeModules = process.env.TAVOMI_WEB_NODE_MODULES || path.join(repo, '../.tavomi-deps/web/node/node_modules');
const puppeteer = createRequire(path.join(nodeModules, 'x.js'))('puppeteer-core');

const types = { '.html': 'text/html; charset=utf-8', '.js': 'text/javascript', '.wasm': 'application/wasm',
                '.data': 'application/octet-stream', '.json': 'application/json', '.webmanifest': 'application/manifest+json',
                '.png': 'image/png', '.ico': 'image/x-icon', '.mp3': 'audio/mpeg' };

// Serves `root` on 127.0.0.1 as a web server with precompressed files would: the .gz copy
// beside a file when the browser takes gzip, else the file as it is (the build leaves out copies
// that would save nothing, as for the encrypted data); counts the bytes that went over the wire.
// `root` may be changed to serve another build; with `offline` set every connection is dropped,
// as with no network; `hold(test)` keeps back the answers to the paths `test` matches until the
// function it returns is called.
export async function serve(root) {
  const sent = { bytes: 0, files: {}, log: [] };   // log: { name, bytes, at: Date.now() }
  const held = [];
  const state = { root, offline: false };
  const answer = (req, res) => {
    const name = decodeURIComponent(new URL(req.url, 'http://127.0.0.1').pathname);
    const file = path.join(state.root, name === '/' ? 'index.html' : path.normalize(name).replace(/^\/+/, ''));
    if (!file.startsWith(state.root) || !fs.existsSync(file) || !fs.statSync(file).isFile()) {
      res.writeHead(404);
      res.end();
      return;
    }
    let body = fs.readFileSync(file);
    const headers = { 'Content-Type': types[path.extname(file)] || 'application/octet-stream', 'Cache-Control': 'no-store' };
    if (/\bgzip\b/.test(req.headers['accept-encoding'] || '') && fs.existsSync(`${file}.gz`)) {
      body = fs.readFileSync(`${file}.gz`);
      headers['Content-Encoding'] = 'gzip';
    }
    sent.bytes += body.length;
    const short = name.replace(/^\//, '') || 'index.html';
    sent.files[short] = body.length;
    res.writeHead(200, headers);
    res.end(body, () => sent.log.push({ name: short, bytes: body.length, at: Date.now() }));
  };
  const server = http.createServer((req, res) => {
    if (state.offline) {
      req.socket.destroy();
      return;
    }
    const hold = held.find((h) => h.test(req.url));
    if (hold) hold.waiting.push(() => answer(req, res));
    else answer(req, res);
  });
  await new Promise((resolve) => server.listen(0, '127.0.0.1', resolve));
  return {
    url: `http://127.0.0.1:${server.address().port}/`, sent,
    get root() { return state.root; },
    set root(dir) { state.root = dir; },
    get offline() { return state.offline; },
    set offline(value) { state.offline = value; },
    hold(test) {
      const entry = { test, waiting: [] };
      held.push(entry);
      return () => {
        held.splice(held.indexOf(entry), 1);
        entry.waiting.splice(0).forEach((go) => go());
      };
    },
    close: () => new Promise((r) => {
      server.closeAllConnections();
      server.close(r);
    }),
  };
}

// Debian's Chromium, headless, on a fresh profile; nothing is downloaded. `extraArgs` for
// switches such as --disable-webgl.
// The browser's preferred languages: German first, which the game does not speak, then Japanese,
// which it does. A first start in the page and on the native side alike is in Japanese.
export const browserLanguages = ['de-DE', 'ja-JP'];

export async function launchBrowser(extraArgs = []) {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'tavomi-chromium-'));
  const args = ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run', '--disable-background-networking',
                '--disable-component-update', '--disable-sync', `--user-data-dir=${profile}`,
                `--lang=${browserLanguages[0]}`, `--accept-lang=${browserLanguages.join(',')}`,
                '--autoplay-policy=user-gesture-required', ...extraArgs, 'about:blank'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  const browser = await puppeteer.launch({ executablePath: process.env.TAVOMI_CHROMIUM || '/usr/bin/chromium',
                                           ignoreDefaultArgs: true, pipe: true, args });
  const close = browser.close.bind(browser);
  browser.close = async () => {
    await close();
    fs.rmSync(profile, { recursive: true, force: true });
  };
  return browser;
}

// The native headless launcher, one command at a time; `ask` waits for the command's answer.
export class NativeGame {
  constructor(width, height) {
    this.userDir = fs.mkdtempSync(path.join(os.tmpdir(), 'tavomi-native-'));
    this.started = performance.now();
    this.process = spawn(nativeLauncher, ['--headless', '--script', '-', '--data', nativeData, '--user-dir', this.userDir],
                         { stdio: ['pipe', 'pipe', 'inherit'] });
    this.lines = [];
    this.waiting = [];
    readline.createInterface({ input: this.process.stdout }).on('line', (line) => {
      const next = this.waiting.shift();
      if (next) next(line); else this.lines.push(line);
    });
    this.send(`size ${width} ${height}`);
    this.send(`locale ${browserLanguages.join(' ')}`);
  }
  send(command) { this.process.stdin.write(command + '\n'); }
  nextLine() {
    return this.lines.length ? Promise.resolve(this.lines.shift()) : new Promise((r) => this.waiting.push(r));
  }
  // A command that prints nothing, then `state` as the sign that it is done.
  async run(command) {
    this.send(command);
    this.send('state');
    return JSON.parse(await this.nextLine());
  }
  // A command that prints one JSON line (dump, state).
  async ask(command) {
    this.send(command);
    return JSON.parse(await this.nextLine());
  }
  dump() { return this.ask('dump'); }
  async bridge() {
    this.send('bridge');
    this.send('state');
    const records = [];
    for (;;) {
      const line = await this.nextLine();
      const record = JSON.parse(line);
      if (!('method' in record)) return records;
      records.push(record);
    }
  }
  async close() {
    this.send('quit');
    await new Promise((r) => this.process.on('close', r));
    fs.rmSync(this.userDir, { recursive: true, force: true });
  }
}

// --- the dump's scene graph -----------------------------------------------------------------------

export function* nodes(node) {
  yield node;
  for (const child of node.children) yield* nodes(child);
}

export const layerOf = (dump) => dump && dump.children.map((c) => c.class).join(',');

export function findNode(dump, test) {
  for (const node of nodes(dump)) if (test(node)) return node;
  return null;
}

// A button the player can see: a SimpleButton whose ancestors are all visible.
export function visibleButtons(dump) {
  const found = [];
  (function walk(node, shown) {
    shown = shown && node.visible;
    if (node.class === 'SimpleButton' && shown) found.push(node);
    for (const child of node.children) walk(child, shown);
  })(dump, true);
  return found;
}

export const buttonWithFrame = (dump, frame) =>
  visibleButtons(dump).find((b) => b.children.some((c) => c.frame === frame)) || null;

// Design units (y up) to CSS pixels of a viewport the canvas fills, through the show-all
// letterbox of the game.
export function designToPage(dump, viewport, x, y) {
  const scale = Math.min(viewport.width / dump.w, viewport.height / dump.h);
  const left = (viewport.width - dump.w * scale) / 2, top = (viewport.height - dump.h * scale) / 2;
  return { x: left + x * scale, y: top + (dump.h - y) * scale };
}

export const centreOf = (node) => ({ x: node.x + node.w / 2, y: node.y + node.h / 2 });

// The first place where two dumps differ, as a path, or null when they are the same.
export function firstDifference(a, b, where = '') {
  if (typeof a !== typeof b || a === null || b === null || typeof a !== 'object') {
    return a === b ? null : `${where}: ${JSON.stringify(a)} vs ${JSON.stringify(b)}`;
  }
  const keys = new Set([...Object.keys(a), ...Object.keys(b)]);
  for (const key of keys) {
    const d = firstDifference(a[key], b[key], `${where}/${a.class ? `${a.class}.` : ''}${key}`);
    if (d) return d;
  }
  return null;
}

export const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// Polls `probe` until it returns something truthy, for at most `ms`.
export async function until(probe, ms, what) {
  const end = Date.now() + ms;
  for (;;) {
    const value = await probe();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await sleep(20);
  }
}

// What a player sees of the play scene: the keys still to press (as button indexes A, B, X, Y =
// 0..3, left to right), the four answer buttons and the score.
export function lookAtPlay(dump) {
  const layer = dump && dump.children.length === 1 && dump.children[0].class === 'RxnPlayLayer' ? dump.children[0] : null;
  if (!layer) return null;
  const keys = layer.children.filter((n) => /^key_x[1-4]\.png$/.test(n.frame || '') && n.opacity === 255)
                             .sort((a, b) => a.x - b.x).map((n) => Number(n.frame[5]) - 1);
  const pad = layer.children.find((n) => n.frame === 'bg_btn.png');
  const score = layer.children.find((n) => n.class === 'Label' && /^1P - /.test(n.text || ''));
  return { keys, buttons: pad.children.filter((n) => n.class === 'SimpleButton'), score: Number(score.text.slice(5)) };
}
