// Events from the official client reaching handlers, emits reaching clients, handler failures.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');
const { startServer, connect, closeAll, next, until } = require('./server');

test('events', async (t) => {
  const server = await startServer();
  t.after(() => { closeAll(); server.stop(); });

  await t.test('arguments reach the handler as sent', async () => {
    const socket = await connect(server);
    const cases = [
      [{ dx: 3, dy: -2.5, text: 'a"b\\c', nested: { list: [1, null, true] } }],
      [{}],
      [[1, 2]],          // not an object: the handler still gets it as it came
      ['text'],
      [],                // no argument: the handler gets null
      [{ first: 1 }, { second: 2 }],  // only the first argument counts
    ];
    for (const args of cases) {
      socket.emit('echo', ...args);
      assert.deepEqual(await next(socket, 'echo'), { arg: args.length ? args[0] : null });
    }
  });

  await t.test('an ack comes back empty once the handler ran, also for unknown events', async () => {
    const socket = await connect(server);
    assert.equal(await socket.timeout(2000).emitWithAck('echo', { x: 1 }), undefined);
    assert.equal(await socket.timeout(2000).emitWithAck('no_such_event', {}), undefined);
  });

  await t.test('a binary event is reassembled and handled', async () => {
    const socket = await connect(server);
    socket.emit('echo', { blob: Buffer.from('hi there') });
    const { arg } = await next(socket, 'echo');
    assert.deepEqual(Object.keys(arg), ['blob']);
    assert.ok(JSON.stringify(arg.blob).includes('hi there'), JSON.stringify(arg));
  });

  await t.test('a failing handler writes one line and the connection stays open', async () => {
    const socket = await connect(server);
    const before = server.stderr.length;
    socket.emit('fail', { message: 'boom' });
    socket.emit('field', [1, 2]);   // not an object: reading a field fails
    socket.emit('no_such_event', { a: 1 });
    await until(() => server.stderr.slice(before).split('\n').length > 2, 3000, 'two report lines');
    const lines = server.stderr.slice(before).trimEnd().split('\n');
    assert.equal(lines[0], "event 'fail' failed: boom");
    assert.match(lines[1], /^event 'field' failed: .*not a JSON object/);
    assert.equal(lines.length, 2);
    socket.emit('echo', { still: 'open' });
    assert.deepEqual(await next(socket, 'echo'), { arg: { still: 'open' } });
    assert.ok(socket.connected);
  });

  await t.test('an emit reaches every client, and a join is announced to all', async () => {
    const first = await connect(server, { transports: ['polling'] });
    const announced = next(first, 'joined');
    const second = await connect(server, { transports: ['websocket'] });
    await announced;
    const both = [next(first, 'echo'), next(second, 'echo')];
    second.emit('echo', { to: 'all' });
    for (const got of await Promise.all(both)) assert.deepEqual(got, { arg: { to: 'all' } });
  });

  await t.test('one client in order, two clients overlapping', async () => {
    const a = await connect(server);
    const b = await connect(server);
    // What client a receives, in order: one connection's events keep their order, while two
    // connections' deliveries may interleave either way.
    const seen = [];
    let echoesAtB = 0;
    a.on('slow_done', ({ tag }) => seen.push(`slow:${tag}`));
    a.on('echo', ({ arg }) => seen.push(`echo:${arg.from}`));
    b.on('echo', () => { echoesAtB += 1; });
    a.emit('slow', { ms: 1500, tag: 'a' });
    a.emit('echo', { from: 'a' });       // waits behind a's slow handler
    await new Promise((r) => setTimeout(r, 100));
    b.emit('echo', { from: 'b' });       // runs while a's handler sleeps
    await until(() => seen.length >= 3 && echoesAtB >= 2, 10000, 'all events');
    // Each echo reaches both clients; b's is handled while a's slow handler sleeps, a's after it.
    assert.deepEqual(seen, ['echo:b', 'slow:a', 'echo:a']);
  });

  await t.test('another namespace is refused, the default one still works', async () => {
    const other = io(`${server.url}/admin`, { forceNew: true, reconnection: false });
    const error = await next(other, 'connect_error');
    other.close();
    assert.equal(error.message, 'Invalid namespace');
    const socket = await connect(server, { auth: { token: 'ignored' } });  // auth is ignored
    socket.emit('echo', { ok: true });
    assert.deepEqual(await next(socket, 'echo'), { arg: { ok: true } });
  });
});
