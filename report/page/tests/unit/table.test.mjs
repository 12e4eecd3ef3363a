import { test } from 'node:test';
import assert from 'node:assert/strict';
import { cellText, filterRows, kColumnById, kColumns, sortRows, stateCounts } from '../../src/table-model.js';
import { fixtureModel } from './fixture.mjs';

const all = Int32Array.from([0, 1, 2]);

test('every column sorts both ways, with unknown values last either way', () => {
    const model = fixtureModel();
    const cases = [
        ['setup', false, [0, 2, 1]], ['setup', true, [2, 0, 1]],
        ['status', false, [0, 1, 2]], ['status', true, [1, 0, 2]],
        ['call_id', false, [2, 0, 1]], ['to', true, [1, 0, 2]],
        ['start', false, [0, 1, 2]], ['start', true, [2, 1, 0]],
        ['messages', true, [0, 1, 2]], ['where', true, [2, 1, 0]],
    ];
    for (const [column, descending, rows] of cases) {
        assert.deepEqual([...sortRows(model, column, descending)], rows, `${column} ${descending ? 'down' : 'up'}`);
    }
    for (const column of kColumns) assert.equal(sortRows(model, column.id, false).length, 3, column.id);
});

test('the text filter finds Call-IDs, addresses and codes, with the state and setup filters beside it', () => {
    const model = fixtureModel();
    const cases = [
        [{ text: 'CALL-A' }, [0]], [{ text: '198.51.100' }, [2]], [{ text: '486' }, [1]], [{ text: 'busy' }, [1]],
        [{ text: '10.0.0.1' }, [0, 1]], [{ text: '</script>' }, [2]], [{ text: 'nothing like it' }, []],
        [{ state: 'rejected' }, [1]], [{ text: '10.0.0.1', state: 'completed' }, [0]],
        [{ setup: { lo: 0, hi: 100000, closed: false } }, [0]], [{ setup: { lo: 100000, hi: 250000, closed: true } }, [2]],
        [{ text: '  ' }, [0, 1, 2]],
    ];
    for (const [filter, rows] of cases) assert.deepEqual([...filterRows(model, all, filter, {})], rows, JSON.stringify(filter));
    assert.deepEqual([...filterRows(model, Int32Array.from([2, 1, 0]), { text: 'x' }, {})], [2, 1, 0], 'order kept');
});

test('cells show unknown values as a dash and states are counted', () => {
    const model = fixtureModel();
    assert.equal(cellText(model, kColumnById.get('status'), 2), '—');
    assert.equal(cellText(model, kColumnById.get('status'), 1), '486 Busy Here');
    assert.equal(cellText(model, kColumnById.get('setup'), 0), '40.000');
    assert.deepEqual(stateCounts(model), [['completed', 1], ['rejected', 1], ['unknown-start', 1]]);
});
