'use strict';
// The whole program on a headless sway (tests/support/wayland-desktop: two 1920x1080 outputs
// side by side), driven by the official Socket.IO client. A window of the tests' own fills each
// output in a known colour and records the input it receives. Uses the fixed ports 5000 and
// 5555, so it runs alone.
const test = require('node:test');
const assert = require('node:assert/strict');
const path = require('node:path');
const { execFileSync, spawn } = require('node:child_process');
const {
  Program, connectClient, nextEvent, jpegInfo, meanColour, sleep, waitFor,
} = require('../../e2e/support/program');

const helperDir = process.env.ZOVAN_HELPER_DIR || path.dirname(process.env.ZOVAN_PROGRAM);
// Far apart in every channel, and far from sway's grey background.
const colours = { first: [220, 40, 40], second: [40, 200, 90] };
const hex = (rgb) => rgb.map((c) => c.toString(16).padStart(2, '0')).join('');
const frameOf = (event) => Buffer.from(event.args[0].image, 'base64');

// The tests' window (tests/support/wayland_window.cpp): its lines, once it is up.
async function startWindows() {
  const child = spawn(path.join(helperDir, 'wayland_window'),
    [hex(colours.first), hex(colours.second)], { stdio: ['ignore', 'pipe', 'inherit'] });
  const window = { child, lines: [], exit: null };
  window.exited = new Promise((resolve) => child.once('exit', (code, signal) => {
    window.exit = { code, signal };
    resolve();
  }));
  let pending = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    pending += chunk;
    const parts = pending.split('\n');
    pending = parts.pop();
    window.lines.push(...parts);
  });
  await waitFor(() => window.exit !== null || window.lines.includes('ready'), 'the test window');
  if (window.exit !== null) throw new Error(`the test window ended: ${JSON.stringify(window.exit)}`);
  window.stop = async () => {
    if (window.exit === null) {
      child.kill('SIGKILL');
      await window.exited;
    }
  };
  return window;
}

function near(actual, expected, what) {
  for (let i = 0; i < 3; i++) {
    assert.ok(Math.abs(actual[i] - expected[i]) <= 12,
      `${what}: mean colour ${actual} is not ${expected}`);
  }
}

let windows;
let program;
let client;

test.before(async () => {
  // The program's own window first: sway would take a fullscreen window off its output for a
  // window opened after it there, even one the fixture then moves out of sight.
  program = await Program.start();
  await waitFor(() => execFileSync('swaymsg', ['-t', 'get_tree']).toString()
    .includes('"ZOVAN - Tu compañero de flojera"'), 'the program\'s window');
  windows = await startWindows();
  client = await connectClient({ transports: ['websocket'] });
  // Far past the bottom right the pointer stops in the desktop's corner: a known place to start.
  // The first moves also let the window take the seat's new pointer, if it has not yet. (And
  // they make sway repaint the second output, which may still show the picture from before the
  // window filled it: screen copies read the last picture drawn.)
  const lastMotion = () => windows.lines.filter((l) => l.startsWith('motion ')).at(-1);
  await waitFor(async () => {
    client.emit('mouse_move', { dx: 100000, dy: 100000 });
    await sleep(100);
    return lastMotion() === 'motion 3839 1079';
  }, 'the pointer in the corner');
});

test.after(async () => {
  if (client) client.close();
  if (program) await program.stop();
  if (windows) await windows.stop();
});

test('the program counts the two outputs and says the safety catch is off', async () => {
  const info = await nextEvent(client, 'monitors_info', 0);
  assert.deepEqual(info.args[0], { count: 2 });
  await program.waitForLine('DEBUG: El PC detectó 2 pantallas.');
  assert.equal(program.count(/^Error: the safety catch is off on this desktop/), 1);
});

test('frames of monitor 1 and 2 show the window on each output', async () => {
  for (const [monitor, colour] of [[1, colours.first], [2, colours.second], [1, colours.first]]) {
    client.emit('change_monitor', { monitor });
    await program.waitForLine(`DEBUG: Cambiando a monitor ${monitor}`);
    // A frame begun before the change may still arrive: the one after it shows the new monitor.
    await nextEvent(client, 'screen_frame');
    const frame = frameOf(await nextEvent(client, 'screen_frame'));
    const info = jpegInfo(frame);
    assert.deepEqual([info.width, info.height, info.components], [960, 540, 3]);
    near(meanColour(frame), colour, `monitor ${monitor}`);
  }
  assert.equal(program.count(/^Error en streaming/), 0);
});

