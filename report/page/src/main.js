// The report page: reads the data qelhost embedded and builds every section from it.
import { decodeData, parseDataText } from './data.js';
import { createDetail } from './detail-view.js';
import { el, emptyNote } from './dom.js';
import { renderHeader } from './header.js';
import { createHeatmaps } from './heatmap-view.js';
import { createHistogram } from './histogram-view.js';
import { createTable } from './table-view.js';
import { createTimeline } from './timeline-view.js';
import { createTraffic } from './traffic-view.js';

// Each step of building the page is marked, so that its cost shows in the browser's profile.
function step(name, build) {
    const result = build();
    performance.mark(name);
    return result;
}

function section(id, title) {
    const body = el('div', { class: 'section-body' });
    document.getElementById('page').append(el('section', { id, 'aria-label': title }, el('h2', {}, title), body));
    return body;
}

function start() {
    performance.mark('script');
    const header = document.getElementById('run');
    let model;
    try {
        const text = step('read', () => document.getElementById('qel-data').textContent);
        const data = parseDataText(text);
        if (data === null) {
            header.append(el('h1', {}, 'Session report'), emptyNote('This page holds no data: qelhost --html FILE writes one that does.'));
            return;
        }
        performance.mark('parsed');
        model = step('decoded', () => decodeData(data));
    } catch (e) {
        header.append(el('h1', {}, 'Session report'), el('p', { class: 'error', role: 'alert' }, `The page data cannot be read: ${e.message}`));
        throw e;
    }
    step('header', () => renderHeader(header, model));
    const tableBody = section('dialogues', 'Dialogues');
    const detailBody = section('dialogue', 'Selected dialogue');
    const detail = createDetail(detailBody, model);
    const table = step('table', () => createTable(tableBody, model, { onSelect: (row) => detail.show(row) }));
    step('timeline', () => createTimeline(section('timeline-section', 'Timeline'), model, {
        onSelect: (row) => {
            table.select(row, { scroll: true });
            detailBody.scrollIntoView({ block: 'nearest' });
        },
    }));
    step('traffic', () => createTraffic(section('traffic', 'Traffic'), model));
    step('setup', () => createHistogram(section('setup', 'Setup times'), model, {
        onBin: (bin) => {
            table.setSetupRange(bin);
            tableBody.scrollIntoView({ block: 'nearest' });
        },
    }));
    step('neighbours', () => createHeatmaps(section('neighbours', 'Neighbour PNs'), model));
    document.body.dataset.ready = 'true';
}

start();
