// The reference encoder of the page data (DATA.md): report records in, the page's data text out.
import { readFileSync, existsSync } from 'node:fs';
import { join } from 'node:path';
import { kDirections, kRunColumns, kRunSource, kTables, kVersion } from '../src/schema.js';
import { kPlaceholder } from '../src/placeholder.js';

// An error that names where the offending value is.
export class EncodeError extends Error {}

// Reads the records of a report directory: for each table its records and where each one is.
// A file that is not there holds no records.
export function readReportDir(dir) {
    const tables = {};
    const cache = new Map();
    for (const table of kTables) {
        if (!cache.has(table.file)) cache.set(table.file, readJsonLines(join(dir, table.file)));
        const all = cache.get(table.file);
        const own = { records: [], where: [] };
        all.records.forEach((record, i) => {
            if (table.record !== undefined && record.record !== table.record) return;
            own.records.push(record);
            own.where.push(all.where[i]);
        });
        tables[table.name] = own;
    }
    checkRecordKinds(cache);
    return tables;
}

// Every record of a file split by "record" must land in one of its tables.
function checkRecordKinds(cache) {
    for (const [file, all] of cache) {
        const known = kTables.filter((t) => t.file === file && t.record !== undefined).map((t) => t.record);
        if (known.length === 0) continue;
        all.records.forEach((record, i) => {
            if (!known.includes(record.record)) {
                throw new EncodeError(`${all.where[i]}: "record" is ${JSON.stringify(record.record)}, ` +
                    `expected one of ${known.join(', ')}`);
            }
        });
    }
}

function readJsonLines(path) {
    const result = { records: [], where: [] };
    if (!existsSync(path)) return result;
    const lines = readFileSync(path, 'utf8').split('\n');
    lines.forEach((line, i) => {
        if (line.trim() === '') return;
        const where = `${path}:${i + 1}`;
        let record;
        try {
            record = JSON.parse(line);
        } catch (e) {
            throw new EncodeError(`${where}: not JSON: ${e.message}`);
        }
        if (record === null || typeof record !== 'object' || Array.isArray(record)) {
            throw new EncodeError(`${where}: not a JSON object`);
        }
        result.records.push(record);
        result.where.push(where);
    });
    return result;
}

// The page data as an object whose JSON text is the embedded format.
// run: the run header object; tables: as readReportDir gives them.
export function encodeData(run, tables) {
    const strings = new StringTable();
    const base = typeof run.first_ts === 'number' ? Math.floor(run.first_ts) : 0;
    const out = { v: kVersion, base };
    const runColumns = kRunColumns.map((column) => new ColumnWriter(column, base, strings));
    out.run = {};
    for (const writer of runColumns) {
        const path = kRunSource[writer.name] ?? [writer.name];
        writer.add(dig(run, path), 'run header');
        out.run[writer.name] = writer.values[0];
    }
    for (const table of kTables) {
        const { records, where } = tables[table.name] ?? { records: [], where: [] };
        const writers = table.columns.map((column) => new ColumnWriter(column, base, strings));
        records.forEach((record, i) => {
            for (const writer of writers) writer.add(record[writer.name], where[i]);
        });
        out[table.name] = Object.fromEntries(writers.map((w) => [w.name, w.values]));
    }
    out.strings = strings.list;
    return out;
}

function dig(object, path) {
    let value = object;
    for (const step of path) value = value === null || typeof value !== 'object' ? undefined : value[step];
    return value;
}

// The data object as the text that goes into the page: JSON with <, >, &, U+2028 and U+2029
// escaped, so that nothing in it can end the script element or be read as markup.
export function serialiseData(data) {
    return JSON.stringify(data).replace(/[<>&\u2028\u2029]/g,
        (c) => '\\u' + c.charCodeAt(0).toString(16).padStart(4, '0'));
}

// The page: the asset with its one placeholder replaced by the data text.
export function fillPage(asset, dataText) {
    const parts = asset.split(kPlaceholder);
    if (parts.length !== 2) {
        throw new EncodeError(`the page asset holds its data placeholder ${parts.length - 1} times, expected once`);
    }
    return parts[0] + dataText + parts[1];
}

