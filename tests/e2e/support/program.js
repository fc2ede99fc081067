'use strict';
// Runs the real program for end-to-end tests: on the DISPLAY the test runner was given, in a
// scratch working directory, with its standard output collected line by line.
//
// The same suite runs against zovan.exe under Wine (tests/support/wine-e2e sets
// ZOVAN_E2E_PLATFORM=wine); the helpers below then pick the Windows side's counterparts, so the
// tests themselves read and check the same on both.
const { spawn, execFile, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const net = require('node:net');
const os = require('node:os');
const path = require('node:path');
const { io } = require('socket.io-client');

const programPath = process.env.ZOVAN_PROGRAM ||
  path.resolve(__dirname, '../../../build/bin/zovan');
const underWine = process.env.ZOVAN_E2E_PLATFORM === 'wine';
// The Python with Pillow that CMake found; the tray driver and the colour check run under it.
const python = process.env.ZOVAN_PYTHON || 'python3';
// The X helpers of the Linux build (input recorder, window closer), beside the Linux program.
const helperDir = process.env.ZOVAN_HELPER_DIR || path.dirname(programPath);
// Where each of the program's monitors is on the X screen, in the program's order.
const monitorAreas = (process.env.ZOVAN_MONITOR_AREAS || '1920x1080+0+0;1920x1080+1920+0')
  .split(';');

function sleep(ms) {
  return new Promise((resolve) => setTimeout(resolve, ms));
}

async function waitFor(check, what, timeoutMs = 10000, everyMs = 25) {
  const deadline = Date.now() + timeoutMs;
  for (;;) {
    const value = await check();
    if (value) return value;
    if (Date.now() > deadline) throw new Error(`timed out waiting for ${what}`);
    await sleep(everyMs);
  }
}

function portAccepts(port) {
  return new Promise((resolve) => {
    const socket = net.connect({ host: '127.0.0.1', port });
    socket.once('connect', () => { socket.destroy(); resolve(true); });
    socket.once('error', () => resolve(false));
  });
}

class Program {
  constructor(child, workdir) {
    this.child = child;
    this.workdir = workdir;
    this.lines = [];
    this.errorLines = [];
    this.exit = null;
    this.exited = new Promise((resolve) => {
      child.once('exit', (code, signal) => { this.exit = { code, signal }; resolve(this.exit); });
    });
    let pending = '';
    child.stdout.setEncoding('utf8');
    child.stdout.on('data', (chunk) => {
      pending += chunk;
      const parts = pending.split('\n');
      pending = parts.pop();
      this.lines.push(...parts);
    });
    let pendingErr = '';
    child.stderr.setEncoding('utf8');
    child.stderr.on('data', (chunk) => {
      pendingErr += chunk;
      const parts = pendingErr.split('\n');
      pendingErr = parts.pop();
      this.errorLines.push(...parts);
    });
  }

  // Starts the program; with `waitForServer` it returns once TCP port 5000 accepts. `limits`:
  // prlimit options it starts under, such as ['--nofile=256:4096'].
  static async start({ waitForServer = true, withIcon = false, env = {}, limits = [] } = {}) {
    const workdir = fs.mkdtempSync(path.join(os.tmpdir(), 'zovan-e2e-'));
    if (withIcon) {
      fs.copyFileSync(path.resolve(__dirname, '../../../assets/zovan_logo.ico'),
        path.join(workdir, 'zovan_logo.ico'));
    }
    const child = spawn(limits.length ? 'prlimit' : programPath,
                        limits.length ? [...limits, programPath] : [], {
      cwd: workdir,
      env: { ...process.env, ...env },
      stdio: ['ignore', 'pipe', 'pipe'],
    });
    const program = new Program(child, workdir);
    if (waitForServer) {
      await waitFor(async () => program.exit !== null || portAccepts(5000), 'port 5000');
      if (program.exit !== null) {
        throw new Error(`program ended early: ${JSON.stringify(program.exit)}\n` +
          program.lines.concat(program.errorLines).join('\n'));
      }
    }
    return program;
  }

  waitForLine(match, timeoutMs = 10000) {
    const test = typeof match === 'string' ? (l) => l === match : (l) => match.test(l);
    return waitFor(() => this.lines.find(test), `stdout line ${match}`, timeoutMs);
  }

  count(match) {
    const test = typeof match === 'string' ? (l) => l === match : (l) => match.test(l);
    return this.lines.filter(test).length;
  }

  async stop() {
    if (this.exit === null) {
      process.kill(this.child.pid, 'SIGKILL');
      await this.exited;
    }
    fs.rmSync(this.workdir, { recursive: true, force: true });
  }
}

function collectLines(stream, lines) {
  let pending = '';
  stream.setEncoding('utf8');
  stream.on('data', (chunk) => {
    pending += chunk;
    const parts = pending.split('\n');
    pending = parts.pop();
    lines.push(...parts);
  });
}

// A window over an area of the desktop ("WxH+X+Y") that records the input it receives, one line
// per event (tests/support/input_recorder.cpp lists them); the keyboard's events wherever they go.
// Under Wine, input injected by zovan.exe reaches Windows programs only, so the recorder is the
// Windows one (tests/win32/input_recorder_win32.cpp), printing the same lines.
class InputRecorder {
  constructor(child) {
    this.child = child;
    this.lines = [];
    this.exit = null;
    this.exited = new Promise((resolve) => {
      child.once('exit', (code, signal) => { this.exit = { code, signal }; resolve(this.exit); });
    });
    collectLines(child.stdout, this.lines);
  }

  static async start(area) {
    const [command, args] = underWine
      ? [programPath, [path.resolve(__dirname, '../../../build-win/bin/input_recorder.exe'), area]]
      : [path.join(helperDir, 'input_recorder'), [area]];
    const recorder = new InputRecorder(spawn(command, args, { stdio: ['ignore', 'pipe', 'inherit'] }));
    await waitFor(() => recorder.exit !== null || recorder.lines.includes('ready'),
      'the recorder window', 20000);
    if (recorder.exit !== null) throw new Error(`the recorder ended: ${JSON.stringify(recorder.exit)}`);
    return recorder;
  }

  async stop() {
    if (this.exit === null) {
      this.child.kill('SIGKILL');
      await this.exited;
    }
  }
}

// Hides the program's window with the window manager's close button, then chooses a tray menu
// item ('quit' or 'restore') as a user would (tests/shell/tray_driver.py).
function chooseTrayItem(item) {
  const driver = path.resolve(__dirname, '../../shell/tray_driver.py');
  const args = [driver, '--bin-dir', helperDir, ...(underWine ? ['--wine'] : []), item];
  return new Promise((resolve, reject) => execFile(python, args,
    (error, stdout, stderr) => (error ? reject(new Error(stderr || error.message)) : resolve())));
}

// A connected Socket.IO client of the program; every received event is queued by name.
async function connectClient(options = {}) {
  const socket = io('http://127.0.0.1:5000', {
    reconnection: false,
    forceNew: true,
    timeout: 5000,
    ...options,
  });
  socket.received = [];
  socket.onAny((event, ...args) => socket.received.push({ event, args }));
  await new Promise((resolve, reject) => {
    socket.once('connect', resolve);
    socket.once('connect_error', reject);
  });
  return socket;
}

// Waits for the next event `name` received after `from` (an index into socket.received).
function nextEvent(socket, name, from = socket.received.length, timeoutMs = 10000) {
  return waitFor(() => socket.received.slice(from).find((e) => e.event === name),
    `event ${name}`, timeoutMs);
}

// The width, height and component count of a JPEG, from its start-of-frame marker.
function jpegInfo(bytes) {
  let i = 2;
  while (i + 9 < bytes.length) {
    if (bytes[i] !== 0xff) throw new Error('not a JPEG marker');
    const marker = bytes[i + 1];
    const length = bytes.readUInt16BE(i + 2);
    if (marker >= 0xc0 && marker <= 0xcf && ![0xc4, 0xc8, 0xcc].includes(marker)) {
      return {
        baseline: marker === 0xc0,
        height: bytes.readUInt16BE(i + 5),
        width: bytes.readUInt16BE(i + 7),
        components: bytes[i + 9],
      };
    }
    i += 2 + length;
  }
  throw new Error('no start-of-frame marker');
}

// The mean colour of a JPEG as [r, g, b], decoded by Pillow.
function meanColour(bytes) {
  const script = 'import sys,io\nfrom PIL import Image, ImageStat\n' +
    'im = Image.open(io.BytesIO(sys.stdin.buffer.read())).convert("RGB")\n' +
    'print(" ".join(str(round(v)) for v in ImageStat.Stat(im).mean))';
  const out = execFileSync(python, ['-c', script], { input: bytes });
  return out.toString().trim().split(' ').map(Number);
}

// Shows a window filled with one colour at a place of the virtual desktop; returns its process.
function colourWindow(colour, geometry) {
  return spawn('xlogo', ['-bg', colour, '-fg', colour, '-geometry', geometry],
    { stdio: 'ignore' });
}

module.exports = {
  Program, InputRecorder, chooseTrayItem, connectClient, nextEvent, jpegInfo, meanColour,
  colourWindow, monitorAreas, sleep, waitFor, portAccepts,
};
