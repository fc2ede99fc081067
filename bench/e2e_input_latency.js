'use strict';
// Latency from a client's emit to the injected pointer motion an X client sees, through the whole
// program (with its streamer running). Run on a virtual desktop:
//   tests/support/virtual-desktop run -- node bench/e2e_input_latency.js [events] [clients]
const path = require('node:path');
const { spawn } = require('node:child_process');
const { Program, connectClient, waitFor, nextEvent } =
  require('../tests/e2e/support/program');

const events = Number(process.argv[2] || 1000);
const clientCount = Number(process.argv[3] || 10);
const binDir = path.resolve(__dirname, '../build/bin');
process.env.ZOVAN_PROGRAM = process.env.ZOVAN_PROGRAM || path.join(binDir, 'zovan');

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

(async () => {
  const recorder = spawn(path.join(binDir, 'input_recorder'), [],
    { stdio: ['ignore', 'pipe', 'inherit'] });
  let waiting = null;
  let buffered = '';
  recorder.stdout.setEncoding('utf8');
  recorder.stdout.on('data', (chunk) => {
    buffered += chunk;
    if (waiting && buffered.includes('motion ')) {
      buffered = '';
      const resolve = waiting;
      waiting = null;
      resolve(process.hrtime.bigint());
    }
  });
  await waitFor(() => buffered.includes('ready'), 'recorder');
  buffered = '';
  const program = await Program.start();
  const clients = [];
  for (let i = 0; i < clientCount; i++) clients.push(await connectClient());
  await nextEvent(clients[0], 'screen_frame', 0);
  // ZOVAN_PAUSED=1 measures the same with the streamer paused, to see what it costs input.
  if (process.env.ZOVAN_PAUSED === '1') {
    clients[0].emit('toggle_stream', { active: false });
    await new Promise((resolve) => setTimeout(resolve, 700));
  }
  const samples = [];
  for (let i = 0; i < events; i++) {
    const seen = new Promise((resolve) => { waiting = resolve; });
    const start = process.hrtime.bigint();
    clients[0].emit('mouse_move', { dx: i % 2 ? -3 : 3, dy: 0 });
    const end = await seen;
    samples.push(Number(end - start) / 1e6);
  }
  samples.sort((a, b) => a - b);
  const frames = clients[1 % clients.length].received.filter((e) => e.event === 'screen_frame').length;
  console.log(`mouse_move emit -> motion seen, ${events} events, ${clientCount} clients, ` +
    `streamer ${process.env.ZOVAN_PAUSED === '1' ? 'paused' : 'running'}`);
  console.log(`p50 ${percentile(samples, 0.5).toFixed(3)} ms  p99 ${percentile(samples, 0.99).toFixed(3)} ms  max ${samples[samples.length - 1].toFixed(3)} ms`);
  console.log(`frames received by one client meanwhile: ${frames}`);
  for (const c of clients) c.close();
  await program.stop();
  recorder.kill();
  process.exit(0);
})().catch((error) => { console.error(error); process.exit(1); });
