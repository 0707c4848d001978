// What the page's two benchmarks, page.mjs and lab.mjs, share: the built
// site served over HTTP with Chromium started, and their command line.
//
// Usage of each: node bench/NAME.mjs WEB-DIR NPM-TREE CHROMIUM   measure into bench/NAME.json, then redraw
//                node bench/NAME.mjs --redraw                    redo its figures in bench/README.md from bench/NAME.json
//                node bench/NAME.mjs --check                     fail unless they are what bench/NAME.json gives
// WEB-DIR is the wasm32-wasi build's web folder; the target page_bench of
// that build runs the first form of both.
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve, sep } from 'node:path';
import { argv, exit } from 'node:process';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const readme = join(here, 'README.md');
const tools = join(here, '..', 'web', 'tools');

export const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];

// WEB-DIR's site, and nothing else, over HTTP, and Chromium with a page of
// 1280 x 900 that caches nothing: { server, browser, page, close }.
// (Imported only to measure: the redraw needs no browser.)
export async function opened(webDir, npmTree, chromium) {
    const { startChromium } = await import(join(tools, 'chromium.mjs'));
    const { serve } = await import(join(tools, 'serve.mjs'));
    const site = resolve(webDir, 'site');
    const server = await serve((asked) => {
        const path = resolve(site, '.' + asked);
        if (path !== site && !path.startsWith(site + sep)) throw new Error('outside');
        return path;
    });
    const { browser, close } = await startChromium(npmTree, chromium);
    const page = await browser.newPage();
    await page.setViewport({ width: 1280, height: 900 });
    await page.setCacheEnabled(false);
    return { server, browser, page, close: async () => { await close(); server.close(); } };
}

// The benchmark `name` run as its command line asks: `measure(webDir,
// npmTree, chromium)` gives its results, kept in bench/NAME.json, and
// `report(results)` its figures, which stand in bench/README.md between
// its markers.
export async function bench(name, measure, report) {
    const resultsFile = join(here, `${name}.json`);
    const start = `<!-- ${name} report: bench/${name}.mjs writes what follows, up to the end marker, from ${name}.json -->`;
    const end = `<!-- end of ${name} report -->`;
    const redraw = async (check) => {
        const results = JSON.parse(await readFile(resultsFile, 'utf8'));
        const page = await readFile(readme, 'utf8');
        const from = page.indexOf(start);
        const to = page.indexOf(end);
        if (from < 0 || to < from) throw new Error(`${readme} has no ${name} report markers`);
        const written = `${page.slice(0, from + start.length)}\n${report(results)}\n${page.slice(to)}`;
        if (!check) return writeFile(readme, written);
        if (written !== page) {
            console.error(`${readme}: its ${name} report is not what ${resultsFile} gives (node bench/${name}.mjs --redraw)`);
            exit(1);
        }
        return undefined;
    };
    const [first, ...rest] = argv.slice(2);
    if (first === '--redraw' || first === '--check') return redraw(first === '--check');
    const results = await measure(first, ...rest);
    await writeFile(resultsFile, JSON.stringify(results, null, 1) + '\n');
    await redraw(false);
    console.log(report(results));
    return undefined;
}
