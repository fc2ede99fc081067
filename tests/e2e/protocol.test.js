// The Engine.IO rules as a raw peer meets them: error answers, Origin checks, CORS, and the
// cases that close one session (overlapping polls, oversized bodies and messages, malformed
// packets, silence) while the server goes on.
'use strict';
const net = require('node:net');
const test = require('node:test');
const assert = require('node:assert/strict');
const WebSocket = require('ws');
const { startServer, connect, closeAll, next, until } = require('./server');
const { request, eio, pollingSession, joinedWebSocket } = require('./raw');

const sleep = (ms) => new Promise((r) => setTimeout(r, ms));

test('protocol', async (t) => {
  // Long heartbeat so only the case under test ends a session.
  const server = await startServer(['--ping-interval', '5000', '--ping-timeout', '5000',
                                    '--connect-timeout', '5000']);
  t.after(() => { closeAll(); server.stop(); });

  await t.test('error answers', async () => {
    const cases = [
      ['GET', eio('transport=carrier-pigeon'), {}, 400, 0, 'Transport unknown'],
      ['GET', eio('transport=polling&sid=no-such-session'), {}, 400, 1, 'Session ID unknown'],
      ['POST', eio('transport=polling'), {}, 400, 2, 'Bad handshake method'],
      ['GET', eio('transport=websocket'), {}, 400, 3, 'Bad request'],  // no upgrade header
      ['GET', '/socket.io/?EIO=3&transport=polling', {}, 400, 5, 'Unsupported protocol version'],
      ['GET', '/socket.io/?transport=polling', {}, 400, 5, 'Unsupported protocol version'],
    ];
    for (const [method, path, headers, status, code, message] of cases) {
      const answer = await request(server, method, path, { headers });
      assert.equal(answer.status, status, `${method} ${path}`);
      assert.deepEqual(JSON.parse(answer.body), { code, message }, `${method} ${path}`);
    }
    assert.equal((await request(server, 'GET', '/index.html')).status, 404);
  });

  await t.test('origins: local ones pass with CORS, others get 403 and code 4', async () => {
    const cases = [
      [undefined, 200],
      ['http://localhost:3000', 200],
      ['http://127.0.0.9', 200],
      ['http://192.168.1.20:8080', 200],
      ['http://10.1.2.3', 200],
      ['http://[fe80::1]', 200],
      ['https://example.com', 403],
      ['null', 403],
    ];
    for (const [origin, status] of cases) {
      const headers = origin ? { origin } : {};
      const answer = await request(server, 'GET', eio('transport=polling'), { headers });
      assert.equal(answer.status, status, String(origin));
      if (status === 403) {
        assert.deepEqual(JSON.parse(answer.body), { code: 4, message: 'Forbidden' });
        assert.equal(answer.headers['access-control-allow-origin'], undefined);
      } else if (origin) {
        assert.equal(answer.headers['access-control-allow-origin'], origin);
        assert.equal(answer.headers['access-control-allow-credentials'], 'true');
      }
    }
    assert.match(server.stderr, /refused a request from origin 'https:\/\/example.com'/);
  });

  await t.test('a refused origin cannot upgrade to a WebSocket either', async () => {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio('transport=websocket')}`,
                             { origin: 'https://example.com' });
    const status = await new Promise((resolve) => {
      ws.on('unexpected-response', (req, res) => resolve(res.statusCode));
      ws.on('open', () => resolve('open'));
    });
    assert.equal(status, 403);
  });

  await t.test('a request head over 8 KB is cut off, the server goes on', async () => {
    const socket = net.connect(server.port, '127.0.0.1');
    socket.on('error', () => {});
    socket.write(`GET ${eio('transport=polling')} HTTP/1.1\r\nHost: x\r\nX-Big: ${'y'.repeat(9000)}\r\n\r\n`);
    let answer = '';
    socket.on('data', (chunk) => { answer += chunk; });
    await new Promise((resolve) => socket.on('close', resolve));
    assert.equal(answer, '');
    assert.equal((await request(server, 'GET', eio('transport=polling'))).status, 200);
  });

  await t.test('a CORS preflight is answered', async () => {
    const answer = await request(server, 'OPTIONS', eio('transport=polling'), {
      headers: { origin: 'http://192.168.0.7', 'access-control-request-method': 'POST',
                 'access-control-request-headers': 'content-type' },
    });
    assert.equal(answer.status, 204);
    assert.equal(answer.headers['access-control-allow-origin'], 'http://192.168.0.7');
    assert.equal(answer.headers['access-control-allow-headers'], 'content-type');
    assert.match(answer.headers['access-control-allow-methods'], /POST/);
  });

  await t.test('polling: join, event, ack, batch of packets in one body', async () => {
    const session = await pollingSession(server);
    assert.equal((await session.post('40')).body, 'ok');
    assert.match((await session.get()).body, /^40\{"sid":"[^"]+"\}/);
    // Two packets in one POST, joined by the record separator.
    await session.post('42["echo",{"n":1}]\x1e421["echo",{"n":2}]');
    const seen = [];
    const wanted = ['42["echo",{"arg":{"n":1}}]', '431[]'];
    while (!wanted.every((packet) => seen.includes(packet))) {
      seen.push(...(await session.get()).body.split('\x1e'));
    }
    // The ack of the second event follows the broadcast of the first.
    assert.ok(seen.indexOf(wanted[0]) < seen.indexOf(wanted[1]), seen.join(' | '));
  });

  await t.test('upgrade: probe answered, waiting GET released with a noop, then WebSocket only', async () => {
    const session = await pollingSession(server);
    await session.post('40');
    // The CONNECT answer, and the connect handler's broadcast, which may come in a later GET.
    let polled = '';
    while (!polled.includes('42["joined"')) polled += (await session.get()).body;
    const waiting = session.get();
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio(`transport=websocket&sid=${session.sid}`)}`);
    const messages = [];
    ws.on('message', (data) => messages.push(data.toString()));
    await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
    const started = Date.now();
    ws.send('2probe');
    assert.equal((await waiting).body, '6');  // long before the 5 s ping would answer it
    assert.ok(Date.now() - started < 2000);
    await until(() => messages.includes('3probe'), 2000, 'the probe answer');
    ws.send('5');
    ws.send('42["echo",{"over":"websocket"}]');
    await until(() => messages.includes('42["echo",{"arg":{"over":"websocket"}}]'), 2000, 'echo');
    const late = await session.get();
    assert.equal(late.status, 400);
    assert.equal(JSON.parse(late.body).code, 3);
    ws.close();
  });

  await t.test('a second waiting GET closes the session', async () => {
    const session = await pollingSession(server);
    const first = session.get();
    await sleep(50);
    const second = await session.get();
    assert.equal(second.status, 400);
    assert.equal(JSON.parse(second.body).code, 3);
    assert.equal((await first).body, '1');  // the waiting GET learns of the close
    assert.equal(JSON.parse((await session.get()).body).code, 1);
  });

  await t.test('a POST over maxPayload gets 413 and closes the session', async () => {
    const session = await pollingSession(server);
    const answer = await session.post('4' + 'x'.repeat(150_000));
    assert.equal(answer.status, 413);
    await sleep(50);
    assert.equal(JSON.parse((await session.get()).body).code, 1);
  });

  await t.test('a POST announcing more than maxPayload gets 413 at once and closes the session',
    async () => {
      const session = await pollingSession(server);
      const socket = net.connect(server.port, '127.0.0.1');
      let answer = '';
      socket.setEncoding('latin1');
      socket.on('data', (chunk) => { answer += chunk; });
      const ended = new Promise((resolve) => socket.on('close', resolve));
      // Only the head is sent: the answer must not wait for a body it is going to refuse.
      socket.write(`POST ${eio(`transport=polling&sid=${session.sid}`)} HTTP/1.1\r\n` +
                   'Host: 127.0.0.1\r\nContent-Type: text/plain\r\nContent-Length: 2000000\r\n\r\n');
      await ended;
      assert.match(answer, /^HTTP\/1\.1 413 /);
      await sleep(50);
      assert.equal(JSON.parse((await session.get()).body).code, 1);
    });

  await t.test('a WebSocket message over maxPayload closes with 1009', async () => {
    const ws = await joinedWebSocket(server);
    const closed = new Promise((resolve) => ws.on('close', (code) => resolve(code)));
    ws.send(`42["echo",{"big":"${'x'.repeat(150_000)}"}]`);
    assert.equal(await closed, 1009);
  });

  await t.test('a client flooding its handler queue is cut off and its backlog dropped', async () => {
    const observer = await connect(server);
    let handled = 0;
    observer.on('slow_done', () => { handled++; });
    const flooder = await joinedWebSocket(server);
    const closed = new Promise((resolve) => flooder.on('close', resolve));
    for (let i = 0; i < 4200; i++) flooder.send('42["slow",{"ms":20}]');
    await closed;
    assert.match(server.stderr, /too many events waiting for their handlers/);
    const atClose = handled;
    await sleep(600);
    // Kept, the backlog would run for 80 s at one event every 20 ms.
    assert.ok(handled - atClose <= 3, `${handled - atClose} queued events still ran`);
    observer.emit('echo', { after: 'flood' });
    assert.deepEqual(await next(observer, 'echo'), { arg: { after: 'flood' } });
  });

  await t.test('DISCONNECT leaves the namespace, the session stays and may join again', async () => {
    const observer = await connect(server);
    const ws = await joinedWebSocket(server);
    ws.send('41');
    await sleep(50);
    observer.emit('echo', { n: 'while out' });
    await next(observer, 'echo');
    await sleep(50);
    assert.ok(!ws.messages.some((m) => String(m).includes('while out')), ws.messages.join(' | '));
    ws.send('40');
    await until(() => ws.messages.filter((m) => String(m).startsWith('40{')).length === 2, 2000, 'rejoin');
    observer.emit('echo', { n: 'back in' });
    await until(() => ws.messages.some((m) => String(m).includes('back in')), 2000, 'echo after rejoin');
    ws.close();
  });

  await t.test('a malformed packet closes that session only', async () => {
    const bad = await joinedWebSocket(server);
    const good = await joinedWebSocket(server);
    const closed = new Promise((resolve) => bad.on('close', resolve));
    bad.send('42["echo",{unquoted}]');
    await closed;
    assert.match(server.stderr, /malformed Socket.IO packet/);
    good.send('42["echo",{"still":"here"}]');
    await until(() => good.messages.includes('42["echo",{"arg":{"still":"here"}}]'), 2000, 'echo');
    good.close();
  });

});

