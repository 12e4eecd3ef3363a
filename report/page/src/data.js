// Decoding the embedded page data into columns the views read, plus the indexes that join
// the tables (messages and tasks of a dialogue, tunnels by key).
//
// The data: { v, run, files: { stem: { n, columns: [[name, kind, differenced, values]] } },
// strings }. Kinds: i integer; - a column of nulls only; dN decimal, as the integer value x 10^N; s text and j JSON
// text (both as string-table indices, 0 for null). A differenced column holds each value as
// its difference from the previous non-null one. Decimals are read in microseconds: times
// and spans in seconds (ts, first_ts, duration_s) and those in milliseconds (setup_ms).
import { kFiles, kVersion } from './schema.js';

export class DataError extends Error {}

// Microseconds per unit of a decimal column, by its name's unit.
function microsecondsPerUnit(name) {
    return name.endsWith('_ms') ? 1e3 : 1e6;
}

// A table of n rows; a column it does not have reads as all unknown (NaN or null), so that
// the views need no case for fields a run's report lacks.
function makeTable(n, columns, present) {
    const table = { n, present, columns: Object.keys(columns) };
    Object.assign(table, columns);
    const unknown = new Map();
    return new Proxy(table, {
        get(target, name) {
            if (name in target || typeof name !== 'string') return target[name];
            if (!unknown.has(name)) unknown.set(name, new Array(n).fill(null));
            return unknown.get(name);
        },
    });
}

function decodeColumn(entry, n, strings, where) {
    if (!Array.isArray(entry) || entry.length !== 4) throw new DataError(`${where}: not a [name, kind, differenced, values] column`);
    const [name, kind, differenced, values] = entry;
    where = `${where}.${name}`;
    if (!Array.isArray(values) || values.length !== n) {
        throw new DataError(`${where} has ${Array.isArray(values) ? values.length : 'no'} values, expected ${n}`);
    }
    const decimals = typeof kind === 'string' && /^d[0-9]$/.test(kind) ? Number(kind[1]) : null;
    if (kind === 'i' || decimals !== null) {
        // The scale is applied to the summed integer, so that capture times keep every microsecond.
        const scale = decimals === null ? 1 : microsecondsPerUnit(name) / 10 ** decimals;
        const out = new Float64Array(n);
        let previous = 0;
        for (let i = 0; i < n; i++) {
            const v = values[i];
            if (v === null) {
                out[i] = NaN;
                continue;
            }
            if (!Number.isSafeInteger(v)) throw new DataError(`${where}[${i}]: ${JSON.stringify(v)} is not an integer`);
            out[i] = (differenced ? (previous += v) : v) * scale;
        }
        return [name, out];
    }
    if (kind === '-') {
        if (!values.every((v) => v === null)) throw new DataError(`${where}: a column of nulls holds values`);
        return [name, new Array(n).fill(null)];
    }
    if (kind !== 's' && kind !== 'j') throw new DataError(`${where}: unknown kind ${JSON.stringify(kind)}`);
    const parsed = kind === 'j' ? new Map() : null;
    const out = new Array(n);
    for (let i = 0; i < n; i++) {
        const v = values[i];
        if (!Number.isInteger(v) || v < 0 || v >= strings.length) throw new DataError(`${where}[${i}]: bad string index ${v}`);
        if (parsed === null || v === 0) {
            out[i] = strings[v];
            continue;
        }
        // Lists and counts are shared by many records: each text is parsed once.
        if (!parsed.has(v)) {
            try {
                parsed.set(v, JSON.parse(strings[v]));
            } catch (e) {
                throw new DataError(`${where}[${i}]: ${e.message}`);
            }
        }
        out[i] = parsed.get(v);
    }
    return [name, out];
}

// The page data object (parsed JSON) as a model: { run, tunnels, dialogues, ..., index }.
export function decodeData(data) {
    if (data === null || typeof data !== 'object') throw new DataError('the page data is not an object');
    if (data.v !== kVersion) throw new DataError(`the page data has version ${data.v}, this page reads ${kVersion}`);
    const { strings } = data;
    if (!Array.isArray(strings) || strings[0] !== null || !strings.slice(1).every((s) => typeof s === 'string')) {
        throw new DataError('the page data has no string table');
    }
    const files = data.files ?? {};
    const model = { run: data.run ?? {} };
    for (const { stem, table } of kFiles) {
        const file = files[stem];
        if (file === undefined) {
            model[table] = makeTable(0, {}, false);
            continue;
        }
        if (!Number.isSafeInteger(file.n) || !Array.isArray(file.columns)) throw new DataError(`files.${stem} is not a table`);
        const columns = Object.fromEntries(file.columns.map((c) => decodeColumn(c, file.n, strings, stem)));
        model[table] = makeTable(file.n, columns, true);
    }
    model.index = buildIndex(model);
    return model;
}

// Rows of one table grouped by a row number of another: rows of group g are
// order[start[g] .. start[g + 1]), in their own table's order.
export function groupRows(groupOf, groups) {
    const start = new Int32Array(groups + 1);
    for (const g of groupOf) if (g >= 0) start[g + 1]++;
    for (let g = 0; g < groups; g++) start[g + 1] += start[g];
    const fill = start.slice(0, groups);
    const order = new Int32Array(start[groups]);
    groupOf.forEach((g, row) => {
        if (g >= 0) order[fill[g]++] = row;
    });
    return { start, order, rowsOf: (g) => order.subarray(start[g], start[g + 1]) };
}

function buildIndex(model) {
    const { dialogues, messages, tasks, tunnels } = model;
    const dialogueRow = new Map();
    dialogues.dialogue.forEach((id, row) => {
        if (id !== null && !dialogueRow.has(id)) dialogueRow.set(id, row);
    });
    const rowOf = (ids) => Int32Array.from(ids, (id) => dialogueRow.get(id) ?? -1);
    const tunnelRow = new Map();
    tunnels.key.forEach((key, row) => {
        if (Number.isFinite(key) && !tunnelRow.has(key)) tunnelRow.set(key, row);
    });
    const messageDialogue = rowOf(messages.dialogue);
    const taskDialogue = rowOf(tasks.dialogue);
    return {
        dialogueRow,
        tunnelRow,
        messageDialogue,
        messagesOf: groupRows(messageDialogue, dialogues.n),
        tasksOf: groupRows(taskDialogue, dialogues.n),
    };
}

// The data text of the page's data element, parsed; null when the page holds no data
// (the bare asset, whose placeholder is an object without "v").
export function parseDataText(text) {
    const data = JSON.parse(text);
    return data !== null && typeof data === 'object' && 'v' in data ? data : null;
}
