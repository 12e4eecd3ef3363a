import { test } from 'node:test';
import assert from 'node:assert/strict';
import { DataError, decodeData, parseDataText } from '../../src/data.js';
import { fixtureModel } from './fixture.mjs';

const strings = [null, 'a', '{"INVITE":2}'];
const data = (columns, n = 3) => ({ v: 1, run: {}, files: { sip: { n, columns } }, strings });

test('columns decode by kind: differences summed, nulls kept, texts and JSON from the string table', () => {
    const model = decodeData(data([
        ['ts', 'd6', 1, [1700000000250000, null, 750000]],
        ['setup_ms', 'd3', 0, [40000, null, 1]],
        ['duration_s', 'd2', 0, [150, null, 1]],
        ['frame', 'i', 1, [1000, 1, 2]],
        ['status', 'i', 0, [200, null, 486]],
        ['call_id', 's', 0, [1, 0, 1]],
        ['methods', 'j', 0, [2, 0, 2]],
    ]));
    const d = model.dialogues;
    assert.deepEqual([...d.ts], [1700000000250000, NaN, 1700000001000000], 'times in microseconds, exactly');
    assert.deepEqual([...d.setup_ms], [40000, NaN, 1], 'milliseconds with three decimals in microseconds');
    assert.deepEqual([...d.duration_s], [1.5e6, NaN, 1e4], 'seconds with two decimals in microseconds');
    assert.deepEqual([...d.frame], [1000, 1001, 1003]);
    assert.deepEqual([...d.status], [200, NaN, 486]);
    assert.deepEqual(d.call_id, ['a', null, 'a']);
    assert.deepEqual(d.methods, [{ INVITE: 2 }, null, { INVITE: 2 }]);
    assert.equal(d.methods[0], d.methods[2], 'a shared text is parsed once');
    assert.deepEqual(d.reason, [null, null, null], 'a field the report lacks reads as unknown');
    assert.equal(model.dialogues.present, true);
    const clash = decodeData(data([['n', 'i', 0, [4, 5, 6]]]));
    assert.equal(clash.dialogues.n, 3, 'a column named n does not hide the row count');
    assert.deepEqual([...clash.dialogues.column('n')], [4, 5, 6]);
    assert.equal(model.traffic.present, false);
    assert.equal(model.traffic.n, 0);
});

test('malformed data is refused with where it is wrong, a column when it is first read', () => {
    const cases = [
        [null, /not an object/],
        [{ ...data([]), v: 2 }, /version 2/],
        [{ ...data([]), strings: ['x'] }, /string table/],
        [data([['frame', 'i', 0, [1, 2]]]), /sip\.frame has 2 values, expected 3/],
        [data([['call_id', 's', 0, [1, 9, 1]]]), /sip\.call_id\[1\]: bad string index 9/],
        [data([['frame', 'i', 0, [1, 'x', 2]]]), /sip\.frame\[1\].*not an integer/],
        [data([['frame', 'q', 0, [1, 2, 3]]]), /unknown kind/],
    ];
    const refused = (e, message) => e instanceof DataError && message.test(e.message);
    for (const [input, message] of cases) {
        assert.throws(() => {
            const model = decodeData(input);
            for (const name of model.dialogues.columns) void model.dialogues.column(name);
        }, (e) => refused(e, message), String(message));
    }
    const joined = data([['dialogue', 's', 0, [1, 0, 1]]]);
    assert.throws(() => decodeData({ ...joined, files: { ...joined.files, messages: { n: 1, columns: [['dialogue', 's', 0, [9]]] } } }),
        (e) => refused(e, /messages\.dialogue\[0\]: bad string index 9/), 'joining checks the indices');
});

test('messages and tasks are joined to their dialogues by ID', () => {
    const model = fixtureModel();
    assert.deepEqual([...model.index.messagesOf.rowsOf(0)], [0, 1, 2, 3]);
    assert.deepEqual([...model.index.messagesOf.rowsOf(1)], [4, 5]);
    assert.deepEqual([...model.index.tasksOf.rowsOf(0)], [0]);
});

test('the bare asset holds no data', () => {
    assert.equal(parseDataText('{"qel-page":"no data"}'), null);
    assert.equal(parseDataText('{"v":1}').v, 1);
});
