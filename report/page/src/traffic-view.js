// Packets per second over capture time, drawn with uPlot.
import uPlot from 'uplot';
import { el, emptyNote } from './dom.js';
import { trafficSeries } from './traffic.js';

const kColours = { 2: ['#1f77b4', '#6baed6', '#9ecae1', '#c6dbef'], 1: ['#d62728', '#fb6a4a', '#fc9272', '#fcbba1'], 3: ['#7f7f7f'] };

export function createTraffic(container, model) {
    if (!model.traffic.present) {
        container.append(emptyNote('The report has no traffic records in this run.'));
        return;
    }
    const data = trafficSeries(model);
    if (data === null) {
        container.append(emptyNote('No traffic record with a capture time in this run.'));
        return;
    }
    const used = { 1: 0, 2: 0, 3: 0 };
    const series = [{ label: 'time (UTC)' }, ...data.series.map((s) => ({
        label: s.label, stroke: kColours[s.dir][used[s.dir]++ % kColours[s.dir].length], width: 1.5, points: { show: false },
    }))];
    const host = el('div', { id: 'traffic-chart' });
    container.append(host);
    // uPlot takes seconds since the epoch; times are shown in UTC.
    new uPlot({ width: 1000, height: 260, series, tzDate: (ts) => uPlot.tzDate(new Date(ts * 1000), 'Etc/UTC'),
        axes: [{}, { label: 'packets / s' }] }, [data.x, ...data.series.map((s) => s.values)], host);
}
