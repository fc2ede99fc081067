'use strict';
// The running program fed what no phone sends: broken Engine.IO and Socket.IO packets, bad
// sessions and versions, payloads at and over the limit, broken WebSocket frames, oversized
// and trickling request heads. Each row checks the protocol's answer, and that another client
// still receives frames afterwards.
const test = require('node:test');
const assert = require('node:assert/strict');
const {
  Program, WebSocket, sleep, eio, frameWatcher, request, errorBody, pollingSession,
  joinedWebSocket, closedWithin, rawConnection, rawWebSocket, clientFrame, waitFor, centrePointer,
  movesWithin,
} = require('./support');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { execFileSync, spawn } = require('node:child_process');
const { connectClient } = require('../e2e/support/program');

const maxPayload = 1_000_000;
// An event no handler knows, padded so its whole packet text is `size` bytes.
function paddedPacket(prefix, size) {
  const head = `${prefix}["no_such_event",{"pad":"`;
  return head + 'x'.repeat(size - head.length - 3) + '"}]';
}

// ---- Hostile clients: a session torn down behind a stuck write, memory one connection claims,
// a handshake flood, descriptors held by idle peers, foreign Host names. Each row checks that the
// program lives, that another client still receives frames and moves the pointer within a
// second, that resident memory stays under `hostileResidentBound`, and that the program's new
// lines are single short ones. A program of its own, started with a soft descriptor limit of 256
// under its hard one, as some systems start programs.
// Bytes; the program idles near 50 MB. Under ASan, add its quarantine of freed memory (256 MB)
// and shadow: the attacks it guards against took the program to gigabytes.
const hostileResidentBound = (process.env.ZOVAN_SANITIZER === 'address' ? 600 : 200) * 1024 * 1024;
const hostileLongestLine = 300;
const hostileSoftDescriptors = 256;

function statusField(pid, field) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(status)[1]) * 1024;
}

// [soft, hard] of the program's open-file limit.
function descriptorLimits(pid) {
  const line = fs.readFileSync(`/proc/${pid}/limits`, 'utf8').split('\n')
    .find((l) => l.startsWith('Max open files'));
  return line.split(/\s+/).slice(3, 5).map(Number);
}

// Alternating full-screen noise on the virtual desktop, so that every frame is large.
function showNoise(dir) {
  const images = ['a', 'b'].map((name) => {
    const file = path.join(dir, `${name}.png`);
    execFileSync('convert', ['-size', '1920x1080', 'xc:', '+noise', 'Random', file]);
    return file;
  });
  return spawn('animate', ['-delay', '5', '-geometry', '+0+0', ...images], { stdio: 'ignore' });
}

// Resolves once the program's bytes queued to the client on `port` stop growing: its frame
// write waits on a client that does not read. The wait is generous: on a loaded machine the
// frames that fill the socket come slowly.
async function writeStuckTo(port) {
  let last = -1;
  await waitFor(() => {
    const line = execFileSync('ss', ['-tnH', 'state', 'established', `dport = :${port}`]).toString();
    const queued = Number(line.trim().split(/\s+/)[1] || 0);
    const still = queued > 0 && queued === last;
    last = queued;
    return still;
  }, 'a frame write stuck behind a client that does not read', 30_000, 300);
}

