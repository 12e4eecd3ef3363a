// The timeline over capture time: a bar per tunnel, its dialogues inside in lanes, its tasks as
// ticks. Zoomed and panned along time (d3-zoom: Ctrl+wheel or pinch, drag); scrolled through the
// tunnels, of which only those in view are drawn, so that thousands of tunnels stay quick.
import { axisBottom } from 'd3-axis';
import { select } from 'd3-selection';
import { zoom, zoomIdentity } from 'd3-zoom';
import { el, emptyNote } from './dom.js';
import { formatTime } from './format.js';
import { captureSpan, timeScale, toDate } from './timeaxis.js';
import { coalesce, timelineRows } from './timeline-layout.js';

export const kTimelineSizes = { label: 190, lane: 9, pad: 6, axis: 26, width: 1100, view: 600, overscan: 200 };

export function createTimeline(container, model, { onSelect }) {
    const rows = timelineRows(model);
    const span = captureSpan([model.tunnels.first_ts, model.tunnels.last_ts, model.dialogues.start_ts, model.tasks.ts]);
    if (rows.length === 0 || span === null) {
        container.append(emptyNote(model.tunnels.present ? 'No tunnels, dialogues or tasks with capture times in this run.'
            : 'The report has no tunnel records in this run.'));
        return;
    }
    const s = kTimelineSizes;
    let y = 2;
    for (const row of rows) {
        row.y = y;
        row.height = s.pad * 2 + row.lanes * s.lane;
        y += row.height + 2;
    }
    const height = y + 2;
    const width = Math.max(s.width, container.clientWidth || 0);
    const base = timeScale(span, [s.label, width - 10]);
    const note = el('p', { class: 'hint' },
        'Ctrl+wheel or pinch to zoom, drag to pan, double-click to reset; scroll for more tunnels. Click a dialogue to select it.');
    const host = el('div', { class: 'timeline-scroll', id: 'timeline' });
    host.style.maxHeight = `${s.view}px`;
    container.append(note);
    const axisSvg = select(container).append('svg').attr('class', 'timeline-axis').attr('width', width).attr('height', s.axis);
    const axis = axisSvg.append('g').attr('class', 'axis').attr('transform', `translate(0,${s.axis - 22})`);
    container.append(host);
    const tunnelRows = rows.filter((r) => r.tunnel >= 0).length;
    const svg = select(host).append('svg').attr('class', 'timeline').attr('width', width).attr('height', height)
        .attr('data-bars', tunnelRows).attr('data-rows', rows.length);
    svg.append('defs').append('clipPath').attr('id', 'timeline-clip')
        .append('rect').attr('x', s.label).attr('y', 0).attr('width', width - s.label).attr('height', height);
    const labels = svg.append('g').attr('class', 'labels');
    const plot = svg.append('g').attr('clip-path', 'url(#timeline-clip)');
    let scale = base;

    // The rows that meet the visible part of the scroll area, with some to spare.
    function rowsInView() {
        const top = host.scrollTop - s.overscan;
        const bottom = host.scrollTop + (host.clientHeight || s.view) + s.overscan;
        return rows.filter((r) => r.y + r.height >= top && r.y <= bottom);
    }

    function draw() {
        axis.call(axisBottom(scale).ticks(Math.max(2, Math.floor((width - s.label) / 120))).tickSizeOuter(0));
        const x = (us) => scale(toDate(us));
        const shown = rowsInView();
        labels.selectAll('text').data(shown, (r) => r.label).join('text').attr('x', 4)
            .attr('y', (r) => r.y + r.height / 2 + 4).text((r) => r.label);
        plot.selectAll('g.row').data(shown, (r) => r.label).join('g').attr('class', 'row').each(function (row) {
            const g = select(this);
            const bar = row.span === null ? [] : [row];
            g.selectAll('rect.tunnel-bar').data(bar).join('rect').attr('class', 'tunnel-bar')
                .attr('data-tunnel', (r) => r.key)
                .attr('x', (r) => x(r.span[0])).attr('y', row.y)
                .attr('width', (r) => Math.max(2, x(r.span[1]) - x(r.span[0]))).attr('height', row.height)
                .selectAll('title').data((r) => [r]).join('title')
                .text((r) => `${r.label}: ${formatTime(r.span[0])} → ${formatTime(r.span[1])}`);
            // Dialogues closer than a pixel are drawn as one bar, so that a dense capture stays quick.
            const bars = [];
            for (let lane = 0; lane < row.lanes; lane++) {
                const inLane = row.dialogues.filter((d) => d.lane === lane)
                    .map((d) => ({ x0: x(d.start), x1: Math.max(x(d.end), x(d.start) + 2), item: d.row }));
                for (const merged of coalesce(inLane)) bars.push({ ...merged, lane });
            }
            g.selectAll('rect.dialogue').data(bars).join('rect').attr('class', 'dialogue')
                .attr('data-row', (b) => b.items[0]).attr('data-count', (b) => b.items.length)
                .attr('x', (b) => b.x0).attr('width', (b) => Math.max(1, b.x1 - b.x0))
                .attr('y', (b) => row.y + s.pad + b.lane * s.lane).attr('height', s.lane - 2)
                .selectAll('title').data((b) => [b]).join('title')
                .text((b) => (b.items.length === 1 ? model.dialogues.call_id[b.items[0]] ?? 'dialogue'
                    : `${b.items.length} dialogues (zoom in to tell them apart)`));
            g.selectAll('line.task').data(row.tasks).join('line').attr('class', 'task')
                .attr('x1', (t) => x(model.tasks.ts[t])).attr('x2', (t) => x(model.tasks.ts[t]))
                .attr('y1', row.y).attr('y2', row.y + row.height);
        });
    }

    // One drawing per frame however many zoom or scroll events arrive.
    let pending = false;
    const redraw = () => {
        if (pending) return;
        pending = true;
        requestAnimationFrame(() => {
            pending = false;
            draw();
        });
    };
    const zoomer = zoom().scaleExtent([1, 1e6]).extent([[s.label, 0], [width - 10, height]])
        .translateExtent([[s.label, 0], [width - 10, height]])
        // The wheel scrolls through the tunnels; with Ctrl held (as a pinch gives it) it zooms.
        .filter((event) => (event.type === 'wheel' ? event.ctrlKey : !event.button))
        .on('zoom', (event) => {
            scale = event.transform.rescaleX(base);
            redraw();
        });
    svg.call(zoomer).on('dblclick.zoom', () => svg.call(zoomer.transform, zoomIdentity));
    host.addEventListener('scroll', redraw);
    svg.on('click', (event) => {
        const bar = event.target.closest('rect.dialogue');
        if (bar) onSelect(Number(bar.dataset.row));
    });
    draw();
}
