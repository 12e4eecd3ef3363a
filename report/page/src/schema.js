// What the page knows of the data qelhost embeds (README, "The report page"): the format's
// version, the report's files it reads, and the codes of directions.

// The version of the data format; the page refuses data of another.
export const kVersion = 1;

// The report's files by stem, each with the name the page's model gives its table.
// A file the data does not hold is absent from the run, and its sections say so.
export const kFiles = [
    { stem: 'tunnels', table: 'tunnels' },
    { stem: 'sip', table: 'dialogues' },
    { stem: 'messages', table: 'messages' },
    { stem: 'tasks', table: 'tasks' },
    { stem: 'traffic', table: 'traffic' },
    { stem: 'neighbours', table: 'neighbours' },
];

// Direction names of the report's count maps and the codes messages and tasks carry.
export const kDirections = [
    { code: 1, name: 'downlink' },
    { code: 2, name: 'uplink' },
    { code: 3, name: 'undetermined' },
];
