// What a hostile peer on the network does to the event server: a session torn down while its
// transport still runs, protocol corner cases, foreign Host names, memory and descriptors
// claimed by one address. The server must stay up and keep serving the others.
'use strict';
const net = require('node:net');
const os = require('node:os');
const test = require('node:test');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { startServer, connect, closeAll, next, until, residentKb } = require('./server');
const { request, eio, pollingSession, joinedWebSocket } = require('./raw');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

// The server answers another client's echo: it is alive and its event path works.
async function stillServes(server, what) {
  assert.equal(server.child.exitCode, null, `the server ended after ${what}`);
  assert.equal(server.child.signalCode, null, `the server was killed by a signal after ${what}`);
  const other = await connect(server, { transports: ['websocket'] });
  other.emit('echo', { after: what });
  assert.deepEqual(await next(other, 'echo'), { arg: { after: what } }, what);
  other.close();
}

test('a session finished while its transport still runs', async (t) => {
  const server = await startServer(['--ping-interval', '60000', '--ping-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });
  const sender = await connect(server, { transports: ['websocket'] });

  // A client that stops reading until a frame write is stuck, then sends a message that is no
  // Engine.IO packet: the transport ends the session while its own read handler still runs.
  for (const message of ['', 'x', '9']) {
    const stuck = await joinedWebSocket(server);
    const closed = new Promise((resolve) => stuck.on('close', resolve));
    stuck.on('error', () => {});
    stuck._socket.pause();
    sender.emit('frames', { count: 12, bytes: 1_000_000, interval_ms: 2 });
    await next(sender, 'screen_frame_done', 10_000);
    await sleep(100);  // the last frame reaches the stuck client's write
    stuck.send(message);
    await sleep(200);
    stuck._socket.resume();
    await Promise.race([closed, sleep(3000)]);
    await stillServes(server, `an undecodable message ${JSON.stringify(message)} behind a stuck write`);
  }
});

test('protocol corner cases', async (t) => {
  const server = await startServer(['--ping-interval', '60000', '--ping-timeout', '60000',
                                    '--connect-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });

  await t.test('a close packet while a GET waits: the GET gets a noop, the sid is gone', async () => {
    const session = await pollingSession(server);
    const waiting = session.get();
    await sleep(100);
    assert.equal((await session.post('1')).status, 200);
    const released = await waiting;
    assert.equal(released.status, 200);
    assert.equal(released.body, '6');
    const after = await session.get();
    assert.equal(after.status, 400);
    assert.equal(JSON.parse(after.body).code, 1);
  });

  // The HTTP status of a WebSocket request, then the close code if it opened.
  function openAndClose(sid) {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio(`transport=websocket&sid=${sid}`)}`);
    ws.on('error', () => {});
    return new Promise((resolve) => {
      ws.on('unexpected-response', (req, res) => resolve({ status: res.statusCode }));
      ws.on('upgrade', (res) => ws.on('close', (code) => resolve({ status: res.statusCode, code })));
    });
  }

  await t.test('a second WebSocket for a session is accepted, then closed', async () => {
    const session = await pollingSession(server);
    await session.post('40');
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio(`transport=websocket&sid=${session.sid}`)}`);
    const messages = [];
    ws.on('message', (data) => messages.push(data.toString()));
    await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
    ws.send('2probe');
    await until(() => messages.includes('3probe'), 2000, 'the probe answer');
    // While the first one probes, and once it has upgraded.
    assert.deepEqual(await openAndClose(session.sid), { status: 101, code: 1000 });
    ws.send('5');
    ws.send('42["echo",{"n":1}]');
    await until(() => messages.includes('42["echo",{"arg":{"n":1}}]'), 2000, 'echo');
    assert.deepEqual(await openAndClose(session.sid), { status: 101, code: 1000 });
    ws.send('42["echo",{"n":2}]');
    await until(() => messages.includes('42["echo",{"arg":{"n":2}}]'), 2000, 'the first one goes on');
    ws.close();
  });
});

test('DNS rebinding: a page on a foreign name is refused', async (t) => {
  const server = await startServer();
  t.after(() => { closeAll(); server.stop(); });
  const own = os.hostname();
  const handshake = eio('transport=polling');
  const cases = [
    // Host, Origin, status
    ['evil.example:5000', 'http://evil.example:5000', 403],
    ['evil.example:5000', undefined, 403],
    ['evil.example:5000', 'http://evil.example:8080', 403],
    ['localhost.evil.example', undefined, 403],
    [`127.0.0.1:${server.port}`, undefined, 200],
    [`192.168.1.20:${server.port}`, 'http://192.168.1.20:8080', 200],
    [`localhost:${server.port}`, `http://localhost:${server.port}`, 200],
    [`${own}:${server.port}`, undefined, 200],
    [`${own.split('.')[0]}.local:${server.port}`, `http://${own.split('.')[0]}.local`, 200],
  ];
  for (const [host, origin, status] of cases) {
    const headers = origin ? { host, origin } : { host };
    const answer = await request(server, 'GET', handshake, { headers });
    assert.equal(answer.status, status, `Host ${host}, Origin ${origin}`);
    if (status === 403) {
      assert.equal(answer.headers['access-control-allow-origin'], undefined, host);
      assert.deepEqual(JSON.parse(answer.body), { code: 4, message: 'Forbidden' });
    }
  }
  assert.match(server.stderr, /refused a request for host 'evil.example:5000'/);

  const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio('transport=websocket')}`,
                           { headers: { host: 'evil.example:5000' } });
  ws.on('error', () => {});
  assert.equal(await new Promise((resolve) => {
    ws.on('unexpected-response', (req, res) => resolve(res.statusCode));
    ws.on('open', () => resolve('open'));
  }), 403, 'a WebSocket upgrade on a foreign name');

  // Outside the endpoint: 404, and nothing a page could read it with.
  const outside = await request(server, 'GET', '/', { headers: { origin: 'http://192.168.1.20' } });
  assert.equal(outside.status, 404);
  assert.equal(outside.headers['access-control-allow-origin'], undefined);
  assert.equal(outside.headers['access-control-allow-credentials'], undefined);
});

test('sessions one address may hold', async (t) => {
  const server = await startServer(['--limit-loopback', '1', '--sessions-per-peer', '4',
                                    '--unjoined-per-peer', '2', '--connect-timeout', '60000',
                                    '--ping-interval', '60000', '--ping-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });
  const handshake = () => request(server, 'GET', eio('transport=polling'));
  const websocketStatus = () => new Promise((resolve) => {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio('transport=websocket')}`);
    ws.on('error', () => {});
    ws.on('unexpected-response', (req, res) => resolve(res.statusCode));
    ws.on('open', () => { ws.close(); resolve(101); });
  });

  // Two waiting to join fill this address's share of those; joining frees it.
  const first = await pollingSession(server);
  const second = await pollingSession(server);
  assert.equal((await handshake()).status, 503, 'a third session waiting to join');
  assert.equal(await websocketStatus(), 503, 'nor over a WebSocket');
  await first.post('40');
  await second.post('40');
  const third = await pollingSession(server);
  await third.post('40');
  const fourth = await pollingSession(server);
  // Four sessions in all, joined or not, fill the address's share.
  assert.equal((await handshake()).status, 503, 'a fifth session');
  await fourth.post('1');
  assert.equal((await handshake()).status, 200, 'a closed session makes room');
  assert.match(server.stderr, /refused a session from 127\.0\.0\.1: too many sessions/);
});