// Rounds half away from zero, as C's llround does.
export function roundHalfAway(x) {
    const r = Math.round(Math.abs(x));
    return x < 0 ? -r : r;
}

// Kinds that write a missing value as something other than null: the strings' index 0.
const kMissing = { str: 0, key: 0 };

// Strings by first use; entry 0 is null, the missing string.
class StringTable {
    constructor() {
        this.list = [null];
        this.indexOf = new Map();
    }
    intern(text) {
        let index = this.indexOf.get(text);
        if (index === undefined) {
            index = this.list.length;
            this.list.push(text);
            this.indexOf.set(text, index);
        }
        return index;
    }
}

const kDirectionCode = new Map(kDirections.map((d) => [d.name, d.code]));
const kUtf8 = new TextEncoder();

// One column being written: its values and, for the differenced kinds, the previous value.
class ColumnWriter {
    constructor(column, base, strings) {
        this.name = column.name;
        this.kind = column.kind;
        this.values = [];
        this.base = base;
        this.strings = strings;
        this.previous = 0;
    }

    add(value, where) {
        this.where = where;
        const missing = value === undefined || value === null;
        this.values.push(missing ? kMissing[this.kind] ?? null : this.encode(value));
    }

    fail(expected, value) {
        throw new EncodeError(`${this.where}: ${this.name}: expected ${expected}, got ${JSON.stringify(value)}`);
    }

    asInteger(value) {
        if (!Number.isSafeInteger(value)) this.fail('an integer', value);
        return value;
    }

    asText(value) {
        if (typeof value !== 'string') this.fail('a string', value);
        return this.strings.intern(value);
    }

    asNumber(value) {
        if (typeof value !== 'number') this.fail('a number', value);
        return value;
    }

    difference(value) {
        const difference = value - this.previous;
        this.previous = value;
        return difference;
    }

    asObject(value) {
        if (value === null || typeof value !== 'object' || Array.isArray(value)) this.fail('an object', value);
        return value;
    }

    asArray(value) {
        if (!Array.isArray(value)) this.fail('an array', value);
        return value;
    }

    // Integer-keyed counts as sorted [key, count] pairs.
    integerEntries(map) {
        return Object.entries(this.asObject(map)).map(([key, count]) => {
            if (!/^-?[0-9]+$/.test(key) || !Number.isSafeInteger(Number(key))) this.fail('integer keys', map);
            return [Number(key), this.asInteger(count)];
        }).sort((a, b) => a[0] - b[0]);
    }

    encode(value) {
        switch (this.kind) {
        case 'str': return this.asText(value);
        case 'int': return this.asInteger(value);
        case 'seq': return this.difference(this.asInteger(value));
        case 'time': return this.difference(roundHalfAway((this.asNumber(value) - this.base) * 1e6));
        case 'key':
            if (!Number.isInteger(value) || value < 0 || value > 0xffffffff) this.fail('a 32-bit tunnel key', value);
            return this.strings.intern(String(value));
        case 'ms': return roundHalfAway(this.asNumber(value) * 1e3);
        case 'sec': return roundHalfAway(this.asNumber(value) * 1e6);
        case 'strs': return this.asArray(value).map((item) => this.asText(item));
        case 'ints': return this.asArray(value).map((item) => this.asInteger(item));
        case 'smap':
            return Object.entries(this.asObject(value))
                .sort((a, b) => Buffer.compare(kUtf8.encode(a[0]), kUtf8.encode(b[0])))
                .flatMap(([key, count]) => [this.asText(key), this.asInteger(count)]);
        case 'imap': return this.integerEntries(value).flat();
        case 'dimap': {
            const names = Object.keys(this.asObject(value));
            for (const name of names) {
                if (!kDirectionCode.has(name)) this.fail(`direction names (${[...kDirectionCode.keys()]})`, value);
            }
            return kDirections.flatMap(({ code, name }) =>
                name in value ? this.integerEntries(value[name]).flatMap(([ind, n]) => [code, ind, n]) : []);
        }
        default: throw new Error(`no encoding for kind ${this.kind}`);
        }
    }
}
