'use strict';
// One ZOVAN per user and desktop: a second start while one runs brings the first one's window
// back from the tray, says so in one line and ends with status 0; the first serves on. Runs on
// the virtual desktop (with a tray host) against the Linux program, and under Wine against
// zovan.exe (tests/support/wine-e2e), on the fixed ports.
const test = require('node:test');
const assert = require('node:assert/strict');
const { execFile } = require('node:child_process');
const path = require('node:path');
const {
  Program, connectClient, nextEvent, portAccepts, sleep, waitFor,
} = require('../e2e/support/program');

const alreadyRunning = 'ZOVAN ya se está ejecutando: se muestra su ventana.';
const underWine = process.env.ZOVAN_E2E_PLATFORM === 'wine';

// tests/shell/tray_driver.py: 'hide' closes the window into the tray, 'shown' waits for it back.
function tray(step) {
  const args = [path.join(__dirname, 'tray_driver.py'), '--bin-dir', process.env.ZOVAN_HELPER_DIR,
    ...(underWine ? ['--wine'] : []), step];
  return new Promise((resolve, reject) => execFile('/usr/bin/python3', args,
    (error, stdout, stderr) => (error ? reject(new Error(stderr || error.message)) : resolve())));
}

test('a second start shows the running window and ends with status 0', async () => {
  const first = await Program.start();
  try {
    await tray('hide');
    for (const round of [1, 2]) {
      const second = await Program.start({ waitForServer: false });
      try {
        assert.deepEqual(await second.exited, { code: 0, signal: null }, `round ${round}`);
        assert.deepEqual(second.lines, [alreadyRunning]);
      } finally {
        await second.stop();
      }
      // Hidden in the tray the first time; already shown, and brought to the front, the second.
      await tray('shown');
    }
    assert.equal(first.exit, null, 'the first one runs on');
    const client = await connectClient();
    assert.deepEqual((await nextEvent(client, 'monitors_info', 0)).args.length, 1);
    await nextEvent(client, 'screen_frame', 0);
    client.close();
  } finally {
    await first.stop();
  }
});

test('once the running one has been killed, the next start runs', async () => {
  const first = await Program.start();
  await first.stop();
  await waitFor(async () => !(await portAccepts(5000)), 'the first one gone from port 5000');
  const next = await Program.start();
  try {
    const client = await connectClient();
    await nextEvent(client, 'monitors_info', 0);
    client.close();
    await sleep(1000);
    assert.equal(next.exit, null, 'the next one runs');
    assert.ok(!next.lines.includes(alreadyRunning));
  } finally {
    await next.stop();
  }
});
