// What a hostile peer on the network does to the event server: a session torn down while its
// transport still runs, protocol corner cases, foreign Host names (memory and descriptors are
// hostile_memory.test.js). The server must stay up and keep serving the others.
'use strict';
const os = require('node:os');
const test = require('node:test');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { startServer, connect, closeAll, next, until, stillServes } = require('./server');
const { request, eio, pollingSession, joinedWebSocket } = require('./raw');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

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
