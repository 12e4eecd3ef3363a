// Builds dist/page.html, the page asset qelhost embeds: the page's modules bundled by esbuild
// and its styles, inlined into src/page.html. Run `npm run build` after changing src/;
// `node build.mjs --check` only says whether the committed asset is what src/ builds.
import { build } from 'esbuild';
import { existsSync, mkdirSync, readFileSync, writeFileSync } from 'node:fs';
import { dirname, join } from 'node:path';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const kPlaceholder = '{"qel-page":"no data"}';
const kLimit = 500 * 1024;

const bundle = await build({
    entryPoints: [join(here, 'src/main.js')], bundle: true, format: 'iife', minify: true, target: 'es2020',
    write: false, legalComments: 'none',
});
// Inline, nothing in the code may close its script element or open a comment.
const script = bundle.outputFiles[0].text.replace(/<\/(script)/gi, '<\\/$1').replace(/<!--/g, '<\\!--');
const styles = readFileSync(join(here, 'node_modules/uplot/dist/uPlot.min.css'), 'utf8') +
    readFileSync(join(here, 'src/page.css'), 'utf8');
const page = readFileSync(join(here, 'src/page.html'), 'utf8')
    .replace('/*STYLES*/', () => styles).replace('/*SCRIPT*/', () => script);
if (page.split(kPlaceholder).length !== 2) throw new Error('the page must hold its data placeholder exactly once');
if (page.length > kLimit) throw new Error(`the page asset is ${page.length} bytes, above ${kLimit}`);
const target = join(here, 'dist/page.html');
if (process.argv.includes('--check')) {
    if (!existsSync(target) || readFileSync(target, 'utf8') !== page) {
        console.error('dist/page.html is not what src/ builds: run `npm run build` in report/page and commit it');
        process.exit(1);
    }
    console.log(`dist/page.html is current (${page.length} bytes)`);
} else {
    mkdirSync(join(here, 'dist'), { recursive: true });
    writeFileSync(target, page);
    console.log(`dist/page.html: ${page.length} bytes`);
}
