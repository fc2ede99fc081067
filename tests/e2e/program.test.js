'use strict';
// The whole program on the virtual desktop (two 1920x1080 monitors side by side, or as
// ZOVAN_MONITOR_AREAS places them), driven by the official Socket.IO client. Uses the fixed
// ports 5000 and 5555, so it runs alone.
const test = require('node:test');
const assert = require('node:assert/strict');
const dgram = require('node:dgram');
const { execFileSync } = require('node:child_process');
const net = require('node:net');
const {
  Program, InputRecorder, chooseTrayItem, connectClient, nextEvent, jpegInfo, meanColour,
  colourWindow, monitorAreas, sleep, waitFor,
} = require('./support/program');

const frameOf = (event) => Buffer.from(event.args[0].image, 'base64');

async function withProgram(body, options) {
  const program = await Program.start(options);
  const clients = [];
  try {
    await body(program, async (opts) => {
      const client = await connectClient(opts);
      clients.push(client);
      return client;
    });
  } finally {
    for (const client of clients) client.close();
    await program.stop();
  }
}

test('the program serves every transport on port 5000', async () => {
  await withProgram(async (program, connect) => {
    for (const transports of [['polling'], ['websocket'], ['polling', 'websocket']]) {
      const client = await connect({ transports });
      assert.ok(client.connected, transports.join());
      client.close();
    }
  });
});

test('every connection counts the monitors and tells every client', async () => {
  await withProgram(async (program, connect) => {
    const first = await connect();
    const info = await nextEvent(first, 'monitors_info', 0);
    assert.deepEqual(info.args, [{ count: 2 }]);
    await program.waitForLine('DEBUG: El PC detectó 2 pantallas.');

    const mark = first.received.length;
    const second = await connect({ transports: ['websocket'] });
    assert.deepEqual((await nextEvent(second, 'monitors_info', 0)).args, [{ count: 2 }]);
    assert.deepEqual((await nextEvent(first, 'monitors_info', mark)).args, [{ count: 2 }]);

    // Standard output and the socket are separate pipes: wait for both connections' lines.
    await waitFor(() => program.count('DEBUG: El PC detectó 2 pantallas.') === 2, 'two lines');
    const lines = 2;
    const before = second.received.length;
    second.emit('request_monitors');
    assert.deepEqual((await nextEvent(second, 'monitors_info', before)).args, [{ count: 2 }]);
    await sleep(200);
    assert.equal(program.count('DEBUG: El PC detectó 2 pantallas.'), lines);
  });
});

test('frames stream from start-up, follow the selected monitor and pause on toggle', async () => {
  // Blue over the program's monitor 1, red over its monitor 2, wherever they are.
  const blue = colourWindow('blue', monitorAreas[0]);
  const red = colourWindow('red', monitorAreas[1]);
  try {
    await withProgram(async (program, connect) => {
      const client = await connect();
      const first = frameOf(await nextEvent(client, 'screen_frame', 0));
      assert.deepEqual(jpegInfo(first), { baseline: true, width: 960, height: 540, components: 3 });
      await waitFor(async () => {
        const frame = await nextEvent(client, 'screen_frame');
        const [r, , b] = meanColour(frameOf(frame));
        return b > 200 && r < 60;
      }, 'a blue frame of monitor 1');

      client.emit('change_monitor', { monitor: 2 });
      await program.waitForLine('DEBUG: Cambiando a monitor 2');
      // The frame in progress may still show monitor 1; the one after it shows monitor 2.
      const mark = client.received.length;
      await nextEvent(client, 'screen_frame', mark);
      const next = frameOf(await nextEvent(client, 'screen_frame'));
      const [r, , b] = meanColour(next);
      assert.ok(r > 200 && b < 60, `expected red, got ${[r, b]}`);
      assert.equal(jpegInfo(next).width, 960);

      client.emit('toggle_stream', {});
      await sleep(700);
      const paused = client.received.length;
      await sleep(1200);
      assert.equal(client.received.slice(paused).filter((e) => e.event === 'screen_frame').length, 0);

      client.emit('toggle_stream', { active: 'no' });
      await nextEvent(client, 'screen_frame', paused, 3000);
    });
  } finally {
    blue.kill();
    red.kill();
  }
});

test('an unusable monitor value fails each frame until a usable one arrives', async () => {
  await withProgram(async (program, connect) => {
    const client = await connect();
    await nextEvent(client, 'screen_frame', 0);
    client.emit('change_monitor', { monitor: '2' });
    await program.waitForLine('DEBUG: Cambiando a monitor 2');
    await program.waitForLine(/^Error en streaming: ./);
    await sleep(1200);
    const failures = program.count(/^Error en streaming: /);
    assert.ok(failures >= 2 && failures <= 5, `${failures} failed attempts in about 1.2 s`);

    client.emit('change_monitor', {});
    await program.waitForLine('DEBUG: Cambiando a monitor 1');
    const mark = client.received.length;
    await nextEvent(client, 'screen_frame', mark, 3000);
  });
});

test('a taken port 5000 is reported and the rest of the program runs on', async () => {
  const blocker = net.createServer();
  await new Promise((resolve) => blocker.listen(5000, '0.0.0.0', resolve));
  try {
    const program = await Program.start({ waitForServer: false });
    try {
      const line = await program.waitForLine(/^Error: /);
      assert.match(line, /in use/i);
      await sleep(500);
      assert.equal(program.exit, null, 'the program keeps running');
      assert.equal(await discover(program), 'PC_REMOTE_SERVER_HERE');
    } finally {
      await program.stop();
    }
  } finally {
    blocker.close();
  }
});

