'use strict';
// Peak resident memory (VmHWM) of the whole program under each kind of memory or descriptor
// attack one client on the network can make, a fresh program for each. Run it on a virtual
// desktop (the program's fixed ports 5000 and 5555):
//
//   tests/support/virtual-desktop run -- node bench/load/attacks.js [--only NAME,...]
//                                        [--stalled 250] [--stalled-seconds 90]
//
// Prints one JSON line per attack: what was sent, how the program answered, its VmRSS before
// and VmHWM after, and whether a client that came afterwards was served.
const fs = require('node:fs');
const http = require('node:http');
const WebSocket = require('ws');
const { Program } = require('../../tests/e2e/support/program');
const { sleep, frameCounter, serverConnections } = require('./lib');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const only = option('--only', '').split(',').filter(Boolean);
const stalledCount = Number(option('--stalled', '250'));
const stalledSeconds = Number(option('--stalled-seconds', '90'));

const port = 5000;
const url = `ws://127.0.0.1:${port}/socket.io/?EIO=4&transport=websocket`;

function memoryKb(pid, field) {
  return Number(new RegExp(`${field}:\\s+(\\d+) kB`).exec(fs.readFileSync(`/proc/${pid}/status`, 'utf8'))[1]);
}

// A raw WebSocket joined to the namespace; resolves once the CONNECT answer came.
async function joined() {
  const ws = new WebSocket(url, { perMessageDeflate: false });
  ws.on('error', () => {});
  const answered = new Promise((resolve) => ws.on('message', (data) => {
    if (data.toString('latin1', 0, 2) === '40') resolve();
  }));
  await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
  ws.send('40');
  await answered;
  return ws;
}

// Sends `count` messages one after the other, each once the last is written, until the
// program closes the connection. Resolves with how many went out.
async function sendUntilClosed(ws, count, message) {
  let closed = false;
  ws.on('close', () => { closed = true; });
  let attempted = 0;
  while (attempted < count && !closed) {
    const error = await new Promise((resolve) => ws.send(message, resolve));
    if (error) break;
    attempted += 1;
  }
  await sleep(500);
  return { attempted, closedByProgram: closed };
}

const attacks = {
  // 3,000 type_text events of 990 kB on one connection, waiting behind each other.
  async events() {
    const ws = await joined();
    const text = 'a'.repeat(990_000);
    return sendUntilClosed(ws, 3000, `42["type_text",{"text":"${text}"}]`);
  },

  // One binary event whose placeholders all name the same 100 kB attachment: 560 kB sent.
  async placeholders() {
    const ws = await joined();
    const placeholder = '{"_placeholder":true,"num":0}';
    const closed = new Promise((resolve) => ws.on('close', () => resolve(true)));
    ws.send(`451-["type_text",{"text":[${Array(16_000).fill(placeholder).join(',')}]}]`);
    ws.send(Buffer.alloc(100_000, 0x61));
    return { closedByProgram: await Promise.race([closed, sleep(5000).then(() => false)]) };
  },

  // Engine.IO handshakes as fast as one client makes them, never used, for 10 s, from an
  // address of its own (127.0.0.2), so the client that comes afterwards is another one.
  async handshakes() {
    const agent = new http.Agent({ keepAlive: true, maxSockets: 64, localAddress: '127.0.0.2' });
    const statuses = {};
    const started = Date.now();
    const one = () => new Promise((resolve) => {
      const req = http.get({ host: '127.0.0.1', port, agent, path: '/socket.io/?EIO=4&transport=polling' },
                           (res) => { statuses[res.statusCode] = (statuses[res.statusCode] || 0) + 1;
                                      res.resume(); res.on('end', resolve); });
      req.on('error', resolve);
    });
    const worker = async () => { while (Date.now() - started < 10_000) await one(); };
    await Promise.all(Array.from({ length: 64 }, worker));
    agent.destroy();
    const total = Object.values(statuses).reduce((a, b) => a + b, 0);
    return { handshakesPerSecond: Math.round(total / 10), statuses };
  },

  // Sessions that join, never read, and send their pongs blindly.
  async stalled(program) {
    const sockets = [];
    for (let i = 0; i < stalledCount; i += 1) {
      const ws = await joined();
      ws._socket.pause();
      sockets.push(ws);
    }
    const pongs = setInterval(() => { for (const ws of sockets) ws.send('3'); }, 10_000);
    const held = [];
    for (let t = 0; t < stalledSeconds; t += 15) {
      await sleep(15_000);
      held.push(serverConnections(port) - 0);
    }
    clearInterval(pongs);
    for (const ws of sockets) ws.terminate();
    return { sessions: stalledCount, serverConnectionsEvery15s: held, rssKbAtEnd: memoryKb(program.child.pid, 'VmRSS') };
  },
};

(async () => {
  for (const [name, attack] of Object.entries(attacks)) {
    if (only.length && !only.includes(name)) continue;
    const program = await Program.start();
    try {
      await sleep(2000);
      const before = memoryKb(program.child.pid, 'VmRSS');
      const result = await attack(program);
      // A client that comes afterwards: served at once?
      const late = await frameCounter(port);
      await sleep(1000);
      const lateFrames = late.frames;
      late.close();
      console.log(JSON.stringify({
        attack: name, ...result, rssKbBefore: before, hwmKb: memoryKb(program.child.pid, 'VmHWM'),
        lateClientFramesInOneSecond: lateFrames, alive: program.exit === null,
        errorLines: program.errorLines.length,
      }));
    } finally {
      await program.stop();
    }
  }
})().catch((error) => { console.error(error); process.exit(1); });
