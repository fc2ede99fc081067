'use strict';
// Every client event of the program with every JSON type in each of its fields, and with
// arguments that are not objects. A handler failure shows as one "event 'NAME' failed: ..."
// line on standard error; either way the sender stays connected and another client keeps
// receiving frames.
const test = require('node:test');
const assert = require('node:assert/strict');
const { Program, sleep, waitFor, centrePointer, frameWatcher } = require('./support');
const { connectClient } = require('../e2e/support/program');

const types = {
  null: null, true: true, false: false, zero: 0, integer: -3, float: 2.5, text: 'abc',
  emptyText: '', array: [1], emptyArray: [], object: { a: 1 }, emptyObject: {},
};
const all = Object.keys(types);
const except = (...ok) => all.filter((name) => !ok.includes(name));

// [event, field, the types that make its handler fail]
const fields = [
  ['change_monitor', 'monitor', []],  // stored as it came; only frames can fail on it
  ['toggle_stream', 'active', []],    // only its truth value counts
  ['mouse_move', 'dx', except('zero', 'integer', 'float')],
  ['mouse_move', 'dy', except('zero', 'integer', 'float')],
  ['mouse_click', 'button', all],  // 'abc' is no button either
  ['mouse_scroll', 'amount', except('true', 'false', 'zero', 'integer', 'float')],
  ['key_press', 'key', []],  // its guard catches what the keys do
  ['type_text', 'text', ['true', 'integer', 'float', 'array', 'object']],  // true but no text
];

// Arguments that are not objects fail every handler that reads fields; the two counting
// events take no argument and ignore one.
const argumentEvents = ['change_monitor', 'toggle_stream', 'mouse_move', 'mouse_click',
                        'mouse_scroll', 'key_press', 'type_text'];
const nonObjects = { absent: undefined, array: [1, 2], text: 'x', number: 7, null: null };

// Puts back what a row may have changed, so the next row and the watcher see a normal program.
async function restore(actor, event) {
  if (event === 'toggle_stream') await actor.emitWithAck('toggle_stream', { active: true });
  if (event === 'change_monitor') await actor.emitWithAck('change_monitor', { monitor: 1 });
  if (event.startsWith('mouse_')) centrePointer();
}

async function runRow(program, actor, watcher, event, args, shouldFail) {
  const what = `${event} ${JSON.stringify(args)}`;
  const failed = () => program.errorLines.slice(before)
    .filter((line) => line.startsWith(`event '${event}' failed: `));
  const before = program.errorLines.length;
  // The ack comes once the handler is done, failed or not.
  await actor.timeout(3000).emitWithAck(event, ...args);
  if (shouldFail) {
    await waitFor(() => failed().length === 1, `the failure line of ${what}`, 2000);
  } else {
    await sleep(50);
    assert.deepEqual(failed(), [], what);
  }
  assert.ok(actor.connected, `the sender stays connected after ${what}`);
  await restore(actor, event);
  await watcher.framesAfter(what);
}

test('every event field with every JSON type', async (t) => {
  const program = await Program.start();
  const watcher = await frameWatcher();
  const actor = await connectClient({ transports: ['websocket'] });
  t.after(async () => { watcher.close(); actor.close(); await program.stop(); });
  centrePointer();

  await t.test('field types', async () => {
    for (const [event, field, failing] of fields) {
      for (const [name, value] of Object.entries(types)) {
        await runRow(program, actor, watcher, event, [{ [field]: value }], failing.includes(name));
      }
    }
  });

  await t.test('arguments that are not objects', async () => {
    for (const event of argumentEvents) {
      for (const value of Object.values(nonObjects)) {
        await runRow(program, actor, watcher, event, value === undefined ? [] : [value], true);
      }
    }
    for (const event of ['request_monitors', 'connect_me_not']) {
      await runRow(program, actor, watcher, event, ['surplus', 2], false);
    }
  });

  await t.test('numbers beyond 64 bits', async () => {
    // Boost.JSON reads these as doubles (1e20) or as infinity (1e999).
    const rows = [
      ['mouse_move', { dx: 1e20 }, false],  // far past the edge: the pointer stops there
      ['mouse_move', { dy: -1e20 }, false],
      ['mouse_scroll', { amount: 1e20 }, true],
      ['mouse_scroll', { amount: '-99999999999999999999' }, true],
      ['change_monitor', { monitor: 1e20 }, false],  // beyond the list: monitor 1 streams
    ];
    for (const [event, data, shouldFail] of rows) {
      await runRow(program, actor, watcher, event, [data], shouldFail);
    }
    // The client cannot write 1e999 (JSON.stringify gives null): raw Socket.IO packets.
    const raw = actor.io.engine;
    const before = program.errorLines.length;
    raw.write('2["mouse_move",{"dx":1e999}]');
    raw.write('2["mouse_scroll",{"amount":18446744073709551616}]');
    await waitFor(() => program.errorLines.length - before === 2, 'two failure lines');
    assert.match(program.errorLines[before], /^event 'mouse_move' failed: .*finite/);
    assert.match(program.errorLines[before + 1], /^event 'mouse_scroll' failed: /);
    centrePointer();
    await watcher.framesAfter('numbers beyond 64 bits');
    assert.ok(actor.connected);
  });

  await t.test('the program is still running', () => assert.equal(program.exit, null));
});
