'use strict';
// 200 clients of the real program (polling, WebSocket, polling upgraded to WebSocket, a third
// each) receive frames while 20 of them send mouse_move at 100 events/s each for 60 s. Each
// event asks for an ack: the server sends it once the handler has injected the move, so the
// round trip is client emit -> handler done -> ack back at the client, including this
// process's own event-loop delay. The 180 other clients live in child processes
// (load_receivers.js) so their frames do not delay the senders. Moves alternate +1/-1 so the
// pointer stays put.
//
// With --event NAME the senders emit that event instead: an event without a handler is acked
// straight after dispatch, which times the network and dispatch path without the X server.
//
//   tests/support/virtual-desktop run -- node bench/load/load.js [--seconds 60] [--event NAME]
const { fork } = require('node:child_process');
const path = require('node:path');
const { processFigures, sleep, percentile } = require('./lib');
const { startProgramWithPicture, transportMix, countingClient } = require('./program_desktop');

const at = process.argv.indexOf('--seconds');
const seconds = at > 0 ? Number(process.argv[at + 1]) : 60;
const eventAt = process.argv.indexOf('--event');
const eventName = eventAt > 0 ? process.argv[eventAt + 1] : 'mouse_move';
const clientCount = 200;
const senderCount = 20;
const eventsPerSecond = 100;

const receiverProcesses = 3;

// One request to a receiver process and its answer.
function ask(child, message, key) {
  return new Promise((resolve) => {
    const listen = (answer) => {
      if (key in answer) { child.off('message', listen); resolve(answer[key]); }
    };
    child.on('message', listen);
    child.send(message);
  });
}

async function connectSenders() {
  const senders = [];
  for (let i = 0; i < senderCount; i += 1) {
    senders.push(Object.assign(await countingClient(transportMix[i % 3]), { sent: 0, latencies: [] }));
  }
  return senders;
}

async function connectReceivers() {
  const children = [];
  const each = (clientCount - senderCount) / receiverProcesses;
  for (let i = 0; i < receiverProcesses; i += 1) {
    const child = fork(path.join(__dirname, 'load_receivers.js'));
    await ask(child, { connect: { count: each, offset: i * each } }, 'connected');
    children.push(child);
  }
  return children;
}

function sendMoves(senders, durationMs) {
  const latencies = [];
  let sent = 0;
  let unanswered = 0;
  const started = Date.now();
  return new Promise((resolve) => {
    const tick = () => {
      const elapsed = Date.now() - started;
      if (elapsed >= durationMs) return setTimeout(() => resolve({ latencies, sent, unanswered }), 2000);
      // Catch up to the schedule if a timer fired late, so the rate holds at 100/s.
      const due = Math.floor((elapsed * eventsPerSecond) / 1000) + 1;
      for (const sender of senders) {
        while (sender.sent < due) {
          const sign = sender.sent % 2 === 0 ? 1 : -1;
          const start = process.hrtime.bigint();
          sent += 1;
          unanswered += 1;
          sender.sent += 1;
          sender.socket.emit(eventName, { dx: sign, dy: 0 }, () => {
            unanswered -= 1;
            const ms = Number(process.hrtime.bigint() - start) / 1e6;
            latencies.push(ms);
            sender.latencies.push(ms);
          });
        }
      }
      setTimeout(tick, 5);
    };
    tick();
  });
}

function senderSummary(c, framesBefore) {
  return {
    frames: c.frames - framesBefore,
    dropped: c.disconnects.length > 0 || !c.socket.connected,
    transports: c.transports.join('+'),
    upgraded: c.transports.length === 2 && c.socket.io.engine.transport.name === 'websocket',
    frameChars: c.frameChars,
  };
}

(async () => {
  const { program, picture } = await startProgramWithPicture();
  const children = [];
  try {
    const senders = await connectSenders();
    children.push(...(await connectReceivers()));
    await sleep(3000);
    const pid = program.child.pid;
    await Promise.all(children.map((child) => ask(child, { mark: true }, 'marked')));
    const framesBefore = senders.map((c) => c.frames);
    const before = processFigures(pid);
    const rss = [before.rssKb];
    const sampler = setInterval(() => rss.push(processFigures(pid).rssKb), 5000);
    const moves = await sendMoves(senders, seconds * 1000);
    clearInterval(sampler);
    const after = processFigures(pid);
    const clients = senders.map((c, i) => senderSummary(c, framesBefore[i]));
    for (const child of children) clients.push(...(await ask(child, { report: true }, 'report')));
    const rates = clients.map((c) => c.frames / (seconds + 2));
    const sorted = moves.latencies.sort((a, b) => a - b);
    console.log(JSON.stringify({
      clients: clients.length,
      transports: Object.fromEntries(transportMix.map((t) => [t.join('+'),
        clients.filter((c) => c.transports === t.join('+')).length])),
      upgradedToWebSocket: clients.filter((c) => c.upgraded).length,
      senders: senders.length,
      event: eventName,
      seconds,
      eventsSent: moves.sent,
      eventsPerSecondPerSender: +(moves.sent / senders.length / seconds).toFixed(1),
      acksMissing: moves.unanswered,
      ackRoundTripMs: {
        p50: +percentile(sorted, 50).toFixed(2), p99: +percentile(sorted, 99).toFixed(2),
        max: +sorted.at(-1).toFixed(2),
      },
      ackRoundTripMsByTransport: Object.fromEntries(transportMix.map((t) => {
        const own = senders.filter((c) => c.transports === t).flatMap((c) => c.latencies)
          .sort((a, b) => a - b);
        return [t.join('+'), { p50: +percentile(own, 50).toFixed(2), p99: +percentile(own, 99).toFixed(2) }];
      })),
      framesPerClientPerSecond: {
        min: +Math.min(...rates).toFixed(1),
        mean: +(rates.reduce((a, b) => a + b, 0) / rates.length).toFixed(1),
      },
      frameChars: clients[0].frameChars,
      droppedConnections: clients.filter((c) => c.dropped).length,
      handlerErrors: program.errorLines.filter((l) => /failed/.test(l)),
      stderrLines: program.errorLines.length,
      stdoutErrorLines: program.count(/^Error/),
      serverCpuPercent: +((100 * (after.cpuMs - before.cpuMs)) / ((seconds + 2) * 1000)).toFixed(1),
      serverRssKb: { start: before.rssKb, end: after.rssKb, max: Math.max(...rss) },
    }));
    for (const c of senders) c.socket.close();
  } finally {
    for (const child of children) if (child.exitCode === null) child.kill();
    await program.stop();
    picture.kill();
  }
})().catch((error) => { console.error(error); process.exit(1); });
