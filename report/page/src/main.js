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

function section(id, title) {
    const body = el('div', { class: 'section-body' });
    document.getElementById('page').append(el('section', { id, 'aria-label': title }, el('h2', {}, title), body));
    return body;
}

function start() {
    const header = document.getElementById('run');
    let model;
    try {
        const data = parseDataText(document.getElementById('qel-data').textContent);
        if (data === null) {
            header.append(el('h1', {}, 'Session report'), emptyNote('This page holds no data: qelhost --html FILE writes one that does.'));
            return;
        }
        model = decodeData(data);
    } catch (e) {
        header.append(el('h1', {}, 'Session report'), el('p', { class: 'error', role: 'alert' }, `The page data cannot be read: ${e.message}`));
        throw e;
    }
    renderHeader(header, model);
    const tableBody = section('dialogues', 'Dialogues');
    const detailBody = section('dialogue', 'Selected dialogue');
    const detail = createDetail(detailBody, model);
    const table = createTable(tableBody, model, { onSelect: (row) => detail.show(row) });
    createTimeline(section('timeline-section', 'Timeline'), model, {
        onSelect: (row) => {
            table.select(row, { scroll: true });
            detailBody.scrollIntoView({ block: 'nearest' });
        },
    });
    createTraffic(section('traffic', 'Traffic'), model);
    createHistogram(section('setup', 'Setup times'), model, {
        onBin: (bin) => {
            table.setSetupRange(bin);
            tableBody.scrollIntoView({ block: 'nearest' });
        },
    });
    createHeatmaps(section('neighbours', 'Neighbour PNs'), model);
    document.body.dataset.ready = 'true';
}

start();
