'use strict';
// Frames per second that one client receives from the running program (1920x1080 monitor, the
// 50 ms pause after each frame included). Run on a virtual desktop:
//   tests/support/virtual-desktop run -- node bench/program_frame_rate.js [seconds]
const path = require('node:path');
const { Program, connectClient, nextEvent, sleep } = require('../tests/e2e/support/program');

const seconds = Number(process.argv[2] || 10);
process.env.ZOVAN_PROGRAM = process.env.ZOVAN_PROGRAM ||
  path.resolve(__dirname, '../build/bin/zovan');

(async () => {
  const program = await Program.start();
  const client = await connectClient({ transports: ['websocket'] });
  await nextEvent(client, 'screen_frame', 0);
  const from = client.received.length;
  const started = process.hrtime.bigint();
  await sleep(seconds * 1000);
  const elapsed = Number(process.hrtime.bigint() - started) / 1e9;
  const frames = client.received.slice(from).filter((e) => e.event === 'screen_frame');
  const bytes = frames.reduce((sum, e) => sum + e.args[0].image.length, 0);
  console.log(`${(frames.length / elapsed).toFixed(2)} frames/s over ${elapsed.toFixed(1)} s, ` +
    `${Math.round(bytes / frames.length / 1024)} KiB of base64 per frame`);
  client.close();
  await program.stop();
  process.exit(0);
})().catch((error) => { console.error(error); process.exit(1); });
