'use strict';
// Clients that emit pointer moves at a fixed rate and time each acknowledgement, with the delay
// of the event loop they run on: the part of a round trip spent waiting in this process, not in
// the server.
const { monitorEventLoopDelay } = require('node:perf_hooks');

// Each sender emits `eventName` `perSecond` times a second for `durationMs`, asking for an ack;
// moves alternate +1/-1 so the pointer stays put. Latencies (ms) go to sender.latencies and to
// the result, which comes once every ack has arrived (or 120 s after the last emit), so late acks
// still count; `unansweredAfter2s` says how many were still on their way 2 s after it.
function sendMoves(senders, { durationMs, eventName, perSecond }) {
  const latencies = [];
  let sent = 0;
  let unanswered = 0;
  let unansweredAfter2s = 0;
  let drainMs = 0;
  const loopDelay = monitorEventLoopDelay({ resolution: 1 });
  loopDelay.enable();
  const started = Date.now();
  return new Promise((resolve) => {
    const finish = () => {
      loopDelay.disable();
      const ms = (ns) => +(ns / 1e6).toFixed(2);
      resolve({
        latencies, sent, unanswered, unansweredAfter2s, drainMs,
        eventLoopDelayMs: {
          p50: ms(loopDelay.percentile(50)), p99: ms(loopDelay.percentile(99)), max: ms(loopDelay.max),
        },
      });
    };
    const tick = () => {
      const elapsed = Date.now() - started;
      if (elapsed >= durationMs) {
        const ended = Date.now();
        setTimeout(() => { unansweredAfter2s = unanswered; }, 2000);
        const drained = () => {
          if (unanswered > 0 && Date.now() - ended < 120000) return setTimeout(drained, 20);
          drainMs = Date.now() - ended;
          return setTimeout(finish, Math.max(0, 2000 - drainMs));
        };
        return drained();
      }
      // Catch up to the schedule if a timer fired late, so the rate holds.
      const due = Math.floor((elapsed * perSecond) / 1000) + 1;
      for (const sender of senders) {
        sender.sent = sender.sent || 0;
        sender.latencies = sender.latencies || [];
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

module.exports = { sendMoves };
