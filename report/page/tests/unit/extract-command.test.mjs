import { test } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { captureName, extractCommand, shellQuote } from '../../src/extract-command.js';

// The words a POSIX shell makes of a command line: sh itself prints them, one per line, NUL-separated.
function shellWords(command) {
    const shown = spawnSync('/bin/sh', ['-c', `set -- ${command.replace(/^qelhost /, '')}; printf '%s\\0' "$@"`],
        { encoding: 'utf8' });
    assert.equal(shown.status, 0, shown.stderr);
    return shown.stdout.split('\0').slice(0, -1);
}

test('every text comes back from the shell as one word, as it was', () => {
    const texts = ["it's", 'a b', '"double"', '$HOME `id` $(id) \\n', "''", '', 'line\nbreak', '*?[a]', '-leading', 'é ☎'];
    for (const text of texts) assert.deepEqual(shellWords(shellQuote(text)), [text], JSON.stringify(text));
});

test('the command gives qelhost the run\'s options, the Call-ID, the capture and the inputs, each one word', () => {
    const run = { inputs: ["my call's.pcap", '-odd.pcap', 'b c.pcapng.gz'], arguments: ['--indication=5062=8', "--module=/o'pt/m.so", '--one-analysis'] };
    const callId = "1-8092@10.200.0.15 'x'";
    const command = extractCommand(run, callId, 4);
    assert.ok(command.startsWith('qelhost '), command);
    assert.deepEqual(shellWords(command), ['--indication=5062=8', "--module=/o'pt/m.so", '--one-analysis', '--call', callId,
        '-w', "call-1-8092@10.200.0.15__x_.pcap", "my call's.pcap", './-odd.pcap', 'b c.pcapng.gz']);
    // A Call-ID like an option stays the option's value; a run without options or inputs still gives a command.
    assert.deepEqual(shellWords(extractCommand({}, '-x', 1)), ['--call=-x', '-w', 'call--x.pcap']);
});

test('the capture\'s name keeps safe characters of the Call-ID, at most 60, else the dialogue number', () => {
    assert.equal(captureName('a/b c@d', 1), 'call-a_b_c@d.pcap');
    assert.equal(captureName('x'.repeat(80), 1), `call-${'x'.repeat(60)}.pcap`);
    assert.equal(captureName(null, 7), 'call-dialogue-7.pcap');
});
