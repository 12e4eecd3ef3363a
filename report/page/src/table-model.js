// The dialogue table's columns, sorting and filtering, apart from the document.
import { formatCount, formatDuration, formatMs, formatNumber, formatTime } from './format.js';

function startOf(model, row) {
    const d = model.dialogues;
    return Number.isNaN(d.start_ts[row]) ? d.ts[row] : d.start_ts[row];
}

// One row per column: id, title, kind of value ('num' or 'str'), its value and its text.
// A value that is NaN or null is unknown and sorts last in either direction.
export const kColumns = [
    { id: 'start', title: 'Start (UTC)', kind: 'num', value: startOf,
        text: (m, r) => formatTime(startOf(m, r), { date: false }) },
    { id: 'call_id', title: 'Call-ID', kind: 'str', value: (m, r) => m.dialogues.call_id[r] },
    { id: 'from', title: 'From', kind: 'str', value: (m, r) => m.dialogues.from[r] },
    { id: 'to', title: 'To', kind: 'str', value: (m, r) => m.dialogues.to[r] },
    { id: 'state', title: 'State', kind: 'str', value: (m, r) => m.dialogues.state[r] },
    { id: 'method', title: 'Method', kind: 'str', value: (m, r) => m.dialogues.first_method[r] },
    { id: 'status', title: 'Status', kind: 'num', value: (m, r) => m.dialogues.status[r],
        text: (m, r) => [formatNumber(m.dialogues.status[r]), m.dialogues.reason[r] ?? ''].join(' ').trim() },
    { id: 'setup', title: 'Setup ms', kind: 'num', value: (m, r) => m.dialogues.setup_ms[r],
        text: (m, r) => formatMs(m.dialogues.setup_ms[r]) },
    { id: 'duration', title: 'Duration', kind: 'num', value: (m, r) => m.dialogues.duration_s[r],
        text: (m, r) => formatDuration(m.dialogues.duration_s[r]) },
    { id: 'direction', title: 'Direction', kind: 'str', value: (m, r) => m.dialogues.direction[r] },
    { id: 'tunnel', title: 'Tunnel', kind: 'num', value: (m, r) => m.dialogues.tunnel[r] },
    { id: 'messages', title: 'Msgs', kind: 'num', value: (m, r) => m.index.messagesOf.rowsOf(r).length,
        text: (m, r) => formatCount(m.index.messagesOf.rowsOf(r).length) },
    { id: 'tasks', title: 'Tasks', kind: 'num', value: (m, r) => m.dialogues.tasks[r]?.length ?? NaN },
    { id: 'where', title: 'File#frame', kind: 'str',
        // File, then frame: the frame padded so that text order is number order.
        value: (m, r) => `${m.dialogues.file[r] ?? ''}\u0000${String(m.dialogues.frame[r]).padStart(16, '0')}`,
        text: (m, r) => `${m.dialogues.file[r] ?? '—'}#${formatNumber(m.dialogues.frame[r])}` },
];

export const kColumnById = new Map(kColumns.map((c) => [c.id, c]));

export function cellText(model, column, row) {
    if (column.text) return column.text(model, row);
    const v = column.value(model, row);
    return v === null || Number.isNaN(v) ? '—' : String(v);
}

function isUnknown(v) {
    return v === null || v === undefined || Number.isNaN(v);
}

// Rows in the order of a column, unknown values last; ties keep row order.
export function sortRows(model, columnId, descending) {
    const column = kColumnById.get(columnId);
    if (!column) throw new Error(`no column ${columnId}`);
    const n = model.dialogues.n;
    const keys = new Array(n);
    for (let r = 0; r < n; r++) keys[r] = column.value(model, r);
    const known = [];
    const unknown = [];
    for (let r = 0; r < n; r++) (isUnknown(keys[r]) ? unknown : known).push(r);
    const sign = descending ? -1 : 1;
    const compare = column.kind === 'num'
        ? (a, b) => sign * (keys[a] - keys[b]) || a - b
        : (a, b) => sign * (keys[a] < keys[b] ? -1 : keys[a] > keys[b] ? 1 : 0) || a - b;
    known.sort(compare);
    return Int32Array.from(known.concat(unknown));
}

// The lower-case text a dialogue's text filter searches: Call-ID, addresses and URIs, status and reason.
function haystacks(model) {
    const d = model.dialogues;
    const list = new Array(d.n);
    for (let r = 0; r < d.n; r++) {
        list[r] = [d.call_id[r], d.from[r], d.to[r], d.src[r], d.dst[r],
            Number.isNaN(d.status[r]) ? '' : String(d.status[r]), d.reason[r]]
            .filter((s) => s !== null).join('\n').toLowerCase();
    }
    return list;
}

// Whether a setup time lies in a histogram bin [lo, hi), or [lo, hi] for the last bin.
export function inSetupRange(us, range) {
    return us >= range.lo && (us < range.hi || (range.closed && us === range.hi));
}

// A filter: { text, state, setup: { lo, hi, closed } | null }; every part is optional.
// Returns the rows of `order` that pass, in that order.
export function filterRows(model, order, filter, cache = {}) {
    const text = (filter.text ?? '').trim().toLowerCase();
    const state = filter.state || null;
    const setup = filter.setup ?? null;
    if (!text && !state && !setup) return order;
    const d = model.dialogues;
    if (text && !cache.haystacks) cache.haystacks = haystacks(model);
    const out = [];
    for (const r of order) {
        if (state !== null && (d.state[r] ?? kNoState) !== state) continue;
        if (setup !== null && !inSetupRange(d.setup_ms[r], setup)) continue;
        if (text && !cache.haystacks[r].includes(text)) continue;
        out.push(r);
    }
    return Int32Array.from(out);
}

// The state filter's name for dialogues without a state.
export const kNoState = '(none)';

// The dialogues' states with their counts, most frequent first.
export function stateCounts(model) {
    const counts = new Map();
    for (const s of model.dialogues.state) counts.set(s ?? kNoState, (counts.get(s ?? kNoState) ?? 0) + 1);
    return [...counts].sort((a, b) => b[1] - a[1] || (a[0] < b[0] ? -1 : 1));
}
