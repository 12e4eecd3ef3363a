// The report page in headless chromium, as qelhost writes it: for the example capture, a
// generated capture of many calls and one whose SIP texts try to inject markup, the page is
// checked against the report's own JSON Lines files of the same run; for real sipp calls its
// ladders are checked against tshark's list of the capture's SIP messages.
//
//     QELHOST=build/default/bin/qelhost ARTEFACTS=build/default/page-artefacts node --test tests/browser/
import { test, before, after } from 'node:test';
import assert from 'node:assert/strict';
import { spawnSync } from 'node:child_process';
import { copyFileSync, mkdirSync, mkdtempSync, readFileSync, rmSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const root = resolve(here, '../../../..');
const qelhost = process.env.QELHOST ?? join(root, 'build/default/bin/qelhost');
const artefacts = process.env.ARTEFACTS ?? join(root, 'build/default/page-artefacts');
const work = mkdtempSync(join(tmpdir(), 'qel-page-'));
const kCrafted = '</script><script>window.__injected = 1</script>';
// The decoder keeps what lies between the header's first '<' and '>': an unclosed img tag.
const kCraftedFrom = '<<img src=x onerror=window.__injected=2>';

let browser;
before(async () => {
    mkdirSync(artefacts, { recursive: true });
    browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
});
after(async () => {
    await browser?.close();
    rmSync(work, { recursive: true, force: true });
});

function run(command, args) {
    const result = spawnSync(command, args, { encoding: 'utf8', maxBuffer: 1 << 26 });
    assert.equal(result.status, 0, `${command} ${args.join(' ')}: ${result.stderr}`);
    return result;
}

function readLines(path) {
    let text;
    try {
        text = readFileSync(path, 'utf8');
    } catch {
        return [];
    }
    return text.split('\n').filter((l) => l !== '').map((l) => JSON.parse(l));
}

// Runs qelhost on a capture with both --report and --html: the page, and the records it shows.
function report(name, capture, extra = []) {
    const dir = join(work, name);
    const page = join(work, `${name}.html`);
    run(qelhost, ['-q', '-o', '/dev/null', '--report', dir, '--html', page, ...extra, capture]);
    const stems = ['tunnels', 'sip', 'messages', 'tasks', 'traffic', 'neighbours'];
    const records = Object.fromEntries(stems.map((s) => [s, readLines(join(dir, `${s}.jsonl`))]));
    return { page, records };
}

function generated(name, calls, ...args) {
    const capture = join(work, `${name}.pcap`);
    run('/usr/bin/python3', [join(here, '../make-calls.py'), String(calls), capture, ...args]);
    return capture;
}

// Opens a page, failing on any console error or page error, and on any request that is not the page itself.
// `context` adds options of the page's browser context (permissions).
async function open(file, context = {}) {
    const page = await browser.newPage({ viewport: { width: 1400, height: 1000 }, ...context });
    const problems = [];
    page.on('console', (m) => {
        if (m.type() === 'error' || m.type() === 'warning') problems.push(`console ${m.type()}: ${m.text()}`);
    });
    page.on('pageerror', (e) => problems.push(`page error: ${e.message}`));
    const url = pathToFileURL(file).href;
    page.on('request', (r) => {
        if (r.url() !== url) problems.push(`request: ${r.url()}`);
    });
    await page.goto(url);
    await page.waitForSelector('body[data-ready=true]');
    return { page, problems };
}

async function shot(page, name, selector) {
    const target = selector ? page.locator(selector) : page;
    await target.screenshot({ path: join(artefacts, `${name}.png`), ...(selector ? {} : { fullPage: true }) });
}

const shown = (page) => page.$eval('#dlg-count', (e) => Number(e.dataset.shown));
// The texts of a column's cells in the rows in view, in order.
const columnTexts = (page, id) => page.$$eval(`#dlg-table tbody tr[data-row] td.col-${id}`, (tds) => tds.map((td) => td.textContent));

// The tunnel keys of the timeline's bars, scrolled through from top to bottom (only the rows in view are drawn).
async function timelineKeys(page) {
    const keys = new Set();
    for (let top = 0; ; top += 300) {
        const done = await page.$eval('#timeline', (e, t) => {
            e.scrollTop = t;
            return e.scrollTop + e.clientHeight >= e.scrollHeight || e.scrollTop < t;
        }, top);
        await page.evaluate(() => new Promise((r) => requestAnimationFrame(() => requestAnimationFrame(r))));
        for (const key of await page.$$eval('svg.timeline rect.tunnel-bar', (rs) => rs.map((r) => Number(r.dataset.tunnel)))) keys.add(key);
        if (done) return [...keys].sort((a, b) => a - b);
    }
}
const tunnelKeys = (records) => records.tunnels.map((t) => t.key).sort((a, b) => a - b);

function label(m) {
    return m.status !== null ? String(m.status) : m.method;
}
function directionClass(m) {
    return { uplink: 'up', downlink: 'down' }[m.direction] ?? 'undet';
}
// Whether the table's text filter finds `text` in a dialogue record.
function matches(d, text) {
    return [d.call_id, d.from, d.to, d.src, d.dst, d.status === null ? null : String(d.status), d.reason]
        .some((s) => s !== null && s.toLowerCase().includes(text));
}

// Selecting each of the first dialogues draws one arrow per message of it, labelled and coloured.
async function checkLadders(page, records, count) {
    const rows = await page.$$eval('#dlg-table tbody tr[data-row]', (trs) => trs.map((tr) => Number(tr.dataset.row)));
    for (const row of rows.slice(0, count)) {
        await page.click(`#dlg-table tbody tr[data-row="${row}"]`);
        const dialogue = records.sip[row];
        const messages = records.messages.filter((m) => m.dialogue === dialogue.dialogue);
        const arrows = await page.$$eval('svg.ladder g.arrow',
            (gs) => gs.map((g) => [g.dataset.label, g.classList[1], `${g.dataset.from}>${g.dataset.to}`]));
        // Uplink goes from the mobile side to the far side, downlink back.
        const way = (m) => ({ uplink: 'mobile>far', downlink: 'far>mobile' })[m.direction];
        assert.deepEqual(arrows.map((a) => a.slice(0, 2)), messages.map((m) => [label(m), directionClass(m)]),
            `ladder of ${dialogue.dialogue}`);
        messages.forEach((m, i) => {
            if (way(m)) assert.equal(arrows[i][2], way(m), `message ${i} of ${dialogue.dialogue}`);
        });
    }
}

test('the example call: header, table, ladder with task marks, timeline, message record', async () => {
    const { page: file, records } = report('ptt-call', join(root, 'examples/ptt-call.pcap'));
    assert.ok(records.sip.length > 0 && records.messages.length > 0, 'the example has dialogues and messages');
    const { page, problems } = await open(file);
    assert.equal(await shown(page), records.sip.length);
    assert.equal(await page.locator('#dlg-table tbody tr[data-row]').count(), records.sip.length);
    const summary = await page.textContent('#run-summary');
    assert.match(summary, /ptt-call\.pcap/);
    assert.match(summary, new RegExp(`Tunnels${records.tunnels.length}`));
    assert.deepEqual(await timelineKeys(page), tunnelKeys(records));
    // Ctrl+wheel over the timeline zooms in: the axis shows other times.
    const ticks = () => page.$$eval('svg.timeline-axis .tick text', (ts) => ts.map((t) => t.textContent).join(' '));
    const before = await ticks();
    await page.hover('#timeline');
    await page.keyboard.down('Control');
    await page.mouse.wheel(0, -600);
    await page.keyboard.up('Control');
    await page.waitForFunction((old) => [...document.querySelectorAll('svg.timeline-axis .tick text')]
        .map((t) => t.textContent).join(' ') !== old, before);
    await checkLadders(page, records, records.sip.length);
    const tasks = records.messages.filter((m) => m.task_id !== null).length;
    assert.equal(await page.locator('svg.ladder .task-mark').count(), tasks, 'each message that wrote a task ID is marked');
    await page.locator('svg.ladder g.arrow').first().click();
    const first = records.messages.find((m) => m.dialogue === records.sip.at(-1).dialogue);
    assert.match(await page.textContent('#msg-fields'), new RegExp(`frame${first.frame}`));
    // The traffic chart has a series for each direction and indication the traffic records count.
    assert.ok(records.traffic.length > 0);
    const legend = await page.textContent('#traffic-chart .u-legend');
    for (const [direction, name] of [['uplink', 'uplink SIP (7)'], ['downlink', 'downlink SIP (7)'], ['undetermined', 'undetermined, all']]) {
        assert.equal(legend.includes(name), records.traffic.some((t) => t.packets[direction] !== undefined), name);
    }
    assert.match(await page.textContent('#neighbours'), /no neighbour|No neighbour/);
    await shot(page, 'ptt-call-page');
    await shot(page, 'ptt-call-ladder', '#dialogue');
    await shot(page, 'ptt-call-timeline', '#timeline-section');
    assert.deepEqual(problems, []);
    await page.close();
});

// The SIP messages of a capture as tshark lists them: frame, capture time in µs, the label the
// ladder gives (a response's status code, else the request's method) and the Call-ID.
function tsharkSip(capture) {
    const { stdout } = run('tshark', ['-n', '-r', capture, '-Y', 'sip', '-T', 'fields', '-e', 'frame.number',
        '-e', 'frame.time_epoch', '-e', 'sip.Method', '-e', 'sip.Status-Code', '-e', 'sip.Call-ID']);
    return stdout.split('\n').filter((l) => l !== '').map((line) => {
        const [frame, epoch, method, status, callId] = line.split('\t');
        const [seconds, fraction] = epoch.split('.');
        return { frame: Number(frame), us: Number(seconds) * 1e6 + Number(fraction.slice(0, 6)), label: status || method, callId };
    });
}

// A ladder arrow's time since the dialogue's first message, "+1.423 ms · frame 3", in µs.
const kSinceUnits = { 'µs': 1, ms: 1e3, s: 1e6 };
function sinceUs(text) {
    const found = /^\+([\d.]+) (µs|ms|s) · frame \d+$/.exec(text);
    assert.ok(found, `an arrow's time: ${text}`);
    return Number(found[1]) * kSinceUnits[found[2]];
}

// Three answered calls side by side; one unanswered, with a retransmitted INVITE and seconds between messages.
for (const name of ['sip-answered', 'sip-unanswered']) test(`real sipp calls (${name}): each ladder draws tshark's SIP messages of its Call-ID, in order, at its times`, async () => {
    const capture = join(root, `tests/captures/real/${name}.pcap`);
    const { page: file, records } = report(name, capture);
    const reference = tsharkSip(capture);
    const { page, problems } = await open(file);
    const drawn = [];
    for (const row of await page.$$eval('#dlg-table tbody tr[data-row]', (trs) => trs.map((tr) => Number(tr.dataset.row)))) {
        await page.click(`#dlg-table tbody tr[data-row="${row}"]`);
        const callId = records.sip[row].call_id;
        const arrows = await page.$$eval('svg.ladder g.arrow', (gs) => gs.map((g) => ({
            label: g.dataset.label,
            frame: Number(/frame (\d+)$/.exec(g.getAttribute('aria-label'))[1]),
            since: g.querySelector('text.sub').textContent,
        })));
        const expected = reference.filter((m) => m.callId === callId);
        assert.ok(expected.length > 0, `tshark lists ${callId}`);
        // Times to the ms, relative to the first message of the call.
        const ms = (us) => Math.round(us / 1e3);
        assert.deepEqual(arrows.map((a) => [a.frame, a.label, ms(sinceUs(a.since))]),
            expected.map((m) => [m.frame, m.label, ms(m.us - expected[0].us)]), `ladder of ${callId}`);
        drawn.push(...arrows.map((a) => a.frame));
    }
    // Between them the ladders draw every SIP message tshark lists, each once.
    assert.deepEqual(drawn.sort((a, b) => a - b), reference.map((m) => m.frame));
    assert.deepEqual(problems, []);
    await page.close();
});

test('many calls: one row per dialogue record, sorting and filtering, ladders, one bar per tunnel', async () => {
    const { page: file, records } = report('many-calls', generated('many-calls', 3000, '150'));
    assert.equal(records.sip.length, 3000);
    const { page, problems } = await open(file);
    assert.equal(await shown(page), records.sip.length);
    assert.deepEqual(await timelineKeys(page), tunnelKeys(records), 'one bar per tunnel');
    assert.equal(await page.getAttribute('svg.timeline', 'data-bars'), String(records.tunnels.length));

    const byCallId = records.sip.map((d) => d.call_id).sort();
    await page.click('#dlg-table th button[data-col=call_id]');
    const ascending = await columnTexts(page, 'call_id');
    assert.deepEqual(ascending, byCallId.slice(0, ascending.length));
    await page.click('#dlg-table th button[data-col=call_id]');
    const descending = await columnTexts(page, 'call_id');
    assert.deepEqual(descending, byCallId.slice().reverse().slice(0, descending.length));
    await page.click('#dlg-table th button[data-col=setup]');
    const setups = records.sip.map((d) => d.setup_ms).filter((v) => v !== null).sort((a, b) => a - b);
    const setupTexts = (await columnTexts(page, 'setup')).map(Number);
    assert.deepEqual(setupTexts, setups.slice(0, setupTexts.length));

    const callId = records.sip[1234].call_id;
    const found = records.sip.filter((d) => matches(d, callId.toLowerCase())).map((d) => d.call_id).sort();
    await page.fill('#dlg-search', callId);
    await page.waitForFunction((n) => Number(document.querySelector('#dlg-count').dataset.shown) === n, found.length);
    assert.deepEqual((await columnTexts(page, 'call_id')).sort(), found);
    await page.fill('#dlg-search', '');
    for (const state of [...new Set(records.sip.map((d) => d.state))]) {
        await page.selectOption('#dlg-state', state);
        assert.equal(await shown(page), records.sip.filter((d) => d.state === state).length, state);
    }
    await page.selectOption('#dlg-state', '');
    await page.fill('#dlg-search', '486');
    await page.waitForFunction((n) => Number(document.querySelector('#dlg-count').dataset.shown) === n,
        records.sip.filter((d) => matches(d, '486')).length);
    assert.ok(records.sip.some((d) => d.status === 486), 'some calls were rejected');
    await page.fill('#dlg-search', '');
    await page.waitForFunction((n) => Number(document.querySelector('#dlg-count').dataset.shown) === n, records.sip.length);

    // The last row is reachable by scrolling the virtualised table.
    await page.$eval('#dlg-scroll', (e) => { e.scrollTop = e.scrollHeight; });
    await page.waitForSelector(`#dlg-table tr[data-position="${records.sip.length - 1}"]`);

    await page.click('#dlg-table th button[data-col=where]');
    await checkLadders(page, records, 5);
    // The view the main README shows (report/page/docs/report-page.png): header, table and ladder.
    await page.evaluate(() => window.scrollTo(0, 0));
    await page.screenshot({ path: join(artefacts, 'many-calls-overview.png'), fullPage: true,
        clip: { x: 0, y: 0, width: 1400, height: 1400 } });
    await page.click('#setup-histogram rect.bin >> nth=0');
    const first = Number(await page.getAttribute('#setup-histogram rect.bin >> nth=0', 'data-count'));
    assert.equal(await shown(page), first, 'a histogram bar lists its dialogues');
    await shot(page, 'many-calls-page');
    await shot(page, 'many-calls-table', '#dialogues');
    await shot(page, 'many-calls-setup', '#setup');
    await shot(page, 'many-calls-timeline', '#timeline-section');
    assert.deepEqual(problems, []);
    await page.close();
});

test('SIP texts that hold markup are shown as text and run nothing', async () => {
    const { page: file, records } = report('crafted', generated('crafted', 3, '1', kCrafted, kCraftedFrom));
    assert.ok(records.sip.some((d) => d.call_id === kCrafted), 'the crafted Call-ID reaches the report');
    const html = readFileSync(file, 'utf8');
    assert.equal(html.match(/<\/script/gi).length, 2, 'only the page\'s own two script elements end');
    const { page, problems } = await open(file);
    assert.equal(await page.evaluate(() => window.__injected), undefined);
    assert.ok((await columnTexts(page, 'call_id')).includes(kCrafted));
    assert.equal(await page.locator('#dlg-table img').count(), 0);
    await page.click('#dlg-table tbody tr[data-row] >> nth=0');
    assert.equal(await page.locator('#dialogue img, #dialogue script').count(), 0);
    assert.equal(await page.evaluate(() => window.__injected), undefined);
    assert.deepEqual(problems, []);
    await page.close();
});

test('neighbour lists: a heat map per list with a row per PN it held', async () => {
    const { page: file, records } = report('neighbours', join(root, 'examples/neighbour-lists.jsonl'));
    const changes = records.neighbours.filter((r) => r.kind === 'change');
    assert.ok(changes.length > 0, 'the example changes its lists');
    const { page, problems } = await open(file);
    const lists = [...new Set(changes.map((r) => r.list))];
    assert.equal(await page.locator('#neighbours figure.heatmap').count(), lists.length);
    for (const [i, list] of lists.entries()) {
        const pns = [...new Set(changes.filter((r) => r.list === list).flatMap((r) => r.pns))].sort((a, b) => a - b);
        const labels = await page.locator('#neighbours figure.heatmap').nth(i).locator('svg > text').allTextContents();
        assert.deepEqual(labels, pns.map((pn) => `PN ${pn}`), list);
    }
    await shot(page, 'neighbours-heatmap', '#neighbours');
    assert.deepEqual(problems, []);
    await page.close();
});

test('the selected dialogue\'s extraction command: copied as shown, and run, it extracts the dialogue', async () => {
    // A Call-ID and an input whose names hold a quote and a space, which the command must keep.
    const callId = "it's call 1@10.64.1.1";
    const folder = join(work, "calls 'in' here");
    mkdirSync(folder);
    const capture = join(folder, "three calls's.pcap");
    copyFileSync(generated('extract', 3, '1', callId, 'sip:310012345600001@10.64.1.1'), capture);
    const { page: file, records } = report('extract', capture);
    const row = records.sip.findIndex((d) => d.call_id === callId);
    assert.ok(row >= 0, 'the Call-ID reaches the report');

    const { page, problems } = await open(file, { permissions: ['clipboard-read', 'clipboard-write'] });
    await page.click(`#dlg-table tbody tr[data-row="${row}"]`);
    const command = await page.textContent('#dlg-command');
    assert.ok(command.startsWith('qelhost --call '), command);
    await page.click('#dlg-copy');
    await page.waitForSelector('#dlg-copy[data-state=copied]');
    assert.equal(await page.textContent('#dlg-copy'), 'Copied');
    assert.equal(await page.evaluate(() => navigator.clipboard.readText()), command);
    assert.deepEqual(problems, []);
    await page.close();

    // Without a clipboard the command's text is selected instead, and the button says so.
    const bare = await open(file);
    await bare.page.evaluate(() => Object.defineProperty(navigator, 'clipboard', { value: undefined }));
    await bare.page.click(`#dlg-table tbody tr[data-row="${row}"]`);
    await bare.page.click('#dlg-copy');
    await bare.page.waitForSelector('#dlg-copy[data-state=selected]');
    assert.equal(await bare.page.evaluate(() => window.getSelection().toString()), command);
    assert.deepEqual(bare.problems, []);
    await bare.page.close();

    // The command as a shell runs it, from a folder of its own: the capture it writes holds the
    // dialogue's messages, as the full run's report has them.
    const cwd = join(work, 'extracted');
    mkdirSync(cwd);
    const path = `${resolve(dirname(qelhost))}:${process.env.PATH}`;
    const ran = spawnSync('/bin/sh', ['-c', command], { cwd, encoding: 'utf8', env: { ...process.env, PATH: path } });
    assert.equal(ran.status, 0, `${command}: ${ran.stderr}`);
    const written = join(cwd, command.match(/ -w '([^']*)'/)[1]);
    const again = report('extract-again', written).records;
    const dialogue = records.sip[row].dialogue;
    // What a message record says of the message itself, not of its place in the run.
    const own = (m) => [m.ts, m.method, m.status, m.cseq, m.direction, m.tunnel, m.session_id, m.task_id];
    const expected = records.messages.filter((m) => m.dialogue === dialogue).map(own);
    assert.ok(expected.length > 0);
    assert.deepEqual(again.messages.map(own), expected);
    assert.deepEqual(again.sip.map((d) => d.call_id), [callId]);
});