test('sessions waiting to join, in all', async (t) => {
  const server = await startServer(['--unjoined', '20', '--connect-timeout', '60000',
                                    '--ping-interval', '60000', '--ping-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });
  const before = residentKb(server.child.pid);
  // A handshake flood: every one past the bound is refused, cheaply and with few lines.
  let refused = 0;
  for (let round = 0; round < 20; round++) {
    const answers = await Promise.all(Array.from({ length: 50 },
      () => request(server, 'GET', eio('transport=polling'))));
    refused += answers.filter((a) => a.status === 503).length;
  }
  assert.equal(refused, 1000 - 20);
  const grown = residentKb(server.child.pid) - before;
  assert.ok(grown < 8_000, `resident memory grew by ${grown} kB`);
  const lines = server.stderr.split('\n').filter((l) => l.includes('refused a session'));
  assert.ok(lines.length >= 1 && lines.length <= 5, lines.join('\n'));
  assert.match(lines[0], /too many sessions waiting to join/);
  // Another address still gets in, in place of the flood's oldest session.
  const other = await request(server, 'GET', eio('transport=polling'), { localAddress: '127.0.0.2' });
  assert.equal(other.status, 200);
});

test('memory one connection may claim', async (t) => {
  // maxPayload 100 kB here, so one connection's events may hold 4 MB while they wait.
  const server = await startServer(['--ping-interval', '60000', '--ping-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });

  await t.test('large events waiting for a slow handler are bounded in bytes', async () => {
    const flooder = await joinedWebSocket(server);
    const closed = new Promise((resolve) => flooder.on('close', resolve));
    const pad = 'x'.repeat(95_000);
    const before = residentKb(server.child.pid);
    // Far fewer than the 4,096 events allowed to wait, but 95 kB each: 9.5 MB.
    for (let i = 0; i < 100; i++) flooder.send(`42["slow",{"ms":200,"pad":"${pad}"}]`);
    await Promise.race([closed, sleep(5000)]);
    assert.match(server.stderr, /too many bytes of events waiting for their handlers/);
    const grown = residentKb(server.child.pid) - before;
    assert.ok(grown < 16_000, `resident memory grew by ${grown} kB`);
    await stillServes(server, 'a flood of large events');
  });

  await t.test('placeholders naming one attachment many times count as many copies', async () => {
    const ws = await joinedWebSocket(server);
    const closed = new Promise((resolve) => ws.on('close', resolve));
    const placeholder = '{"_placeholder":true,"num":0}';
    // 60 kB sent, 3 MB once placed.
    ws.send(`451-["echo",[${Array(50).fill(placeholder).join(',')}]]`);
    ws.send(Buffer.alloc(60_000, 7));
    await Promise.race([closed, sleep(3000)]);
    assert.match(server.stderr, /binary event placeholders expand past the payload limit/);

    // Within the limit the event goes through.
    const fits = await joinedWebSocket(server);
    fits.send(`451-["echo",[${placeholder},${placeholder}]]`);
    fits.send(Buffer.alloc(30_000, 7));
    await until(() => fits.messages.some((m) => String(m).startsWith('42["echo"')), 2000, 'echo');
    await stillServes(server, 'an attachment placed many times');
  });
});

test('a WebSocket whose peer takes no byte is closed', async (t) => {
  const server = await startServer(['--stall-limit', '1000', '--ping-interval', '60000',
                                    '--ping-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });
  const sender = await connect(server, { transports: ['websocket'] });
  const stuck = await joinedWebSocket(server);
  stuck.on('error', () => {});
  const closed = new Promise((resolve) => stuck.on('close', resolve));
  stuck._socket.pause();
  sender.emit('frames', { count: 12, bytes: 1_000_000, interval_ms: 2 });
  await next(sender, 'screen_frame_done', 10_000);
  // Past the limit and the check after it, the server has let go; reading again is too late.
  await sleep(2500);
  stuck._socket.resume();
  assert.notEqual(await Promise.race([closed, sleep(3000).then(() => 'open')]), 'open');
  // A client that reads is not touched by the same limit.
  sender.emit('frames', { count: 5, bytes: 1_000_000, interval_ms: 300 });
  await next(sender, 'screen_frame_done', 10_000);
  assert.ok(sender.connected);
});

test('out of descriptors: accept backs off and says so once', async (t) => {
  const server = await startServer([], { limits: ['--nofile=64'] });
  t.after(() => { closeAll(); server.stop(); });
  const sockets = [];
  for (let i = 0; i < 80; i++) {
    const socket = net.connect(server.port, '127.0.0.1');
    socket.on('error', () => {});
    sockets.push(socket);
  }
  await sleep(1500);
  const failures = server.stderr.split('\n').filter((l) => l.startsWith('accept failed'));
  assert.equal(failures.length, 1, server.stderr);
  assert.match(failures[0], /Too many open files/);
  for (const socket of sockets) socket.destroy();
  await sleep(100);
  await stillServes(server, 'running out of descriptors');
});
