// The selected dialogue: its summary, its ladder diagram and the record of the message clicked.
import { select } from 'd3-selection';
import { definitions, el, emptyNote } from './dom.js';
import { copyText, extractCommand } from './extract-command.js';
import { formatDuration, formatMs, formatNumber, formatSince, formatTime } from './format.js';
import { kLadderSizes, ladderLayout, messageLabel } from './ladder-layout.js';

const kSideTitle = { mobile: 'mobile side', far: 'far side', unknown: 'side unknown' };

export function createDetail(container, model) {
    const summary = el('div', { class: 'dialogue-summary', id: 'dlg-summary' });
    const ladder = el('div', { class: 'ladder-scroll', id: 'dlg-ladder' });
    const record = el('div', { class: 'message-record', id: 'msg-record', 'aria-live': 'polite' });
    const legend = el('p', { class: 'legend' },
        el('span', { class: 'swatch up' }), ' uplink (from the mobile) ',
        el('span', { class: 'swatch down' }), ' downlink (to the mobile) ',
        el('span', { class: 'swatch undet' }), ' undetermined ',
        el('span', { class: 'task-mark' }, '◆'), ' a PTT task ID written');
    container.append(summary, el('div', { class: 'ladder-area' }, el('div', {}, legend, ladder), record));
    summary.append(emptyNote(model.dialogues.n ? 'Select a dialogue in the table or the timeline.' : 'No SIP dialogues in this run.'));

    function show(row) {
        const d = model.dialogues;
        const tasks = d.tasks[row] ?? [];
        summary.replaceChildren(
            el('h3', {}, 'Dialogue ', el('code', {}, d.call_id[row] ?? d.dialogue[row] ?? '—')),
            definitions([
                ['ID', d.dialogue[row] ?? '—'], ['Session ID', d.session_id[row] ?? '—'],
                ['From', d.from[row] ?? '—'], ['To', d.to[row] ?? '—'],
                ['Addresses', `${d.src[row] ?? '—'} → ${d.dst[row] ?? '—'} (${d.transport[row] ?? '—'})`],
                ['Tunnel', formatNumber(d.tunnel[row])], ['Direction', d.direction[row] ?? '—'],
                ['State', d.state[row] ?? '—'],
                ['Status', `${formatNumber(d.status[row])} ${d.reason[row] ?? ''}`.trim()],
                ['Start', formatTime(d.start_ts[row])],
                ['Setup', `${formatMs(d.setup_ms[row])} ms`], ['Duration', formatDuration(d.duration_s[row])],
                ['Tasks', tasks.length ? tasks.join(', ') : 'none'],
                ['First message', `${d.file[row] ?? '—'} frame ${formatNumber(d.frame[row])}`],
            ], { class: 'compact' }),
            extractBlock(model, row));
        drawLadder(row);
        record.replaceChildren(emptyNote('Click an arrow to see its message.'));
    }

    function drawLadder(row) {
        const layout = ladderLayout(model, row);
        ladder.replaceChildren();
        if (layout.arrows.length === 0) {
            ladder.append(emptyNote('The report has no messages of this dialogue.'));
            return;
        }
        const svg = select(ladder).append('svg')
            .attr('class', 'ladder').attr('width', layout.width).attr('height', layout.height)
            .attr('data-arrows', layout.arrows.length);
        const defs = svg.append('defs');
        for (const cls of ['up', 'down', 'undet']) {
            defs.append('marker').attr('id', `head-${cls}`).attr('class', cls).attr('viewBox', '0 0 10 10')
                .attr('refX', 10).attr('refY', 5).attr('markerWidth', 8).attr('markerHeight', 8)
                .attr('orient', 'auto-start-reverse')
                .append('path').attr('d', 'M0,0 L10,5 L0,10 z');
        }
        const columns = svg.selectAll('g.endpoint').data(layout.columns).join('g')
            .attr('class', (c) => `endpoint ${c.side}`).attr('transform', (c) => `translate(${c.x},0)`);
        columns.append('text').attr('class', 'side').attr('y', 14).text((c) => kSideTitle[c.side]);
        columns.append('text').attr('class', 'address').attr('y', 30).text((c) => c.address || '(no address)');
        columns.append('text').attr('class', 'tunnel').attr('y', 46)
            .text((c) => (Number.isFinite(c.tunnel) ? `tunnel ${c.tunnel}` : ''));
        columns.append('line').attr('class', 'lifeline').attr('y1', kLadderSizes.top - 8).attr('y2', layout.height);

        const arrows = svg.selectAll('g.arrow').data(layout.arrows).join('g')
            .attr('class', (a) => `arrow ${a.cls}`).attr('tabindex', 0).attr('role', 'button')
            .attr('data-message', (a) => a.message).attr('data-label', (a) => a.label)
            .attr('data-from', (a) => layout.columns[a.from].side).attr('data-to', (a) => layout.columns[a.to].side)
            .attr('aria-label', (a) => `${a.label}, frame ${a.frame}`);
        arrows.append('title').text((a) => `${a.label} · ${a.since} · frame ${a.frame}`);
        arrows.append('rect').attr('class', 'hit')
            .attr('x', (a) => Math.min(a.x1, a.x2) - 4).attr('width', (a) => Math.abs(a.x2 - a.x1) + 8 || 60)
            .attr('y', (a) => a.y - kLadderSizes.rowHeight / 2).attr('height', kLadderSizes.rowHeight);
        arrows.append('path').attr('class', 'shaft')
            .attr('d', (a) => (a.from === a.to
                ? `M${a.x1},${a.y - 8} h40 v16 h-40`
                : `M${a.x1},${a.y} L${a.x2},${a.y}`))
            .attr('marker-end', (a) => `url(#head-${a.cls})`);
        const middle = (a) => (a.from === a.to ? a.x1 + 48 : (a.x1 + a.x2) / 2);
        arrows.append('text').attr('class', 'label').attr('x', middle).attr('y', (a) => a.y - 5)
            .attr('text-anchor', (a) => (a.from === a.to ? 'start' : 'middle')).text((a) => a.label);
        arrows.append('text').attr('class', 'sub').attr('x', middle).attr('y', (a) => a.y + 13)
            .attr('text-anchor', (a) => (a.from === a.to ? 'start' : 'middle'))
            .text((a) => `${a.since} · frame ${a.frame}`);
        // A task ID written is marked beyond the far column, clear of the labels.
        const beyond = Math.max(...layout.columns.map((c) => c.x)) + 12;
        svg.selectAll('g.arrow').filter((a) => a.task !== null).append('text').attr('class', 'task-mark')
            .attr('x', beyond).attr('y', (a) => a.y + 4).text((a) => `◆ task ${a.task}`);
        // The time column at the left: capture time of each message.
        svg.selectAll('text.clock').data(layout.arrows).join('text').attr('class', 'clock')
            .attr('x', 4).attr('y', (a) => a.y + 4).text((a) => formatTime(model.messages.ts[a.message], { date: false }));

        const choose = (node, a) => {
            svg.selectAll('g.arrow').classed('selected', false);
            node.classList.add('selected');
            showMessage(a.message, layout);
        };
        arrows.on('click', function (event, a) {
            choose(this, a);
        });
        arrows.on('keydown', function (event, a) {
            if (event.key === 'Enter' || event.key === ' ') {
                event.preventDefault();
                choose(this, a);
            }
        });
    }

    // The message's record as the report wrote it, field by field, with its time also since the first message.
    function showMessage(m, layout) {
        const msgs = model.messages;
        const first = layout.arrows.find((a) => Number.isFinite(msgs.ts[a.message]));
        const fields = msgs.columns.map((name) => [name, recordValue(model, name, msgs.column(name)[m])]);
        fields.push(['since first', formatSince(msgs.ts[m], first ? msgs.ts[first.message] : NaN)]);
        record.replaceChildren(el('h3', {}, 'Message ', el('code', {}, messageLabel(model, m))),
            definitions(fields, { class: 'compact', id: 'msg-fields' }));
    }

    return { show };
}

