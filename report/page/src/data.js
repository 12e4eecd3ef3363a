// Decoding the embedded page data (DATA.md) into columns the views read, plus the indexes
// that join the tables (messages and tasks of a dialogue, tunnels by key).
import { kRunColumns, kTables, kVersion } from './schema.js';

export class DataError extends Error {}

// Kinds decoded to a Float64Array (NaN for null), and whether each is differenced.
const kNumeric = { int: false, seq: true, time: true, ms: false, sec: false };

// The page data object (parsed JSON) as a model: { base, run, tunnels, dialogues, ... , index }.
// Each table is { n, <column>: array }. Times are microseconds since base (NaN when unknown).
export function decodeData(data) {
    if (data === null || typeof data !== 'object') throw new DataError('the page data is not an object');
    if (data.v !== kVersion) throw new DataError(`the page data has version ${data.v}, this page reads ${kVersion}`);
    if (!Number.isSafeInteger(data.base)) throw new DataError('the page data has no integer base time');
    const strings = data.strings;
    if (!Array.isArray(strings) || strings[0] !== null || !strings.slice(1).every((s) => typeof s === 'string')) {
        throw new DataError('the page data has no string table');
    }
    const model = { base: data.base, strings };
    const run = data.run ?? {};
    model.run = {};
    for (const column of kRunColumns) {
        model.run[column.name] = decodeColumn(column, [run[column.name] ?? null], strings, 'run')[0];
    }
    for (const table of kTables) model[table.name] = decodeTable(table, data[table.name], strings);
    model.index = buildIndex(model);
    return model;
}

function decodeTable(table, encoded, strings) {
    if (encoded === undefined) encoded = {};
    let n = null;
    const result = {};
    for (const column of table.columns) {
        const values = encoded[column.name] ?? [];
        const where = `${table.name}.${column.name}`;
        if (!Array.isArray(values)) throw new DataError(`${where} is not an array`);
        if (n === null) n = values.length;
        if (values.length !== n) throw new DataError(`${where} has ${values.length} entries, expected ${n}`);
        result[column.name] = decodeColumn(column, values, strings, where);
    }
    result.n = n ?? 0;
    return result;
}

function decodeColumn(column, values, strings, where) {
    // Index 0 is the missing string, allowed where a single string may be missing.
    const text = (i, missing = false) => {
        if (!Number.isInteger(i) || i < (missing ? 0 : 1) || i >= strings.length) {
            throw new DataError(`${where}: bad string index ${i}`);
        }
        return strings[i];
    };
    const integer = (v) => {
        if (!Number.isSafeInteger(v)) throw new DataError(`${where}: ${JSON.stringify(v)} is not an integer`);
        return v;
    };
    const list = (v, size) => {
        if (!Array.isArray(v) || v.length % size !== 0) throw new DataError(`${where}: bad list ${JSON.stringify(v)}`);
        const groups = [];
        for (let i = 0; i < v.length; i += size) groups.push(v.slice(i, i + size));
        return groups;
    };
    const { kind } = column;
    if (kind in kNumeric) {
        const out = new Float64Array(values.length);
        let previous = 0;
        values.forEach((v, i) => {
            if (v === null) {
                out[i] = NaN;
            } else if (kNumeric[kind]) {
                previous += integer(v);
                out[i] = previous;
            } else {
                out[i] = integer(v);
            }
        });
        return out;
    }
    if (kind === 'key') return Float64Array.from(values, (v) => (v === 0 ? NaN : Number(text(v))));
    if (kind === 'str') return values.map((v) => text(v, true));
    const decoders = {
        strs: (v) => list(v, 1).map(([i]) => text(i)),
        ints: (v) => list(v, 1).map(([i]) => integer(i)),
        smap: (v) => list(v, 2).map(([k, n]) => [text(k), integer(n)]),
        imap: (v) => list(v, 2).map(([k, n]) => [integer(k), integer(n)]),
        dimap: (v) => list(v, 3).map((entry) => entry.map(integer)),
    };
    return values.map((v) => (v === null ? null : decoders[kind](v)));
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
    dialogues.id.forEach((id, row) => {
        if (id !== null && !dialogueRow.has(id)) dialogueRow.set(id, row);
    });
    const rowOf = (ids) => Int32Array.from(ids, (id) => dialogueRow.get(id) ?? -1);
    const tunnelRow = new Map();
    tunnels.key.forEach((key, row) => {
        if (!Number.isNaN(key) && !tunnelRow.has(key)) tunnelRow.set(key, row);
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

// The data text of the page's data element, parsed; null when the page holds no data.
export function parseDataText(text) {
    const data = JSON.parse(text);
    return data !== null && typeof data === 'object' && 'v' in data ? data : null;
}
