'use strict';
// Faults around the running program: its X server going away while frames stream, the watched
// monitor removed, and the fixed ports taken by someone else.
const test = require('node:test');
const assert = require('node:assert/strict');
const dgram = require('node:dgram');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { execFileSync } = require('node:child_process');
const { Program, sleep, waitFor, frameWatcher } = require('./support');
const { connectClient, nextEvent, jpegInfo, portAccepts } = require('../e2e/support/program');

const desktopScript = process.env.ZOVAN_DESKTOP ||
  path.resolve(__dirname, '../support/virtual-desktop');

// A virtual desktop of this test's own, so its X server can be killed; stopped by its PIDs.
function ownDesktop() {
  const state = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zovan-fault-')), 'state');
  execFileSync(desktopScript, ['start', state]);
  // A bus address has '=' in it: a line is split at its first one.
  const vars = Object.fromEntries(fs.readFileSync(state, 'utf8').trim().split('\n')
    .map((line) => [line.slice(0, line.indexOf('=')), line.slice(line.indexOf('=') + 1)]));
  return {
    env: {
      DISPLAY: vars.DISPLAY,
      XDG_RUNTIME_DIR: vars.XDG_RUNTIME_DIR,
      DBUS_SESSION_BUS_ADDRESS: vars.DBUS_SESSION_BUS_ADDRESS,
    },
    killX: () => process.kill(Number(vars.ZOVAN_XVFB_PID), 'SIGKILL'),
    stop: () => {
      execFileSync(desktopScript, ['stop', state]);
      fs.rmSync(path.dirname(state), { recursive: true, force: true });
    },
  };
}

function discover() {
  return new Promise((resolve) => {
    const socket = dgram.createSocket('udp4');
    const timer = setTimeout(() => { socket.close(); resolve(null); }, 2000);
    socket.on('message', (message) => {
      clearTimeout(timer);
      socket.close();
      resolve(message.toString('latin1'));
    });
    socket.bind(0, '127.0.0.1', () => socket.send('DISCOVER_PC_REMOTE', 5555, '127.0.0.1'));
  });
}

test('the X server goes away while frames stream', async () => {
  const desktop = ownDesktop();
  let program;
  try {
    program = await Program.start({ env: desktop.env });
    const client = await connectClient({ transports: ['websocket'] });
    await nextEvent(client, 'screen_frame', 0);
    desktop.killX();
    await program.waitForLine(/^Error en streaming: ./, 5000);
    const first = program.count(/^Error en streaming: /);
    await sleep(2000);
    const failures = program.count(/^Error en streaming: /) - first;
    assert.ok(failures >= 3 && failures <= 5, `${failures} failed attempts in 2 s`);

    // Still serving: a new client joins, and the counting and input handlers fail cleanly.
    const late = await connectClient({ transports: ['polling'] });
    const mark = program.errorLines.length;
    late.emit('request_monitors');
    late.emit('mouse_move', { dx: 5, dy: 5 });
    await waitFor(() => program.errorLines.slice(mark).some((l) => /^event 'request_monitors' failed: /.test(l)) &&
      program.errorLines.slice(mark).some((l) => /^event 'mouse_move' failed: /.test(l)), 'the two failure lines');
    assert.ok(!late.received.some((e) => e.event === 'monitors_info'), 'no monitors_info without a screen');
    const moveFailure = program.errorLines.slice(mark).find((l) => l.startsWith("event 'mouse_move'"));
    assert.doesNotMatch(moveFailure, /fail-safe/, 'a lost X server is no pointer in a corner');
    assert.ok(late.connected && client.connected);
    assert.equal(program.exit, null, 'the program runs on');
    late.close();
    client.close();
  } finally {
    if (program) await program.stop();
    desktop.stop();
  }
});

test('the selected monitor is removed while frames stream', async () => {
  const program = await Program.start();
  const client = await connectClient({ transports: ['websocket'] });
  try {
    client.emit('change_monitor', { monitor: 2 });
    await program.waitForLine('DEBUG: Cambiando a monitor 2');
    execFileSync('xrandr', ['--delmonitor', 'ZOVAN-2']);
    // Monitor 2 is past the end of the list now, so monitor 1 (the left half) is captured.
    await waitFor(async () => {
      const frame = await nextEvent(client, 'screen_frame');
      return jpegInfo(Buffer.from(frame.args[0].image, 'base64')).width === 960;
    }, 'a frame of monitor 1');
    const mark = client.received.length;
    client.emit('request_monitors');
    assert.deepEqual((await nextEvent(client, 'monitors_info', mark)).args, [{ count: 1 }]);
    assert.equal(program.count(/^Error/), 0, program.lines.join('\n'));
  } finally {
    execFileSync('xrandr', ['--setmonitor', 'ZOVAN-2', '1920/508x1080/286+1920+0', 'none']);
    client.close();
    await program.stop();
  }
});

test('port 5555 taken: no discovery, the event server serves', async () => {
  const blocker = dgram.createSocket('udp4');
  await new Promise((resolve) => blocker.bind(5555, '0.0.0.0', resolve));
  let program;
  try {
    program = await Program.start();
    const watcher = await frameWatcher();
    await watcher.framesAfter('start-up');
    assert.equal(await discover(), null);
    watcher.close();
    assert.equal(program.count(/./), program.count(/^DEBUG: /), 'nothing but traces on stdout');
  } finally {
    blocker.close();
    if (program) await program.stop();
  }
});

test('port 5000 taken: one line, discovery runs on, nothing retries', async () => {
  const blocker = net.createServer();
  await new Promise((resolve) => blocker.listen(5000, '0.0.0.0', resolve));
  const program = await Program.start({ waitForServer: false });
  try {
    assert.match(await program.waitForLine(/^Error: /), /5000.*in use/i);
    assert.equal(await discover(), 'PC_REMOTE_SERVER_HERE');
    await new Promise((resolve) => blocker.close(resolve));
    await sleep(1500);
    assert.equal(await portAccepts(5000), false, 'the server thread ended for good');
    assert.equal(program.count(/^Error: /), 1);
    assert.equal(program.exit, null);
  } finally {
    await program.stop();
  }
});
