// The embedded page data: which records go into which table, and each column's kind.
// The encoder (tools/encoder.mjs) and the page's decoder (data.js) both read this list;
// DATA.md describes the kinds and this order in words.

// Column kinds, one row each: how a report value is written into the page data.
export const kKinds = {
    str: 'string-table index of a string',
    int: 'integer as written',
    seq: 'integer, written as the difference from the previous non-null entry of its column',
    time: 'time in integer microseconds since base, written as the difference from the previous non-null entry',
    key: 'tunnel key (unsigned 32-bit integer) as the string-table index of its decimal text',
    ms: 'milliseconds as integer microseconds',
    sec: 'seconds as integer microseconds',
    strs: 'array of strings as an array of string-table indices',
    ints: 'array of integers as written',
    smap: 'string-keyed count map as [key index, count, ...] in the UTF-8 byte order of the keys',
    imap: 'integer-keyed count map as [key, count, ...] in ascending order of the keys',
    dimap: 'counts by direction and indication as [direction code, indication, count, ...] ascending',
};

// Direction names of the report's count maps and their codes (the codes of messages and tasks).
export const kDirections = [
    { code: 1, name: 'downlink' },
    { code: 2, name: 'uplink' },
    { code: 3, name: 'undetermined' },
];

// The run header: encoded like a table of one row, each value standing alone.
export const kRunColumns = parseColumns(
    'inputs:strs first_ts:time last_ts:time frames:int decoded:int outcomes:smap messages:int options:str');

// Where the run header's fields are in its JSON (the decoder's counts sit in "decoder").
export const kRunSource = { frames: ['decoder', 'frames'], decoded: ['decoder', 'decoded'], outcomes: ['decoder', 'outcomes'] };

// Tables in the order they are encoded (and their strings interned), one row per table.
export const kTables = [
    {
        name: 'tunnels', file: 'tunnels.jsonl', columns: parseColumns(
            'ts:time file:str frame:seq key:key pcf:str pdsn:str subscriber:str mobile_ip:str first_ts:time ' +
            'last_ts:time first_frame:seq last_frame:seq requests:int replies:int updates:int acks:int ' +
            'reply_codes:imap lifetimes:ints deregistered_ts:time state:str packets:dimap bytes:dimap ' +
            'dialogues:int tasks:int'),
    },
    {
        name: 'dialogues', file: 'sip.jsonl', columns: parseColumns(
            'ts:time file:str frame:seq id:str session_id:str call_id:str from:str to:str transport:str src:str ' +
            'dst:str tunnel:key direction:str first_method:str start_ts:time provisional_ts:time final_ts:time ' +
            'setup_ms:ms duration_s:sec status:int reason:str state:str uplink:int downlink:int methods:smap ' +
            'responses:imap tasks:strs'),
    },
    {
        name: 'messages', file: 'messages.jsonl', columns: parseColumns(
            'ts:time file:str frame:seq dialogue:str method:str status:int cseq:int direction:int tunnel:key ' +
            'src:str dst:str session_id:str task_id:str'),
    },
    {
        name: 'tasks', file: 'tasks.jsonl', columns: parseColumns(
            'ts:time file:str frame:seq task_id:str session_id:str call_id:str dialogue:str tunnel:key cseq:int ' +
            'direction:int path:str'),
    },
    {
        name: 'traffic', file: 'traffic.jsonl', columns: parseColumns('ts:time tunnel:key packets:dimap bytes:dimap'),
    },
    {
        name: 'nchanges', file: 'neighbours.jsonl', record: 'change', columns: parseColumns(
            'ts:time file:str frame:seq technology:str list:str pns:ints added:ints dropped:ints'),
    },
    {
        name: 'npns', file: 'neighbours.jsonl', record: 'pn', columns: parseColumns(
            'ts:time file:str frame:seq technology:str list:str pn:int first_ts:time last_ts:time count:int'),
    },
];

// The version of the format; the page refuses data of another.
export const kVersion = 1;

function parseColumns(text) {
    return text.split(' ').map((item) => {
        const [name, kind] = item.split(':');
        if (!(kind in kKinds)) throw new Error(`schema: column ${name} has unknown kind ${kind}`);
        return { name, kind };
    });
}
