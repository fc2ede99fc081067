'use strict';
// What the load runs share: /proc figures of a server process, a bare Engine.IO client over
// WebSocket that counts frames and can stop reading, and small statistics.
const fs = require('node:fs');
const { execFileSync, spawn } = require('node:child_process');
const WebSocket = require('ws');

const clockTicks = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// CPU time (ms, user + system) and resident memory (kB) of a process, from /proc.
function processFigures(pid) {
  const stat = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
  // The command name may hold spaces; the fields after it are fixed.
  const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
  const ticks = Number(fields[11]) + Number(fields[12]);
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return { cpuMs: (ticks * 1000) / clockTicks, rssKb: Number(/VmRSS:\s+(\d+)/.exec(status)[1]) };
}

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

// Starts a server that prints "PORT n" on standard output; resolves { child, port }.
function startPortServer(command, args, options = {}) {
  const child = spawn(command, args, { stdio: ['ignore', 'pipe', 'pipe'], ...options });
  let stderr = '';
  child.stderr.on('data', (text) => { stderr += text; });
  return new Promise((resolve, reject) => {
    let out = '';
    child.stdout.on('data', (text) => {
      out += text;
      const match = /PORT (\d+)/.exec(out);
      if (match) resolve({ child, port: Number(match[1]), stderr: () => stderr });
    });
    child.once('exit', (code) => reject(new Error(`${command} exited with ${code}: ${stderr}`)));
  });
}

// A client joined to the default namespace over a bare WebSocket. It answers pings and counts
// screen_frame packets without parsing them, so the same light client serves both servers.
// stall() stops reading the socket altogether (the kernel buffers fill, then the server's).
async function frameCounter(port) {
  const ws = new WebSocket(`ws://127.0.0.1:${port}/socket.io/?EIO=4&transport=websocket`,
                           { perMessageDeflate: false });
  const client = { ws, frames: 0, bytes: 0, closed: false, joined: false };
  ws.on('message', (data) => {
    const text = data.toString('latin1', 0, 20);
    if (text === '2') return ws.send('3');
    if (text.startsWith('42["screen_frame"')) {
      client.frames += 1;
      client.bytes += data.length;
    } else if (text.startsWith('40')) {
      client.joined = true;
    }
  });
  ws.on('close', () => { client.closed = true; });
  await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
  ws.send('40');
  for (let i = 0; !client.joined; i += 1) {
    if (i > 500) throw new Error('no CONNECT answer');
    await sleep(10);
  }
  client.stall = () => ws._socket.pause();
  client.close = () => ws.terminate();
  return client;
}

// TCP connections the server on `port` holds open, as the kernel sees them: a client whose
// socket is paused never learns that the server closed it.
function serverConnections(port) {
  const out = execFileSync('ss', ['-Htn', 'state', 'established', `( sport = :${port} )`]);
  return out.toString().split('\n').filter((line) => line.trim() !== '').length;
}

function percentile(sorted, p) {
  if (sorted.length === 0) return NaN;
  return sorted[Math.min(sorted.length - 1, Math.floor((p / 100) * sorted.length))];
}

module.exports = {
  processFigures, sleep, startPortServer, frameCounter, serverConnections, percentile,
};
