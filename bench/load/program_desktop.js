'use strict';
// The real program on the virtual desktop the caller runs us under (tests/support/virtual-desktop
// run -- node ...), with a detailed picture on monitor 1 so frames have a realistic size, and
// light Socket.IO clients that count frames instead of keeping them.
const { spawn, execFileSync } = require('node:child_process');
const { io } = require('socket.io-client');
const { Program } = require('../../tests/e2e/support/program');
const { sleep } = require('./lib');

async function startProgramWithPicture() {
  if (!process.env.DISPLAY) throw new Error('run under tests/support/virtual-desktop run --');
  // A fractal fills the monitor with detail, which JPEG cannot squeeze to nothing.
  const picture = spawn('display', ['-geometry', '+0+0', '-size', '1920x1080', 'plasma:fractal'],
                        { stdio: 'ignore' });
  await sleep(3000);
  execFileSync('xdotool', ['mousemove', '960', '540']);
  const program = await Program.start();
  return { program, picture };
}

const transportMix = [['polling'], ['websocket'], ['polling', 'websocket']];

// A Socket.IO client of the program on port 5000 that counts frames and disconnects.
async function countingClient(transports) {
  const socket = io('http://127.0.0.1:5000', {
    transports, reconnection: false, forceNew: true, timeout: 20000,
  });
  const client = { socket, transports, frames: 0, frameChars: 0, disconnects: [] };
  socket.on('screen_frame', (frame) => {
    client.frames += 1;
    client.frameChars = frame.image.length;
  });
  socket.on('disconnect', (reason) => client.disconnects.push(reason));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return client;
}

module.exports = { startProgramWithPicture, transportMix, countingClient };
