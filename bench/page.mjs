// The page's benchmark: how soon the first step is drawn, how long a step
// by line takes while an arrow key is held, and how many bytes one load
// fetches, in Chromium with its CPU slowed 4 times (the DevTools protocol's
// Emulation.setCPUThrottlingRate). The editor's are bench/lab.mjs's.
//
// Usage: node bench/page.mjs WEB-DIR NPM-TREE CHROMIUM   measure into bench/page.json, then redraw
//        node bench/page.mjs --redraw                    redo bench/README.md's page figures from bench/page.json
//        node bench/page.mjs --check                     fail unless they are what bench/page.json gives
// WEB-DIR is the wasm32-wasi build's web folder; the target page_bench of
// that build runs the first form.
import { readFile, writeFile } from 'node:fs/promises';
import { dirname, join, resolve, sep } from 'node:path';
import { argv, exit } from 'node:process';
import { fileURLToPath } from 'node:url';

const here = dirname(fileURLToPath(import.meta.url));
const resultsFile = join(here, 'page.json');
const readme = join(here, 'README.md');
const RATE = 4;
const LOADS = 7;
const HOLDS = 3; // the held key's runs through every step
const FRAME = 1000 / 60;

const median = (values) => [...values].sort((a, b) => a - b)[Math.floor(values.length / 2)];
const percentile = (values, p) => [...values].sort((a, b) => a - b)[Math.ceil((p / 100) * values.length) - 1];
const ms = (value) => `${value.toFixed(1)} ms`;

async function measure(webDir, npmTree, chromium) {
    const { startChromium } = await import(join(here, '..', 'web', 'tools', 'chromium.mjs'));
    const { serve } = await import(join(here, '..', 'web', 'tools', 'serve.mjs'));
    const site = resolve(webDir, 'site');
    const server = await serve((asked) => {
        const path = resolve(site, '.' + asked);
        if (path !== site && !path.startsWith(site + sep)) throw new Error('outside');
        return path;
    });
    const { base } = server;
    const { browser, close } = await startChromium(npmTree, chromium);
    try {
        const page = await browser.newPage();
        await page.setViewport({ width: 1280, height: 900 });
        await page.setCacheEnabled(false);
        const cdp = await page.target().createCDPSession();
        await cdp.send('Emulation.setCPUThrottlingRate', { rate: RATE });
        // When the first step is drawn: the page says it is ready once it
        // has shown its first step, and the time is from navigation's start.
        await page.evaluateOnNewDocument(() => {
            new MutationObserver((_, observer) => {
                if (document.body?.dataset.state !== 'ready') return;
                window.drawnAt = performance.now();
                observer.disconnect();
            }).observe(document, { attributes: true, subtree: true, attributeFilter: ['data-state'] });
        });
        const loads = [];
        let bytes = 0;
        for (let k = 0; k < LOADS; k++) {
            server.sent = 0;
            await page.goto(`${base}index.html?by=line`);
            await page.waitForFunction(() => window.drawnAt !== undefined, { timeout: 60000 });
            loads.push(await page.evaluate(() => window.drawnAt));
            bytes = server.sent;
        }
        // The right arrow held (repeated key downs) from the first step by
        // line to the last, the page loaded again first and `ready` run on it.
        const hold = async (ready) => {
            await page.goto(`${base}index.html?by=line`);
            await page.waitForFunction(() => window.drawnAt !== undefined, { timeout: 60000 });
            await ready();
            const total = Number(/(\d+)\D*$/.exec(await page.$eval('#position', (p) => p.textContent))[1]);
            await page.focus('#forward');
            for (let j = 0; j < total; j++) await page.keyboard.down('ArrowRight');
            await page.keyboard.up('ArrowRight');
        };
        // Each step while the key is held: from the key's event to the page
        // laid out again after it, HOLDS times.
        const steps = [];
        for (let k = 0; k < HOLDS; k++) {
            await hold(() => page.evaluate(() => {
                window.stepTimes = [];
                let from = 0;
                window.addEventListener('keydown', () => { from = performance.now(); }, { capture: true });
                window.addEventListener('keydown', () => {
                    void document.body.offsetHeight;
                    window.stepTimes.push(performance.now() - from);
                });
            }));
            steps.push(await page.evaluate(() => window.stepTimes));
        }
        // The layout objects that each step's layout redoes, from a trace of
        // one more hold: a count that the machine's load does not change.
        await hold(() => page.tracing.start({ categories: ['devtools.timeline', 'disabled-by-default-devtools.timeline'] }));
        const trace = JSON.parse(new TextDecoder().decode(await page.tracing.stop()));
        const relaid = trace.traceEvents.filter((e) => e.name === 'Layout' && e.args?.beginData)
            .map((e) => e.args.beginData.dirtyObjects);
        return { date: new Date().toISOString().slice(0, 10), browser: await browser.version(), rate: RATE, loads,
            steps, relaid, bytes };
    } finally {
        await close();
        server.close();
    }
}

