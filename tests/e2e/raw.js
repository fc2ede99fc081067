// Raw Engine.IO over Node's own http module and the ws package, for what the official client
// never does: malformed requests, overlapping polls, oversized bodies, silent peers.
'use strict';
const http = require('node:http');
const WebSocket = require('ws');

// `localAddress` picks the peer address the server sees, such as another of 127.0.0.0/8.
function request(server, method, path, { headers = {}, body, localAddress } = {}) {
  return new Promise((resolve, reject) => {
    const req = http.request({ host: '127.0.0.1', port: server.port, method, path, headers,
                               localAddress, agent: false }, (res) => {
      let text = '';
      res.setEncoding('utf8');
      res.on('data', (chunk) => { text += chunk; });
      res.on('end', () => resolve({ status: res.statusCode, headers: res.headers, body: text }));
    });
    req.on('error', reject);
    if (body !== undefined) req.write(body);
    req.end();
  });
}

const eio = (query) => `/socket.io/?EIO=4&${query}`;

// A polling session: its id from the handshake, and get/post on it.
async function pollingSession(server) {
  const open = await request(server, 'GET', eio('transport=polling'));
  const sid = JSON.parse(open.body.slice(1)).sid;
  const path = eio(`transport=polling&sid=${sid}`);
  return {
    sid,
    get: () => request(server, 'GET', path),
    post: (body) => request(server, 'POST', path, { body, headers: { 'content-type': 'text/plain' } }),
  };
}

// A WebSocket session joined to the default namespace; messages collects what arrives.
async function joinedWebSocket(server) {
  const ws = new WebSocket(`ws://127.0.0.1:${server.port}${eio('transport=websocket')}`);
  ws.messages = [];
  ws.on('message', (data, binary) => {
    const text = binary ? data : data.toString();
    if (text === '2') ws.send('3');  // stay alive while the test runs
    ws.messages.push(text);
  });
  await new Promise((resolve, reject) => { ws.once('open', resolve); ws.once('error', reject); });
  ws.send('40');
  await new Promise((resolve) => {
    const check = () => (ws.messages.some((m) => String(m).startsWith('40{')) ? resolve()
                                                                               : setTimeout(check, 10));
    check();
  });
  return ws;
}

module.exports = { request, eio, pollingSession, joinedWebSocket };
