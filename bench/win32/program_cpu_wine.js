'use strict';
// One run of bench/win32/program_cpu_wine.sh: zovan.exe under Wine (ZOVAN_WINDOWS_PROGRAM) on the
// current virtual desktop, one client watching for SECONDS; prints frames per second, the
// program's CPU time per frame, and the share of frames whose text differs from the one before
// (on a still desktop next to none; on a changing one nearly all).
//   node bench/win32/program_cpu_wine.js SECONDS
const fs = require('node:fs');
const path = require('node:path');
const { Program, connectClient, nextEvent, sleep } = require('../../tests/e2e/support/program');

function cpuSeconds(pid) {
  const fields = fs.readFileSync(`/proc/${pid}/stat`, 'utf8').split(') ')[1].split(' ');
  return (Number(fields[11]) + Number(fields[12])) / 100;
}

const seconds = Number(process.argv[2] || 10);
process.env.ZOVAN_PROGRAM = path.resolve(__dirname, '../../tests/support/wine-program');

(async () => {
  const program = await Program.start();
  const client = await connectClient({ transports: ['websocket'] });
  await nextEvent(client, 'screen_frame', 0);
  const from = client.received.length;
  const cpuFrom = cpuSeconds(program.child.pid);
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const cpu = cpuSeconds(program.child.pid) - cpuFrom;
  const frames = client.received.slice(from).filter((e) => e.event === 'screen_frame')
    .map((e) => e.args[0].image);
  const changed = frames.filter((image, i) => i > 0 && image !== frames[i - 1]).length;
  console.log(`${(frames.length / elapsed).toFixed(2)} frames/s, ` +
    `program CPU ${(cpu * 1000 / frames.length).toFixed(2)} ms per frame, ` +
    `${Math.round(100 * changed / Math.max(1, frames.length - 1))} % of frames changed`);
  client.close();
  await program.stop();
  process.exit(0);
})().catch((error) => { console.error(error); process.exit(1); });
