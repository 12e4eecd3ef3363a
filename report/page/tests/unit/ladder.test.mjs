import { test } from 'node:test';
import assert from 'node:assert/strict';
import { ladderLayout } from '../../src/ladder-layout.js';
import { fixtureModel } from './fixture.mjs';

test('a ladder has the mobile side first and one arrow per message, in time order, labelled and coloured', () => {
    const model = fixtureModel();
    const layout = ladderLayout(model, 0);
    assert.deepEqual(layout.columns.map((c) => [c.side, c.address, c.tunnel]),
        [['mobile', '10.0.0.1:5060', 7], ['far', '192.0.2.9:5060', NaN]]);
    assert.deepEqual(layout.arrows.map((a) => [a.label, a.cls, a.frame, a.since, a.from, a.to, a.task]), [
        ['INVITE', 'up', 3, '+0 µs', 0, 1, null],
        ['100', 'down', 4, '+20.000 ms', 1, 0, null],
        ['200', 'down', 5, '+40.000 ms', 1, 0, '99'],
        ['ACK', 'undet', 6, '+60.000 ms', 0, 1, null],
    ]);
    const ys = layout.arrows.map((a) => a.y);
    assert.deepEqual(ys, [...ys].sort((a, b) => a - b));
    assert.ok(layout.arrows.every((a) => a.x1 !== a.x2));
});

test('a dialogue made to the mobile has the mobile side first all the same, its first arrow towards it', () => {
    const layout = ladderLayout(fixtureModel(), 1);
    assert.deepEqual(layout.columns.map((c) => [c.side, c.address, c.tunnel]),
        [['mobile', '10.0.0.1:5060', 8], ['far', '192.0.2.9:5060', NaN]]);
    assert.deepEqual(layout.arrows.map((a) => [a.label, a.cls, a.from, a.to]), [['INVITE', 'down', 1, 0], ['486', 'up', 0, 1]]);
});

test('the ends of a dialogue of unknown direction are of unknown side, its first message from the first', () => {
    const layout = ladderLayout(fixtureModel(), 2);
    assert.deepEqual(layout.columns.map((c) => c.side), ['unknown', 'unknown']);
    assert.deepEqual(layout.arrows.map((a) => [a.label, a.cls]), [['BYE', 'undet']]);
});
