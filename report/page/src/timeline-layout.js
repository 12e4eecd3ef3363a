// The timeline's rows apart from the document: one row per tunnel (first registration to
// deregistration, else last packet) with its dialogues packed into lanes and its tasks as ticks,
// and a row for dialogues and tasks outside any known tunnel.

export const kMaxLanes = 6;

function firstFinite(...values) {
    for (const v of values) if (Number.isFinite(v)) return v;
    return NaN;
}

// Lane of each interval ([start, end] pairs sorted by start): the first lane free at its start,
// a new lane while fewer than maxLanes exist, else the lane that frees first.
export function packLanes(intervals, maxLanes = kMaxLanes) {
    const ends = [];
    return intervals.map(([start, end]) => {
        let lane = ends.findIndex((e) => e <= start);
        if (lane < 0) {
            if (ends.length < maxLanes) {
                lane = ends.length;
                ends.push(end);
                return lane;
            }
            lane = ends.indexOf(Math.min(...ends));
        }
        ends[lane] = Math.max(ends[lane], end);
        return lane;
    });
}

// Bars drawn less than minGap pixels apart merged into one: [{x0, x1, items}] with the
// items (row numbers) each merged bar stands for; bars are sorted by x0.
export function coalesce(bars, minGap = 1) {
    const out = [];
    for (const bar of bars) {
        const last = out[out.length - 1];
        if (last && bar.x0 - last.x1 < minGap) {
            last.x1 = Math.max(last.x1, bar.x1);
            last.items.push(bar.item);
        } else {
            out.push({ x0: bar.x0, x1: bar.x1, items: [bar.item] });
        }
    }
    return out;
}

export function tunnelSpan(model, row) {
    const t = model.tunnels;
    const start = firstFinite(t.first_ts[row], t.ts[row]);
    const end = firstFinite(t.deregistered_ts[row], t.last_ts[row], t.ts[row]);
    return [start, Math.max(start, end)];
}

// From the dialogue's start to its last message (its record's time is when it closed, which
// for a finished call lies a linger later); the record's time when it has no messages.
export function dialogueSpan(model, row) {
    const d = model.dialogues;
    const start = firstFinite(d.start_ts[row], d.ts[row]);
    let end = -Infinity;
    const times = model.messages.ts;
    for (const m of model.index.messagesOf.rowsOf(row)) if (times[m] > end) end = times[m];
    return [start, Math.max(start, Number.isFinite(end) ? end : firstFinite(d.ts[row], start))];
}

// Rows: [{ tunnel: row or -1, key, label, span, dialogues: [{row, start, end, lane}], lanes, tasks: [row] }].
// Tunnels in order of their first time; dialogues and tasks without a time are left out.
export function timelineRows(model, maxLanes = kMaxLanes) {
    const { tunnels, dialogues, tasks } = model;
    const rows = [];
    const rowOfKey = new Map();
    const order = Array.from({ length: tunnels.n }, (_, i) => i)
        .map((r) => ({ r, span: tunnelSpan(model, r) }))
        .sort((a, b) => (a.span[0] - b.span[0]) || a.r - b.r);
    for (const { r, span } of order) {
        const key = tunnels.key[r];
        const row = { tunnel: r, key, label: `tunnel ${key}`, span, dialogues: [], tasks: [], lanes: 0 };
        if (!rowOfKey.has(key)) rowOfKey.set(key, row);
        rows.push(row);
    }
    const rowFor = (key) => {
        const k = Number.isNaN(key) ? 'none' : key;
        let row = rowOfKey.get(k);
        if (!row) {
            const label = Number.isNaN(key) ? 'outside any tunnel' : `tunnel ${key} (no tunnel record)`;
            row = { tunnel: -1, key, label, span: null, dialogues: [], tasks: [], lanes: 0 };
            rowOfKey.set(k, row);
            rows.push(row);
        }
        return row;
    };
    for (let r = 0; r < dialogues.n; r++) {
        const [start, end] = dialogueSpan(model, r);
        if (Number.isFinite(start)) rowFor(dialogues.tunnel[r]).dialogues.push({ row: r, start, end, lane: 0 });
    }
    for (let r = 0; r < tasks.n; r++) {
        if (Number.isFinite(tasks.ts[r])) rowFor(tasks.tunnel[r]).tasks.push(r);
    }
    for (const row of rows) {
        row.dialogues.sort((a, b) => a.start - b.start || a.row - b.row);
        const lanes = packLanes(row.dialogues.map((d) => [d.start, d.end]), maxLanes);
        row.dialogues.forEach((d, i) => {
            d.lane = lanes[i];
        });
        row.lanes = lanes.reduce((most, l) => Math.max(most, l + 1), 1);
    }
    return rows;
}
