// The installed program, started as the applications menu starts it: the command of the menu
// entry's Exec, in the folder of its Path. A phone's client gets monitors_info and frames, and the
// window shows the icon of the zovan_logo.ico it found there.
//
//   [ZOVAN_DESKTOP_ENTRY=FILE] virtual-desktop run -- node --test installed_program.test.js
//
// Needs socket.io-client beside tests/e2e/support (tests/e2e/node_modules), and xwininfo and
// xprop on PATH.
'use strict';
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const path = require('node:path');
const { connectClient, nextEvent, jpegInfo, waitFor, portAccepts } =
  require('../e2e/support/program.js');

const entryFile = process.env.ZOVAN_DESKTOP_ENTRY || '/usr/share/applications/zovan.desktop';
const windowTitle = 'ZOVAN - Tu compañero de flojera';

// The keys of the [Desktop Entry] group.
function readDesktopEntry(file) {
  const entry = {};
  let group = null;
  for (const line of fs.readFileSync(file, 'utf8').split('\n')) {
    const header = line.match(/^\[(.+)\]$/);
    if (header) group = header[1];
    else if (group === 'Desktop Entry' && /^[A-Za-z]+=/.test(line)) {
      const at = line.indexOf('=');
      entry[line.slice(0, at)] = line.slice(at + 1);
    }
  }
  return entry;
}

// The sizes of the images in an .ico, from its directory.
function icoSizes(file) {
  const data = fs.readFileSync(file);
  const sizes = [];
  for (let i = 0; i < data.readUInt16LE(4); i++) {
    const w = data[6 + 16 * i] || 256;
    const h = data[7 + 16 * i] || 256;
    sizes.push(`${w}x${h}`);
  }
  return sizes.sort();
}

function windowId(title) {
  const tree = execFileSync('xwininfo', ['-root', '-tree'], { encoding: 'utf8' });
  const line = tree.split('\n').find((l) => l.includes(`"${title}"`));
  return line && line.trim().split(/\s+/)[0];
}

// The sizes of the images in a window's _NET_WM_ICON, as xprop prints them.
function windowIconSizes(id) {
  const out = execFileSync('xprop', ['-id', id, '_NET_WM_ICON'], { encoding: 'utf8' });
  return [...out.matchAll(/Icon \((\d+) x (\d+)\)/g)].map((m) => `${m[1]}x${m[2]}`).sort();
}

test('the menu entry starts the program, which streams and shows its icon', async () => {
  const entry = readDesktopEntry(entryFile);
  assert.ok(entry.Exec && entry.Path, `Exec and Path in ${entryFile}`);
  // Our entry has no field codes (%f, %U, ...) and no quoting, so the words are the command.
  const [command, ...args] = entry.Exec.split(' ');
  const output = [];
  const program = spawn(command, args, { cwd: entry.Path, stdio: ['ignore', 'pipe', 'pipe'] });
  for (const stream of [program.stdout, program.stderr]) stream.on('data', (d) => output.push(d));
  const exited = new Promise((resolve) => program.on('exit', (code, signal) => resolve({ code, signal })));
  try {
    await waitFor(() => portAccepts(5000), 'the program listening on port 5000', 20000);
    const client = await connectClient();
    try {
      assert.deepEqual((await nextEvent(client, 'monitors_info', 0)).args, [{ count: 2 }]);
      const frame = await nextEvent(client, 'screen_frame', 0);
      const jpeg = Buffer.from(frame.args[0].image, 'base64');
      assert.deepEqual(jpegInfo(jpeg), { baseline: true, width: 960, height: 540, components: 3 });
    } finally {
      client.close();
    }
    const id = await waitFor(() => windowId(windowTitle), 'the program window');
    // The toolkit hands the window manager the .ico's images up to 128x128 (none without it).
    const shown = windowIconSizes(id);
    const ico = icoSizes(path.join(entry.Path, 'zovan_logo.ico'));
    assert.ok(shown.includes('16x16') && shown.includes('32x32'), `window icon sizes ${shown}`);
    assert.deepEqual(shown.filter((size) => !ico.includes(size)), [], 'sizes not in the .ico');
  } catch (error) {
    error.message += `\nprogram output:\n${Buffer.concat(output).toString()}`;
    throw error;
  } finally {
    program.kill('SIGTERM');
    await exited;
  }
});
