// What a hostile peer claims of the event server's memory and descriptors: sessions one
// address holds, sessions waiting to join, events and attachments waiting on one connection,
// a peer that takes no byte, descriptors run out. The server must stay up and bounded.
'use strict';
const net = require('node:net');
const test = require('node:test');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { startServer, connect, closeAll, next, until, residentKb, stillServes } = require('./server');
const { request, eio, pollingSession, joinedWebSocket } = require('./raw');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));
// The sanitizers' shadow memory and redzones grow with what the program allocates.
const residentScale = process.env.ZOVAN_SANITIZER ? 3 : 1;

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
  assert.ok(grown < 8_000 * residentScale, `resident memory grew by ${grown} kB`);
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
    assert.ok(grown < 16_000 * residentScale, `resident memory grew by ${grown} kB`);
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

// UBSan (in the ASan build) probes memory through a pipe before its type checks: with no
// descriptor left it reports a fault that is not there.
test('out of descriptors: accept backs off and says so once', {
  skip: process.env.ZOVAN_SANITIZER === 'address' && 'UBSan needs a free descriptor of its own',
}, async (t) => {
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
