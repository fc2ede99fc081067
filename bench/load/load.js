'use strict';
// 200 clients of the real program (polling, WebSocket, polling upgraded to WebSocket, a third
// each) receive frames while 20 of them send mouse_move at 100 events/s each for 60 s. Each
// event asks for an ack: the server sends it once the handler has injected the move, so the
// round trip is client emit -> handler done -> ack back at the client, including the sending
// process's own event-loop delay (reported beside it). The 180 other clients live in child
// processes (load_receivers.js) so their frames do not delay the senders. Moves alternate +1/-1
// so the pointer stays put.
//
// With --event NAME the senders emit that event instead: an event without a handler is acked
// straight after dispatch, which times the network and dispatch path without the X server.
// With --sender-processes K the 20 senders are spread over K child processes instead of this
// one, so fewer clients' frames share each sender's event loop.
//
//   tests/support/virtual-desktop run -- node bench/load/load.js [--seconds 60] [--event NAME]
//                                                                 [--sender-processes K]
const { fork } = require('node:child_process');
const path = require('node:path');
const { processFigures, sleep, percentile } = require('./lib');
const { startProgramWithPicture, transportMix, countingClient } = require('./program_desktop');
const { sendMoves } = require('./senders');

const option = (name, fallback) => {
  const at = process.argv.indexOf(name);
  return at > 0 ? process.argv[at + 1] : fallback;
};
const seconds = Number(option('--seconds', '60'));
const eventName = option('--event', 'mouse_move');
const senderProcesses = Number(option('--sender-processes', '0'));
const clientCount = 200;
const senderCount = 20;
const eventsPerSecond = 100;

const receiverProcesses = 3;

// One request to a child process and its answer.
function ask(child, message, key) {
  return new Promise((resolve) => {
    const listen = (answer) => {
      if (key in answer) { child.off('message', listen); resolve(answer[key]); }
    };
    child.on('message', listen);
    child.send(message);
  });
}

async function clientProcess(count, offset) {
  const child = fork(path.join(__dirname, 'load_receivers.js'));
  await ask(child, { connect: { count, offset } }, 'connected');
  return child;
}

async function connectSenders() {
  const senders = [];
  for (let i = 0; i < senderCount; i += 1) {
    senders.push(Object.assign(await countingClient(transportMix[i % 3]), { sent: 0, latencies: [] }));
  }
  return senders;
}

function senderSummary(c, framesBefore) {
  return {
    frames: c.frames - framesBefore,
    dropped: c.disconnects.length > 0 || !c.socket.connected,
    transports: c.transports.join('+'),
    upgraded: c.transports.length === 2 && c.socket.io.engine.transport.name === 'websocket',
    frameChars: c.frameChars,
    latencies: c.latencies,
  };
}

// Every sender, here or in its child process, sends for the same `seconds`; the figures merged.
async function sendFromAll(senders, senderChildren) {
  const plan = { durationMs: seconds * 1000, eventName, perSecond: eventsPerSecond };
  const runs = [sendMoves(senders, plan), ...senderChildren.map((c) => ask(c, { send: plan }, 'sent'))];
  const results = await Promise.all(runs);
  return {
    sent: results.reduce((sum, r) => sum + r.sent, 0),
    unanswered: results.reduce((sum, r) => sum + r.unanswered, 0),
    unansweredAfter2s: results.reduce((sum, r) => sum + r.unansweredAfter2s, 0),
    drainMs: Math.max(...results.map((r) => r.drainMs)),
    eventLoopDelayMs: results.filter((r) => r.sent > 0).map((r) => r.eventLoopDelayMs),
  };
}

const summary = (sorted) => ({
  p50: +percentile(sorted, 50).toFixed(2), p99: +percentile(sorted, 99).toFixed(2),
  max: +sorted.at(-1).toFixed(2),
});

(async () => {
  const { program, picture } = await startProgramWithPicture();
  const children = [];
  try {
    const senders = senderProcesses > 0 ? [] : await connectSenders();
    const senderChildren = [];
    for (let i = 0; i < senderProcesses; i += 1) {
      const from = Math.floor((i * senderCount) / senderProcesses);
      const to = Math.floor(((i + 1) * senderCount) / senderProcesses);
      senderChildren.push(await clientProcess(to - from, from));
    }
    children.push(...senderChildren);
    const each = (clientCount - senderCount) / receiverProcesses;
    for (let i = 0; i < receiverProcesses; i += 1) children.push(await clientProcess(each, i * each));
    await sleep(3000);
    const pid = program.child.pid;
    await Promise.all(children.map((child) => ask(child, { mark: true }, 'marked')));
    const framesBefore = senders.map((c) => c.frames);
    const marked = Date.now();
    const before = processFigures(pid);
    const rss = [before.rssKb];
    const sampler = setInterval(() => rss.push(processFigures(pid).rssKb), 5000);
    const moves = await sendFromAll(senders, senderChildren);
    clearInterval(sampler);
    const after = processFigures(pid);
    const clients = senders.map((c, i) => senderSummary(c, framesBefore[i]));
    for (const child of children) clients.push(...(await ask(child, { report: true }, 'report')));
    const counted = (Date.now() - marked) / 1000;  // the sending, the wait for its acks, the reports
    const rates = clients.map((c) => c.frames / counted);
    const ownLatencies = (filter) => clients.filter(filter).flatMap((c) => c.latencies)
      .sort((a, b) => a - b);
    const sorted = ownLatencies(() => true);
    console.log(JSON.stringify({
      clients: clients.length,
      transports: Object.fromEntries(transportMix.map((t) => [t.join('+'),
        clients.filter((c) => c.transports === t.join('+')).length])),
      upgradedToWebSocket: clients.filter((c) => c.upgraded).length,
      senders: senderCount,
      senderProcesses: Math.max(1, senderProcesses),
      event: eventName,
      seconds,
      eventsSent: moves.sent,
      eventsPerSecondPerSender: +(moves.sent / senderCount / seconds).toFixed(1),
      acksMissing: moves.unanswered,
      acksStillOnTheirWay2sAfterTheLastEmit: moves.unansweredAfter2s,
      lastAckAfterTheLastEmitMs: moves.drainMs,
      ackRoundTripMs: summary(sorted),
      ackRoundTripMsByTransport: Object.fromEntries(transportMix.map((t) => [t.join('+'),
        summary(ownLatencies((c) => c.transports === t.join('+') && c.latencies.length > 0))])),
      senderEventLoopDelayMs: moves.eventLoopDelayMs,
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
