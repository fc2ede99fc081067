'use strict';
// What the reliability tests share: the real program on the virtual desktop they run under, a
// watcher client whose frames show the program still serves everyone else, and raw peers
// (HTTP, WebSocket, bare TCP) for what the official client never sends.
const path = require('node:path');
const net = require('node:net');
const { execFileSync } = require('node:child_process');
const { Program, connectClient, sleep, waitFor } = require('../e2e/support/program');
const raw = require('../e2e/raw');

const WebSocket = require(require.resolve('ws', { paths: [path.join(__dirname, '../e2e')] }));
const port = 5000;
const { eio } = raw;

// Puts the pointer in the middle of monitor 1, away from the fail-safe corners.
function centrePointer() {
  execFileSync('xdotool', ['mousemove', '960', '540']);
}

// Where the pointer is on the X screen, as [x, y].
function pointer() {
  const [, x, y] = /x:(\d+) y:(\d+)/.exec(execFileSync('xdotool', ['getmouselocation']).toString());
  return [Number(x), Number(y)];
}

// Centres the pointer, has `client` move it by (7, 3), and resolves with the milliseconds until
// the move is seen; fails past `timeoutMs`.
async function movesWithin(client, what, timeoutMs = 1000) {
  centrePointer();
  const sent = Date.now();
  client.emit('mouse_move', { dx: 7, dy: 3 });
  await waitFor(() => { const [x, y] = pointer(); return x === 967 && y === 543; },
                `a pointer move by another client after ${what}`, timeoutMs, 10);
  return Date.now() - sent;
}

// A WebSocket client that counts frames; framesAfter() resolves once a new frame arrives.
async function frameWatcher() {
  const client = await connectClient({ transports: ['websocket'] });
  let frames = 0;
  client.on('screen_frame', () => { frames += 1; });
  client.framesAfter = async (what, timeoutMs = 3000) => {
    const mark = frames;
    await waitFor(() => frames > mark, `a screen_frame to the other client after ${what}`,
                  timeoutMs, 10);
    if (!client.connected) throw new Error(`the other client lost its connection after ${what}`);
  };
  return client;
}

// The raw peers of the event server's own tests, pointed at the program's fixed port.
const program = { port };
const request = (method, target, options) => raw.request(program, method, target, options);
const pollingSession = () => raw.pollingSession(program);

const errorBody = (answer) => JSON.parse(answer.body);

// A raw WebSocket session joined to the default namespace; `closed` resolves to the close code.
async function joinedWebSocket() {
  const ws = new WebSocket(`ws://127.0.0.1:${port}${eio('transport=websocket')}`);
  ws.messages = [];
  ws.closed = new Promise((resolve) => ws.on('close', (code) => resolve(code)));
  ws.on('error', () => {});
  ws.on('message', (data, binary) => {
    const text = binary ? data : data.toString();
    if (text === '2') ws.send('3');
    ws.messages.push(text);
  });
  await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
  ws.send('40');
  await waitFor(() => ws.messages.some((m) => String(m).startsWith('40{')), 'CONNECT answer');
  return ws;
}

// Resolves with the close code, or 'open' if the socket is still open after `ms`.
function closedWithin(ws, ms) {
  return Promise.race([ws.closed, sleep(ms).then(() => 'open')]);
}

// A bare TCP connection; `ended` resolves with the milliseconds it lasted, `data` collects,
// `error` keeps the socket's error (a reset shows as one). With `allowHalfOpen` it goes on
// sending after the server has finished.
function rawConnection({ allowHalfOpen = false } = {}) {
  const socket = net.connect({ host: '127.0.0.1', port, allowHalfOpen });
  const started = Date.now();
  socket.data = Buffer.alloc(0);
  socket.on('data', (chunk) => { socket.data = Buffer.concat([socket.data, chunk]); });
  socket.on('error', (error) => { socket.error = error; });
  socket.ended = new Promise((resolve) => socket.on('close', () => resolve(Date.now() - started)));
  return new Promise((resolve) => socket.once('connect', () => resolve(socket)));
}

// A WebSocket upgrade done by hand, so the test can then write any frame bytes it likes.
async function rawWebSocket() {
  const socket = await rawConnection();
  socket.write(`GET ${eio('transport=websocket')} HTTP/1.1\r\nHost: 127.0.0.1\r\n` +
               'Upgrade: websocket\r\nConnection: Upgrade\r\nSec-WebSocket-Version: 13\r\n' +
               'Sec-WebSocket-Key: dGhlIHNhbXBsZSBub25jZQ==\r\n\r\n');
  await waitFor(() => socket.data.includes('\r\n\r\n'), 'the upgrade answer');
  return socket;
}

// A masked client frame: FIN set, `opcode`, the payload masked with a zero key.
function clientFrame(opcode, payload) {
  const bytes = Buffer.from(payload);
  const head = bytes.length < 126
    ? Buffer.from([0x80 | opcode, 0x80 | bytes.length])
    : Buffer.from([0x80 | opcode, 0x80 | 126, bytes.length >> 8, bytes.length & 0xff]);
  return Buffer.concat([head, Buffer.alloc(4), bytes]);
}

module.exports = {
  Program, WebSocket, sleep, waitFor, eio, centrePointer, pointer, movesWithin, frameWatcher,
  request, errorBody,
  pollingSession, joinedWebSocket, closedWithin, rawConnection, rawWebSocket, clientFrame,
};
