// Texts the page shows for times, durations and codes. Every time is shown in UTC, so that the
// page reads the same wherever it is opened.
import { kDirections } from './schema.js';

const kDirectionName = new Map(kDirections.map((d) => [d.code, d.name]));
const kDirectionCode = new Map(kDirections.map((d) => [d.name, d.code]));

// The code of a direction given by its code or its name (messages carry the name); NaN when unknown.
export function directionCode(value) {
    if (typeof value === 'string') return kDirectionCode.get(value) ?? NaN;
    return Number.isFinite(value) ? value : NaN;
}


function pad(n, width = 2) {
    return String(n).padStart(width, '0');
}

// "2023-11-14 22:13:20.060000" (UTC) for a time in microseconds since the epoch, "—" when unknown.
export function formatTime(us, { date = true } = {}) {
    if (!Number.isFinite(us)) return '—';
    // Whole seconds and microseconds apart, so that every microsecond is kept.
    const whole = Math.floor(us / 1e6);
    const micro = us - whole * 1e6;
    const d = new Date(whole * 1000);
    const clock = `${pad(d.getUTCHours())}:${pad(d.getUTCMinutes())}:${pad(d.getUTCSeconds())}.${pad(micro, 6)}`;
    return date ? `${d.getUTCFullYear()}-${pad(d.getUTCMonth() + 1)}-${pad(d.getUTCDate())} ${clock}` : clock;
}

// A duration in microseconds: "40.000 ms", "2.030 s", "1 h 02 min 05 s".
export function formatDuration(us) {
    if (!Number.isFinite(us)) return '—';
    const sign = us < 0 ? '-' : '';
    const a = Math.abs(us);
    if (a < 1e3) return `${sign}${a} µs`;
    if (a < 1e6) return `${sign}${(a / 1e3).toFixed(3)} ms`;
    if (a < 60e6) return `${sign}${(a / 1e6).toFixed(3)} s`;
    const s = Math.round(a / 1e6);
    const h = Math.floor(s / 3600);
    const m = Math.floor((s % 3600) / 60);
    return `${sign}${h > 0 ? `${h} h ${pad(m)} min` : `${m} min`} ${pad(s % 60)} s`;
}

// Time since a first time, for the ladder: "+40.000 ms"; "—" when either is unknown.
export function formatSince(us, firstUs) {
    if (!Number.isFinite(us) || !Number.isFinite(firstUs)) return '—';
    return `+${formatDuration(us - firstUs)}`;
}

// Milliseconds with three decimals from microseconds: "40.000".
export function formatMs(us) {
    return Number.isFinite(us) ? (us / 1e3).toFixed(3) : '—';
}

export function directionName(value) {
    return kDirectionName.get(directionCode(value)) ?? 'undetermined';
}

// The style class of a direction (code or name): up, down or undet.
export function directionClass(value) {
    const code = directionCode(value);
    return code === 2 ? 'up' : code === 1 ? 'down' : 'undet';
}

export function formatCount(n) {
    return Number.isFinite(n) ? n.toLocaleString('en-US') : '—';
}

// A number that may be unknown (NaN) as text.
export function formatNumber(n) {
    return Number.isFinite(n) ? String(n) : '—';
}
