'use strict';
// Latency from a client's emit to the injected pointer motion an X client sees, through the whole
// program with its streamer running. Run on a virtual desktop, or a headless Wayland one:
//   tests/support/virtual-desktop run -- node bench/e2e_input_latency.js [events] [clients]
//   tests/support/wayland-desktop run -- node bench/e2e_input_latency.js [events] [clients]
//
// Both ends are CLOCK_MONOTONIC: the start is read just before the emit, the end by the recorder
// itself when Xlib hands it the motion event, so neither the pipe from the recorder nor this
// process's event loop is in the measured path. The other clients, which only receive frames,
// live in a second Node process: parsing their frames here would delay reading the recorder.
// ZOVAN_PAUSED=1 measures the same with the streamer paused, to see what it costs input.
const fs = require('node:fs');
const path = require('node:path');
const { spawn, fork } = require('node:child_process');
const { Program, connectClient, waitFor, nextEvent } =
  require('../tests/e2e/support/program');

const binDir = path.resolve(__dirname, '../build/bin');
process.env.ZOVAN_PROGRAM = process.env.ZOVAN_PROGRAM || path.join(binDir, 'zovan');

// Jiffies of the whole machine from /proc/stat: run (user, nice, system, irq, softirq) and stolen
// (the hypervisor ran someone else while this machine wanted the CPU). Null off Linux.
function cpuTimes() {
  try {
    const f = fs.readFileSync('/proc/stat', 'utf8').split('\n')[0].trim().split(/\s+/).map(Number);
    return { run: f[1] + f[2] + f[3] + f[6] + f[7], stolen: f[8] };
  } catch {
    return null;
  }
}

function percentile(sorted, p) {
  return sorted[Math.min(sorted.length - 1, Math.floor(p * sorted.length))];
}

// The child process: `count` clients that receive frames until told to report and leave.
async function runLoadClients(count) {
  const clients = [];
  const frames = [];
  for (let i = 0; i < count; i++) {
    const client = await connectClient();
    // Counted, not kept: a heap of frames would make this process a load of another kind.
    client.offAny();
    frames.push(0);
    client.on('screen_frame', () => { frames[i] += 1; });
    clients.push(client);
  }
  process.on('message', (message) => {
    if (message !== 'report') return;
    for (const c of clients) c.close();
    process.send({ frames }, () => process.exit(0));
  });
  process.send({ ready: true });
}

function startLoadClients(count) {
  const child = fork(__filename, ['--load', String(count)], { stdio: 'inherit' });
  const ready = new Promise((resolve, reject) => {
    child.once('message', resolve);
    child.once('exit', (code) => reject(new Error(`load clients ended early (${code})`)));
  });
  return {
    ready,
    report() {
      return new Promise((resolve) => {
        child.once('message', resolve);
        child.send('report');
      });
    },
  };
}

// On a Wayland desktop (tests/support/wayland-desktop run -- node bench/e2e_input_latency.js)
// the recorder is the tests' Wayland window, which prints the same motion lines.
const onWayland = Boolean(process.env.WAYLAND_DISPLAY);

// The recorder's motion events, each as the monotonic nanoseconds it printed.
function startRecorder() {
  const [name, args] = onWayland
    ? ['wayland_window', ['--times', 'dc2828', '28c85a']] : ['input_recorder', ['--times']];
  const child = spawn(path.join(binDir, name), args, { stdio: ['ignore', 'pipe', 'inherit'] });
  const recorder = { child, ready: false, waiting: null, pending: '' };
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (chunk) => {
    const lines = (recorder.pending + chunk).split('\n');
    recorder.pending = lines.pop();
    for (const line of lines) {
      if (line === 'ready') recorder.ready = true;
      const motion = /^motion -?\d+ -?\d+ @(\d+)$/.exec(line);
      if (motion && recorder.waiting) {
        const resolve = recorder.waiting;
        recorder.waiting = null;
        resolve(BigInt(motion[1]));
      }
    }
  });
  recorder.nextMotion = () => new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error('the recorder saw no motion for 5 s')), 5000);
    recorder.waiting = (at) => { clearTimeout(timer); resolve(at); };
  });
  return recorder;
}

async function measure(events, clientCount) {
  const recorder = startRecorder();
  await waitFor(() => recorder.ready, 'recorder');
  const program = await Program.start();
  const load = clientCount > 1 ? startLoadClients(clientCount - 1) : null;
  if (load) await load.ready;
  const client = await connectClient();
  await nextEvent(client, 'screen_frame', 0);
  // Frames still arrive and are parsed here, but are no longer kept: a growing heap of them
  // would bring collections into the emits being timed.
  client.offAny();
  client.received = [];
  if (process.env.ZOVAN_PAUSED === '1') {
    client.emit('toggle_stream', { active: false });
    await new Promise((resolve) => setTimeout(resolve, 700));
  }
  if (onWayland) {
    // A headless seat gains its pointer with the program's virtual one: until the window has
    // taken it and the pointer has entered the window, moves reach nobody.
    await waitFor(async () => {
      const seen = recorder.nextMotion().then(() => true, () => false);
      client.emit('mouse_move', { dx: 3, dy: 0 });
      return seen;
    }, 'a first motion in the window', 20000);
  }
  const samples = [];
  const cpuBefore = cpuTimes();
  for (let i = 0; i < events; i++) {
    const seen = recorder.nextMotion();
    const start = process.hrtime.bigint();
    client.emit('mouse_move', { dx: i % 2 ? -3 : 3, dy: 0 });
    samples.push(Number((await seen) - start) / 1e6);
  }
  const cpuAfter = cpuTimes();
  const frames = load ? (await load.report()).frames : [];
  client.close();
  await program.stop();
  recorder.child.kill();
  samples.sort((a, b) => a - b);
  console.log(`mouse_move emit -> motion seen by the recorder, ${events} events, ` +
    `${clientCount} clients, streamer ${process.env.ZOVAN_PAUSED === '1' ? 'paused' : 'running'}`);
  console.log(`p50 ${percentile(samples, 0.5).toFixed(3)} ms  ` +
    `p90 ${percentile(samples, 0.9).toFixed(3)} ms  p99 ${percentile(samples, 0.99).toFixed(3)} ms  ` +
    `max ${samples[samples.length - 1].toFixed(3)} ms`);
  if (cpuBefore && cpuAfter) {
    // On a virtual machine whose host is busy, every wake-up of a process can wait for the host:
    // the tail then says more about the host than about the path measured.
    const stolen = cpuAfter.stolen - cpuBefore.stolen;
    const run = cpuAfter.run - cpuBefore.run;
    console.log(`CPU time stolen by the hypervisor meanwhile: ${stolen} jiffies beside ${run} run ` +
      `(${run + stolen > 0 ? ((100 * stolen) / (run + stolen)).toFixed(0) : 0} %)`);
  }
  if (frames.length) console.log(`frames received meanwhile by each other client: ${frames.join(' ')}`);
}

if (process.argv[2] === '--load') {
  runLoadClients(Number(process.argv[3])).catch((error) => { console.error(error); process.exit(1); });
} else {
  measure(Number(process.argv[2] || 1000), Number(process.argv[3] || 10))
    .then(() => process.exit(0))
    .catch((error) => { console.error(error); process.exit(1); });
}
