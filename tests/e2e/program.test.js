// The program itself on its fixed port 5000 (CTest RESOURCE_LOCK port5000).
'use strict';
const net = require('node:net');
const path = require('node:path');
const { spawn } = require('node:child_process');
const test = require('node:test');
const assert = require('node:assert/strict');
const { io } = require('socket.io-client');

const program = process.env.ZOVAN_PROGRAM;

// Kills the program by its PID and waits until it is gone, so the port is free again.
async function stop(child) {
  if (child.exitCode !== null || child.signalCode !== null) return;
  const exited = new Promise((resolve) => child.once('exit', resolve));
  child.kill('SIGKILL');
  await exited;
}

function start() {
  const child = spawn(program, [], { stdio: ['ignore', 'pipe', 'pipe'], cwd: path.dirname(program) });
  child.out = '';
  child.stdout.setEncoding('utf8');
  child.stdout.on('data', (text) => { child.out += text; });
  return child;
}

async function connectWithRetry(options) {
  for (let attempt = 0; ; attempt++) {
    const socket = io('http://127.0.0.1:5000', { forceNew: true, reconnection: false, ...options });
    try {
      await new Promise((resolve, reject) => {
        socket.once('connect', resolve);
        socket.once('connect_error', reject);
      });
      return socket;
    } catch (error) {
      socket.close();
      if (attempt > 50) throw error;
      await new Promise((r) => setTimeout(r, 100));
    }
  }
}

test('the program serves Socket.IO on port 5000', async (t) => {
  const child = start();
  t.after(() => stop(child));
  for (const transports of [['polling'], ['websocket'], ['polling', 'websocket']]) {
    const socket = await connectWithRetry({ transports });
    assert.ok(socket.connected, transports.join());
    socket.close();
  }
});

test('with port 5000 taken the server thread writes one Error line', async (t) => {
  const holder = net.createServer();
  await new Promise((resolve) => holder.listen(5000, '127.0.0.1', resolve));
  const child = start();
  t.after(async () => { await stop(child); holder.close(); });
  const deadline = Date.now() + 5000;
  while (!child.out.includes('\n') && Date.now() < deadline) {
    await new Promise((r) => setTimeout(r, 20));
  }
  assert.equal(child.out, 'Error: cannot listen on 0.0.0.0:5000: Address already in use\n');
  assert.equal(child.exitCode, null);  // the process goes on without its server thread
});
