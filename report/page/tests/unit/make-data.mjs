// Page data for the unit tests from plain records, in the format qelhost embeds: texts and
// lists interned, times and spans (seconds or milliseconds, as the report's JSON Lines give
// them) as decimals of 6 and 3 digits, times differenced.
export function makeData(files, { run = {} } = {}) {
    const strings = [null];
    const index = new Map();
    const intern = (text) => {
        if (!index.has(text)) {
            index.set(text, strings.length);
            strings.push(text);
        }
        return index.get(text);
    };
    const out = { v: 1, run: { inputs: [], messages: 0, frames: 0, decoder: {}, ...run }, files: {}, strings };
    for (const [stem, records] of Object.entries(files)) {
        const names = [...new Set(records.flatMap((r) => Object.keys(r)))];
        const columns = names.map((name) => {
            const sample = records.map((r) => r[name]).find((v) => v !== null && v !== undefined);
            const time = name === 'ts' || name.endsWith('_ts');
            const decimals = time || name.endsWith('_s') ? 6 : name.endsWith('_ms') ? 3 : null;
            const kind = decimals !== null ? `d${decimals}` : typeof sample === 'number' ? 'i'
                : typeof sample === 'object' ? 'j' : 's';
            let previous = 0;
            const values = records.map((r) => {
                const v = r[name];
                if (v === null || v === undefined) return kind === 's' || kind === 'j' ? 0 : null;
                if (kind === 's') return intern(v);
                if (kind === 'j') return intern(JSON.stringify(v));
                if (decimals !== null) {
                    const scaled = Math.round(v * 10 ** decimals);
                    const d = time ? scaled - previous : scaled;
                    previous = scaled;
                    return d;
                }
                return v;
            });
            return [name, kind, time ? 1 : 0, values];
        });
        out.files[stem] = { n: records.length, columns };
    }
    return out;
}
