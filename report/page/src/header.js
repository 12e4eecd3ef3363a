// The page header: inputs, capture span, counts, and the decoder's summary.
import { definitions, el } from './dom.js';
import { formatCount, formatDuration, formatTime } from './format.js';
import { stateCounts } from './table-model.js';
import { captureSpan } from './timeaxis.js';

export function renderHeader(container, model) {
    const { run } = model;
    const span = captureSpan([model.messages.ts, model.tunnels.first_ts, model.tunnels.last_ts, model.traffic.ts, model.neighbours.ts]);
    const inputs = run.inputs ?? [];
    const states = stateCounts(model);
    const outcomes = Object.entries(run.decoder ?? {});
    container.append(
        el('h1', {}, 'Session report'),
        definitions([
            ['Inputs', inputs.length ? el('ul', { class: 'inputs' }, inputs.map((f) => el('li', {}, el('code', {}, f)))) : 'none'],
            ['Capture', span
                ? `${formatTime(span[0])} → ${formatTime(span[1])} UTC (${formatDuration(span[1] - span[0])})`
                : 'no times in this run'],
            ['Tunnels', formatCount(model.tunnels.n)],
            ['Dialogues', el('span', {}, formatCount(model.dialogues.n),
                states.length ? el('span', { class: 'states' }, states.map(([s, n]) =>
                    el('span', { class: 'chip', 'data-state': s }, `${s} ${formatCount(n)}`))) : null)],
            ['SIP messages', formatCount(model.messages.n)],
            ['Tasks', formatCount(model.tasks.n)],
            ['Messages', formatCount(run.messages)],
            ['Frames decoded', formatCount(run.frames)],
            ['Undecoded or damaged', outcomes.length
                ? el('ul', { class: 'outcomes' }, outcomes.map(([name, n]) =>
                    el('li', { 'data-outcome': name }, el('code', {}, name), ` ${formatCount(n)}`)))
                : 'nothing'],
        ], { class: 'run', id: 'run-summary' }));
}
