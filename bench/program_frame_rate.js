'use strict';
// Frames per second that one client receives from the running program (1920x1080 monitor, the
// 50 ms pause after each frame included), and the program's CPU time per frame meanwhile: on the
// still virtual desktop, and with a window changing colour at every frame (ZOVAN_CHANGING=1).
// Run on a virtual desktop, or a headless Wayland one (where the tests' window fills both
// outputs, its first one swapping colours every 50 ms for ZOVAN_CHANGING=1):
//   tests/support/virtual-desktop run -- node bench/program_frame_rate.js [seconds]
//   tests/support/wayland-desktop run -- node bench/program_frame_rate.js [seconds]
const path = require('node:path');
const fs = require('node:fs');
const { spawn } = require('node:child_process');
const { Program, connectClient, nextEvent, sleep, colourWindow } =
  require('../tests/e2e/support/program');

// User and system CPU time of a process so far, in seconds (Linux).
function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

const seconds = Number(process.argv[2] || 10);
process.env.ZOVAN_PROGRAM = process.env.ZOVAN_PROGRAM ||
  path.resolve(__dirname, '../build/bin/zovan');

(async () => {
  const program = await Program.start();
  const client = await connectClient({ transports: ['websocket'] });
  await nextEvent(client, 'screen_frame', 0);
  const windows = [];
  let painter = null;
  if (process.env.WAYLAND_DISPLAY) {
    const changing = process.env.ZOVAN_CHANGING === '1' ? ['--alternate', '50'] : [];
    windows.push(spawn(path.resolve(__dirname, '../build/bin/wayland_window'),
      [...changing, 'dc2828', '28c85a'], { stdio: 'ignore' }));
    // A headless compositor draws the pointer into the output under it, at every repaint: off
    // to the far corner of the second output, out of the watched first one.
    client.emit('mouse_move', { dx: 100000, dy: 100000 });
    await sleep(1000);
  } else if (process.env.ZOVAN_CHANGING === '1') {
    let n = 0;
    painter = setInterval(() => {
      windows.push(colourWindow(n++ % 2 ? 'red' : 'blue', '400x300+100+100'));
      if (windows.length > 2) windows.shift().kill();
    }, 50);
  }
  const from = client.received.length;
  const cpuFrom = cpuSeconds(program.child.pid);
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const cpu = cpuSeconds(program.child.pid) - cpuFrom;
  if (painter) clearInterval(painter);
  for (const w of windows) w.kill();
  const frames = client.received.slice(from).filter((e) => e.event === 'screen_frame');
  const bytes = frames.reduce((sum, e) => sum + e.args[0].image.length, 0);
  console.log(`${(frames.length / elapsed).toFixed(2)} frames/s over ${elapsed.toFixed(1)} s, ` +
    `${Math.round(bytes / frames.length / 1024)} KiB of base64 per frame, ` +
    `program CPU ${(cpu * 1000 / frames.length).toFixed(2)} ms per frame ` +
    `(${process.env.ZOVAN_CHANGING === '1' ? 'a window changing at every frame' : 'still desktop'})`);
  client.close();
  await program.stop();
  process.exit(0);
})().catch((error) => { console.error(error); process.exit(1); });
