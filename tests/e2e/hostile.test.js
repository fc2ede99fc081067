// What a hostile peer on the network does to the event server: a session torn down while its
// transport still runs, protocol corner cases, foreign Host names, memory and descriptors
// claimed by one address. The server must stay up and keep serving the others.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { startServer, connect, closeAll, next, until } = require('./server');
const { joinedWebSocket } = require('./raw');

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
