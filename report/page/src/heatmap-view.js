// The neighbour PN heat map, one per technology and list: a row per PN, a column per time bin,
// each cell as dark as the share of the bin the PN was in the list.
import { select } from 'd3-selection';
import { scaleBand, scaleSequential } from 'd3-scale';
import { el, emptyNote } from './dom.js';
import { formatTime } from './format.js';
import { heatmap, neighbourGroups } from './heatmap.js';

// The technology each unique-PN list is of.
const kListTitle = { cdma: 'CDMA 1x', evdo: 'EV-DO' };

export function createHeatmaps(container, model) {
    if (!model.neighbours.present) {
        container.append(emptyNote('The report has no neighbour records in this run.'));
        return;
    }
    const groups = neighbourGroups(model);
    if (groups.length === 0) container.append(emptyNote('No neighbour list changed in this run.'));
    for (const group of groups) {
        const map = heatmap(model, group);
        const cell = 12;
        const left = 48;
        const width = left + map.bins.length * cell + 8;
        const height = 8 + map.pns.length * cell;
        const x = scaleBand().domain(map.bins.map((_, i) => i)).range([left, width - 8]);
        const y = scaleBand().domain(map.pns).range([4, height - 4]);
        const shade = scaleSequential([0, 1], (t) => `rgba(31, 119, 180, ${0.1 + 0.9 * t})`);
        const across = map.timed ? `${formatTime(map.t0)} → ${formatTime(map.t1)} UTC in ${map.bins.length} bins`
            : `the list's ${group.changes.length} changes in order`;
        const section = el('figure', { class: 'heatmap' }, el('figcaption', {},
            `${kListTitle[group.list] ?? group.list ?? 'list unknown'}: ${across}`));
        container.append(section);
        const svg = select(section).append('svg').attr('width', width).attr('height', height);
        svg.selectAll('text').data(map.pns).join('text').attr('x', left - 4).attr('y', (pn) => y(pn) + cell - 3)
            .attr('text-anchor', 'end').text((pn) => `PN ${pn}`);
        svg.selectAll('rect').data(map.cells).join('rect').attr('x', (c) => x(c.bin)).attr('y', (c) => y(c.pn))
            .attr('width', x.bandwidth() - 1).attr('height', y.bandwidth() - 1).attr('fill', (c) => shade(c.share))
            .append('title').text((c) => `PN ${c.pn}: ${Math.round(c.share * 100)}% of the bin`);
    }
}