// The page's figures, as bench/README.md gives them, from the results.
function report(r) {
    const all = r.steps.flat();
    const over = r.steps.map((run) => run.filter((t) => t > FRAME).length);
    // Each step's fastest of the runs: what the page itself costs, with
    // less of the machine's other load in it than any one run has.
    const fastest = r.steps[0].map((_, i) => Math.min(...r.steps.map((run) => run[i])));
    return [
        `Measured ${r.date} in ${r.browser}, its CPU slowed ${r.rate} times, at 1280 x 900, the run with no request refused:`,
        '',
        '| what | figure | the aim |',
        '|---|---|---|',
        `| the first step drawn, from navigation's start (${r.loads.length} loads, by line) | median ${ms(median(r.loads))}, at most ${ms(Math.max(...r.loads))} | within 1 s |`,
        `| a step by line with the right arrow held: from the key's event to the page laid out (${r.steps.length} runs of ${r.steps[0].length} steps) | median ${ms(median(all))}, 95th percentile ${ms(percentile(all, 95))}, at most ${ms(Math.max(...all))}; over one frame, ${over.join(', ')} steps in the ${r.steps.length} runs | within one frame (${ms(FRAME)}) |`,
        `| each step's fastest of those ${r.steps.length} runs | median ${ms(median(fastest))}, at most ${ms(Math.max(...fastest))}; over one frame, ${fastest.filter((t) => t > FRAME).length} steps | |`,
        `| layout objects laid out again, each layout of a run by line with the right arrow held (${r.relaid.length} layouts) | median ${median(r.relaid)}, at most ${Math.max(...r.relaid)}, of ${r.relaid.reduce((a, b) => a + b, 0)} in all | |`,
        `| one load of the served page | ${r.bytes} bytes (${(r.bytes / 1024).toFixed(1)} KB) | at most 120 KB |`,
    ].join('\n');
}

const START = '<!-- page report: bench/page.mjs writes what follows, up to the end marker, from page.json -->';
const END = '<!-- end of page report -->';
async function redraw(check) {
    const results = JSON.parse(await readFile(resultsFile, 'utf8'));
    const page = await readFile(readme, 'utf8');
    const from = page.indexOf(START);
    const to = page.indexOf(END);
    if (from < 0 || to < from) throw new Error(`${readme} has no page report markers`);
    const written = `${page.slice(0, from + START.length)}\n${report(results)}\n${page.slice(to)}`;
    if (!check) return writeFile(readme, written);
    if (written !== page) {
        console.error(`${readme}: its page figures are not what ${resultsFile} gives (node bench/page.mjs --redraw)`);
        exit(1);
    }
    return undefined;
}

const [first, ...rest] = argv.slice(2);
if (first === '--redraw' || first === '--check') {
    await redraw(first === '--check');
} else {
    const results = await measure(first, ...rest);
    await writeFile(resultsFile, JSON.stringify(results, null, 1) + '\n');
    await redraw(false);
    console.log(report(results));
}
