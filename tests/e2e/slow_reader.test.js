// A client that stops reading while frames and other packets are emitted: the server's memory
// stays flat, the reading client still gets everything meant for it, and a stuck client's
// in-order backlog is cut off by closing it.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connect, closeAll, next, until, residentKb } = require('./server');
const { joinedWebSocket } = require('./raw');

test('slow reader', async (t) => {
  // A long heartbeat keeps the stuck client's session open for the whole test.
  const server = await startServer(['--ping-interval', '60000', '--ping-timeout', '60000']);
  t.after(() => { closeAll(); server.stop(); });

  // The stuck client joins over a raw WebSocket, then stops reading its socket.
  const stuck = await joinedWebSocket(server);
  const reader = await connect(server, { transports: ['websocket'] });

  await t.test('frames: memory stays flat, the reader gets the newest frame', async () => {
    stuck._socket.pause();
    const frames = [];
    reader.on('screen_frame', (frame) => frames.push(frame.index));
    // Warm up allocator and socket buffers before measuring.
    reader.emit('frames', { count: 50, bytes: 66_000, interval_ms: 1 });
    await next(reader, 'screen_frame_done', 10_000);
    const before = residentKb(server.child.pid);
    // 600 frames of 66 KB: 40 MB that must not pile up behind the stuck client.
    reader.emit('frames', { count: 600, bytes: 66_000, interval_ms: 1 });
    await next(reader, 'screen_frame_done', 20_000);
    const grown = residentKb(server.child.pid) - before;
    assert.ok(grown < 12_000, `resident memory grew by ${grown} kB`);
    await until(() => frames.at(-1) === 599, 3000, 'the last frame');
    assert.ok(frames.length > 50, `only ${frames.length} frames reached the reader`);
  });

  await t.test('in-order packets: the stuck client is closed, the reader gets all', async () => {
    const flood = [];
    reader.on('flood', (packet) => flood.push(packet.index));
    reader.emit('flood', { count: 800, bytes: 20_000, interval_ms: 1 });
    await next(reader, 'flood_done', 20_000);
    await until(() => flood.length === 800, 3000, 'every flood packet');
    assert.deepEqual(flood, [...Array(800).keys()]);
    assert.match(server.stderr, /the client stopped reading/);
    assert.ok(reader.connected);
  });
});
