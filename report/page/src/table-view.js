// The dialogue table: sortable by every column, filtered by text, state and setup range, and
// virtualised: only the rows in view are in the document, so 100,000 dialogues stay quick.
import { el, emptyNote } from './dom.js';
import { formatCount, formatMs } from './format.js';
import { cellText, filterRows, kColumns, sortRows, stateCounts } from './table-model.js';

export const kRowHeight = 26;
const kOverscan = 8;

export function createTable(container, model, { onSelect }) {
    if (model.dialogues.n === 0) {
        container.append(emptyNote('No SIP dialogues in this run.'));
        return { setSetupRange() {}, select() {} };
    }
    const state = { sort: null, descending: false, filter: { text: '', state: '', setup: null }, selected: -1 };
    const cache = {};
    const orders = new Map();
    let visible = Int32Array.from({ length: model.dialogues.n }, (_, i) => i);

    const search = el('input', { type: 'search', id: 'dlg-search', placeholder: 'Filter: Call-ID, address or code',
        'aria-label': 'Filter dialogues by Call-ID, address or code', autocomplete: 'off' });
    const stateSelect = el('select', { id: 'dlg-state', 'aria-label': 'Filter dialogues by state' },
        el('option', { value: '' }, 'every state'),
        stateCounts(model).map(([s, n]) => el('option', { value: s }, `${s} (${formatCount(n)})`)));
    const setupLabel = el('span');
    const setupClear = el('button', { type: 'button', 'aria-label': 'Clear the setup-time filter' }, '×');
    const setupChip = el('span', { class: 'chip filter-chip', id: 'dlg-setup-chip', hidden: true }, setupLabel, setupClear);
    const count = el('span', { id: 'dlg-count', role: 'status' });
    const head = el('tr');
    const body = el('tbody');
    const table = el('table', { id: 'dlg-table', class: 'dialogues' },
        el('colgroup', {}, kColumns.map((c) => el('col', { class: `col-${c.id}` }))), el('thead', {}, head), body);
    const scroller = el('div', { class: 'table-scroll', id: 'dlg-scroll', tabindex: 0 }, table);
    container.append(el('div', { class: 'controls' }, search, stateSelect, setupChip, count), scroller);

    const headers = kColumns.map((column) => {
        const button = el('button', { type: 'button', 'data-col': column.id }, column.title, el('span', { class: 'sort-mark' }));
        const th = el('th', { scope: 'col', 'aria-sort': 'none' }, button);
        button.addEventListener('click', () => {
            const descending = state.sort === column.id ? !state.descending : false;
            state.sort = column.id;
            state.descending = descending;
            update();
        });
        head.append(th);
        return { column, th, button };
    });

    function orderOf() {
        if (state.sort === null) return Int32Array.from({ length: model.dialogues.n }, (_, i) => i);
        const id = `${state.sort}/${state.descending}`;
        if (!orders.has(id)) orders.set(id, sortRows(model, state.sort, state.descending));
        return orders.get(id);
    }

    function update() {
        visible = filterRows(model, orderOf(), state.filter, cache);
        for (const { column, th, button } of headers) {
            const active = state.sort === column.id;
            th.setAttribute('aria-sort', active ? (state.descending ? 'descending' : 'ascending') : 'none');
            button.lastChild.textContent = active ? (state.descending ? ' ▼' : ' ▲') : '';
        }
        count.textContent = visible.length === model.dialogues.n
            ? `${formatCount(visible.length)} dialogues`
            : `${formatCount(visible.length)} of ${formatCount(model.dialogues.n)} dialogues`;
        count.dataset.shown = String(visible.length);
        scroller.scrollTop = 0;
        render();
    }

    function spacer(height) {
        const td = el('td', { colspan: kColumns.length });
        td.style.height = `${height}px`;
        return el('tr', { class: 'spacer', 'aria-hidden': 'true' }, td);
    }

    let frame = 0;
    function render() {
        frame = 0;
        const first = Math.max(0, Math.floor(scroller.scrollTop / kRowHeight) - kOverscan);
        const shown = Math.ceil(scroller.clientHeight / kRowHeight) + 2 * kOverscan;
        const last = Math.min(visible.length, first + shown);
        const rows = [spacer(first * kRowHeight)];
        for (let i = first; i < last; i++) rows.push(rowElement(visible[i], i));
        rows.push(spacer((visible.length - last) * kRowHeight));
        body.replaceChildren(...rows);
    }

    function rowElement(row, position) {
        const tr = el('tr', { 'data-row': row, 'data-position': position, 'aria-selected': row === state.selected ? 'true' : 'false' });
        for (const column of kColumns) {
            const text = cellText(model, column, row);
            tr.append(el('td', { class: `col-${column.id}`, title: text }, text));
        }
        return tr;
    }

    scroller.addEventListener('scroll', () => {
        if (!frame) frame = requestAnimationFrame(render);
    });
    body.addEventListener('click', (event) => {
        const tr = event.target.closest('tr[data-row]');
        if (tr) select(Number(tr.dataset.row));
    });
    scroller.addEventListener('keydown', (event) => {
        if (event.key !== 'ArrowDown' && event.key !== 'ArrowUp') return;
        event.preventDefault();
        const at = visible.indexOf(state.selected);
        const next = Math.min(visible.length - 1, Math.max(0, at + (event.key === 'ArrowDown' ? 1 : -1)));
        if (visible.length) select(visible[next], { scroll: true });
    });
    let typing = 0;
    search.addEventListener('input', () => {
        clearTimeout(typing);
        typing = setTimeout(() => {
            state.filter.text = search.value;
            update();
        }, model.dialogues.n > 20000 ? 150 : 0);
    });
    stateSelect.addEventListener('change', () => {
        state.filter.state = stateSelect.value;
        update();
    });
    setupClear.addEventListener('click', () => setSetupRange(null));

    function select(row, { scroll = false } = {}) {
        state.selected = row;
        if (scroll) {
            const at = visible.indexOf(row);
            if (at >= 0) {
                const y = at * kRowHeight;
                const head = table.tHead.offsetHeight;
                if (y < scroller.scrollTop) scroller.scrollTop = y;
                else if (y + kRowHeight + head > scroller.scrollTop + scroller.clientHeight) {
                    scroller.scrollTop = y + kRowHeight + head - scroller.clientHeight;
                }
            }
        }
        render();
        onSelect(row);
    }

    // Shows only the dialogues whose setup time lies in a histogram bin; null shows all.
    function setSetupRange(range) {
        state.filter.setup = range;
        setupChip.hidden = range === null;
        if (range) setupLabel.textContent = `setup ${formatMs(range.lo)}–${formatMs(range.hi)} ms `;
        update();
    }

    update();
    return { setSetupRange, select };
}