test('discovery answers the request on port 5555', async () => {
  await withProgram(async (program) => {
    assert.equal(await discover(program), 'PC_REMOTE_SERVER_HERE');
  });
});

// Asks as the phone app does while it searches: the request again every 200 ms until an answer
// comes. Port 5000 accepting says nothing of when the discovery thread has bound port 5555, and
// a request that arrives before that is gone.
function discover(program, timeoutMs = 5000, everyMs = 200) {
  return new Promise((resolve, reject) => {
    const socket = dgram.createSocket('udp4');
    const ask = () => socket.send('DISCOVER_PC_REMOTE', 5555, '127.0.0.1');
    let repeat;
    const timer = setTimeout(() => {
      clearInterval(repeat);
      socket.close();
      reject(new Error(`no discovery answer in ${timeoutMs} ms\n${portReport(program)}`));
    }, timeoutMs);
    socket.on('message', (message) => {
      clearTimeout(timer);
      clearInterval(repeat);
      socket.close();
      resolve(message.toString('latin1'));
    });
    socket.bind(0, '127.0.0.1', () => {
      ask();
      repeat = setInterval(ask, everyMs);
    });
  });
}

// Who holds port 5555 and what the program said, for a failure's message.
function portReport(program) {
  let sockets;
  try {
    sockets = execFileSync('ss', ['-uanp', 'sport = :5555'], { encoding: 'utf8' });
  } catch (error) {
    sockets = `(ss failed: ${error.message})`;
  }
  return `${sockets}program output:\n${program.lines.concat(program.errorLines).join('\n')}`;
}

test('key events of one connection arrive in order, as the keys they stand for', async () => {
  // The recorder covers the second monitor and holds the keyboard, so it sees every key.
  const recorder = await InputRecorder.start('1920x1080+1920+0');
  try {
    await withProgram(async (program, connect) => {
      const client = await connect({ transports: ['websocket'] });
      for (const key of ['wintab', 'tab', 'tab', 'enter']) client.emit('key_press', { key });
      await program.waitForLine('DEBUG: Llego la tecla -> enter');
      const presses = () => recorder.lines.filter((l) => l.startsWith('key_press '))
        .map((l) => l.split(' ')[1]);
      await waitFor(() => presses().includes('Return'), 'the Return key');
      assert.deepEqual(presses(),
        ['Control_L', 'Alt_L', 'Tab', 'Right', 'Right', 'Right', 'Return']);
    });
  } finally {
    await recorder.stop();
  }
});

test('pointer and text events land where and as they were sent', async () => {
  const recorder = await InputRecorder.start('1920x1080+1920+0');
  const since = (mark) => recorder.lines.slice(mark);
  const lastMotion = (mark) => since(mark).filter((l) => l.startsWith('motion ')).at(-1);
  try {
    await withProgram(async (program, connect) => {
      const client = await connect({ transports: ['websocket'] });
      // Far past the bottom right the pointer stops in the desktop's corner (not one of the
      // primary monitor's, where the fail-safe would refuse the moves), a known place to start.
      client.emit('mouse_move', { dx: 100000, dy: 100000 });
      await waitFor(() => lastMotion(0) === 'motion 3839 1079', 'the pointer in the corner');
      const mark = recorder.lines.length;
      client.emit('mouse_move', { dx: -400, dy: -300 });
      client.emit('mouse_move', { dx: -25, dy: 15 });
      client.emit('mouse_move', { dy: -20 });
      client.emit('mouse_click', {});
      client.emit('mouse_click', { button: 'right' });
      client.emit('mouse_scroll', { amount: 2 });
      client.emit('mouse_scroll', { amount: '-1' });
      const text = 'Zoë, 1€!';
      client.emit('type_text', { text });
      // The text of every key press, as the recorder shows it in hexadecimal UTF-8.
      const typed = () => since(mark).filter((l) => l.startsWith('key_press '))
        .map((l) => l.split(' ')[2]).filter((hex) => hex !== '-')
        .map((hex) => Buffer.from(hex, 'hex').toString('utf8')).join('');
      await waitFor(() => typed().length >= text.length, 'the typed text');
      assert.equal(typed(), text);
      const positions = since(mark).filter((l) => l.startsWith('motion '))
        .filter((l, i, all) => l !== all[i - 1]);
      assert.deepEqual(positions, ['motion 3439 779', 'motion 3414 794', 'motion 3414 774']);
      const at = '3414 774';
      assert.deepEqual(since(mark).filter((l) => l.startsWith('button_')), [
        `button_press 1 ${at}`, `button_release 1 ${at}`, `button_press 3 ${at}`,
        `button_release 3 ${at}`, `button_press 4 ${at}`, `button_release 4 ${at}`,
        `button_press 4 ${at}`, `button_release 4 ${at}`, `button_press 5 ${at}`,
        `button_release 5 ${at}`,
      ]);
    });
  } finally {
    await recorder.stop();
  }
});

test('the tray quit item ends the program with status 0 while a client watches frames', async () => {
  const program = await Program.start();
  try {
    const client = await connectClient();
    await nextEvent(client, 'screen_frame', 0);
    const disconnected = new Promise((resolve) => client.once('disconnect', resolve));
    await chooseTrayItem('quit');
    assert.deepEqual(await program.exited, { code: 0, signal: null });
    await disconnected;
    client.close();
  } finally {
    await program.stop();
  }
});
