// The remote view in a real browser: the real Orvik.dll under Wine (remote_view_host.exe) serves the
// lab's headless Chromium, driven over DevTools by puppeteer-core. Every connection goes to 127.0.0.1.
// Run by tools/test-browser: node --test with ORVIK_BUILD (the mingw build folder) and
// ORVIK_NODE_MODULES (where the lab keeps the pinned DevTools client).
import assert from 'node:assert/strict';
import { spawn } from 'node:child_process';
import fs from 'node:fs';
import http from 'node:http';
import { createRequire } from 'node:module';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';
import readline from 'node:readline';
import { after, before, test } from 'node:test';

const require = createRequire(path.join(process.env.ORVIK_NODE_MODULES || '/opt/orvik-browser', 'node_modules', '/'));
const puppeteer = require('puppeteer-core');

const repo = path.resolve(path.dirname(new URL(import.meta.url).pathname), '../..');
const build = path.resolve(repo, process.env.ORVIK_BUILD || 'build/mingw');
const WIDTH = 640;
const HEIGHT = 480;
// Every wait below is for a condition, bounded by this.
const WAIT_MS = 15000;

// InputEvent kinds and the commands the checks look for (src/plugin/input_event.h).
const Kind = { MouseMove: 0, LeftDown: 1, LeftUp: 2, Wheel: 5, Command: 6 };
const Command = { SetRotation: 7, ToggleFollowPlayer: 10 };

let game;
let browser;
let address;
let port;

async function waitFor(what, check, timeoutMs = WAIT_MS) {
  const end = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > end) throw new Error(`timed out waiting for ${what}`);
    await new Promise((resolve) => setTimeout(resolve, 50));
  }
}

async function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.once('error', reject);
    server.listen(0, '127.0.0.1', () => {
      const { port: chosen } = server.address();
      server.close(() => resolve(chosen));
    });
  });
}

// The game program in a folder of its own, with its settings file switching the view on.
async function startGame() {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'orvik-remote-'));
  for (const file of ['remote_view_host.exe', 'Orvik.dll']) fs.copyFileSync(path.join(build, 'bin', file), path.join(folder, file));
  port = await freePort();
  fs.mkdirSync(path.join(folder, 'Orvik'));
  fs.writeFileSync(path.join(folder, 'Orvik', 'config.ini'), `remoteView=1\r\nremotePort=${port}\r\nremoteFrameRate=30\r\n`);
  const child = spawn(path.join(repo, 'tools/wine-session'), ['--timeout', '280', '--', path.join(folder, 'remote_view_host.exe'), `${WIDTH}`, `${HEIGHT}`], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  const replies = [];
  lines.on('line', (line) => {
    if (!/^(ready|url|events|frames|done|error|bye)\b/.test(line)) return;  // Wine's own chatter
    if (waiting.length) waiting.shift()(line); else replies.push(line);
  });
  const exited = new Promise((resolve) => child.on('exit', (code) => resolve(code)));
  const next = () => (replies.length ? Promise.resolve(replies.shift()) : new Promise((resolve) => waiting.push(resolve)));
  const ask = async (command) => {
    child.stdin.write(`${command}\n`);
    return next();
  };
  const ready = await Promise.race([next(), new Promise((_, reject) => setTimeout(() => reject(new Error('the game did not start')), 60000))]);
  assert.equal(ready, 'ready');
  return { child, ask, next, exited, folder };
}

// The records the game polled since the last call, as { kind, x, y, delta }.
async function takeEvents() {
  const line = await game.ask('events');
  return line.slice('events '.length).split(';').filter(Boolean).map((text) => {
    const [kind, x, y, delta] = text.split(':').map(Number);
    return { kind, x, y, delta };
  });
}

async function eventsUntil(what, check) {
  const seen = [];
  await waitFor(what, async () => {
    seen.push(...(await takeEvents()));
    return check(seen);
  });
  return seen;
}

// A request of our own to the view, with any Host header; resolves with status, headers and body.
function request(target, { host = `127.0.0.1:${port}`, method = 'GET', keep = false } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port, path: target, method, headers: { Host: host }, agent: false }, (res) => {
      if (keep) return resolve({ status: res.statusCode, headers: res.headers, res, req });
      let body = '';
      res.setEncoding('latin1');
      res.on('data', (chunk) => { body += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body }));
    });
    req.on('error', reject);
    req.end();
  });
}

const token = () => new URL(address).searchParams.get('t');

// A picture stream of our own: counts the pictures that arrive.
async function openStream(key) {
  const stream = await request(`/stream?t=${token()}&v=${key}`, { keep: true });
  stream.pictures = 0;
  if (stream.status === 200) {
    stream.res.on('error', () => {});
    stream.res.on('data', (chunk) => {
      stream.pictures += chunk.toString('latin1').split('Content-Type: image/jpeg').length - 1;
    });
  } else {
    stream.res.on('error', () => {});
    stream.res.resume();
  }
  stream.close = () => stream.req.destroy();
  return stream;
}

