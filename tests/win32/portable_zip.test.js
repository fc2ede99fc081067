'use strict';
// The portable package as a Windows user gets it: dist/zovan-<version>-windows-x64.zip unzipped
// into an empty folder, zovan.exe started there under Wine, and the phone's client served.
// Runs inside tests/support/wine-e2e; ZOVAN_ZIP names the archive, ZOVAN_SHIPPED_EXE the build's
// own zovan.exe.
const test = require('node:test');
const assert = require('node:assert/strict');
const { spawn, execFileSync } = require('node:child_process');
const fs = require('node:fs');
const os = require('node:os');
const path = require('node:path');
const { connectClient, nextEvent, portAccepts, waitFor } = require('../e2e/support/program');

function unzip(archive, into) {
  execFileSync('/usr/bin/python3', ['-c',
    'import sys, zipfile; zipfile.ZipFile(sys.argv[1]).extractall(sys.argv[2])', archive, into]);
}

test('the zip unzips into one folder from which zovan.exe serves', async () => {
  const folder = fs.mkdtempSync(path.join(os.tmpdir(), 'zovan-zip-'));
  let program = null;
  try {
    unzip(process.env.ZOVAN_ZIP, folder);
    assert.deepEqual(fs.readdirSync(folder).sort(), ['LEEME.txt', 'zovan.exe', 'zovan_logo.ico']);
    assert.ok(fs.readFileSync(path.join(folder, 'zovan.exe'))
      .equals(fs.readFileSync(process.env.ZOVAN_SHIPPED_EXE)), 'the shipped exe, unchanged');
    const readme = fs.readFileSync(path.join(folder, 'LEEME.txt'));
    assert.ok(readme.subarray(0, 3).equals(Buffer.from([0xef, 0xbb, 0xbf])), 'UTF-8, marked');
    const text = readme.subarray(3).toString('utf8');
    assert.ok(!/[^\r]\n/.test(text), 'Windows line ends');
    for (const words of ['zovan.exe', 'Redes privadas', 'misma red local',
      'Cerrar ZOVAN por completo']) {
      assert.ok(text.includes(words), `LEEME.txt says "${words}"`);
    }

    const child = spawn(path.join(__dirname, '../support/wine-program'), [], {
      cwd: folder,
      env: { ...process.env, ZOVAN_WINDOWS_PROGRAM: path.join(folder, 'zovan.exe') },
      stdio: ['ignore', 'ignore', 'inherit'],
    });
    let exited = null;
    child.once('exit', (code, signal) => { exited = { code, signal }; });
    program = child;
    await waitFor(async () => exited !== null || portAccepts(5000), 'port 5000', 60000);
    assert.equal(exited, null, 'zovan.exe ended early');
    const client = await connectClient();
    try {
      assert.equal(typeof (await nextEvent(client, 'monitors_info', 0)).args[0].count, 'number');
      await nextEvent(client, 'screen_frame', 0);
    } finally {
      client.close();
    }
  } finally {
    if (program && program.exitCode === null && program.signalCode === null) {
      program.kill('SIGKILL');
      await new Promise((resolve) => program.once('exit', resolve));
    }
    fs.rmSync(folder, { recursive: true, force: true });
  }
});
