'use strict';
// 10 clients of the real program stop reading for 2 minutes while frames flow to 20 readers
// (polling, WebSocket, upgraded). Prints the server's RSS every 5 s against its value when the
// clients stalled, and the readers' frame rate before and during the stall.
// The stalled clients are bare WebSockets whose socket is paused: they answer no ping either,
// so the heartbeat (25 s + 20 s) is what finally ends them.
//
//   tests/support/virtual-desktop run -- node bench/load/stall.js [--seconds 120]
const { processFigures, sleep, frameCounter, serverConnections } = require('./lib');
const { startProgramWithPicture, transportMix, countingClient } = require('./program_desktop');

const at = process.argv.indexOf('--seconds');
const stallSeconds = at > 0 ? Number(process.argv[at + 1]) : 120;
const baselineSeconds = 20;

const frameTotal = (readers) => readers.reduce((sum, r) => sum + r.frames, 0);

(async () => {
  const { program, picture } = await startProgramWithPicture();
  try {
    const readers = [];
    for (let i = 0; i < 20; i += 1) readers.push(await countingClient(transportMix[i % 3]));
    const stalled = [];
    for (let i = 0; i < 10; i += 1) stalled.push(await frameCounter(5000));
    await sleep(3000);
    let mark = frameTotal(readers);
    await sleep(baselineSeconds * 1000);
    const rateBefore = (frameTotal(readers) - mark) / readers.length / baselineSeconds;

    const pid = program.child.pid;
    const rssAtStall = processFigures(pid).rssKb;
    for (const client of stalled) client.stall();
    const stalledAt = Date.now();
    // The stalled clients cannot see a close (they read nothing): count on the server's side.
    const connections = [];
    const watch = setInterval(() => connections.push(
      [Math.round((Date.now() - stalledAt) / 1000), serverConnections(5000)]), 1000);
    mark = frameTotal(readers);
    const samples = [];
    for (let t = 5; t <= stallSeconds; t += 5) {
      await sleep(5000);
      samples.push(processFigures(pid).rssKb);
    }
    clearInterval(watch);
    const rateDuring = (frameTotal(readers) - mark) / readers.length / stallSeconds;
    const maxRss = Math.max(...samples);
    console.log(JSON.stringify({
      readers: readers.length, stalledClients: stalled.length, stallSeconds,
      frameChars: readers[0].frameChars,
      readerFramesPerSecond: { before: +rateBefore.toFixed(2), during: +rateDuring.toFixed(2) },
      rssAtStallKb: rssAtStall, rssEveryFiveSecondsKb: samples,
      maxGrowthPercent: +((100 * (maxRss - rssAtStall)) / rssAtStall).toFixed(2),
      // [seconds since the stall, TCP connections of the server]: the readers' (20) and the
      // stalled clients' until the heartbeat ends them.
      serverConnections: connections.filter((c, i) => i === 0 || c[1] !== connections[i - 1][1]),
      readersDropped: readers.filter((r) => r.disconnects.length > 0).length,
      stderr: program.errorLines.slice(0, 12),
    }));
    for (const r of readers) r.socket.close();
    for (const c of stalled) c.close();
  } finally {
    await program.stop();
    picture.kill();
  }
})().catch((error) => { console.error(error); process.exit(1); });
