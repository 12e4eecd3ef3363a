import { test } from 'node:test';
import assert from 'node:assert/strict';
import { heatmap, neighbourGroups } from '../../src/heatmap.js';
import { trafficSeries } from '../../src/traffic.js';
import { fixtureModel, kBase, kRecords } from './fixture.mjs';

test('traffic is summed per second over tunnels, by direction and indication, quiet seconds as zero', () => {
    const model = fixtureModel({
        ...kRecords,
        traffic: [
            { ts: kBase + 1, second: kBase, tunnel: 7, packets: { uplink: { 7: 2, 9: 5 }, downlink: { 7: 1 } } },
            { ts: kBase + 1, second: kBase, tunnel: 8, packets: { uplink: { 7: 3, 0: 4 } } },
            { ts: kBase + 3, second: kBase + 2, tunnel: 7, packets: { undetermined: { 9: 6 } } },
        ],
    });
    const { x, series } = trafficSeries(model);
    assert.deepEqual([...x], [kBase, kBase + 1, kBase + 2]);
    assert.deepEqual(Object.fromEntries(series.map((s) => [s.label, [...s.values]])), {
        'uplink SIP (7)': [5, 0, 0], 'uplink media (9)': [5, 0, 0], 'uplink other': [4, 0, 0],
        'downlink SIP (7)': [1, 0, 0], 'undetermined, all': [0, 0, 6],
    });
    assert.equal(trafficSeries(fixtureModel()), null, 'no traffic records, no series');
});

test('a PN\'s heat is the share of each bin its list held it, the last list until the capture ends', () => {
    const model = fixtureModel({
        ...kRecords,
        neighbours: [
            { ts: kBase, kind: 'change', list: 'cdma', pns: [4, 12], pn: null, count: null },
            { ts: kBase + 5, kind: 'change', list: 'cdma', pns: [12], pn: null, count: null },
            { ts: kBase + 3, kind: 'change', list: 'evdo', pns: [100], pn: null, count: null },
            { ts: kBase + 10, kind: 'change', list: 'cdma', pns: [12, 20], pn: null, count: null },
            { ts: null, kind: 'pn', list: 'cdma', pns: null, pn: 4, count: 1 },
        ],
    });
    const groups = neighbourGroups(model);
    assert.deepEqual(groups.map((g) => [g.list, g.changes, g.pns]), [['cdma', [0, 1, 3], [4]], ['evdo', [2], []]]);
    const map = heatmap(model, groups[0], 2);
    assert.deepEqual(map.pns, [4, 12, 20]);
    // Two bins over the capture (0 to 40 s): PN 4 held for 0-5 s, PN 12 throughout, PN 20 from 10 s.
    assert.deepEqual(map.cells.map((c) => [c.pn, c.bin, c.share]),
        [[4, 0, 0.25], [12, 0, 1], [12, 1, 1], [20, 0, 0.5], [20, 1, 1]]);
});