test('hostile clients', async (t) => {
  const hard = Number(execFileSync('sh', ['-c', 'ulimit -Hn']).toString());
  const program = await Program.start({ limits: [`--nofile=${hostileSoftDescriptors}:${hard}`] });
  const watcher = await frameWatcher();
  const mover = await connectClient({ transports: ['websocket'] });
  t.after(async () => { watcher.close(); mover.close(); await program.stop(); });
  let peakResident = 0;

  async function served(what, outBefore, errBefore) {
    assert.equal(program.exit, null, `the program ended after ${what}`);
    for (const line of [...program.lines.slice(outBefore), ...program.errorLines.slice(errBefore)]) {
      assert.doesNotMatch(line, /[\x00-\x1f\x7f]/, `${what}: ${JSON.stringify(line)}`);
      assert.ok(line.length <= hostileLongestLine, `${what}: a line of ${line.length} characters`);
    }
    await watcher.framesAfter(what);
    centrePointer();
    mover.emit('mouse_move', { dx: 7, dy: 3 });
    await waitFor(() => /x:967 y:543 /.test(execFileSync('xdotool', ['getmouselocation']).toString()),
                  `a pointer move by another client after ${what}`, 1000, 10);
    peakResident = Math.max(peakResident, statusField(program.child.pid, 'VmRSS'));
    assert.ok(peakResident < hostileResidentBound, `${what}: ${peakResident} bytes resident`);
  }

  // Runs `attack`, then the checks every row ends with.
  async function row(what, attack) {
    await t.test(what, async () => {
      const outBefore = program.lines.length;
      const errBefore = program.errorLines.length;
      await attack({ errBefore });
      await served(what, outBefore, errBefore);
    });
  }

  await row('the descriptor limit is raised to the hard one', async () => {
    assert.deepEqual(descriptorLimits(program.child.pid), [hard, hard]);
  });

  await row('more idle connections than the starting descriptor limit', async () => {
    const idle = await Promise.all(Array.from({ length: hostileSoftDescriptors + 50 },
                                              () => rawConnection()));
    // A client that comes now is served like the others.
    const late = await connectClient({ transports: ['websocket'] });
    await new Promise((resolve) => late.once('screen_frame', resolve));
    late.close();
    for (const socket of idle) socket.destroy();
  });

  await row('an undecodable message behind a stuck frame write', async () => {
    const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'zovan-noise-'));
    const noise = showNoise(dir);
    try {
      const stuck = await joinedWebSocket();
      stuck._socket.pause();
      await writeStuckTo(stuck._socket.localPort);
      stuck.send('');
      await sleep(300);
      stuck._socket.resume();
      assert.notEqual(await closedWithin(stuck, 3000), 'open');
    } finally {
      process.kill(noise.pid, 'SIGTERM');
      fs.rmSync(dir, { recursive: true, force: true });
    }
  });

  await row('large events waiting behind a slow one', async ({ errBefore }) => {
    const ws = await joinedWebSocket();
    // Typing holds the connection's queue while the rest pile up behind it.
    ws.send(`42["type_text",{"text":"${'a'.repeat(2000)}"}]`);
    const pad = 'x'.repeat(990_000);
    for (let i = 0; i < 30; i++) ws.send(`42${i + 1}["no_such_event",{"pad":"${pad}"}]`);
    assert.notEqual(await closedWithin(ws, 5000), 'open');
    assert.ok(program.errorLines.slice(errBefore)
      .some((l) => /too many bytes of events waiting for their handlers/.test(l)));
  });

  await row('one attachment named by every placeholder', async ({ errBefore }) => {
    const ws = await joinedWebSocket();
    const placeholder = '{"_placeholder":true,"num":0}';
    // 560 kB sent; placed, it would be 1 GB.
    ws.send(`451-["no_such_event",[${Array(2000).fill(placeholder).join(',')}]]`);
    ws.send(Buffer.alloc(500_000, 0x41));
    assert.notEqual(await closedWithin(ws, 3000), 'open');
    assert.ok(program.errorLines.slice(errBefore)
      .some((l) => /placeholders expand past the payload limit/.test(l)));
  });

  await row('a flood of handshakes never used, from one address', async ({ errBefore }) => {
    let refused = 0;
    for (let round = 0; round < 40; round++) {
      const answers = await Promise.all(Array.from({ length: 50 }, () =>
        request('GET', eio('transport=polling'), { localAddress: '127.0.0.2' })));
      refused += answers.filter((a) => a.status === 503).length;
    }
    assert.ok(refused >= 2000 - 128, `${refused} of 2000 refused`);
    // One line a second at most tells of them.
    const lines = program.errorLines.slice(errBefore).filter((l) => l.includes('refused a session'));
    assert.ok(lines.length >= 1 && lines.length <= 10, lines.join('\n'));
    // A client from another address gets in at once.
    const late = await connectClient({ transports: ['polling'] });
    await new Promise((resolve) => late.once('screen_frame', resolve));
    late.close();
  });

  await row('a page on a name that points here', async () => {
    const answer = await request('GET', eio('transport=polling'),
                                 { headers: { host: 'evil.example:5000', origin: 'http://evil.example:5000' } });
    assert.equal(answer.status, 403);
    assert.equal(answer.headers['access-control-allow-origin'], undefined);
  });

  t.diagnostic(`peak resident memory over the rows: ${Math.round(peakResident / 1024 / 1024)} MB, ` +
               `high-water mark ${Math.round(statusField(program.child.pid, 'VmHWM') / 1024 / 1024)} MB`);
});

