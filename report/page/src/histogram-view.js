// The setup-time histogram with its summary; a bar shows its dialogues in the table.
import { select } from 'd3-selection';
import { axisBottom, axisLeft } from 'd3-axis';
import { scaleLinear } from 'd3-scale';
import { definitions, el, emptyNote } from './dom.js';
import { formatCount, formatMs } from './format.js';
import { setupBins, setupTimes, summary } from './histogram.js';

export function createHistogram(container, model, { onBin }) {
    const times = setupTimes(model);
    const stats = summary(times);
    if (stats === null) {
        container.append(emptyNote(model.dialogues.present ? 'No answered call with a setup time in this run.'
            : 'The report has no SIP dialogue records in this run.'));
        return;
    }
    container.append(definitions([
        ['Calls', formatCount(stats.n)], ['min', `${formatMs(stats.min)} ms`], ['p50', `${formatMs(stats.p50)} ms`],
        ['p95', `${formatMs(stats.p95)} ms`], ['max', `${formatMs(stats.max)} ms`],
    ], { class: 'stats', id: 'setup-stats' }));
    const bins = setupBins(times);
    const width = 720;
    const height = 220;
    const m = { left: 48, right: 12, top: 10, bottom: 34 };
    const x = scaleLinear().domain([bins[0].lo, bins[bins.length - 1].hi]).range([m.left, width - m.right]);
    const y = scaleLinear().domain([0, Math.max(...bins.map((b) => b.count))]).nice().range([height - m.bottom, m.top]);
    const svg = select(container).append('svg').attr('class', 'histogram').attr('id', 'setup-histogram')
        .attr('width', width).attr('height', height);
    svg.append('g').attr('transform', `translate(0,${height - m.bottom})`)
        .call(axisBottom(x).ticks(8).tickFormat((v) => `${v / 1000}`));
    svg.append('text').attr('class', 'axis-title').attr('x', width - m.right).attr('y', height - 4)
        .attr('text-anchor', 'end').text('setup ms');
    svg.append('g').attr('transform', `translate(${m.left},0)`).call(axisLeft(y).ticks(5));
    svg.selectAll('rect.bin').data(bins.filter((b) => b.count > 0)).join('rect').attr('class', 'bin')
        .attr('x', (b) => x(b.lo) + 1).attr('width', (b) => Math.max(1, x(b.hi) - x(b.lo) - 2))
        .attr('y', (b) => y(b.count)).attr('height', (b) => y(0) - y(b.count))
        .attr('data-count', (b) => b.count).attr('tabindex', 0).attr('role', 'button')
        .on('click', (event, b) => onBin(b))
        .append('title').text((b) => `${formatMs(b.lo)}–${formatMs(b.hi)} ms: ${b.count} calls (click to list them)`);
}