async function launchBrowser() {
  const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'orvik-chromium-'));
  const args = ['--headless=new', '--disable-gpu', '--disable-background-networking', '--disable-component-update',
    '--disable-sync', '--no-first-run', `--user-data-dir=${profile}`,
    // Nothing but the loopback address resolves, whatever a page or the browser itself asks for.
    '--host-resolver-rules=MAP * ~NOTFOUND, EXCLUDE 127.0.0.1'];
  if (process.getuid && process.getuid() === 0) args.push('--no-sandbox');
  return puppeteer.launch({ executablePath: '/usr/bin/chromium', headless: true, pipe: true, args, userDataDir: profile, timeout: 60000 });
}

async function openPage(viewport = { width: 1000, height: 500 }) {
  const page = await browser.newPage();
  try {
    await page.setViewport(viewport);
    const response = await page.goto(address, { waitUntil: 'domcontentloaded', timeout: WAIT_MS });
    assert.equal(response.status(), 200);
    await page.waitForFunction(() => document.getElementById('picture').naturalWidth > 0, { timeout: WAIT_MS });
    return page;
  } catch (error) {
    await page.close();
    throw error;
  }
}

// Runs `body` with a page of the view that is closed afterwards, whatever happens.
async function withPage(viewport, body) {
  const page = await openPage(viewport);
  try {
    return await body(page);
  } finally {
    if (!page.isClosed()) await page.close();
  }
}

// The picture's own size: the window's client area.
async function pictureSize(page) {
  return page.evaluate(() => [document.getElementById('picture').naturalWidth, document.getElementById('picture').naturalHeight]);
}

// Where a point of the window (0..1) is on the page: the picture is scaled with its aspect kept.
async function pagePoint(page, u, v) {
  return page.evaluate((u, v) => {
    const img = document.getElementById('picture');
    const box = img.getBoundingClientRect();
    const scale = Math.min(box.width / img.naturalWidth, box.height / img.naturalHeight);
    const left = box.left + (box.width - img.naturalWidth * scale) / 2;
    const top = box.top + (box.height - img.naturalHeight * scale) / 2;
    return { x: left + u * img.naturalWidth * scale, y: top + v * img.naturalHeight * scale };
  }, u, v);
}

// The colours of a screenshot of the page at the given page points, read back through a canvas.
async function screenshotColours(page, points) {
  const png = await page.screenshot({ type: 'png' });
  const reader = await browser.newPage();
  try {
    return await reader.evaluate(async (data, points) => {
      const image = new Image();
      image.src = `data:image/png;base64,${data}`;
      await image.decode();
      const canvas = document.createElement('canvas');
      canvas.width = image.width;
      canvas.height = image.height;
      const context = canvas.getContext('2d');
      context.drawImage(image, 0, 0);
      return points.map(({ x, y }) => Array.from(context.getImageData(Math.round(x), Math.round(y), 1, 1).data.slice(0, 3)));
    }, Buffer.from(png).toString('base64'), points);
  } finally {
    await reader.close();
  }
}

const near = (colour, expected) => colour.every((c, i) => Math.abs(c - expected[i]) <= 48);

before(async () => {
  game = await startGame();
  address = (await waitFor('the view\'s address', async () => {
    const line = await game.ask('url');
    return line.length > 'url '.length ? line : null;
  })).slice('url '.length);
  browser = await launchBrowser();
});

after(async () => {
  if (browser) await browser.close();
  if (game) {
    // The library unloads with a viewer still connected; the program must end cleanly.
    const viewer = await openStream('unloadviewer01');
    const bye = await game.ask('quit');
    viewer.close();
    assert.match(bye, /^bye/);
    const code = await Promise.race([game.exited, new Promise((resolve) => setTimeout(() => resolve('still running'), 30000))]);
    assert.equal(code, 0, 'the game ended cleanly after unloading the library');
    fs.rmSync(game.folder, { recursive: true, force: true });
  }
});

test('the address is the loopback literal with the port and a token, and the page takes the token out of sight', async () => {
  assert.match(address, new RegExp(`^http://127\\.0\\.0\\.1:${port}/\\?t=[0-9a-f]{32}$`));
  await withPage(undefined, async (page) => {
    assert.equal(await page.evaluate(() => location.search), '');
  });
});

