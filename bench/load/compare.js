'use strict';
// Our event server (bench/frame_fanout_server) beside the reference Node.js Socket.IO server,
// both emitting the same 66 KB screen_frame and pausing 50 ms, to the same bare WebSocket
// clients on loopback. Prints, per server: CPU per delivered frame per client and RSS with 1,
// 10 and 50 clients, then RSS over a minute with one reader and one stalled client; last, what
// each client beyond the first costs: CPU per delivered frame per extra client per MB of frame,
// from the fewest and the most clients run.
//
//   node bench/load/compare.js [--fanout build/bin/frame_fanout_server] [--seconds 20]
//                              [--clients 1,10,50] [--stall-seconds 60 (0: no stall run)]
//                              [--servers zovan,reference]
const path = require('node:path');
const { processFigures, sleep, startPortServer, frameCounter, serverConnections } = require('./lib');

const args = process.argv.slice(2);
const option = (name, fallback) => {
  const at = args.indexOf(name);
  return at >= 0 ? args[at + 1] : fallback;
};
const fanout = option('--fanout', path.resolve(__dirname, '../../build/bin/frame_fanout_server'));
const measureSeconds = Number(option('--seconds', '20'));
const stallSeconds = Number(option('--stall-seconds', '60'));
const clientCounts = option('--clients', '1,10,50').split(',').map(Number);
const serverKinds = option('--servers', 'zovan,reference').split(',');

const servers = {
  zovan: () => startPortServer(fanout, ['0']),
  reference: () => startPortServer(process.execPath, [path.join(__dirname, 'reference_server.js'), '0']),
};

async function fanOut(kind, clientCount) {
  const server = await servers[kind]();
  try {
    const clients = [];
    for (let i = 0; i < clientCount; i += 1) clients.push(await frameCounter(server.port));
    await sleep(3000);  // warm-up: allocator, socket buffers, JIT
    const frames = () => clients.reduce((sum, c) => sum + c.frames, 0);
    const before = { ...processFigures(server.child.pid), frames: frames() };
    await sleep(measureSeconds * 1000);
    const after = { ...processFigures(server.child.pid), frames: frames() };
    const delivered = after.frames - before.frames;
    const dropped = clients.filter((c) => c.closed).length;
    for (const c of clients) c.close();
    return {
      server: kind, clients: clientCount, delivered,
      framesPerClientPerSecond: +(delivered / clientCount / measureSeconds).toFixed(1),
      cpuPercent: +((100 * (after.cpuMs - before.cpuMs)) / (measureSeconds * 1000)).toFixed(1),
      cpuMicrosPerFramePerClient: +((1000 * (after.cpuMs - before.cpuMs)) / delivered).toFixed(1),
      rssKb: after.rssKb, dropped,
      cpuMs: after.cpuMs - before.cpuMs, frameBytes: clients[0].bytes / Math.max(1, clients[0].frames),
    };
  } finally {
    server.child.kill('SIGKILL');
  }
}

async function stalled(kind) {
  const server = await servers[kind]();
  try {
    const reader = await frameCounter(server.port);
    const stuck = await frameCounter(server.port);
    await sleep(3000);
    const start = processFigures(server.child.pid).rssKb;
    stuck.stall();
    const samples = [];
    const connections = [];
    const readerStart = reader.frames;
    for (let t = 5; t <= stallSeconds; t += 5) {
      await sleep(5000);
      samples.push(processFigures(server.child.pid).rssKb);
      connections.push(serverConnections(server.port));
    }
    const result = {
      server: kind, rssAtStallKb: start, rssEveryFiveSecondsKb: samples,
      maxGrowthKb: Math.max(...samples) - start,
      readerFramesPerSecond: +((reader.frames - readerStart) / stallSeconds).toFixed(1),
      // 2 while the stalled client is still held, 1 once the heartbeat has closed it.
      serverConnectionsEveryFiveSeconds: connections,
    };
    reader.close();
    stuck.close();
    return result;
  } finally {
    server.child.kill('SIGKILL');
  }
}

// The CPU one more client adds to one delivered frame, per MB of frame: the slope between the
// runs with the fewest and the most clients, so the cost every frame has once is left out.
function perExtraClient(kind, runs) {
  const few = runs[0];
  const many = runs[runs.length - 1];
  const framesPerClient = (run) => run.delivered / run.clients;
  const cpuPerFrame = (run) => (1000 * run.cpuMs) / framesPerClient(run);  // µs per frame sent to all
  const slope = (cpuPerFrame(many) - cpuPerFrame(few)) / (many.clients - few.clients);
  const megabytes = many.frameBytes / 1e6;
  return { server: kind, fromClients: few.clients, toClients: many.clients,
           cpuMicrosPerExtraClientPerFrame: +slope.toFixed(1),
           cpuMicrosPerExtraClientPerMegabyte: +(slope / megabytes).toFixed(1) };
}

(async () => {
  const slopes = [];
  for (const kind of serverKinds) {
    if (!servers[kind]) throw new Error(`unknown server ${kind}`);
    const runs = [];
    for (const count of clientCounts) {
      runs.push(await fanOut(kind, count));
      console.log(JSON.stringify(runs.at(-1)));
    }
    if (runs.length > 1) slopes.push(perExtraClient(kind, runs));
    if (stallSeconds > 0) console.log(JSON.stringify(await stalled(kind)));
  }
  for (const slope of slopes) console.log(JSON.stringify(slope));
})().catch((error) => { console.error(error); process.exit(1); });
