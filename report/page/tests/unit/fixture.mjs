// A small run: two tunnels, three dialogues (one answered with a task, one rejected, one
// outside any tunnel), their messages, as the report writes them.
import { decodeData } from '../../src/data.js';
import { makeData } from './make-data.mjs';

export const kBase = 1700000000;
const t = (s) => kBase + s;
const kDirection = { 1: 'downlink', 2: 'uplink', 3: 'undetermined' };
const msg = (dialogue, ts, frame, method, status, direction, src, dst, extra = {}) => ({
    ts: t(ts), file: 'a.pcap', frame, dialogue, method, status, cseq: 1, direction: kDirection[direction] ?? null,
    tunnel: extra.tunnel ?? 7,
    src, dst, session_id: null, task_id: extra.task ?? null,
});
const kMobile = '10.0.0.1:5060';
const kFar = '192.0.2.9:5060';

export const kRecords = {
    tunnels: [
        { ts: t(30), file: 'a.pcap', frame: 1, key: 7, first_ts: t(0), last_ts: t(30), state: 'deregistered' },
        { ts: t(40), file: 'a.pcap', frame: 2, key: 8, first_ts: t(5), last_ts: t(40), state: 'idle' },
    ],
    sip: [
        { ts: t(12), file: 'a.pcap', frame: 3, dialogue: 'a.pcap#3', call_id: 'call-a', from: 'sip:1@x', to: 'sip:2@x',
            src: kMobile, dst: kFar, tunnel: 7, state: 'completed', first_method: 'INVITE', start_ts: t(1),
            setup_ms: 40, duration_s: 10, status: 200, reason: 'OK', tasks: ['99'] },
        { ts: t(8), file: 'a.pcap', frame: 9, dialogue: 'a.pcap#9', call_id: 'call-b', from: 'sip:3@x', to: 'sip:4@x',
            src: kMobile, dst: kFar, tunnel: 8, state: 'rejected', first_method: 'INVITE', start_ts: t(6),
            setup_ms: null, status: 486, reason: 'Busy Here', tasks: [] },
        { ts: t(20), file: 'a.pcap', frame: 20, dialogue: 'a.pcap#20', call_id: '</script><script>x()</script>',
            from: '<img src=x onerror=alert(1)>', to: null, src: '198.51.100.1:5060', dst: kFar, tunnel: null,
            state: 'unknown-start', first_method: 'BYE', start_ts: t(19), setup_ms: 250, status: null, tasks: [] },
    ],
    messages: [
        msg('a.pcap#3', 1, 3, 'INVITE', null, 2, kMobile, kFar),
        msg('a.pcap#3', 1.02, 4, 'INVITE', 100, 1, kFar, kMobile),
        msg('a.pcap#3', 1.04, 5, 'INVITE', 200, 1, kFar, kMobile, { task: '99' }),
        msg('a.pcap#3', 1.06, 6, 'ACK', null, 3, kMobile, kFar),
        msg('a.pcap#9', 6, 9, 'INVITE', null, 2, kMobile, kFar, { tunnel: 8 }),
        msg('a.pcap#9', 6.1, 10, 'INVITE', 486, 1, kFar, kMobile, { tunnel: 8 }),
        msg('a.pcap#20', 19, 20, 'BYE', null, null, '198.51.100.1:5060', kFar, { tunnel: null }),
    ],
    tasks: [{ ts: t(1.04), file: 'a.pcap', frame: 5, task_id: '99', call_id: 'call-a', dialogue: 'a.pcap#3', tunnel: 7 }],
};

export function fixtureModel(records = kRecords) {
    return decodeData(JSON.parse(JSON.stringify(makeData(records))));
}
