// Decoding the embedded page data into columns the views read, plus the index that joins the
// tables (the messages and tasks of each dialogue).
//
// The data: { v, run, files: { stem: { n, columns: [[name, kind, differenced, values]] } },
// strings }. Kinds: i integer; dN decimal, as the integer value x 10^N; s text and j JSON
// text (both as string-table indices, 0 for null); - a column of nulls only. A differenced
// column holds each value as its difference from the previous non-null one. Decimals are read
// in microseconds: times and spans in seconds (ts, first_ts, duration_s) and those in
// milliseconds (setup_ms).
import { kFiles, kVersion } from './schema.js';

export class DataError extends Error {}

// Microseconds per unit of a decimal column, by its name's unit.
function microsecondsPerUnit(name) {
    return name.endsWith('_ms') ? 1e3 : 1e6;
}

// The table's own members; a column of the same name (neighbours.jsonl has an "n") is read
// through column(name).
const kTableMembers = new Set(['n', 'present', 'columns', 'texts', 'column']);

// A table of n rows whose columns are decoded when first read, since a view reads few of
// them at first; a column the table does not have reads as all unknown (null), so that the
// views need no case for fields a run's report lacks. `texts(name)` gives a text column's
// string-table indices (null for a column of another kind), for joining tables without
// comparing texts.
function makeTable(n, entries, present, strings, where) {
    const decoded = new Map();
    const raw = new Map();
    for (const entry of entries) {
        if (!Array.isArray(entry) || entry.length !== 4 || typeof entry[0] !== 'string') {
            throw new DataError(`${where}: not a [name, kind, differenced, values] column`);
        }
        const [name, , , values] = entry;
        if (!Array.isArray(values) || values.length !== n) {
            throw new DataError(`${where}.${name} has ${Array.isArray(values) ? values.length : 'no'} values, expected ${n}`);
        }
        raw.set(name, entry);
    }
    const column = (name) => {
        if (!decoded.has(name)) {
            const entry = raw.get(name);
            decoded.set(name, entry === undefined ? new Array(n).fill(null) : decodeColumn(entry, n, strings, where));
        }
        return decoded.get(name);
    };
    const texts = (name) => {
        const entry = raw.get(name);
        if (entry === undefined || entry[1] !== 's') return null;
        checkIndices(entry[3], strings, `${where}.${name}`);
        return entry[3];
    };
    const table = { n, present, columns: [...raw.keys()], texts, column };
    return new Proxy(table, {
        get(target, name) {
            if (typeof name !== 'string' || kTableMembers.has(name)) return target[name];
            return column(name);
        },
    });
}

function checkIndices(values, strings, where) {
    for (let i = 0; i < values.length; i++) {
        const v = values[i];
        if (!Number.isInteger(v) || v < 0 || v >= strings.length) throw new DataError(`${where}[${i}]: bad string index ${v}`);
    }
}

function decodeColumn(entry, n, strings, where) {
    const [name, kind, differenced, values] = entry;
    where = `${where}.${name}`;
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
        return out;
    }
    if (kind === '-') {
        if (!values.every((v) => v === null)) throw new DataError(`${where}: a column of nulls holds values`);
        return new Array(n).fill(null);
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
    return out;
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
            model[table] = makeTable(0, [], false, strings, stem);
            continue;
        }
        if (!Number.isSafeInteger(file.n) || !Array.isArray(file.columns)) throw new DataError(`files.${stem} is not a table`);
        model[table] = makeTable(file.n, file.columns, true, strings, stem);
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

// Messages and tasks joined to their dialogues by the dialogue's ID (a number, or a text
// compared by its string-table index): one look-up per row.
function buildIndex(model) {
    const { dialogues, messages, tasks } = model;
    const keys = (table) => table.texts('dialogue') ?? table.column('dialogue');
    const rowOfId = new Map();
    keys(dialogues).forEach((id, row) => {
        if (id !== null && id !== 0 && !Number.isNaN(id) && !rowOfId.has(id)) rowOfId.set(id, row);
    });
    const rowOf = (table) => Int32Array.from(keys(table), (id) => rowOfId.get(id) ?? -1);
    const messageDialogue = rowOf(messages);
    return {
        messageDialogue,
        messagesOf: groupRows(messageDialogue, dialogues.n),
        tasksOf: groupRows(rowOf(tasks), dialogues.n),
    };
}

// The data text of the page's data element, parsed; null when the page holds no data
// (the bare asset, whose placeholder is an object without "v").
export function parseDataText(text) {
    const data = JSON.parse(text);
    return data !== null && typeof data === 'object' && 'v' in data ? data : null;
}
