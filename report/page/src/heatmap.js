import { captureSpan } from './timeaxis.js';

// Neighbour pilots: per unique-PN list (a technology's), how much of each time bin every PN spent
// in the list, from its change records (a list holds until its next change, the last one until
// the end of the capture), apart from the document.

export const kHeatBins = 60;

// The neighbour records by list (cdma, evdo), in order of first appearance: the rows of its
// "change" records (the list as it changed to) and of its "pn" records (each PN's count).
export function neighbourGroups(model) {
    const t = model.neighbours;
    const groups = new Map();
    for (let r = 0; r < t.n; r++) {
        const list = t.list[r];
        if (!groups.has(list)) groups.set(list, { list, changes: [], pns: [] });
        if (t.kind[r] === 'change') groups.get(list).changes.push(r);
        else if (t.kind[r] === 'pn') groups.get(list).pns.push(r);
    }
    return [...groups.values()];
}

// The heat map of a group: { timed, t0, t1, bins: [{lo, hi}], pns, cells, totals }.
// Timed when every change has a time: the x axis is then capture time (microseconds), else the changes' order (change k lasting from k to k + 1).
// cells: [{ pn, bin, share, lists }] for every cell the PN touched, ordered by PN then bin:
// share is the part of the bin the PN was in the list, lists the changes in the bin listing it.
// totals: PN -> the count of its PN record (the lists it was in).
export function heatmap(model, group, binCount = kHeatBins) {
    const nchanges = model.neighbours;
    const npns = model.neighbours;
    const changes = group.changes;
    const timed = changes.length > 0 && changes.every((r) => Number.isFinite(nchanges.ts[r]));
    const at = changes.map((r, k) => (timed ? nchanges.ts[r] : k));
    const totals = new Map();
    const pnSet = new Set();
    for (const r of group.pns) {
        totals.set(npns.pn[r], (totals.get(npns.pn[r]) ?? 0) + (Number.isFinite(npns.count[r]) ? npns.count[r] : 0));
        pnSet.add(npns.pn[r]);
    }
    for (const r of changes) for (const pn of nchanges.pns[r] ?? []) pnSet.add(pn);
    const pns = [...pnSet].filter(Number.isFinite).sort((a, b) => a - b);
    if (changes.length === 0) return { timed, t0: NaN, t1: NaN, bins: [], pns, cells: [], totals };

    const t0 = at[0];
    let t1 = timed ? at[at.length - 1] : changes.length;
    if (timed) {
        for (const r of group.pns) if (Number.isFinite(npns.last_ts[r])) t1 = Math.max(t1, npns.last_ts[r]);
        // The last list holds until the capture ends.
        const capture = captureSpan([model.messages.ts, model.tunnels.last_ts, nchanges.ts]);
        if (capture !== null) t1 = Math.max(t1, capture[1]);
    }
    const count = t1 > t0 ? (timed ? binCount : Math.min(binCount, changes.length)) : 1;
    const width = (t1 - t0) / count;
    const bins = Array.from({ length: count }, (_, b) => ({ lo: t0 + b * width, hi: b === count - 1 ? t1 : t0 + (b + 1) * width }));
    const binOf = (t) => (width > 0 ? Math.min(count - 1, Math.max(0, Math.floor((t - t0) / width))) : 0);

    const cells = new Map();
    const cell = (pn, b) => {
        const id = pn * count + b;
        if (!cells.has(id)) cells.set(id, { pn, bin: b, share: 0, lists: 0 });
        return cells.get(id);
    };
    changes.forEach((r, k) => {
        const list = [...new Set(nchanges.pns[r] ?? [])];
        const a = at[k];
        const z = k + 1 < changes.length ? at[k + 1] : t1;
        for (const pn of list) {
            cell(pn, binOf(a)).lists++;
            if (width === 0) {
                // An instant: the bin is the list as it stood at its end.
                if (k === changes.length - 1) cell(pn, 0).share = 1;
                continue;
            }
            for (let b = binOf(a); b < count && bins[b].lo < z; b++) {
                const overlap = Math.min(z, bins[b].hi) - Math.max(a, bins[b].lo);
                if (overlap > 0) cell(pn, b).share += overlap / width;
            }
        }
    });
    const list = [...cells.values()].sort((x, y) => x.pn - y.pn || x.bin - y.bin);
    for (const c of list) c.share = Math.min(1, c.share);
    return { timed, t0, t1, bins, pns, cells: list, totals };
}
