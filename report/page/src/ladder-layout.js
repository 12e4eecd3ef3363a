// The ladder diagram of one dialogue, laid out apart from the document: one column per endpoint
// (the mobile side first, then endpoints of unknown side, then the far side) and one arrow per
// message, in the order of the messages.
import { directionClass, directionCode, formatSince } from './format.js';

export const kLadderSizes = { columnWidth: 240, rowHeight: 34, top: 64, margin: 130 };

const kSideOrder = { mobile: 0, unknown: 1, far: 2 };

// The label of a message: a response's status code (a response also names its request's
// method), else the request's method.
export function messageLabel(model, m) {
    const { method, status } = model.messages;
    if (Number.isFinite(status[m])) return String(status[m]);
    return method[m] ?? '?';
}

// Which side each address is on, from the messages' directions: the source of an uplink
// message and the destination of a downlink one are the mobile's.
function endpoints(model, rows) {
    const { src, dst, direction, tunnel } = model.messages;
    const found = new Map();
    const see = (address, side, key) => {
        const name = address ?? '';
        let e = found.get(name);
        if (!e) {
            e = { address: name, side: 'unknown', tunnel: NaN, first: found.size };
            found.set(name, e);
        }
        if (e.side === 'unknown' && side !== 'unknown') e.side = side;
        if (side === 'mobile' && Number.isNaN(e.tunnel)) e.tunnel = key;
    };
    for (const m of rows) {
        const code = directionCode(direction[m]);
        see(src[m], code === 2 ? 'mobile' : code === 1 ? 'far' : 'unknown', tunnel[m]);
        see(dst[m], code === 1 ? 'mobile' : code === 2 ? 'far' : 'unknown', tunnel[m]);
    }
    return [...found.values()].sort((a, b) => kSideOrder[a.side] - kSideOrder[b.side] || a.first - b.first);
}

export function ladderLayout(model, dialogue, sizes = kLadderSizes) {
    const rows = model.index.messagesOf.rowsOf(dialogue);
    const msgs = model.messages;
    const columns = endpoints(model, rows).map((e, i) => ({
        address: e.address, side: e.side,
        // The mobile side names its tunnel; when its messages do not, the dialogue's.
        tunnel: e.side === 'mobile' && Number.isNaN(e.tunnel) ? model.dialogues.tunnel[dialogue] : e.tunnel,
        x: sizes.margin + i * sizes.columnWidth,
    }));
    const columnOf = new Map(columns.map((c, i) => [c.address, i]));
    const first = Array.prototype.find.call(rows, (m) => Number.isFinite(msgs.ts[m]));
    const firstTs = first === undefined ? NaN : msgs.ts[first];
    const arrows = Array.from(rows, (m, i) => {
        const from = columnOf.get(msgs.src[m] ?? '');
        const to = columnOf.get(msgs.dst[m] ?? '');
        return {
            message: m, from, to, x1: columns[from].x, x2: columns[to].x,
            y: sizes.top + (i + 0.5) * sizes.rowHeight,
            label: messageLabel(model, m),
            since: formatSince(msgs.ts[m], firstTs),
            frame: msgs.frame[m],
            cls: directionClass(msgs.direction[m]),
            task: msgs.task_id[m],
        };
    });
    return {
        columns, arrows,
        width: sizes.margin * 2 + Math.max(0, columns.length - 1) * sizes.columnWidth + 120,
        height: sizes.top + rows.length * sizes.rowHeight + 16,
    };
}
