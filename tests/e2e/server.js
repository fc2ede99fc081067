// Starts the test event server (tests/net/test_server.cpp) on a free loopback port and stops it
// by its PID. The binary comes from ZOVAN_TEST_SERVER, set by CTest.
'use strict';
const { spawn } = require('node:child_process');
const assert = require('node:assert/strict');
const fs = require('node:fs');
const { io } = require('socket.io-client');

const binary = process.env.ZOVAN_TEST_SERVER;

// `limits`: prlimit options the server starts under, such as ['--nofile=64'].
async function startServer(args = [], { limits = [] } = {}) {
  if (!binary) throw new Error('ZOVAN_TEST_SERVER is not set (run through ctest)');
  const child = limits.length
    ? spawn('prlimit', [...limits, binary, ...args], { stdio: ['ignore', 'pipe', 'pipe'] })
    : spawn(binary, args, { stdio: ['ignore', 'pipe', 'pipe'] });
  const server = { child, stderr: '', port: 0 };
  child.stderr.setEncoding('utf8');
  child.stderr.on('data', (text) => { server.stderr += text; });
  server.port = await new Promise((resolve, reject) => {
    let out = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (text) => {
      out += text;
      const match = /PORT (\d+)/.exec(out);
      if (match) resolve(Number(match[1]));
    });
    child.on('exit', (code) => reject(new Error(`test server exited with ${code}: ${server.stderr}`)));
  });
  server.url = `http://127.0.0.1:${server.port}`;
  server.stop = () => { if (child.exitCode === null) child.kill('SIGTERM'); };
  return server;
}

// A connected Socket.IO client; every client is closed by closeAll.
const clients = [];
async function connect(server, options = {}) {
  const socket = io(server.url, { forceNew: true, reconnection: false, ...options });
  clients.push(socket);
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return socket;
}
function closeAll() { while (clients.length) clients.pop().close(); }

// The next `event` on `socket`, or a rejection after `ms`.
function next(socket, event, ms = 3000) {
  return new Promise((resolve, reject) => {
    const timer = setTimeout(() => reject(new Error(`no '${event}' within ${ms} ms`)), ms);
    socket.once(event, (value) => { clearTimeout(timer); resolve(value); });
  });
}

// Resolves when `predicate()` holds, polling every 20 ms, or rejects after `ms`.
async function until(predicate, ms = 3000, what = 'condition') {
  const deadline = Date.now() + ms;
  while (!predicate()) {
    if (Date.now() > deadline) throw new Error(`${what} not met within ${ms} ms`);
    await new Promise((r) => setTimeout(r, 20));
  }
}

// The server's resident memory now, in kB.
function residentKb(pid) {
  const status = fs.readFileSync(`/proc/${pid}/status`, 'utf8');
  return Number(/VmRSS:\s+(\d+) kB/.exec(status)[1]);
}

// Checks that the server is alive and answers another client's echo: its event path works.
async function stillServes(server, what) {
  assert.equal(server.child.exitCode, null, `the server ended after ${what}`);
  assert.equal(server.child.signalCode, null, `the server was killed by a signal after ${what}`);
  const other = await connect(server, { transports: ['websocket'] });
  other.emit('echo', { after: what });
  assert.deepEqual(await next(other, 'echo'), { arg: { after: what } }, what);
  other.close();
}

module.exports = { startServer, connect, closeAll, next, until, residentKb, stillServes };
