'use strict';
// One client asking the input facility for work no phone asks for: a wheel turn of 2^63 notches,
// the longest wheel turn and text allowed, a text past the bound. However long that client's
// event, another client's pointer move must be carried out within a second.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Program, sleep, waitFor, movesWithin, frameWatcher } = require('./support');
const { connectClient } = require('../e2e/support/program');

// [what, the Socket.IO packet the hostile client sends, whether its handler fails]
const rows = [
  ['a wheel turn of 2^63 - 1 notches', '2["mouse_scroll",{"amount":9223372036854775807}]', true],
  ['a wheel turn of -2^63 notches', '2["mouse_scroll",{"amount":"-9223372036854775808"}]', true],
  ['the longest wheel turn', '2["mouse_scroll",{"amount":-1000}]', false],
  ['the longest text', `2["type_text",{"text":"${'a'.repeat(5000)}"}]`, false],
  ['a text one character too long', `2["type_text",{"text":"${'a'.repeat(5001)}"}]`, true],
  ['a text of 900,000 characters', `2["type_text",{"text":"${'b'.repeat(900_000)}"}]`, true],
  ['a move of 2^63 - 1 pixels', '2["mouse_move",{"dx":9223372036854775807}]', false],
];

test('one event cannot hold the input facility', async (t) => {
  const program = await Program.start();
  const watcher = await frameWatcher();
  const hostile = await connectClient({ transports: ['websocket'] });
  const other = await connectClient({ transports: ['websocket'] });
  t.after(async () => { watcher.close(); hostile.close(); other.close(); await program.stop(); });

  for (const [what, packet, fails] of rows) {
    await t.test(what, async () => {
      const failuresBefore = program.errorLines.length;
      hostile.io.engine.write(packet);
      await sleep(50);  // the hostile event is under way, or done
      const ms = await movesWithin(other, what);
      const failures = () => program.errorLines.slice(failuresBefore);
      if (fails) {
        await waitFor(() => failures().length === 1, `the failure line of ${what}`, 2000);
        assert.match(failures()[0], /^event '(mouse_scroll|type_text)' failed: .* at most /);
      } else {
        assert.deepEqual(failures(), [], what);
      }
      t.diagnostic(`${what}: the other client's move took ${ms} ms`);
      assert.ok(hostile.connected, `the sender stays connected after ${what}`);
      await watcher.framesAfter(what);
    });
  }
  await t.test('the program is still running', () => assert.equal(program.exit, null));
});
