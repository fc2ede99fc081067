'use strict';
// CPU time of the running program per frame sent while a part of its monitor changes once for
// every frame (a still screen, a 200x40 line being typed, a 640x360 video, the whole monitor),
// from /proc/<pid>/stat over a fixed number of frames; the frames per second one client gets
// (the 50 ms pause after each frame included); and Pillow's pipeline on the whole monitor's
// picture in the same run. Monitor 1 of the virtual desktop is the one measured:
//   tests/support/virtual-desktop run -- node bench/program_cpu_per_frame.js 1920x1080 [frames]
//   tests/support/virtual-desktop run --size 3840x2160 -- \
//     node bench/program_cpu_per_frame.js 3840x2160 [frames]
// A third argument runs only the cases whose names contain it, and the program's PID goes to
// standard error, for a profiler to attach to.
const path = require('node:path');
const fs = require('node:fs');
const os = require('node:os');
const readline = require('node:readline');
const { spawn } = require('node:child_process');
const { Program, connectClient, nextEvent } = require('../tests/e2e/support/program');

const [width, height] = (process.argv[2] || '1920x1080').split('x').map(Number);
const frames = Number(process.argv[3] || 100);
const only = process.argv[4] || '';
const warmUp = 10;
const bin = path.resolve(__dirname, '../build/bin');
process.env.ZOVAN_PROGRAM = process.env.ZOVAN_PROGRAM || path.join(bin, 'zovan');

// CPU time of a process so far, in milliseconds (Linux): user and system time from
// /proc/<pid>/stat, in clock ticks of 10 ms, and the scheduler's count in nanoseconds summed over
// its threads, which the figures use (a still frame costs well under one tick).
function cpuMs(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  const ticks = (Number(fields[11]) + Number(fields[12])) * 10;
  let nanoseconds = 0;
  for (const task of fs.readdirSync(`/proc/${pid}/task`)) {
    try {
      nanoseconds += Number(fs.readFileSync(`/proc/${pid}/task/${task}/schedstat`, 'utf8')
        .split(' ')[0]);
    } catch (error) {
      if (error.code !== 'ENOENT') throw error;  // a thread that ended meanwhile
    }
  }
  return { ticks, scheduled: nanoseconds / 1e6 };
}

// A painter whose every line written repaints its rectangle; resolves once its window shows.
function startPainter(geometry, dump) {
  const child = spawn(path.join(bin, 'screen_painter'),
    dump ? [geometry, '--dump', dump] : [geometry], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const waiting = [];
  lines.on('line', () => { const w = waiting.shift(); if (w) w(); });
  const paint = () => new Promise((resolve) => { waiting.push(resolve); child.stdin.write('\n'); });
  const stop = () => new Promise((resolve) => { child.once('exit', resolve); child.stdin.end(); });
  return { paint, stop };
}

function median(values) {
  const sorted = [...values].sort((a, b) => a - b);
  return sorted[Math.floor(sorted.length / 2)];
}

// Pillow's pipeline on `file`, `count` frames; their median in milliseconds.
async function pillowMedian(file, count) {
  const child = spawn('/usr/bin/python3', [path.join(__dirname, 'pillow_pipeline.py'), '--serve',
    String(width), String(height), file], { stdio: ['pipe', 'pipe', 'inherit'] });
  const lines = readline.createInterface({ input: child.stdout });
  const iterator = lines[Symbol.asyncIterator]();
  if ((await iterator.next()).value !== 'ready') throw new Error('Pillow did not start');
  const times = [];
  for (let i = 0; i < count; ++i) {
    child.stdin.write('\n');
    times.push(Number((await iterator.next()).value));
  }
  child.stdin.end();
  return median(times);
}

(async () => {
  const picture = path.join(fs.mkdtempSync(path.join(os.tmpdir(), 'zovan-bench-')), 'whole.bgra');
  const cases = [
    ['still screen', null],
    ['200x40 typing', '200x40+400+300'],
    ['640x360 video', `640x360+${width - 800}+${height - 500}`],
    ['whole monitor', `${width}x${height}+0+0`],
  ];
  const program = await Program.start();
  console.error(`program pid ${program.child.pid}`);
  const client = await connectClient({ transports: ['websocket'] });
  await nextEvent(client, 'screen_frame', 0);
  let onFrame = null;
  client.on('screen_frame', () => { if (onFrame) onFrame(); });
  const nextFrame = () => new Promise((resolve) => { onFrame = resolve; });

  // The dump is the whole monitor's first picture, which Pillow then encodes.
  const dumper = startPainter(`${width}x${height}+0+0`, picture);
  await dumper.paint();
  await dumper.stop();
  const pillowBefore = await pillowMedian(picture, 11);

  const results = [];
  for (const [name, geometry] of cases.filter(([name]) => name.includes(only))) {
    const painter = geometry ? startPainter(geometry) : null;
    let cpuFrom = null, started = 0n;
    for (let i = 0; i < warmUp + frames; ++i) {
      if (i === warmUp) {
        cpuFrom = cpuMs(program.child.pid);
        started = process.hrtime.bigint();
      }
      // The next picture is on screen before the program's next grab, 50 ms after this frame.
      const frame = nextFrame();
      if (painter) await painter.paint();
      await frame;
    }
    const seconds = Number(process.hrtime.bigint() - started) / 1e9;
    const cpuTo = cpuMs(program.child.pid);
    results.push({
      name,
      cpuMs: (cpuTo.scheduled - cpuFrom.scheduled) / frames,
      statMs: (cpuTo.ticks - cpuFrom.ticks) / frames,
      fps: frames / seconds,
    });
    if (painter) await painter.stop();
    client.received.length = 0;
  }
  const pillow = (pillowBefore + await pillowMedian(picture, 11)) / 2;
  const whole = results[results.length - 1].cpuMs;
  console.log(`${width}x${height}, ${frames} frames a case:`);
  for (const r of results) {
    console.log(`  ${r.name.padEnd(14)} ${r.cpuMs.toFixed(3)} ms CPU per frame, ` +
      `${r.fps.toFixed(2)} frames/s, ${(r.cpuMs / whole).toFixed(3)} of the whole monitor's ` +
      `(stat: ${r.statMs.toFixed(2)} ms)`);
  }
  console.log(`  Pillow's pipeline on the whole monitor's picture: ${pillow.toFixed(2)} ms per ` +
    `frame, ${(pillow / whole).toFixed(1)} times the program's whole-monitor frame`);
  client.close();
  await program.stop();
  fs.rmSync(path.dirname(picture), { recursive: true, force: true });
  process.exit(0);
})().catch((error) => { console.error(error); process.exit(1); });