test('the page shows the window\'s picture with its colours in the right places and its aspect kept', async () => {
  await withPage({ width: 1000, height: 500 }, async (page) => {
    // Quarters of the map: red, green / blue, white; below the toolbar and clear of the compass.
    const where = [[0.2, 0.3], [0.6, 0.3], [0.2, 0.8], [0.6, 0.8]];
    const points = [];
    for (const [u, v] of where) points.push(await pagePoint(page, u, v));
    points.push({ x: 5, y: 250 }, { x: 995, y: 250 });  // the bars beside a 4:3 picture in a 2:1 page
    const colours = await waitFor('the quarters\' colours', async () => {
      const got = await screenshotColours(page, points);
      return near(got[0], [255, 0, 0]) && near(got[1], [0, 255, 0]) && near(got[2], [0, 0, 255]) && near(got[3], [255, 255, 255]) ? got : null;
    }).catch(async (error) => {
      throw new Error(`${error.message}: ${JSON.stringify(await screenshotColours(page, points))}`);
    });
    assert.deepEqual(colours[4], [0, 0, 0]);
    assert.deepEqual(colours[5], [0, 0, 0]);
    const box = await pagePoint(page, 0, 0);
    const [w, h] = await pictureSize(page);
    assert.ok(w > 500 && w <= WIDTH && h > 350 && h <= HEIGHT, `the window's client size: ${w} x ${h}`);
    assert.ok(Math.abs(box.x - (1000 - (500 * w) / h) / 2) < 2, `scaled to the height, centred: ${box.x}`);
  });
});

test('every answer carries the security headers and no CORS header', async () => {
  const page = await request(`/?t=${token()}`);
  assert.equal(page.status, 200);
  assert.equal(page.headers['cache-control'], 'no-store');
  assert.equal(page.headers['referrer-policy'], 'no-referrer');
  assert.equal(page.headers['x-content-type-options'], 'nosniff');
  assert.match(page.headers['content-security-policy'], /frame-ancestors 'none'/);
  assert.ok(!Object.keys(page.headers).some((name) => name.startsWith('access-control')));
});

test('a wrong or missing token gets 403 that says nothing about the map', async () => {
  for (const target of ['/', '/?t=0123456789abcdef0123456789abcdef', `/?t=${token().toUpperCase()}`, '/stream?v=abcdefgh12', '/favicon.ico']) {
    const answer = await request(target);
    assert.equal(answer.status, 403, target);
    assert.doesNotMatch(answer.body, /orvik|map|picture/i, target);
  }
  const page = await browser.newPage();
  const response = await page.goto(`http://127.0.0.1:${port}/?t=nottheone`);
  assert.equal(response.status(), 403);
  await page.close();
});

test('a Host header that is not the address the view reports is refused', async () => {
  for (const host of [`localhost:${port}`, `attacker.example:${port}`, `127.0.0.1:${port + 1}`]) {
    const answer = await request(`/?t=${token()}`, { host });
    assert.equal(answer.status, 421, host);
  }
  assert.equal((await request(`/?t=${token()}`, { host: `127.0.0.1:${port}` })).status, 200);
  assert.equal((await request('/?t=x', { method: 'POST' })).status, 405);
});

test('a fifth viewer is refused, and has a place once one of four leaves', async () => {
  const viewers = [];
  try {
    for (let i = 0; i < 4; i += 1) viewers.push(await openStream(`viewer${i}abcdef`));
    assert.deepEqual(viewers.map((v) => v.status), [200, 200, 200, 200]);
    const fifth = await openStream('viewer4abcdef');
    viewers.push(fifth);
    assert.equal(fifth.status, 503);
    viewers.shift().close();
    viewers.push(await waitFor('a place for the fifth viewer', async () => {
      const tried = await openStream('viewer5abcdef');
      if (tried.status === 200) return tried;
      tried.close();
      return null;
    }));
  } finally {
    for (const viewer of viewers) viewer.close();
  }
});

test('fifty idle connections neither stop a viewer nor the game\'s render events, and are closed after 5 s', async () => {
  const viewer = await openStream('idleviewer01');
  assert.equal(viewer.status, 200);
  const idle = [];
  for (let i = 0; i < 50; i += 1) {
    const socket = net.connect(port, '127.0.0.1');
    socket.on('error', () => {});
    socket.closedAt = null;
    socket.on('close', () => { socket.closedAt = Date.now(); });
    idle.push(socket);
  }
  try {
    const framesBefore = Number((await game.ask('frames')).split(' ')[1]);
    const picturesBefore = viewer.pictures;
    await waitFor('pictures and render events while the idle connections wait', async () => {
      const frames = Number((await game.ask('frames')).split(' ')[1]);
      return viewer.pictures >= picturesBefore + 10 && frames >= framesBefore + 10;
    });
    // A second viewer still gets in while they wait.
    const second = await openStream('idleviewer02');
    assert.equal(second.status, 200);
    second.close();
    await waitFor('every idle connection closed by the server', async () => idle.every((s) => s.closedAt !== null), 12000);
  } finally {
    for (const socket of idle) socket.destroy();
    viewer.close();
  }
});

