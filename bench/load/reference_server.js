'use strict';
// The reference Node.js Socket.IO server doing what bench/frame_fanout_server.cpp does: the
// same fixed 66 KB screen_frame to every client, then a 50 ms pause, with default settings.
//   node reference_server.js [PORT]      prints "PORT n" once listening
const http = require('node:http');
const { Server } = require('socket.io');

const alphabet = 'ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/';
let image = '';
for (let i = 0; i < 66_000; i += 1) image += alphabet[(i * 7) % alphabet.length];

const httpServer = http.createServer();
const io = new Server(httpServer, { cors: { origin: '*' } });
httpServer.listen(Number(process.argv[2] || 0), '127.0.0.1', () => {
  console.log(`PORT ${httpServer.address().port}`);
  const frame = { image };
  const next = () => { io.emit('screen_frame', frame); setTimeout(next, 50); };
  next();
});