// How long the button says what it did.
const kCopiedMs = 2000;

// The qelhost command that writes the dialogue's frames to a capture of their own, and a button copying it.
function extractBlock(model, row) {
    const d = model.dialogues;
    const command = extractCommand(model.run, d.call_id[row], d.dialogue[row]);
    const code = el('code', { id: 'dlg-command' }, command);
    const button = el('button', { type: 'button', id: 'dlg-copy', 'data-state': 'idle' }, 'Copy');
    let timer = null;
    button.addEventListener('click', async () => {
        const how = await copyText(command, code);
        button.dataset.state = how;
        button.textContent = how === 'copied' ? 'Copied' : 'Selected: press Ctrl+C to copy';
        clearTimeout(timer);
        timer = setTimeout(() => {
            button.dataset.state = 'idle';
            button.textContent = 'Copy';
        }, kCopiedMs);
    });
    return el('div', { class: 'extract-command' },
        el('p', {}, 'Its frames as a capture of their own (every dialogue of this Call-ID, with its tunnel\'s registrations):'),
        el('pre', {}, code), button);
}

// A record's value as text: times as UTC clock times, lists and counts as JSON.
function recordValue(model, name, value) {
    if (value === null || value === undefined || Number.isNaN(value)) return 'null';
    if (name === 'ts' || name.endsWith('_ts')) return `${formatTime(value)} UTC`;
    return typeof value === 'object' ? JSON.stringify(value) : String(value);
}
