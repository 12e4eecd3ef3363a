// The ladder diagram of one dialogue, laid out apart from the document: a column for each of
// its two ends (the mobile side first) and one arrow per message, in the order of the messages.
import { directionClass, directionCode, formatSince } from './format.js';

export const kLadderSizes = { columnWidth: 240, rowHeight: 34, top: 64, margin: 130 };

// The label of a message: a response's status code (a response also names its request's
// method), else the request's method.
export function messageLabel(model, m) {
    const { method, status } = model.messages;
    if (Number.isFinite(status[m])) return String(status[m]);
    return method[m] ?? '?';
}

// The dialogue's two ends: its first message went from src to dst, and its direction says
// which end is the mobile's (originated: the first request came from it). Without a direction
// neither side is known.
function endpoints(model, dialogue) {
    const d = model.dialogues;
    const src = { address: d.src[dialogue] ?? '', side: 'unknown' };
    const dst = { address: d.dst[dialogue] ?? '', side: 'unknown' };
    if (d.direction[dialogue] === 'originated') return { mobile: src, far: dst, first: src, order: [src, dst], known: true };
    if (d.direction[dialogue] === 'terminated') return { mobile: dst, far: src, first: src, order: [dst, src], known: true };
    return { first: src, order: [src, dst], known: false };
}

// Which end a message went from and to: uplink from the mobile, downlink to it. A message of
// undetermined direction is drawn as a request from the end that sent the first one and its
// response back, which a request from the other end would contradict: its colour says it is
// a guess.
function endsOf(known, model, m) {
    const code = directionCode(model.messages.direction[m]);
    if (known.known && code === 2) return [known.mobile, known.far];
    if (known.known && code === 1) return [known.far, known.mobile];
    const other = known.order.find((e) => e !== known.first);
    return Number.isFinite(model.messages.status[m]) ? [other, known.first] : [known.first, other];
}

export function ladderLayout(model, dialogue, sizes = kLadderSizes) {
    const rows = model.index.messagesOf.rowsOf(dialogue);
    const msgs = model.messages;
    const known = endpoints(model, dialogue);
    if (known.known) {
        known.mobile.side = 'mobile';
        known.far.side = 'far';
    }
    const columns = known.order.map((e, i) => ({
        address: e.address, side: e.side,
        // The mobile side names the dialogue's tunnel.
        tunnel: e.side === 'mobile' ? model.dialogues.tunnel[dialogue] : NaN,
        x: sizes.margin + i * sizes.columnWidth,
    }));
    const first = Array.prototype.find.call(rows, (m) => Number.isFinite(msgs.ts[m]));
    const firstTs = first === undefined ? NaN : msgs.ts[first];
    const arrows = Array.from(rows, (m, i) => {
        const [fromEnd, toEnd] = endsOf(known, model, m);
        const from = known.order.indexOf(fromEnd);
        const to = known.order.indexOf(toEnd);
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
        width: sizes.margin * 2 + (columns.length - 1) * sizes.columnWidth + 120,
        height: sizes.top + rows.length * sizes.rowHeight + 16,
    };
}
