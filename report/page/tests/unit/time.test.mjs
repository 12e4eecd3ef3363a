import { test } from 'node:test';
import assert from 'node:assert/strict';
import { captureSpan, paddedSpan, timeScale, toDate } from '../../src/timeaxis.js';
import { coalesce, packLanes, timelineRows } from '../../src/timeline-layout.js';
import { formatTime } from '../../src/format.js';
import { fixtureModel, kBase } from './fixture.mjs';

const kBaseUs = kBase * 1e6;

test('the capture span spans every time given; an instant is widened to a second', () => {
    const model = fixtureModel();
    assert.deepEqual(captureSpan([model.messages.ts, model.tunnels.last_ts]), [kBaseUs + 1e6, kBaseUs + 40e6]);
    assert.equal(captureSpan([[NaN]]), null);
    assert.deepEqual(paddedSpan([5e6, 5e6]), [4.5e6, 5.5e6]);
});

test('the time axis maps capture times linearly and shows UTC clock times', () => {
    const model = fixtureModel();
    const scale = timeScale([kBaseUs, kBaseUs + 10e6], [100, 1100]);
    assert.equal(scale(toDate(kBaseUs + 5e6)), 600);
    assert.equal(scale.ticks(5)[0].toISOString(), '2023-11-14T22:13:20.000Z');
    assert.equal(formatTime(kBaseUs + 1.5e6 + 7), '2023-11-14 22:13:21.500007');
    assert.equal(formatTime(NaN), '—');
});

test('the timeline has a row per tunnel with its dialogues and tasks, and one for dialogues outside tunnels', () => {
    const model = fixtureModel();
    const rows = timelineRows(model);
    assert.deepEqual(rows.map((r) => [r.label, r.span, r.dialogues.map((d) => d.row), r.tasks]), [
        ['tunnel 7', [kBaseUs, kBaseUs + 30e6], [0], [0]],
        ['tunnel 8', [kBaseUs + 5e6, kBaseUs + 40e6], [1], []],
        ['outside any tunnel', null, [2], []],
    ]);
    // A dialogue spans its messages, not the linger before its record was closed.
    assert.deepEqual(rows[0].dialogues.map((d) => [d.start, d.end]), [[kBaseUs + 1e6, kBaseUs + 1.06e6]]);
});

test('overlapping dialogues take separate lanes up to the cap, and bars under a pixel apart merge', () => {
    assert.deepEqual(packLanes([[0, 10], [2, 5], [6, 8], [11, 12]]), [0, 1, 1, 0]);
    assert.deepEqual(packLanes([[0, 10], [1, 10], [2, 10]], 2), [0, 1, 0]);
    assert.deepEqual(coalesce([{ x0: 0, x1: 3, item: 1 }, { x0: 3.5, x1: 4, item: 2 }, { x0: 9, x1: 10, item: 3 }]),
        [{ x0: 0, x1: 4, items: [1, 2] }, { x0: 9, x1: 10, items: [3] }]);
});
