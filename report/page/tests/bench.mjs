// How long a report page of many dialogues takes to open in headless chromium, from the
// start of loading until every section is drawn; the goal is under 3 s for 100,000.
//
//     node tests/bench.mjs [CALLS] [QELHOST]      # CALLS defaults to 100000
//
// Also gives the page's size per dialogue and per SIP message. Not a test: run it by hand.
import { spawnSync } from 'node:child_process';
import { mkdtempSync, readFileSync, rmSync, statSync } from 'node:fs';
import { tmpdir } from 'node:os';
import { dirname, join, resolve } from 'node:path';
import { fileURLToPath, pathToFileURL } from 'node:url';
import { chromium } from 'playwright-core';

const here = dirname(fileURLToPath(import.meta.url));
const calls = Number(process.argv[2] ?? 100000);
const qelhost = process.argv[3] ?? resolve(here, '../../../build/default/bin/qelhost');
const work = mkdtempSync(join(tmpdir(), 'qel-page-bench-'));
const kGoalSeconds = 3;

function run(command, args) {
    const result = spawnSync(command, args, { encoding: 'utf8' });
    if (result.status !== 0) throw new Error(`${command}: ${result.stderr}`);
}

try {
    const capture = join(work, 'calls.pcap');
    const page = join(work, 'calls.html');
    run('/usr/bin/python3', [join(here, 'make-calls.py'), String(calls), capture]);
    run(qelhost, ['-q', '-o', '/dev/null', '--html', page, capture]);

    // The page's data by file: its columns, and the strings each file used first.
    const html = readFileSync(page, 'utf8');
    const data = JSON.parse(html.slice(html.indexOf('{"v":'), html.indexOf('</script>', html.indexOf('{"v":'))));
    const bytes = {};
    const owner = new Map();
    for (const [stem, file] of Object.entries(data.files)) {
        bytes[stem] = JSON.stringify(file).length;
        for (const [, kind, , values] of file.columns) {
            if (kind === 's' || kind === 'j') for (const v of values) if (!owner.has(v)) owner.set(v, stem);
        }
    }
    for (const [index, stem] of owner) if (index > 0) bytes[stem] += JSON.stringify(data.strings[index]).length + 1;
    const fixed = html.length - JSON.stringify(data).length;
    console.log(`page: ${statSync(page).size} bytes; fixed part ${fixed} bytes`);
    console.log(`dialogues: ${data.files.sip.n}, ${(bytes.sip / data.files.sip.n).toFixed(1)} bytes each`);
    console.log(`SIP messages: ${data.files.messages.n}, ${(bytes.messages / data.files.messages.n).toFixed(1)} bytes each`);
    for (const stem of ['tunnels', 'tasks', 'traffic', 'neighbours']) {
        if (data.files[stem]) console.log(`${stem}: ${data.files[stem].n} records, ${bytes[stem]} bytes`);
    }

    const browser = await chromium.launch({ executablePath: '/usr/bin/chromium', args: ['--no-sandbox'] });
    const times = [];
    for (let i = 0; i < 3; i++) {
        const tab = await browser.newPage({ viewport: { width: 1400, height: 1000 } });
        const start = Date.now();
        await tab.goto(pathToFileURL(page).href, { timeout: 120000 });
        await tab.waitForSelector('body[data-ready=true]', { timeout: 120000 });
        // Until the drawing is on screen, not just built.
        await tab.evaluate(() => new Promise((done) => requestAnimationFrame(() => requestAnimationFrame(done))));
        times.push((Date.now() - start) / 1000);
        await tab.close();
    }
    await browser.close();
    const best = Math.min(...times);
    console.log(`opened in ${times.map((t) => `${t.toFixed(2)} s`).join(', ')}: best ${best.toFixed(2)} s, ` +
        `${best < kGoalSeconds ? 'under' : 'OVER'} the ${kGoalSeconds} s goal`);
    process.exitCode = best < kGoalSeconds ? 0 : 1;
} finally {
    rmSync(work, { recursive: true, force: true });
}
