import { test } from 'node:test';
import assert from 'node:assert/strict';
import { setupBins, setupTimes, summary } from '../../src/histogram.js';
import { inSetupRange } from '../../src/table-model.js';
import { fixtureModel } from './fixture.mjs';

test('setup times are summarised and every one falls in exactly one bin, as the table filter reads bins', () => {
    const times = Float64Array.from({ length: 101 }, (_, i) => 1000 * i).sort();
    assert.deepEqual(summary(times), { n: 101, min: 0, p50: 50000, p95: 95000, max: 100000 });
    const bins = setupBins(times);
    assert.equal(bins.reduce((n, b) => n + b.count, 0), 101);
    for (const t of times) assert.equal(bins.filter((b) => inSetupRange(t, b)).length, 1, `${t}`);
    assert.equal(summary(new Float64Array()), null);
    assert.deepEqual([...setupTimes(fixtureModel())], [40000, 250000]);
    assert.equal(setupBins(Float64Array.of(5000)).reduce((n, b) => n + b.count, 0), 1, 'a single time has its bin');
});