test('a tap on the follow button reaches the overlay, and a drag on the map reaches the game as records', async () => {
  await withPage({ width: 800, height: 600 }, async (page) => {
    await takeEvents();
    // The follow button: in the toolbar along the bottom, left of the gear at its right end (at 96 DPI
    // the buttons are 22 pixels wide, 4 apart, 6 from the edge, in a toolbar 22 high).
    const [w, h] = await pictureSize(page);
    const follow = await pagePoint(page, (w - 43) / w, (h - 11) / h);
    await page.mouse.click(follow.x, follow.y);
    const tapped = await eventsUntil('the follow button\'s command', (events) => events.some((e) => e.kind === Kind.Command && e.x === Command.ToggleFollowPlayer));
    assert.ok(!tapped.some((e) => e.kind === Kind.LeftDown), 'a press on the overlay is not the game\'s');
    const start = await pagePoint(page, 0.3, 0.6);
    const end = await pagePoint(page, 0.5, 0.7);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move((start.x + end.x) / 2, (start.y + end.y) / 2, { steps: 3 });
    await page.mouse.move(end.x, end.y, { steps: 3 });
    await page.mouse.up();
    const seen = await eventsUntil('the drag\'s release', (events) => events.some((e) => e.kind === Kind.LeftUp));
    const down = seen.find((e) => e.kind === Kind.LeftDown);
    const up = seen.find((e) => e.kind === Kind.LeftUp);
    assert.ok(down && Math.abs(down.x - 0.3) < 0.02 && Math.abs(down.y - 0.6) < 0.02, JSON.stringify(down));
    assert.ok(up && Math.abs(up.x - 0.5) < 0.02 && Math.abs(up.y - 0.7) < 0.02, JSON.stringify(up));
    assert.ok(seen.some((e) => e.kind === Kind.MouseMove), 'the moves between');
  });
});

test('a viewer closed in the middle of a drag leaves the game its release', async () => {
  await withPage({ width: 800, height: 600 }, async (page) => {
    await takeEvents();
    const start = await pagePoint(page, 0.4, 0.5);
    await page.mouse.move(start.x, start.y);
    await page.mouse.down();
    await page.mouse.move(start.x + 30, start.y + 20, { steps: 3 });
    await eventsUntil('the press', (events) => events.some((e) => e.kind === Kind.LeftDown));
    await page.close();
    await eventsUntil('the release after the viewer left', (events) => events.some((e) => e.kind === Kind.LeftUp));
  });
});

test('two fingers pinch as wheel records at their centre and twist the map, through touch emulation', async () => {
  await withPage({ width: 800, height: 600 }, async (page) => {
    const session = await page.createCDPSession();
    await session.send('Emulation.setTouchEmulationEnabled', { enabled: true, maxTouchPoints: 2 });
    await takeEvents();
    const centre = await pagePoint(page, 0.5, 0.6);
    const touch = (type, points) => session.send('Input.dispatchTouchEvent', { type, touchPoints: points.map(([x, y], id) => ({ x, y, id })) });
    const at = (spread, angle) => [[centre.x - spread * Math.cos(angle), centre.y - spread * Math.sin(angle)], [centre.x + spread * Math.cos(angle), centre.y + spread * Math.sin(angle)]];
    await touch('touchStart', at(40, 0));
    for (let step = 1; step <= 10; step += 1) await touch('touchMove', at(40 + step * 12, 0));
    await touch('touchEnd', []);
    const pinched = await eventsUntil('a pinch\'s wheel record', (events) => events.some((e) => e.kind === Kind.Wheel));
    const wheel = pinched.find((e) => e.kind === Kind.Wheel);
    assert.ok(Math.abs(wheel.x - 0.5) < 0.05 && Math.abs(wheel.y - 0.6) < 0.05, JSON.stringify(wheel));
    assert.ok(pinched.filter((e) => e.kind === Kind.Wheel).every((e) => e.delta > 0), 'fingers apart zoom in');
    await touch('touchStart', at(80, 0));
    for (let step = 1; step <= 10; step += 1) await touch('touchMove', at(80, (step * Math.PI) / 40));
    await touch('touchEnd', []);
    await eventsUntil('a twist\'s rotation', (events) => events.some((e) => e.kind === Kind.Command && e.x === Command.SetRotation));
  });
});

test('a minimised window still feeds its viewer', async () => {
  const viewer = await openStream('minimised01');
  assert.equal(viewer.status, 200);
  assert.equal(await game.ask('minimise'), 'done minimised');
  const before = viewer.pictures;
  await waitFor('pictures while minimised', async () => viewer.pictures >= before + 5);
  assert.equal(await game.ask('restore'), 'done shown');
  viewer.close();
});
