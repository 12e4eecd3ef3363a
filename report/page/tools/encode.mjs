#!/usr/bin/env node
// Writes the report page for a report directory: node tools/encode.mjs REPORT_DIR RUN.json OUT.html
// (--json writes the page data text alone; --asset takes another page asset than page.html).
import { readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';
import { parseArgs } from 'node:util';
import { EncodeError, encodeData, fillPage, readReportDir, serialiseData } from './encoder.mjs';

const kUsage = 'usage: encode.mjs [--asset PAGE.html] [--json] REPORT_DIR RUN.json OUT';

function main() {
    const { values, positionals } = parseArgs({
        allowPositionals: true,
        options: { asset: { type: 'string' }, json: { type: 'boolean' }, help: { type: 'boolean' } },
    });
    if (values.help) {
        console.log(kUsage);
        return 0;
    }
    if (positionals.length !== 3) {
        console.error(kUsage);
        return 2;
    }
    const [dir, runPath, outPath] = positionals;
    const assetPath = values.asset ?? join(dirname(fileURLToPath(import.meta.url)), '..', 'page.html');
    try {
        const run = readRunHeader(runPath);
        const text = serialiseData(encodeData(run, readReportDir(dir)));
        writeFileSync(outPath, values.json ? text : fillPage(readFileSync(assetPath, 'utf8'), text));
    } catch (e) {
        if (!(e instanceof EncodeError) && e.code === undefined) throw e;
        console.error(`encode.mjs: ${e.message}`);
        return 1;
    }
    return 0;
}

function readRunHeader(path) {
    let run;
    try {
        run = JSON.parse(readFileSync(path, 'utf8'));
    } catch (e) {
        if (e.code !== undefined) throw e;
        throw new EncodeError(`${path}: not JSON: ${e.message}`);
    }
    if (run === null || typeof run !== 'object' || Array.isArray(run)) throw new EncodeError(`${path}: not a JSON object`);
    return run;
}

process.exitCode = main();