test('heartbeat and connect timeout', async (t) => {
  const server = await startServer(['--ping-interval', '200', '--ping-timeout', '200',
                                    '--connect-timeout', '400']);
  t.after(() => server.stop());

  await t.test('a client that never answers pings is closed after interval + timeout', async () => {
    // The interval runs from the handshake, not from joining the namespace.
    const started = Date.now();
    const session = await pollingSession(server);
    assert.equal((await session.post('40')).body, 'ok');
    let polled = '';  // the CONNECT answer and the connect handler's broadcast
    while (!polled.includes('42["joined"')) polled += (await session.get()).body;
    // The ping comes about one interval later; a join broadcast caused by another test's client
    // may come before it.
    let packets = [];
    while (!packets.includes('2')) {
      packets = (await session.get()).body.split('\x1e');
      assert.ok(packets.every((p) => p === '2' || p.startsWith('42["joined"')), packets.join('|'));
    }
    assert.ok(Date.now() - started >= 150);
    await sleep(350);  // no pong
    assert.equal(JSON.parse((await session.get()).body).code, 1);
  });

  await t.test('a session that never joins the namespace is closed', async () => {
    const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio('transport=websocket')}`);
    ws.on('message', (data) => { if (data.toString() === '2') ws.send('3'); });
    const started = Date.now();
    await new Promise((resolve) => ws.on('close', resolve));
    const lasted = Date.now() - started;
    assert.ok(lasted >= 350 && lasted < 2000, `closed after ${lasted} ms`);
  });
});
