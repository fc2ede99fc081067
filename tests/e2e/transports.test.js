// The official client over each transport, and the upgrade from polling to WebSocket.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connect, closeAll, next } = require('./server');

// One I/O thread as the program runs, and four, where strands alone keep each connection's
// steps in order.
for (const ioThreads of ['1', '4']) {
  test(`transports with ${ioThreads} I/O thread(s)`, async (t) => {
    const server = await startServer(['--io-threads', ioThreads]);
    t.after(() => { closeAll(); server.stop(); });

    const cases = [
      { name: 'polling only', options: { transports: ['polling'] }, expect: 'polling' },
      { name: 'websocket only', options: { transports: ['websocket'] }, expect: 'websocket' },
      { name: 'polling upgraded to websocket', options: {}, expect: 'websocket' },
    ];
    for (const c of cases) {
      await t.test(c.name, async () => {
        const socket = await connect(server, c.options);
        if (c.expect === 'websocket' && socket.io.engine.transport.name !== 'websocket') {
          await next(socket.io.engine, 'upgrade');
        }
        assert.equal(socket.io.engine.transport.name, c.expect);
        // Several round trips, so packets queued around the upgrade are not lost or reordered.
        for (let i = 0; i < 5; i++) {
          socket.emit('echo', { i, text: 'ñ✓' });
          assert.deepEqual(await next(socket, 'echo'), { arg: { i, text: 'ñ✓' } });
        }
        // Pings are answered: the session outlives several ping interval + timeout spans.
        await new Promise((r) => setTimeout(r, 1500));
        assert.ok(socket.connected);
        socket.emit('echo', { after: 'pings' });
        assert.deepEqual(await next(socket, 'echo'), { arg: { after: 'pings' } });
        socket.close();
      });
    }
  });
}
