'use strict';
// A child of load.js: holds some of the clients in a process of its own, so parsing 200 clients'
// frames does not delay the senders' acks, and senders can be spread over several processes.
// Protocol over IPC:
//   parent -> {connect: {count, offset}}   child -> {connected}
//   parent -> {mark}                       child -> {marked}       (frame counts restart)
//   parent -> {send: {durationMs, eventName, perSecond}}
//                                          child -> {sent: {sent, unanswered, eventLoopDelayMs}}
//   parent -> {report}                     child -> {report: [{frames, dropped, transports,
//                                                              upgraded, frameChars, latencies}]}
const { transportMix, countingClient } = require('./program_desktop');
const { sendMoves } = require('./senders');

let clients = [];
let marks = [];
process.on('message', async (message) => {
  if (message.connect) {
    const { count, offset } = message.connect;
    for (let i = 0; i < count; i += 10) {
      const batch = [];
      for (let j = i; j < Math.min(count, i + 10); j += 1) {
        batch.push(countingClient(transportMix[(offset + j) % 3]));
      }
      clients.push(...(await Promise.all(batch)));
    }
    process.send({ connected: clients.length });
  } else if (message.mark) {
    marks = clients.map((c) => c.frames);
    process.send({ marked: true });
  } else if (message.send) {
    const { latencies, ...rest } = await sendMoves(clients, message.send);
    process.send({ sent: rest });
  } else if (message.report) {
    process.send({
      report: clients.map((c, i) => ({
        frames: c.frames - marks[i],
        dropped: c.disconnects.length > 0 || !c.socket.connected,
        transports: c.transports.join('+'),
        upgraded: c.socket.io.engine.transport.name === 'websocket' && c.transports.length === 2,
        frameChars: c.frameChars,
        latencies: c.latencies || [],
      })),
    });
    for (const c of clients) c.socket.close();
    clients = [];
    setTimeout(() => process.exit(0), 200);
  }
});