test('pointer, key and text events arrive in the window as what they stand for', async () => {
  const lines = windows.lines;
  const since = (mark) => lines.slice(mark);
  // The pointer rests in the desktop's bottom right corner since the start.
  assert.equal(lines.filter((l) => l.startsWith('motion ')).at(-1), 'motion 3839 1079');
  const mark = lines.length;
  client.emit('mouse_move', { dx: -400, dy: -300 });
  client.emit('mouse_move', { dx: -25, dy: 15 });
  client.emit('mouse_move', { dy: -20 });
  client.emit('mouse_click', {});
  client.emit('mouse_click', { button: 'right' });
  client.emit('mouse_scroll', { amount: 2 });
  client.emit('mouse_scroll', { amount: '-1' });
  for (const key of ['wintab', 'tab', 'enter', 'back', 'backspace', 'esc', 'volumeup']) {
    client.emit('key_press', { key });
  }
  const text = 'Sí: ñ€🟢\n';
  client.emit('type_text', { text });
  const typed = () => since(mark).filter((l) => l.startsWith('key_press '))
    .map((l) => l.split(' ')[2]).filter((h) => h !== '-')
    .map((h) => Buffer.from(h, 'hex').toString('utf8'));
  // Tab, Return and BackSpace have text of their own; the typed text ends with its Return.
  await waitFor(() => typed().join('').endsWith(text.replace('\n', '\r')), 'the typed text');

  const motions = since(mark).filter((l) => l.startsWith('motion '))
    .filter((l, i, all) => l !== all[i - 1]);
  assert.deepEqual(motions, ['motion 3439 779', 'motion 3414 794', 'motion 3414 774']);
  const at = '3414 774';
  assert.deepEqual(since(mark).filter((l) => /^(button_|scroll)/.test(l)), [
    `button_press 1 ${at}`, `button_release 1 ${at}`, `button_press 3 ${at}`,
    `button_release 3 ${at}`, 'scroll -2', 'scroll 1',
  ]);
  const presses = since(mark).filter((l) => l.startsWith('key_press ')).map((l) => l.split(' ')[1]);
  assert.deepEqual(presses, [
    'Control_L', 'Alt_L', 'Tab', 'Right', // wintab: the chord, then one Right arrow
    'Right', // tab
    'Return', // enter
    'Alt_L', 'Left', // back
    'BackSpace', 'Escape', 'XF86AudioRaiseVolume',
    'S', 'iacute', 'colon', 'space', 'ntilde', 'EuroSign', 'U0001F7E2', 'Return',
  ]);
  // Every key pressed is released, the chords' in reverse order.
  const releases = since(mark).filter((l) => l.startsWith('key_release ')).map((l) => l.split(' ')[1]);
  assert.deepEqual(releases.slice(0, 4), ['Tab', 'Alt_L', 'Control_L', 'Right']);
  assert.equal(releases.length, presses.length);
});

test('a text of more different characters than one keyboard map holds types whole', async () => {
  const mark = windows.lines.length;
  const text = Array.from({ length: 300 }, (_, i) => String.fromCodePoint(0x4e00 + i)).join('');
  client.emit('type_text', { text: text + text.slice(0, 10) });
  const typed = () => windows.lines.slice(mark).filter((l) => l.startsWith('key_press '))
    .map((l) => Buffer.from(l.split(' ')[2], 'hex').toString('utf8')).join('');
  await waitFor(() => typed().length >= text.length + 10, 'the typed text');
  assert.equal(typed(), text + text.slice(0, 10));
});

test('the window is a Wayland one; closing it on a desktop with no tray keeps the program', async () => {
  const tree = () => JSON.parse(execFileSync('swaymsg', ['-t', 'get_tree']).toString());
  const find = (node) => (node.name === 'ZOVAN - Tu compañero de flojera' ? node
    : [...(node.nodes || []), ...(node.floating_nodes || [])].map(find).find(Boolean));
  const window = find(tree());
  assert.ok(window, 'the program\'s window');
  assert.equal(window.shell, 'xdg_shell');
  // What the window manager's close button sends.
  execFileSync('swaymsg', ['[app_id="zovan"] kill']);
  await sleep(500);
  assert.ok(find(tree()), 'the window is still there');
  assert.equal(program.exit, null);
});

// (sway 1.7 can add headless outputs but not unplug them: switching one off keeps its wl_output,
// so an unplugged monitor cannot be shown here.)
test('an output plugged in while the program runs is counted and can be watched', async () => {
  const count = async () => {
    const from = client.received.length;
    client.emit('request_monitors');
    return (await nextEvent(client, 'monitors_info', from)).args[0].count;
  };
  execFileSync('swaymsg', ['create_output']);
  await waitFor(async () => (await count()) === 3, 'a third monitor');
  client.emit('change_monitor', { monitor: 3 });
  await program.waitForLine('DEBUG: Cambiando a monitor 3');
  await nextEvent(client, 'screen_frame');
  const frame = frameOf(await nextEvent(client, 'screen_frame'));
  assert.deepEqual([jpegInfo(frame).width, jpegInfo(frame).height], [960, 540]);
  assert.equal(program.count(/^Error en streaming/), 0);
});

// Last: the desktop does not come back. The program's window goes with the compositor; the rest
// of the program serves on.
test('when the compositor ends, frames and input fail with a line each and the program goes on',
  async () => {
    const failedFrames = () => program.count(/^Error en streaming: /);
    assert.equal(failedFrames(), 0);
    process.kill(Number(process.env.ZOVAN_SWAY_PID), 'SIGTERM');
    const failedFrame = await program.waitForLine(/^Error en streaming: /);
    assert.match(failedFrame, /Wayland compositor/);
    // One line a turn, each after the half-second pause, while the compositor stays away.
    await waitFor(() => failedFrames() >= 3, 'more failed frames', 5000);
    client.emit('mouse_move', { dx: 5, dy: 5 });
    const failedMove = await waitFor(
      () => program.errorLines.find((l) => l.startsWith("event 'mouse_move' failed: ")),
      'the failed move');
    assert.match(failedMove, /Wayland compositor/);
    // Still serving: a new client connects and the old one is still connected.
    const other = await connectClient({ transports: ['websocket'] });
    other.close();
    assert.equal(client.connected, true);
    assert.equal(program.exit, null);
  });
