// A small run: two tunnels, three dialogues (one the mobile made, answered with a task; one
// made to the mobile, rejected; one outside any tunnel, of unknown direction), their
// messages, as the report writes them.
import { decodeData } from '../../src/data.js';
import { makeData } from './make-data.mjs';

export const kBase = 1700000000;
const t = (s) => kBase + s;
const kDirection = { 1: 'downlink', 2: 'uplink', 3: 'undetermined' };
// A message record: its addresses are its dialogue's.
const msg = (dialogue, ts, frame, method, status, direction, extra = {}) => ({
    ts: t(ts), file: 'a.pcap', frame, dialogue, method, status, cseq: 1, direction: kDirection[direction] ?? null,
    tunnel: extra.tunnel ?? 7, session_id: null, task_id: extra.task ?? null,
});
const kMobile = '10.0.0.1:5060';
const kFar = '192.0.2.9:5060';

export const kRecords = {
    tunnels: [
        { ts: t(30), file: 'a.pcap', frame: 1, key: 7, first_ts: t(0), last_ts: t(30), state: 'deregistered' },
        { ts: t(40), file: 'a.pcap', frame: 2, key: 8, first_ts: t(5), last_ts: t(40), state: 'idle' },
    ],
    sip: [
        { ts: t(12), file: 'a.pcap', frame: 3, dialogue: 1, call_id: 'call-a', from: 'sip:1@x', to: 'sip:2@x',
            src: kMobile, dst: kFar, tunnel: 7, direction: 'originated', state: 'completed', first_method: 'INVITE', start_ts: t(1),
            setup_ms: 40, duration_s: 10, status: 200, reason: 'OK', tasks: ['99'] },
        { ts: t(8), file: 'a.pcap', frame: 9, dialogue: 2, call_id: 'call-b', from: 'sip:3@x', to: 'sip:4@x',
            src: kFar, dst: kMobile, tunnel: 8, direction: 'terminated', state: 'rejected', first_method: 'INVITE', start_ts: t(6),
            setup_ms: null, status: 486, reason: 'Busy Here', tasks: [] },
        { ts: t(20), file: 'a.pcap', frame: 20, dialogue: 3, call_id: '</script><script>x()</script>',
            from: '<img src=x onerror=alert(1)>', to: null, src: '198.51.100.1:5060', dst: kFar, tunnel: null,
            direction: null,
            state: 'unknown-start', first_method: 'BYE', start_ts: t(19), setup_ms: 250, status: null, tasks: [] },
    ],
    messages: [
        msg(1, 1, 3, 'INVITE', null, 2),
        msg(1, 1.02, 4, 'INVITE', 100, 1),
        msg(1, 1.04, 5, 'INVITE', 200, 1, { task: '99' }),
        msg(1, 1.06, 6, 'ACK', null, 3),
        msg(2, 6, 9, 'INVITE', null, 1, { tunnel: 8 }),
        msg(2, 6.1, 10, 'INVITE', 486, 2, { tunnel: 8 }),
        msg(3, 19, 20, 'BYE', null, null, { tunnel: null }),
    ],
    tasks: [{ ts: t(1.04), file: 'a.pcap', frame: 5, task_id: '99', call_id: 'call-a', dialogue: 1, tunnel: 7 }],
};

export function fixtureModel(records = kRecords) {
    return decodeData(JSON.parse(JSON.stringify(makeData(records))));
}
