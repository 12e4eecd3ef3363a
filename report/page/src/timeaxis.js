// The capture-time axis of the timeline: times in microseconds since the epoch, shown as UTC
// clock times.
import { scaleUtc } from 'd3-scale';

// The capture's span in microseconds: the extent of the given time columns; null when nothing
// has a time.
export function captureSpan(columns) {
    let lo = Infinity;
    let hi = -Infinity;
    for (const column of columns) {
        for (const t of column) {
            if (t < lo) lo = t;
            if (t > hi) hi = t;
        }
    }
    return lo <= hi ? [lo, hi] : null;
}

// The span widened to at least a second, so that an instant still has an axis.
export function paddedSpan([lo, hi], minimum = 1e6) {
    if (hi - lo >= minimum) return [lo, hi];
    const middle = (lo + hi) / 2;
    return [middle - minimum / 2, middle + minimum / 2];
}

export function toDate(us) {
    return new Date(us / 1000);
}

export function fromDate(date) {
    return date.valueOf() * 1000;
}

// A UTC time scale over a span in microseconds onto a pixel range.
export function timeScale(span, range) {
    const [lo, hi] = paddedSpan(span);
    return scaleUtc().domain([toDate(lo), toDate(hi)]).range(range);
}
