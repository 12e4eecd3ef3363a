// Setup times: their summary and the histogram's bins, apart from the document.
import { bin, quantileSorted } from 'd3-array';
import { scaleLinear } from 'd3-scale';

export const kBinTarget = 24;
const kMinimumSpan = 1000; // microseconds

// The known setup times in microseconds, ascending.
export function setupTimes(model) {
    return Float64Array.from(model.dialogues.setup_ms.filter(Number.isFinite)).sort();
}

// { n, min, p50, p95, max } of ascending values; null when there are none.
export function summary(sorted) {
    if (sorted.length === 0) return null;
    return {
        n: sorted.length, min: sorted[0], p50: quantileSorted(sorted, 0.5),
        p95: quantileSorted(sorted, 0.95), max: sorted[sorted.length - 1],
    };
}

// Bins over nice bounds: [{ lo, hi, closed, count }]; each bin holds lo <= v < hi, the last
// one v <= hi as well (closed), which is how the table's setup filter reads a bin.
export function setupBins(sorted, target = kBinTarget) {
    if (sorted.length === 0) return [];
    let lo = sorted[0];
    let hi = sorted[sorted.length - 1];
    // Equal times get a millisecond around them, so that their bin has a width to draw.
    if (hi - lo < kMinimumSpan) [lo, hi] = [lo - kMinimumSpan / 2, hi + kMinimumSpan / 2];
    [lo, hi] = scaleLinear().domain([lo, hi]).nice(target).domain();
    const bins = bin().domain([lo, hi]).thresholds(scaleLinear().domain([lo, hi]).ticks(target))(sorted);
    return bins.map((b, i) => ({ lo: b.x0, hi: b.x1, closed: i === bins.length - 1, count: b.length }));
}
