// The capture-time axis the timeline and the traffic chart share: times in microseconds since
// base, shown as UTC clock times.
import { scaleUtc } from 'd3-scale';

// The capture's span in microseconds since base: the run header's when it has one, else the
// extent of the given time columns; null when nothing has a time.
export function captureSpan(model, columns = []) {
    let lo = model.run.first_ts;
    let hi = model.run.last_ts;
    if (!Number.isFinite(lo) || !Number.isFinite(hi)) {
        lo = Infinity;
        hi = -Infinity;
        for (const column of columns) {
            for (const t of column) {
                if (t < lo) lo = t;
                if (t > hi) hi = t;
            }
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

export function toDate(model, us) {
    return new Date(model.base * 1000 + us / 1000);
}

export function fromDate(model, date) {
    return (date.valueOf() - model.base * 1000) * 1000;
}

// A UTC time scale over a span in microseconds since base onto a pixel range.
export function timeScale(model, span, range) {
    const [lo, hi] = paddedSpan(span);
    return scaleUtc().domain([toDate(model, lo), toDate(model, hi)]).range(range);
}