test('bad input', async (t) => {
  const program = await Program.start();
  const watcher = await frameWatcher();
  t.after(async () => { watcher.close(); await program.stop(); });

  await t.test('error answers of the handshake and of sessions', async () => {
    const closed = await pollingSession();
    await closed.post('1');  // the client's close packet ends the session
    const rows = [
      ['unknown transport', 'GET', eio('transport=tcp'), 0],
      ['unknown session id', 'GET', eio('transport=polling&sid=AAAAAAAAAAAAAAAAAAAA'), 1],
      ['a session id used again after its close', 'GET', eio(`transport=polling&sid=${closed.sid}`), 1],
      ['a handshake by POST', 'POST', eio('transport=polling'), 2],
      ['a WebSocket asked for without an upgrade', 'GET', eio('transport=websocket'), 3],
      ['protocol 3', 'GET', '/socket.io/?EIO=3&transport=polling', 5],
      ['protocol 5', 'GET', '/socket.io/?EIO=5&transport=polling', 5],
      ['a protocol that is no number', 'GET', '/socket.io/?EIO=four&transport=polling', 5],
      ['another protocol on a session', 'GET', `/socket.io/?EIO=3&transport=polling&sid=${closed.sid}`, 3],
      ['a broken query', 'GET', '/socket.io/?EIO=4&transport=polling&%zz', 3],
    ];
    for (const [what, method, target, code] of rows) {
      const answer = await request(method, target);
      assert.equal(answer.status, 400, what);
      assert.equal(errorBody(answer).code, code, what);
      await watcher.framesAfter(what);
    }
  });

  await t.test('malformed Engine.IO payloads close their polling session', async () => {
    for (const body of ['', '9', 'x', '4hello\x1e', 'bnot base64!', '\x1e\x1e']) {
      const session = await pollingSession();
      const answer = await session.post(body);
      assert.equal(answer.status, 400, JSON.stringify(body));
      assert.equal(errorBody(await session.get()).code, 1, `${JSON.stringify(body)} closed it`);
      await watcher.framesAfter(`payload ${JSON.stringify(body)}`);
    }
  });

  await t.test('malformed Socket.IO packets close their session only', async () => {
    const packets = ['4', '47', '42', '42[', '42{}', '42[]', '42[{}]', '42["connect"]',
                     '42"mouse_move"', '4999999999999999999999["x"]', '45-["x"]', '4/x', '40[]'];
    for (const packet of packets) {
      const ws = await joinedWebSocket();
      ws.send(packet);
      assert.notEqual(await closedWithin(ws, 2000), 'open', packet);
      await watcher.framesAfter(packet);
    }
    assert.match(program.errorLines.join('\n'), /malformed Socket.IO packet/);
  });

  await t.test('a second waiting poll is refused and ends the session', async () => {
    // Not joined to the namespace, so no frame answers the first poll at once.
    const session = await pollingSession();
    const first = session.get();
    await sleep(100);
    const second = await session.get();
    assert.equal(second.status, 400);
    assert.equal(errorBody(second).code, 3);
    assert.equal((await first).body, '1');
    await watcher.framesAfter('a second poll');
  });

  await t.test('payloads at maxPayload pass, one byte more is refused', async () => {
    const session = await pollingSession();
    await session.post('40');
    const at = await session.post(paddedPacket('42', maxPayload));
    assert.equal(at.status, 200);
    assert.equal(at.body, 'ok');
    assert.match((await session.get()).body, /^40/, 'the session lives on');
    const over = await session.post(paddedPacket('42', maxPayload + 1));
    assert.equal(over.status, 413);
    await watcher.framesAfter('a polling body over the limit');

    // The refusal comes before the body is read; a client that goes on sending the body must
    // still be able to read it, so the server may not reset the connection under it.
    const late = await rawConnection({ allowHalfOpen: true });
    const body = paddedPacket('42', maxPayload + 1);
    late.write(`POST ${eio(`transport=polling&sid=${(await pollingSession()).sid}`)} HTTP/1.1\r\n` +
               `Host: 127.0.0.1\r\nContent-Length: ${body.length}\r\n\r\n`);
    await waitFor(() => late.data.includes('\r\n\r\n'), 'the answer to a body over the limit');
    assert.match(late.data.toString(), /^HTTP\/1\.1 413 /);
    for (let at = 0; at < body.length; at += 65536) late.write(body.slice(at, at + 65536));
    late.end();
    await late.ended;
    assert.equal(late.error, undefined, 'the rest of the refused body was taken in, not reset');

    const ws = await joinedWebSocket();
    ws.send(paddedPacket('42', maxPayload));
    assert.equal(await closedWithin(ws, 1000), 'open');
    ws.send(paddedPacket('42', maxPayload + 1));
    assert.equal(await closedWithin(ws, 2000), 1009);
    await watcher.framesAfter('a WebSocket message over the limit');
  });

  await t.test('broken WebSocket frames', async () => {
    // Invalid UTF-8 in a text frame: the WebSocket protocol's own close code.
    const ws = await joinedWebSocket();
    ws._sender.sendFrame(WebSocket.Sender.frame(Buffer.from([0x34, 0x32, 0xc3, 0x28]),
      { fin: true, opcode: 1, mask: true, readOnly: false, rsv1: false }));
    assert.equal(await closedWithin(ws, 2000), 1007);
    await watcher.framesAfter('invalid UTF-8');

    // A frame that promises more bytes than come, then the peer leaves.
    const truncated = await rawWebSocket();
    truncated.write(clientFrame(1, '40').subarray(0, 4));
    truncated.write(Buffer.from([0x81, 0xfe, 0x10, 0x00, 0, 0, 0, 0, 0x34]));
    await sleep(200);
    truncated.end();
    assert.ok(await Promise.race([truncated.ended, sleep(2000).then(() => false)]) !== false,
      'the server closes a half-sent frame once the peer has left');
    await watcher.framesAfter('a truncated frame');

    // An unmasked client frame breaks the protocol: closed with 1002.
    const unmasked = await rawWebSocket();
    unmasked.write(Buffer.from([0x81, 0x02, 0x34, 0x30]));
    await Promise.race([unmasked.ended, sleep(2000)]);
    assert.ok(unmasked.data.includes(Buffer.from([0x88, 0x02, 0x03, 0xea])), 'close 1002');
    await watcher.framesAfter('an unmasked frame');
  });

  await t.test('binary attachments that never come or come in excess', async () => {
    const waiting = await joinedWebSocket();
    waiting.send('451-["no_such_event",{"_placeholder":true,"num":0}]');
    assert.equal(await closedWithin(waiting, 500), 'open', 'it waits for its attachment');
    await watcher.framesAfter('an attachment that never came');
    waiting.send('42["no_such_event"]');  // text while an attachment is due
    assert.notEqual(await closedWithin(waiting, 2000), 'open');

    const excess = await joinedWebSocket();
    excess.send('451-["no_such_event",{"_placeholder":true,"num":0}]');
    excess.send(Buffer.from([1, 2, 3]));
    excess.send(Buffer.from([4, 5, 6]));
    assert.notEqual(await closedWithin(excess, 2000), 'open');
    const lines = program.errorLines.join('\n');
    assert.match(lines, /a text packet arrived between binary attachments/);
    assert.match(lines, /a binary message without a binary event/);
    await watcher.framesAfter('an attachment too many');
  });

  await t.test('deeply nested JSON', async () => {
    const ws = await joinedWebSocket();
    ws.send(`42["mouse_move",${'['.repeat(100_000)}${']'.repeat(100_000)}]`);
    assert.notEqual(await closedWithin(ws, 2000), 'open');
    await watcher.framesAfter('deeply nested JSON');
  });

  await t.test('request heads: a long header line is refused, a trickling head is cut off', async () => {
    const fits = await request('GET', eio('transport=polling'), { headers: { 'x-pad': 'a'.repeat(7000) } });
    assert.equal(fits.status, 200);

    const long = await rawConnection();
    long.write(`GET ${eio('transport=polling')} HTTP/1.1\r\nX-Pad: ${'a'.repeat(9000)}\r\n\r\n`);
    const lasted = await Promise.race([long.ended, sleep(3000).then(() => null)]);
    assert.notEqual(lasted, null, 'a head over 8 KB closes the connection');
    await watcher.framesAfter('a long header line');

    // One byte every 200 ms, never ending: the head's time limit (30 s) ends it.
    const trickle = await rawConnection();
    const head = `GET ${eio('transport=polling')} HTTP/1.1\r\nX-Slow: `;
    let i = 0;
    const timer = setInterval(() => trickle.write(i < head.length ? head[i++] : 'a'), 200);
    try {
      const ms = await Promise.race([trickle.ended, sleep(40_000).then(() => null)]);
      assert.ok(ms !== null && ms >= 29_000, `the trickling head lasted ${ms} ms`);
      assert.equal(trickle.data.length, 0, 'no answer to a head that never ended');
    } finally {
      clearInterval(timer);
    }
    await watcher.framesAfter('a trickling head');
  });

  await t.test('the program runs on, with no frame attempt failed', () => {
    assert.equal(program.exit, null);
    assert.equal(program.count(/^Error/), 0, program.lines.join('\n'));
  });
});

