// Packets per second over capture time from the traffic records (each a tunnel's packets in one
// second, "second" its start, by direction name and indication), summed over tunnels.

import { kDirections } from './schema.js';

const kDirectionCode = new Map(kDirections.map((d) => [d.name, d.code]));

// The indications drawn on their own, one row each; the rest add up to "other".
export const kIndications = [
    { code: 7, name: 'SIP' },
    { code: 8, name: 'PTT signalling' },
    { code: 9, name: 'media' },
];

// The directions drawn, each with every indication; undetermined traffic is one series.
const kSeriesDirections = [
    { code: 2, name: 'uplink', split: true },
    { code: 1, name: 'downlink', split: true },
    { code: 3, name: 'undetermined', split: false },
];

// Up to this many seconds the x axis has every second, so that quiet seconds show as zero.
export const kDenseSeconds = 200000;

function seriesKey(dir, ind) {
    const d = kSeriesDirections.find((s) => s.code === dir) ?? kSeriesDirections[2];
    if (!d.split) return `${d.code}`;
    return kIndications.some((i) => i.code === ind) ? `${d.code}:${ind}` : `${d.code}:other`;
}

function seriesList() {
    const list = [];
    for (const d of kSeriesDirections) {
        if (!d.split) {
            list.push({ key: `${d.code}`, dir: d.code, ind: null, label: `${d.name}, all` });
            continue;
        }
        for (const i of kIndications) list.push({ key: `${d.code}:${i.code}`, dir: d.code, ind: i.code, label: `${d.name} ${i.name} (${i.code})` });
        list.push({ key: `${d.code}:other`, dir: d.code, ind: 'other', label: `${d.name} other` });
    }
    return list;
}

// { x: epoch seconds, series: [{ key, dir, ind, label, values }] } with only the series that
// count something; null when no traffic record has a time.
export function trafficSeries(model) {
    const t = model.traffic;
    const seconds = new Map(); // epoch second -> Map(series key -> packets)
    for (let r = 0; r < t.n; r++) {
        // The record's second; its time is the second's end.
        const second = Number.isFinite(t.second[r]) ? t.second[r] : Math.ceil(t.ts[r] / 1e6) - 1;
        if (!Number.isFinite(second) || t.packets[r] === null) continue;
        let sums = seconds.get(second);
        if (!sums) seconds.set(second, (sums = new Map()));
        for (const [name, byIndication] of Object.entries(t.packets[r])) {
            const dir = kDirectionCode.get(name) ?? 3;
            for (const [ind, count] of Object.entries(byIndication)) {
                const key = seriesKey(dir, Number(ind));
                sums.set(key, (sums.get(key) ?? 0) + count);
            }
        }
    }
    if (seconds.size === 0) return null;
    const present = [...seconds.keys()].sort((a, b) => a - b);
    const first = present[0];
    const last = present[present.length - 1];
    const x = last - first < kDenseSeconds
        ? Float64Array.from({ length: last - first + 1 }, (_, i) => first + i)
        : Float64Array.from(present);
    const series = seriesList().map((s) => ({ ...s, values: new Float64Array(x.length) }));
    const byKey = new Map(series.map((s) => [s.key, s]));
    x.forEach((second, i) => {
        const sums = seconds.get(second);
        if (sums) for (const [key, count] of sums) byKey.get(key).values[i] = count;
    });
    return { x, series: series.filter((s) => s.values.some((v) => v !== 0)) };
}