// ---- Client text on the program's lines: hostile text in the fields that reach a line, and a
// flood of one failing event. Every line stays one line, with no control character, no byte that
// is not UTF-8 and no more than a few hundred characters; a flood leaves the log small. A program
// of its own, since the monitor row makes frames fail.
const controls = /[\x00-\x1f\x7f-\x9f\ufffd]/;  // U+FFFD: how Node reads a byte that is not UTF-8
const longestLine = 600;
// AddressSanitizer holds up to 256 MB of freed memory back from reuse, and shadows what it holds.
const residentBound = (process.env.ASAN_OPTIONS ? 768 : 256) * 1024 * 1024;

function residentBytes(program) {
  const status = require('node:fs').readFileSync(`/proc/${program.child.pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]) * 1024;
}

const lineBytes = (lines) => lines.reduce((sum, line) => sum + Buffer.byteLength(line) + 1, 0);

test('client text on the lines', async (t) => {
  const program = await Program.start();
  const watcher = await frameWatcher();
  const mover = await connectClient({ transports: ['websocket'] });
  t.after(async () => { watcher.close(); mover.close(); await program.stop(); });
  let peakResident = 0;

  // What every row ends with: new lines clean and short, the others still served.
  async function served(what, outBefore, errBefore) {
    for (const line of [...program.lines.slice(outBefore), ...program.errorLines.slice(errBefore)]) {
      assert.doesNotMatch(line, controls, `${what}: ${JSON.stringify(line)}`);
      assert.ok(line.length <= longestLine, `${what}: a line of ${line.length} characters`);
    }
    await watcher.framesAfter(what);
    await movesWithin(mover, what);
    peakResident = Math.max(peakResident, residentBytes(program));
    assert.ok(peakResident < residentBound, `${what}: ${peakResident} bytes resident`);
    assert.equal(program.exit, null);
  }

  // [what, event, argument, the line it must write on stdout (out) or stderr (err)]
  const rows = [
    ['a button name with a line break and terminal escapes', 'mouse_click',
     { button: "x\nevent 'forged' failed: \x1b[31mred\x1b[0m\x07" },
     ['err', "event 'mouse_click' failed: unknown mouse button " +
             "'x\\nevent 'forged' failed: \\u001b[31mred\\u001b[0m\\u0007'; " +
             'the buttons are left, middle and right']],
    ['C1 controls in a key name', 'key_press', { key: 'a\u0085b\u009b31mc' },
     ['out', 'DEBUG: Llego la tecla -> a\\u0085b\\u009b31mc']],
    ['a key name of 900,000 characters', 'key_press', { key: 'k'.repeat(900_000) },
     ['out', `DEBUG: Llego la tecla -> ${'k'.repeat(200)}…[900000 bytes]`]],
    ['a scroll amount of 100,000 characters', 'mouse_scroll', { amount: '9'.repeat(100_000) },
     ['err', "event 'mouse_scroll' failed: cannot use amount " +
             `"${'9'.repeat(199)}…[100002 bytes] as a whole number of scroll steps: ` +
             'out of the 64-bit range']],
  ];
  for (const [what, event, argument, [stream, expected]] of rows) {
    await t.test(what, async () => {
      const outBefore = program.lines.length;
      const errBefore = program.errorLines.length;
      await mover.timeout(5000).emitWithAck(event, argument);
      const lines = () => (stream === 'out' ? program.lines.slice(outBefore)
                                            : program.errorLines.slice(errBefore));
      await waitFor(() => lines().includes(expected), `${what}: ${expected.slice(0, 80)}`, 2000);
      assert.equal(lines().length, 1, lines().join('\n'));
      await served(what, outBefore, errBefore);
    });
  }

  await t.test('text that is not UTF-8 as the monitor', async () => {
    const outBefore = program.lines.length;
    const errBefore = program.errorLines.length;
    const ws = await joinedWebSocket();
    // A binary attachment stands in for the field: its bytes become the text, unchecked.
    ws.send('451-["change_monitor",{"monitor":{"_placeholder":true,"num":0}}]');
    ws.send(Buffer.concat([Buffer.from([0xff, 0xfe, 0x1b]), Buffer.alloc(900_000, 0x41)]));
    const streamer = `Error en streaming: the requested monitor "\\xff\\xfe\\u001b${'A'.repeat(191)}…` +
                     '[900010 bytes] is not a monitor number';
    await program.waitForLine(`DEBUG: Cambiando a monitor \\xff\\xfe\\u001b${'A'.repeat(197)}…[900003 bytes]`, 2000);
    await program.waitForLine(streamer, 2000).catch((error) => {
      throw new Error(`${error.message}\n${program.lines.slice(outBefore).join('\n')}`);
    });
    await sleep(1000);
    const bytes = lineBytes(program.lines.slice(outBefore));
    t.diagnostic(`a 900 kB monitor value: ${bytes} bytes of standard output in its first second`);
    assert.ok(bytes < 4096, 'a few short lines a second');
    ws.send('42["change_monitor",{"monitor":1}]');
    await program.waitForLine('DEBUG: Cambiando a monitor 1', 2000);
    await served('a monitor that is not UTF-8', outBefore, errBefore);
    ws.close();
  });

  await t.test('a flood of 3,000 events failing alike', async () => {
    const errBefore = program.errorLines.length;
    const ws = await joinedWebSocket();
    const started = Date.now();
    const button = 'b'.repeat(100_000);
    // Asked for acknowledgements, and at most 20 unanswered at a time: the flood is of lines,
    // not of events waiting for their handlers, which other limits are for.
    let acks = 0;
    ws.on('message', (data, binary) => { if (!binary && /^43\d+\[\]$/.test(data.toString())) acks += 1; });
    const acked = () => acks;
    for (let i = 0; i < 3000; i += 1) {
      if (i - acked() >= 20) await waitFor(() => i - acked() < 20, 'acknowledgements', 10_000, 1);
      ws.send(`42${i}["mouse_click",{"button":"${button}"}]`);
    }
    // Events of one connection are handled in order: once this one's line is out, all were.
    const lastLine = async (button) => {
      ws.send(`42["mouse_click",{"button":"${button}"}]`);
      await waitFor(() => program.errorLines.slice(errBefore).some((l) => l.includes(`'${button}'`)),
                    `the line of the event after the flood (${button})`, 30_000);
    };
    await lastLine('the end');
    const took = Date.now() - started;
    // A second later, any line brings the count of the copies left out since the last one written.
    await sleep(1100);
    await lastLine('after a second');
    const lines = program.errorLines.slice(errBefore);
    const flood = `event 'mouse_click' failed: unknown mouse button '${'b'.repeat(200)}…` +
                  "[100000 bytes]'; the buttons are left, middle and right";
    // Each failure is either written or counted in a note: none is lost.
    const written = lines.filter((l) => l === flood).length;
    const counted = lines.map((l) => /^left out (\d+) more of: (.*)$/.exec(l))
      .filter((m) => m && m[2] === flood).reduce((sum, m) => sum + Number(m[1]), 0);
    const bytes = lineBytes(lines);
    t.diagnostic(`3,000 failing events of 100 kB wrote ${lines.length} lines, ${bytes} bytes ` +
                 `of standard error; handling them took ${took} ms`);
    assert.equal(written + counted, 3000, lines.slice(0, 10).join('\n'));
    assert.ok(bytes < 16 * 1024, `${bytes} bytes of standard error`);
    await served('a flood of failing events', program.lines.length, errBefore);
    t.diagnostic(`peak resident memory sampled after each row: ${peakResident} bytes`);
    ws.close();
  });
});
